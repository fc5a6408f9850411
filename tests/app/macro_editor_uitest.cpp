// The macro page on its own: its list operations, the rows' commands and how captured input becomes
// rows.
#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <gtest/gtest.h>

#include "app/macro_action_model.h"
#include "app/macro_control.h"
#include "page_skin_support.h"
#include "profiles/json_file.h"
#include "support/temp_dir.h"
#include "ui/controls.h"
#include "ui/ui_test_support.h"

namespace talonyx::test {
namespace {

using Kind = CapturedInput::Kind;

// Builds a mouse-button row in the field order MacroEvent uses here: down, type, button, delay.
MacroEvent Mouse(int button, bool down, uint16_t delay) {
    return {down, macro_event_type::kMouseButton, button, delay};
}

// Each test starts with an empty macro folder in a fresh temporary directory and one macro already
// added and selected, so the editor's rows, Store() and Saved() all refer to macro 0.
class MacroEditor : public ::testing::Test {
protected:
    void SetUp() override {
        UseProgramSkin();
        editor = std::make_unique<CMacroControlUI>();
        editor->SetMacroFolder(dir.path(), dir.path());
        editor->LoadMacroList();
        // Without this macro the insert and record commands have nothing to act on, as
        // ListCommandsAndTheirState shows once both macros are removed.
        ASSERT_EQ(editor->AddMacro(), MacroResult::Done);
    }
    void TearDown() override { CLanguage::Instance().Clear(); }
    template <class T = QWidget> T* Find(const char* name) const {
        return FindSubControl<T>(editor.get(), QString::fromLatin1(name));
    }
    // Reads macro 0 from the store rather than from the editor, so it shows only what has been
    // saved, not the rows being edited.
    std::vector<MacroEvent> Saved() const { return editor->Store().Events(0); }
    // Feeds one captured event straight to the editor. x and y default to -1, which keys and
    // clicks away from any control use here.
    void Capture(Kind kind, uint32_t code, bool down, uint32_t time, int x = -1, int y = -1) {
        editor->Capture({kind, down, code, time, x, y});
    }

    TempDir dir;
    std::unique_ptr<CMacroControlUI> editor;
};

TEST_F(MacroEditor, HandInsertsGoBelowTheSelectionWithTheFixedDelay) {
    editor->InsertMouseAction(0x01, true); // an empty list: the first row
    editor->InsertMouseAction(0x02, true);
    editor->SelectRow(-1);
    editor->InsertMouseAction(0x04, true); // nothing selected: below the first row
    // Row 0 was selected after the first insert, so 0x02 went to row 1. With no selection, 0x04
    // went below row 0 and pushed 0x02 to row 2. Each hand-made row got the fixed delay of 50.
    EXPECT_EQ(editor->Events(),
              (std::vector<MacroEvent>{Mouse(1, true, 50), Mouse(4, true, 50), Mouse(2, true, 50)}));
    EXPECT_EQ(editor->SelectedRow(), 1);

    Find<QLineEdit>("mouse_x_left_edit")->setText(QStringLiteral("300"));
    // With row 1 selected, the horizontal move lands at row 2 and the vertical one at row 3. The
    // typed 300 comes back as 44 (300 − 256), and the emptied y field gives 0.
    editor->InsertMoveAction(0);
    Find<QLineEdit>("mouse_y_down_edit")->setText(QString());
    editor->InsertMoveAction(3);
    EXPECT_EQ(editor->Events()[2], (MacroEvent{true, macro_event_type::kHorizontalMove, 44, 50}));
    EXPECT_EQ(editor->Events()[3], (MacroEvent{false, macro_event_type::kVerticalMove, 0, 50}));
    const QModelIndex name = editor->Model().index(2, CMacroActionModel::kName);
    EXPECT_EQ(name.data().toString(),
              CLanguage::Instance().Translate(QStringLiteral("mouse_move_to_left_text")));
    EXPECT_EQ(editor->Model().index(2, CMacroActionModel::kAction).data().toString(), QStringLiteral("44"));
}

TEST_F(MacroEditor, MovesDeletesSaveAndCancel) {
    for (int b : {1, 2, 4})
        editor->InsertMouseAction(b, true);
    // Saving first gives the later LoadSelectedMacro the order 1, 2, 4 to return to.
    ASSERT_EQ(editor->SaveSelectedMacro(), MacroResult::Done);
    const auto order = [&] {
        std::vector<int> buttons;
        for (const auto& e : editor->Events())
            buttons.push_back(e.button);
        return buttons;
    };
    editor->SelectRow(0);
    editor->MoveRowUp(); // the first row stays
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 4}));
    // The selection follows the moved row, so the later MoveRowUp and MoveRowToTop both act on
    // button 1.
    editor->MoveRowToBottom();
    EXPECT_EQ(order(), (std::vector<int>{2, 4, 1}));
    EXPECT_EQ(editor->SelectedRow(), 2);
    editor->MoveRowDown(); // the last row stays
    editor->MoveRowUp();
    EXPECT_EQ(order(), (std::vector<int>{2, 1, 4}));
    editor->MoveRowToTop();
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 4}));

    // A typed delay is kept by the row; cancel goes back to the file.
    ASSERT_TRUE(
        editor->Model().setData(editor->Model().index(1, CMacroActionModel::kDelay), QStringLiteral("")));
    // An empty delay is accepted and read as 0. The edit reaches the store at once, without a
    // SaveSelectedMacro call.
    EXPECT_EQ(editor->Events()[1].delay, 0);
    EXPECT_EQ(Saved()[1].delay, 0) << "saved when the edit closes";
    EXPECT_FALSE(
        editor->Model().setData(editor->Model().index(1, CMacroActionModel::kDelay), QStringLiteral("x")));
    ASSERT_TRUE(editor->Model().setData(editor->Model().index(1, CMacroActionModel::kDelay),
                                        QStringLiteral("999999")));
    // Text that is not a number is refused, and a value above 65535 is held to 65535, the largest
    // a uint16_t delay can take.
    EXPECT_EQ(editor->Events()[1].delay, 65535);

    editor->SelectRow(0);
    editor->DeleteRow();
    EXPECT_EQ(order(), (std::vector<int>{2, 4}));
    // Deleting leaves no row selected instead of moving the selection to a neighbour.
    EXPECT_EQ(editor->SelectedRow(), -1);
    editor->LoadSelectedMacro(); // cancel
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 4}));
    editor->DeleteAllRows();
    ASSERT_EQ(editor->SaveSelectedMacro(), MacroResult::Done);
    // Saving an empty list still writes the file, with Events present as an empty JSON array.
    EXPECT_TRUE(Saved().empty());
    EXPECT_TRUE(ReadJsonFile(editor->Store().FileOf(0))["Events"].isArray());
}

TEST_F(MacroEditor, ListCommandsAndTheirState) {
    auto* names = Find<QListWidget>("macro_name_list");
    ASSERT_NE(names, nullptr);
    ASSERT_EQ(editor->AddMacro(), MacroResult::Done);
    EXPECT_EQ(names->count(), 2);
    EXPECT_EQ(editor->GetSelectedMacroIndex(), 1);
    Find<QLineEdit>("macro_edit_macroname")->setText(QStringLiteral("MACRO_1"));
    // MACRO_1 is refused because macro_1 already exists, so the name check ignores case.
    EXPECT_EQ(editor->RenameMacro(), MacroResult::NameTaken);
    Find<QLineEdit>("macro_edit_macroname")->setText(QStringLiteral(" Jump "));
    // Leading and trailing spaces are trimmed before the name is stored, and the name field is
    // emptied after a successful rename.
    EXPECT_EQ(editor->RenameMacro(), MacroResult::Done);
    EXPECT_EQ(names->item(1)->text(), QStringLiteral("Jump"));
    EXPECT_EQ(editor->GetMacroNames(), (std::vector<std::string>{"macro_1", "Jump"}));
    EXPECT_TRUE(Find<QLineEdit>("macro_edit_macroname")->text().isEmpty());

    // With no macro left, the commands that need one are off.
    ASSERT_EQ(editor->Store().Remove(1), MacroResult::Done);
    ASSERT_EQ(editor->Store().Remove(0), MacroResult::Done);
    // The store was changed behind the editor's back. MacroRemoved is what makes the editor
    // rebuild the list and disable the commands.
    editor->MacroRemoved();
    EXPECT_EQ(names->count(), 0);
    for (const char* name : {"macro_action_layout", "mouse_move_layout", "macro_btn_export",
                             "macro_btn_name_sub", "macro_btn_name_edit"})
        EXPECT_FALSE(Find(name)->isEnabled()) << name;
    // With no macro selected, an insert is ignored rather than creating a row.
    editor->InsertMouseAction(1, true);
    EXPECT_TRUE(editor->Events().empty());
}

TEST_F(MacroEditor, RecordingKeysAndClicks) {
    editor->show();
    Find<QCheckBox>("macro_check_time")->setChecked(false);
    editor->BeginRecord(TimeMode::Recorded, RecordPlace::Append);
    // Recording swaps the start button for the stop button and disables the action-edit tab until
    // EndRecord.
    EXPECT_TRUE(Find("macro_btn_stopredio")->isVisibleTo(editor.get()));
    EXPECT_FALSE(Find("macro_btn_starredio")->isVisibleTo(editor.get()));
    EXPECT_FALSE(Find("macro_tab_macroaction_edit")->isEnabled());
    Capture(Kind::Key, 30, true, 1000); // A
    Capture(Kind::Key, 30, true, 1030); // auto-repeat
    Capture(Kind::Key, 30, false, 1100);
    Capture(Kind::Key, 100, true, 1250); // right Alt
    Capture(Kind::Key, 100, false, 1300);
    Capture(Kind::Key, 113, true, 1350); // mute: not a key of the table
    Capture(Kind::Button, 3, true, 1400, 5, 5);
    Capture(Kind::Button, 3, false, 1450, 5, 5);
    Capture(Kind::Button, 4, true, 1500, 5, 5); // the wheel
    // A left click on the stop button stops; it is no row.
    const QWidget* stop = Find("macro_btn_stopredio");
    // A point two pixels inside the stop button is mapped to screen coordinates before it is
    // captured.
    const QPoint on = stop->mapToGlobal(QPoint(2, 2));
    Capture(Kind::Button, 1, true, 1600, on.x(), on.y());
    editor->EndRecord();
    // A row's delay is the gap to the next kept event. A's press gets 1100 − 1000 = 100 and its
    // release 1250 − 1100 = 150. Right Alt's release gets 1400 − 1300 = 100, across the mute key.
    // The repeat, mute, wheel and stop click add no row, and the last row gets 0.
    EXPECT_EQ(editor->Events(), (std::vector<MacroEvent>{{true, 10, 0x04, 100},
                                                         {false, 10, 0x04, 150},
                                                         {true, 9, 0x40, 50},
                                                         {false, 9, 0x40, 100},
                                                         {true, 1, 0x02, 50},
                                                         {false, 1, 0x02, 0}}));
    // The last recorded row is left selected.
    EXPECT_EQ(editor->SelectedRow(), 5);
    EXPECT_TRUE(Find("macro_btn_starredio")->isVisibleTo(editor.get()));
    EXPECT_EQ(editor->Model().index(2, CMacroActionModel::kName).data().toString(),
              CLanguage::Instance().Translate(QStringLiteral("keyboard_key_Right Alt")));
    EXPECT_EQ(editor->Model().index(4, 0).data(CMacroActionModel::kActionRole).toString(),
              QStringLiteral("down"));
}

TEST_F(MacroEditor, AFixedDelayAboveTheRangeIsHeldToIt) {
    Find<QLineEdit>("macro_fixed_time_edit")->setText(QStringLiteral("70000"));
    editor->BeginRecord(TimeMode::Fixed, RecordPlace::Append);
    // BeginRecord in fixed mode holds the typed 70000 to 65535 in the field itself, and each
    // captured row takes that value as its delay.
    EXPECT_EQ(Find<QLineEdit>("macro_fixed_time_edit")->text(), QStringLiteral("65535"));
    Capture(Kind::Key, 30, true, 10);
    Capture(Kind::Key, 30, false, 20);
    EXPECT_EQ(editor->Events()[0].delay, 65535);
    EXPECT_EQ(editor->Events()[1].delay, 65535);
    // Escape held to stop: its press is not kept.
    Capture(Kind::Key, 1, true, 30);
    // The Escape press was captured as a row; DropCapturedEscape takes it back out, so only A's
    // two rows remain.
    editor->DropCapturedEscape();
    editor->EndRecord();
    EXPECT_EQ(editor->Events().size(), 2u);
}

} // namespace
} // namespace talonyx::test

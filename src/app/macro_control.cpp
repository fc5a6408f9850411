/*
 * Builds the macro page from its layout file and keeps three things in step: the macro store (the
 * files), the name list (one row per store entry, in the same order) and the action model (the
 * selected macro's events). Selecting a name loads that macro's events into the model; row
 * commands change the model, and saving writes the model back to the store entry at the selected
 * index. Recording puts the page into a locked state, runs each captured input through the
 * recorder on a copy of the rows, and hands the result to the model. Every widget lookup goes
 * through Child, so if the layout fails to build, every command finds no widgets.
 */
#include "app/macro_control.h"

#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>

#include "app/app_log.h"
#include "app/macro_action_model.h"
#include "devices/macro_event_keys.h"
#include "ui/controls.h"
#include "ui/edit_rules.h"
#include "ui/layout_builder.h"

namespace talonyx {
namespace {

// Shared by the action rows and the name rows, so both lists have the same row height.
constexpr int kRowHeight = 30;
constexpr int kMaxDelayDigits = 6;

// The delay column's editor: the "macro_delay" edit of a row, digits only; its value is saved when
// it closes.
class DelayDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only the editor widget is customised. QStyledItemDelegate moves the value in and out of a
    // QLineEdit through its text property, so a closed edit reaches the model's setData with
    // Qt::EditRole.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("macro_delay"));
        SetNumbersOnly(edit, true);
        SetMaxLength(edit, kMaxDelayDigits);
        edit->setAlignment(Qt::AlignCenter);
        return edit;
    }
};

// The widgets whose mouse input recording takes away, and those it disables.
constexpr const char* kLockedForMouse[] = {"macro_name_tab", CMacroControlUI::kActionList};
// These controls are disabled rather than made mouse-transparent, so they also refuse keyboard
// focus while recording.
constexpr const char* kDisabledWhileRecording[] = {"macro_tab_macroaction_edit", "macro_tab_macrodelay_edit",
                                                   "macro_btn_save", "macro_btn_cancel"};
// Enabled while a macro is shown.
constexpr const char* kMacroCommands[] = {"macro_action_layout", "mouse_move_layout", "macro_btn_export",
                                          "macro_btn_name_sub", "macro_btn_name_edit"};
// Indexed by the direction argument of InsertMoveAction: 0 left, 1 right, 2 up, 3 down.
constexpr const char* kMoveEdits[] = {"mouse_x_left_edit", "mouse_x_right_edit", "mouse_y_up_edit",
                                      "mouse_y_down_edit"};

// Wall-clock milliseconds, given to the recorder when it starts and paired with each input's own
// timestamp in EventTime.
uint64_t LocalMs() {
    return static_cast<uint64_t>(QDateTime::currentMSecsSinceEpoch());
}

} // namespace

// The model is parented to the page, so it exists for the page's lifetime even when the layout
// cannot be built.
CMacroControlUI::CMacroControlUI(QWidget* parent) : QWidget(parent), model_(new CMacroActionModel(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    CLayoutBuilder builder;
    content_ = builder.Build(QString::fromLatin1(kLayoutFile), this);
    // On failure the page stays empty: content_ is null, Child returns nullptr, and the macro
    // commands are never disabled because there is nothing to disable.
    if (!content_) {
        qCWarning(lcApp) << "the macro editor cannot be built:" << builder.LastError();
        return;
    }
    layout->addWidget(content_);
    if (QTableView* view = ActionList()) {
        // The delegate is parented to the view, which owns it from here on.
        view->setModel(model_);
        view->setItemDelegateForColumn(CMacroActionModel::kDelay, new DelayDelegate(view));
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        // Any key typed on a selected row opens the editor, so digits can be typed straight away.
        view->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked |
                              QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
        view->verticalHeader()->hide();
        view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view->verticalHeader()->setDefaultSectionSize(kRowHeight);
        view->horizontalHeader()->hide();
        // The name column takes whatever width the two fixed 90-pixel columns leave.
        view->horizontalHeader()->setSectionResizeMode(CMacroActionModel::kName, QHeaderView::Stretch);
        view->horizontalHeader()->setSectionResizeMode(CMacroActionModel::kAction, QHeaderView::Fixed);
        view->horizontalHeader()->setSectionResizeMode(CMacroActionModel::kDelay, QHeaderView::Fixed);
        view->horizontalHeader()->resizeSection(CMacroActionModel::kAction, 90);
        view->horizontalHeader()->resizeSection(CMacroActionModel::kDelay, 90);
        view->setShowGrid(false);
        view->setWordWrap(false);
    }
    // A delay typed into a row is saved when its edit closes.
    connect(model_, &CMacroActionModel::DelayEdited, this, [this] {
        // The lambda ignores which row changed: the whole selected macro is written again. Only a
        // write failure is logged; other results pass silently.
        if (SaveSelectedMacro() == MacroResult::WriteFailed)
            qCWarning(lcApp) << "the macro could not be saved";
    });
    // Nothing is selected yet, so the macro commands stay disabled until LoadSelectedMacro finds a
    // selection.
    EnableMacroCommands(false);
}

CMacroControlUI::~CMacroControlUI() = default;

QWidget* CMacroControlUI::Child(const char* name) const {
    // Looks up a child by object name under the built layout. A name missing from the layout
    // yields nullptr, and every caller checks for it.
    return content_ ? FindSubControl(content_, QString::fromLatin1(name)) : nullptr;
}

QListWidget* CMacroControlUI::NameList() const {
    return qobject_cast<QListWidget*>(Child(kNameList));
}

QTableView* CMacroControlUI::ActionList() const {
    return qobject_cast<QTableView*>(Child(kActionList));
}

void CMacroControlUI::SetMacroFolder(const std::filesystem::path& folder,
                                     const std::filesystem::path& protectedFolder) {
    store_.SetFolder(folder);
    store_.SetProtectedFolder(protectedFolder);
}

void CMacroControlUI::LoadMacroList() {
    // Without a folder the store is not loaded, and the list keeps what it showed before.
    if (store_.Folder().empty()) return;
    store_.Load();
    ShowNames();
    SelectMacro(store_.Count() > 0 ? 0 : -1);
}

void CMacroControlUI::ShowNames() {
    QListWidget* list = NameList();
    if (!list) return;
    // Signals are blocked so that clearing and refilling the list does not send selection changes
    // to the page handler.
    const QSignalBlocker quiet(list);
    const int selected = list->currentRow();
    list->clear();
    for (const MacroListEntry& entry : store_.Entries()) {
        auto* item = new QListWidgetItem(QString::fromStdString(entry.name), list);
        // The entry's id is stored in the item's user role.
        item->setData(Qt::UserRole, QString::fromStdString(entry.id));
        item->setSizeHint(QSize(0, kRowHeight));
    }
    // Keeps the row that was current, clamped to the new length. Example: with row 4 current and 3
    // entries left, row 2 becomes current. An empty list gives -1, which clears the current row.
    list->setCurrentRow(std::min(selected, list->count() - 1));
}

int CMacroControlUI::GetSelectedMacroIndex() const {
    const QListWidget* list = NameList();
    const int row = list ? list->currentRow() : -1;
    // The list and the store can differ in length between a store change and ShowNames; a row the
    // store does not have counts as no selection.
    return row >= 0 && static_cast<size_t>(row) < store_.Count() ? row : -1;
}

void CMacroControlUI::SelectMacro(int index) {
    if (QListWidget* list = NameList()) {
        // Signals are blocked so the page handler does not load the macro a second time; the load
        // happens explicitly below.
        const QSignalBlocker quiet(list);
        list->setCurrentRow(index);
    }
    LoadSelectedMacro();
}

MacroResult CMacroControlUI::AddMacro() {
    const MacroResult result = store_.Add();
    if (result != MacroResult::Done) return result;
    ShowNames();
    // The new macro has no file yet: selecting it shows an empty list.
    SelectMacro(static_cast<int>(store_.Count()) - 1);
    return result;
}

MacroResult CMacroControlUI::RenameMacro() {
    const int selected = GetSelectedMacroIndex();
    auto* edit = qobject_cast<QLineEdit*>(Child("macro_edit_macroname"));
    if (selected < 0 || !edit) return MacroResult::NothingToDo;
    // The edit is cleared only on success, so a refused name stays in the edit for correction.
    const MacroResult result = store_.Rename(static_cast<size_t>(selected), edit->text().toStdString());
    if (result == MacroResult::Done) {
        edit->clear();
        ShowNames();
    }
    return result;
}

MacroResult CMacroControlUI::ImportMacro(const std::filesystem::path& path) {
    const MacroResult result = store_.Import(path);
    if (result != MacroResult::Done) return result;
    ShowNames();
    // Selects the store's last entry after the import.
    SelectMacro(static_cast<int>(store_.Count()) - 1);
    return result;
}

MacroResult CMacroControlUI::ExportMacro(const std::filesystem::path& path) const {
    const int selected = GetSelectedMacroIndex();
    // Export reads the store entry, not the model, so rows not yet saved are left out.
    return selected < 0 ? MacroResult::NothingToDo : store_.Export(static_cast<size_t>(selected), path);
}

void CMacroControlUI::MacroRemoved() {
    ShowNames();
    // After a deletion the first macro is selected, or none when the list is empty.
    SelectMacro(store_.Count() > 0 ? 0 : -1);
}

void CMacroControlUI::EnableMacroCommands(bool on) {
    for (const char* name : kMacroCommands)
        if (QWidget* control = Child(name)) control->setEnabled(on);
}

void CMacroControlUI::LoadSelectedMacro() {
    const int selected = GetSelectedMacroIndex();
    // The commands follow the selection: with no macro selected, the model is emptied and the
    // macro commands are disabled.
    EnableMacroCommands(selected >= 0);
    model_->SetEvents(selected >= 0 ? store_.Events(static_cast<size_t>(selected))
                                    : std::vector<MacroEvent>());
}

MacroResult CMacroControlUI::SaveSelectedMacro() {
    const int selected = GetSelectedMacroIndex();
    if (selected < 0) return MacroResult::NothingToDo;
    // The model's rows, as they stand, replace the stored events of the selected macro.
    return store_.Save(static_cast<size_t>(selected), model_->Events());
}

const std::vector<MacroEvent>& CMacroControlUI::Events() const {
    return model_->Events();
}

int CMacroControlUI::SelectedRow() const {
    const QTableView* view = ActionList();
    if (!view || !view->selectionModel()) return -1;
    // In single-selection mode at most one row is selected; an empty selection gives -1.
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

void CMacroControlUI::SelectRow(int row) {
    QTableView* view = ActionList();
    if (!view || !view->selectionModel()) return;
    // Any row outside 0..rowCount-1, including -1, clears the selection instead.
    if (row < 0 || row >= model_->rowCount()) {
        view->clearSelection();
        return;
    }
    view->selectRow(row);
    // Scrolling keeps a row that was moved, inserted or recorded far down in view.
    view->scrollTo(model_->index(row, 0));
}

void CMacroControlUI::MoveSelected(int to) {
    const int from = SelectedRow();
    // Targets out of range and moves onto the same row are dropped. Example: with 5 rows and row 4
    // selected, MoveRowDown asks for row 5 and nothing happens.
    if (from < 0 || to < 0 || to >= model_->rowCount() || to == from) return;
    model_->Move(from, to);
    SelectRow(to);
}

void CMacroControlUI::MoveRowUp() {
    // With no selection this asks for row -2, which MoveSelected rejects.
    MoveSelected(SelectedRow() - 1);
}

void CMacroControlUI::MoveRowDown() {
    // The guard stops a missing selection (-1) from turning into a move to row 0.
    if (SelectedRow() >= 0) MoveSelected(SelectedRow() + 1);
}

void CMacroControlUI::MoveRowToTop() {
    MoveSelected(0);
}

void CMacroControlUI::MoveRowToBottom() {
    MoveSelected(model_->rowCount() - 1);
}

void CMacroControlUI::DeleteRow() {
    const int row = SelectedRow();
    if (row < 0) return;
    model_->Remove(row);
    // After a deletion the selection is cleared rather than moved to a neighbouring row.
    SelectRow(-1);
}

void CMacroControlUI::DeleteAllRows() {
    // The macro file is untouched until the next save.
    model_->SetEvents({});
}

void CMacroControlUI::InsertBelowSelection(const MacroEvent& event) {
    const int selected = SelectedRow();
    // Example: 5 rows with row 2 selected insert at 3; rows with no selection insert at 1, below
    // the first; an empty list inserts at 0. The new row is then selected, so the next insert goes
    // below it.
    const int at = model_->rowCount() == 0 ? 0 : (selected >= 0 ? selected : 0) + 1;
    model_->Insert(at, event);
    SelectRow(at);
}

void CMacroControlUI::InsertMouseAction(int button, bool down) {
    if (GetSelectedMacroIndex() < 0) return;
    // Mouse rows always take the current fixed delay, whether or not the fixed-delay option is
    // checked.
    InsertBelowSelection({down, macro_event_type::kMouseButton, button, fixedDelay_});
}

void CMacroControlUI::InsertMoveAction(int direction) {
    // A move needs a selected macro and a direction from 0 to 3; anything else inserts nothing.
    if (GetSelectedMacroIndex() < 0 || direction < 0 || direction > 3) return;
    const auto* edit = qobject_cast<QLineEdit*>(Child(kMoveEdits[direction]));
    bool ok = false;
    // An empty or non-numeric distance inserts a zero-length move rather than refusing the row.
    const int distance = edit ? edit->text().toInt(&ok) : 0;
    const int type = direction < 2 ? macro_event_type::kHorizontalMove : macro_event_type::kVerticalMove;
    // The device takes one byte: a distance of 300 moves 44 pixels.
    InsertBelowSelection({direction % 2 == 0, type, ok ? distance & 0xFF : 0, fixedDelay_});
}

bool CMacroControlUI::IsFixedDelayChecked() const {
    const auto* option = qobject_cast<const QCheckBox*>(Child("macro_check_time"));
    return option && option->isChecked();
}

void CMacroControlUI::ReadFixedDelay() {
    auto* edit = qobject_cast<QLineEdit*>(Child("macro_fixed_time_edit"));
    if (!edit) return;
    // Text that is not a number reads as 0, and the value is clamped to 0..kMaxMacroDelay.
    const qlonglong value = std::clamp<qlonglong>(edit->text().toLongLong(), 0, kMaxMacroDelay);
    fixedDelay_ = static_cast<uint16_t>(value);
    // The edit is rewritten only when its text differs from the clamped value. For example, "007"
    // becomes "7" and "-5" becomes "0", with the cursor placed at the end.
    if (edit->text() != QString::number(value)) {
        edit->setText(QString::number(value));
        edit->setCursorPosition(static_cast<int>(edit->text().size()));
    }
}

void CMacroControlUI::SetRecordingState(bool idle) {
    for (const char* name : kLockedForMouse)
        if (QWidget* control = Child(name)) control->setAttribute(Qt::WA_TransparentForMouseEvents, !idle);
    for (const char* name : kDisabledWhileRecording)
        if (QWidget* control = Child(name)) control->setEnabled(idle);
    // The start and stop buttons swap visibility, so only one of them shows at a time.
    if (QWidget* start = Child("macro_btn_starredio")) start->setVisible(idle);
    if (QWidget* stop = Child(kStopButton)) stop->setVisible(!idle);
    if (QWidget* hint = Child("macro_record_hint")) hint->setVisible(!idle);
    // Starting a recording closes any delay editor open on the current index.
    if (!idle) {
        // Recording lands where the user put the selection; the name list stays put.
        if (QTableView* view = ActionList()) view->closePersistentEditor(view->currentIndex());
    }
}

void CMacroControlUI::BeginRecord(TimeMode mode, RecordPlace place) {
    // The fixed delay is read from its edit only for fixed-time recording; in other modes the last
    // value read stays.
    if (mode == TimeMode::Fixed) ReadFixedDelay();
    recorder_.Begin(mode, place, fixedDelay_, LocalMs());
    // Reset so this recording never removes an Escape row left by an earlier one.
    lastCapturedRow_ = -1;
    recording_ = true;
    SetRecordingState(false);
}

void CMacroControlUI::EndRecord() {
    recording_ = false;
    SetRecordingState(true);
}

void CMacroControlUI::ShowCaptureNote(bool windowOnly) {
    windowOnly_ = windowOnly;
    if (QWidget* note = Child("macro_capture_note")) note->setVisible(windowOnly);
}

bool CMacroControlUI::Capture(const CapturedInput& input) {
    // Captured input is ignored unless a recording into a selected macro is running.
    if (!recording_ || GetSelectedMacroIndex() < 0) return false;
    // The recorder works on a copy of the rows and the selected row and may change both; the model
    // receives the result only when something changed.
    MacroRows rows{model_->Events(), SelectedRow()};
    const EventTime time{input.time, LocalMs()};
    bool changed = false;
    if (input.kind == CapturedInput::Kind::Key) {
        const auto event = MacroEventOfLinuxKey(input.code, input.down);
        // Keys that have no macro event are skipped and leave the rows unchanged.
        if (!event) return false;
        changed = recorder_.Key(rows, *event, input.code, time);
    } else if (input.kind == CapturedInput::Kind::Button) {
        const auto event = MacroEventOfXButton(input.code, input.down);
        if (!event) return false;
        // The click that stops the recording is not part of it.
        const QWidget* stop = Child(kStopButton);
        // Only a left-button (0x01) event inside the stop button's screen rectangle is dropped;
        // other buttons pressed there are still recorded.
        if (stop && stop->isVisible() && event->button == 0x01 &&
            QRect(stop->mapToGlobal(QPoint(0, 0)), stop->size()).contains(input.x, input.y))
            return false;
        changed = recorder_.Button(rows, *event, time);
    }
    if (!changed) return false;
    const RecordPlace place = recorder_.Place();
    // Derived from the selection the recorder left: one row above it for InsertBefore, the
    // selection itself otherwise, and -1 for Replace, so DropCapturedEscape never removes anything
    // after a Replace recording.
    lastCapturedRow_ = place == RecordPlace::Replace        ? -1
                       : place == RecordPlace::InsertBefore ? rows.selected - 1
                                                            : rows.selected;
    model_->Replace(std::move(rows.events));
    SelectRow(rows.selected);
    return true;
}

void CMacroControlUI::DropCapturedEscape() {
    constexpr int kEscapeUsage = 0x29;
    const auto& events = model_->Events();
    // Nothing happens unless the last capture left a row index that still exists.
    if (lastCapturedRow_ < 0 || static_cast<size_t>(lastCapturedRow_) >= events.size()) return;
    const MacroEvent& row = events[static_cast<size_t>(lastCapturedRow_)];
    // Only a key-press row with the Escape code is removed; a release, or any other key at that
    // row, stays.
    if (row.down && row.type == macro_event_type::kKey && row.button == kEscapeUsage) {
        const int selected = SelectedRow();
        model_->Remove(lastCapturedRow_);
        // Keeps the selection on the same event. Example: with row 5 selected and row 3 removed,
        // the selection becomes 4. A selection of 3 or less stays, clamped to the last row; -1
        // clears the selection.
        SelectRow(selected > lastCapturedRow_ ? selected - 1 : std::min(selected, model_->rowCount() - 1));
    }
    // Cleared in every case, so a second call does nothing.
    lastCapturedRow_ = -1;
}

} // namespace talonyx

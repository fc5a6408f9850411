#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "macros/macro_recorder.h"
#include "macros/macro_store.h"
#include "platform/input_capture.h"

class QListWidget;
class QTableView;

namespace talonyx {

class CMacroActionModel;

// The macro page of a keyboard or mouse ("MacroControlItem"): the device's macros in a name list and
// the events of the selected one in an action list, with the commands that change them. Its children
// come from XML/CustomControlXML/MacroControl.ui. It works on the macro files through CMacroStore; the
// page's event handler (macro_page_actions) drives it and does what reaches beyond the page (the key
// assignments of the profiles, the key page's macro choices, dialogs, the input capture).
class CMacroControlUI : public QWidget {
    Q_OBJECT
public:
    static constexpr char kLayoutFile[] = "XML/CustomControlXML/MacroControl.ui";
    static constexpr char kNameList[] = "macro_name_list";
    static constexpr char kActionList[] = "macro_action_list";
    static constexpr char kStopButton[] = "macro_btn_stopredio";
    static constexpr uint16_t kInitialFixedDelay = 50;

    explicit CMacroControlUI(QWidget* parent = nullptr);
    ~CMacroControlUI() override;

    // --- the macro list ------------------------------------------------------------------------
    // The device's user folder; exports never go below `protectedFolder` (the user data folder).
    void SetMacroFolder(const std::filesystem::path& folder, const std::filesystem::path& protectedFolder);
    void LoadMacroList();
    std::vector<std::string> GetMacroNames() const { return store_.Names(); }
    CMacroStore& Store() { return store_; }
    // -1 when nothing is selected.
    int GetSelectedMacroIndex() const;
    void SelectMacro(int index);
    MacroResult AddMacro();
    MacroResult RenameMacro();
    MacroResult ImportMacro(const std::filesystem::path& path);
    MacroResult ExportMacro(const std::filesystem::path& path) const;
    // The list after a deletion the page handler made through Store(): shows it and selects the first.
    void MacroRemoved();

    // --- the selected macro --------------------------------------------------------------------
    void LoadSelectedMacro();
    MacroResult SaveSelectedMacro();
    const std::vector<MacroEvent>& Events() const;
    CMacroActionModel& Model() { return *model_; }
    int SelectedRow() const;
    void SelectRow(int row);
    void MoveRowUp();
    void MoveRowDown();
    void MoveRowToTop();
    void MoveRowToBottom();
    void DeleteRow();
    void DeleteAllRows();
    // A mouse button row (0x01 left, 0x02 right, 0x04 middle, 0x08 back, 0x10 forward) below the
    // selected row (below the first without a selection), with the fixed delay.
    void InsertMouseAction(int button, bool down);
    // 0 left, 1 right, 2 up, 3 down, by the distance in its edit.
    void InsertMoveAction(int direction);

    // --- recording -----------------------------------------------------------------------------
    bool IsFixedDelayChecked() const;
    // The fixed-delay edit's value (held to 0..65535, shown so) becomes the fixed delay.
    void ReadFixedDelay();
    uint16_t FixedDelay() const { return fixedDelay_; }
    void BeginRecord(TimeMode mode, RecordPlace place);
    void EndRecord();
    bool Recording() const { return recording_; }
    // One captured event; true when the rows changed.
    bool Capture(const CapturedInput& input);
    // Escape held to end the recording: its press was recorded as a row, which goes again.
    void DropCapturedEscape();
    // The one-line note of a Wayland session, and the hint shown while recording.
    void ShowCaptureNote(bool windowOnly);

    QWidget* Child(const char* name) const;

private:
    void ShowNames();
    void EnableMacroCommands(bool on);
    void SetRecordingState(bool idle);
    void InsertBelowSelection(const MacroEvent& event);
    void MoveSelected(int to);
    QListWidget* NameList() const;
    QTableView* ActionList() const;

    QPointer<QWidget> content_;
    CMacroActionModel* model_ = nullptr;
    CMacroStore store_;
    MacroRecorder recorder_;
    uint16_t fixedDelay_ = kInitialFixedDelay;
    bool recording_ = false;
    bool windowOnly_ = false;
    int lastCapturedRow_ = -1; // the row the last captured event added
};

} // namespace talonyx

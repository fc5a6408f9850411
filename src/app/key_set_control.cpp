#include "app/key_set_control.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QSignalBlocker>
#include <QStackedWidget>

#include "app/app_log.h"
#include "app/device_page.h"
#include "devices/key_code_table.h"
#include "hid/supported_devices.h"
#include "ui/composite_content.h"
#include "ui/controls.h"
#include "ui/device_key_button.h"
#include "ui/edit_rules.h"
#include "ui/language.h"
#include "ui/text_ids.h"

namespace talonyx {

namespace {

// Shows `page` of the category pages. The pages differ in height: the stack takes the shown page's,
// so a short page is not stretched by the tallest and its bottom-aligned fields stay at its top.
void ShowCategoryPage(QWidget* tabs, int page) {
    SelectTabPage(tabs, page);
    auto* stack = qobject_cast<QStackedWidget*>(tabs);
    if (!stack) return;
    for (int i = 0; i < stack->count(); ++i) {
        const auto policy = i == stack->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        stack->widget(i)->setSizePolicy(policy, policy);
    }
    stack->updateGeometry();
}

// The combos whose rows are a category's fixed choices, filled from the codec's tables so that a row
// number means the same code on both sides.
struct RowCombo {
    const char* name;
    int category;
};
constexpr RowCombo kRowCombos[] = {
    {"keyset_mousekey_combo", key_category::kMouseButton},
    {"keyset_mousedpi_combo", key_category::kSensitivity},
    {"keyset_media_combo", key_category::kMedia},
    {"keyset_system_combo", key_category::kSystem},
    {"keyset_gunkey_combo", key_category::kGunKey},
    {"keyset_combokey_combo", key_category::kCombination},
};

// Every key combination holds Ctrl; the combo shows it in front of the key's own name.
constexpr char kCombinationModifier[] = "Ctrl+";

// The categories a keyboard does not offer.
constexpr int kMouseOnlyCategories[] = {key_category::kSensitivity, key_category::kGunKey};

// A macro list row is a little taller than the other rows: names are often long and read at a glance.
constexpr int kMacroRowHeight = 30;

// The X11 and Wayland key codes Qt reports are the Linux input codes moved up by 8.
constexpr quint32 kNativeKeyCodeOffset = 8;
constexpr uint32_t kLinuxEscape = 1;

int CategoryOfItem(const QComboBox* combo, int index) {
    if (!combo || index < 0 || index >= combo->count()) return key_category::kNone;
    bool ok = false;
    const int category = combo->itemData(index).toInt(&ok);
    return ok ? category : key_category::kNone;
}

int NumberIn(const QLineEdit* edit) {
    bool ok = false;
    const int value = edit ? edit->text().toInt(&ok) : 0;
    return ok ? value : 0;
}

void ShowNumber(QLineEdit* edit, int value) {
    if (edit) edit->setText(QString::number(value));
}

QString Text(const char* id) {
    return CLanguage::Instance().Translate(QString::fromLatin1(id));
}

QString Joined(const FunctionName& name) {
    if (!name.literal.empty()) return QString::fromStdString(name.literal);
    QStringList parts;
    for (const std::string& id : name.textIds)
        parts << CLanguage::Instance().Translate(QString::fromStdString(id));
    return parts.join(u'+');
}

} // namespace

CKeySetControlUI::CKeySetControlUI(QWidget* parent) : QWidget(parent) {
    content_ = BuildCompositeContent(*this, QString::fromLatin1(kLayoutFile), "the key editor");
    if (!content_) return;

    // One group per editor: the keyboard and the mouse page each have their own options of these names.
    modifiers_ = new QButtonGroup(this);
    modifiers_->setExclusive(true);
    for (int i = 0; i < kModifierOptions; ++i) {
        const QString name = QString::fromLatin1(kModifierOption) + QString::number(i);
        auto* option = FindSubControl<QAbstractButton>(content_, name);
        if (!option) {
            qCWarning(lcApp) << "the key editor has no option" << name;
            continue;
        }
        option->setCheckable(true);
        option->setProperty(prop::kGroup, QStringLiteral("keyset_modifier"));
        modifiers_->addButton(option, i);
    }

    // The layout lists the category of each item of the category combo.
    if (QComboBox* categories = Combo(kCategoryCombo)) {
        const QStringList numbers =
            categories->property("categories").toString().split(u',', Qt::SkipEmptyParts);
        for (int i = 0; i < categories->count() && i < numbers.size(); ++i) {
            bool ok = false;
            const int category = numbers[i].trimmed().toInt(&ok);
            if (ok) categories->setItemData(i, category);
        }
    }
    FillRowCombos();
    if (QLineEdit* key = Edit(kKeyEdit)) key->installEventFilter(this);
    ApplyEditRules(content_);
    ApplyTextIds(content_);
    connect(&CLanguage::Instance(), &CLanguage::LanguageChanged, this, [this] {
        TranslateCombinationRows();
        ShowKeyText(keyUsage_);
    });
    ShowEditor(false);
    UpdatePending();
}

QWidget* CKeySetControlUI::Child(const char* name) const {
    return content_ ? FindSubControl(content_, QString::fromLatin1(name)) : nullptr;
}

QComboBox* CKeySetControlUI::Combo(const char* name) const {
    return qobject_cast<QComboBox*>(Child(name));
}

QLineEdit* CKeySetControlUI::Edit(const char* name) const {
    return qobject_cast<QLineEdit*>(Child(name));
}

void CKeySetControlUI::FillRowCombos() {
    for (const RowCombo& row : kRowCombos) {
        QComboBox* combo = Combo(row.name);
        if (!combo) continue;
        const QSignalBlocker quiet(combo);
        combo->clear();
        // Text ids: the layout's translation shows them, and shows them again after a language change.
        for (const CategoryRow& choice : CategoryRows(row.category))
            combo->addItem(QString::fromLatin1(choice.name));
        combo->setCurrentIndex(-1);
    }
    TranslateCombinationRows();
}

void CKeySetControlUI::TranslateCombinationRows() {
    QComboBox* combo = Combo("keyset_combokey_combo");
    if (!combo) return;
    const auto rows = CategoryRows(key_category::kCombination);
    for (int i = 0; i < combo->count() && static_cast<size_t>(i) < rows.size(); ++i)
        combo->setItemText(i, QLatin1String(kCombinationModifier) + Text(rows[static_cast<size_t>(i)].name));
}

void CKeySetControlUI::FillMacroCombo(const std::vector<std::string>& macroNames) {
    macroCount_ = macroNames.size();
    QComboBox* combo = Combo(kMacroCombo);
    if (!combo) return;
    const QSignalBlocker quiet(combo);
    combo->clear();
    for (const std::string& name : macroNames) {
        combo->addItem(QString::fromStdString(name));
        combo->setItemData(combo->count() - 1, QSize(0, kMacroRowHeight), Qt::SizeHintRole);
    }
    combo->setCurrentIndex(-1);
}

void CKeySetControlUI::ShowEditor(bool on) {
    if (content_) content_->setVisible(on);
}

void CKeySetControlUI::SetUp(int kind, const std::vector<std::string>& macroNames) {
    if (QComboBox* categories = Combo(kCategoryCombo)) {
        if (auto* rows = qobject_cast<QListView*>(categories->view())) {
            for (int i = 0; i < categories->count(); ++i) {
                const int category = CategoryOfItem(categories, i);
                const bool mouseOnly =
                    std::ranges::find(kMouseOnlyCategories, category) != std::end(kMouseOnlyCategories);
                rows->setRowHidden(i, kind == kKindKeyboard && mouseOnly);
            }
        }
    }
    FillMacroCombo(macroNames);
    ShowEditor(false);
    unwritten_.clear();
    UpdatePending();
}

void CKeySetControlUI::ShowRecord(const KeyAssignmentRecord& record,
                                  const std::vector<std::string>& macroNames) {
    record_ = record;
    FillMacroCombo(macroNames);
    const DecodedFunction decoded = DecodeFunctionCode(record_.code, macroCount_);
    // A plain key the editor has no name for is shown, and stored, as the empty key.
    record_.code = decoded.code;
    ShowState(decoded.state);
}

void CKeySetControlUI::ShowDefault() {
    ShowState(DecodeFunctionCode(record_.defaultCode, macroCount_).state);
}

void CKeySetControlUI::ShowStored() {
    ShowState(DecodeFunctionCode(record_.code, macroCount_).state);
}

KeyAssignmentRecord CKeySetControlUI::Encode() {
    record_ = EncodeFor(record_);
    return record_;
}

KeyAssignmentRecord CKeySetControlUI::EncodeFor(const KeyAssignmentRecord& base) const {
    return EncodeFunctionCode(ReadState(), base, macroCount_);
}

bool CKeySetControlUI::IsFixed(const KeyAssignmentRecord& record) const {
    return DecodeFunctionCode(record.code, macroCount_).state.category == key_category::kNone;
}

void CKeySetControlUI::UpdatePending() {
    const bool pending = Pending();
    for (const char* name : {kSaveButton, kCancelButton, kWriteButton})
        if (QWidget* button = Child(name)) button->setEnabled(pending);
    if (QWidget* button = Child(kDefaultButton)) button->setEnabled(!fixed_);
}

// A key whose function no choice of the editor stands for keeps it; the editor says why instead of
// vanishing.
void CKeySetControlUI::ShowFixed(bool on) {
    fixed_ = on;
    if (QWidget* reason = Child(kFixedReason)) reason->setVisible(on);
    if (QWidget* tabs = Child(kCategoryTabs)) tabs->setVisible(!on);
    if (QWidget* categories = Child(kCategoryCombo)) categories->setEnabled(!on);
    UpdatePending();
}

void CKeySetControlUI::ShowSelectedCategory() {
    QComboBox* categories = Combo(kCategoryCombo);
    const int category = CategoryOfItem(categories, categories ? categories->currentIndex() : -1);
    if (category == key_category::kNone) {
        ShowEditor(false);
        return;
    }
    ShowCategoryPage(Child(kCategoryTabs), category);
    if (category == key_category::kKeyboardKey) {
        ShowKeyText(0);
        SelectModifier(modifier_option::kNone);
    }
}

void CKeySetControlUI::ShowMacroRepeat() {
    if (QWidget* repeat = Child(kMacroRepeatLayout))
        repeat->setVisible(SelectedItem(Combo(kMacroModeCombo)) == kMacroModeRepeat);
}

void CKeySetControlUI::SelectModifier(int option) {
    if (!modifiers_) return;
    if (QAbstractButton* chosen = modifiers_->button(option)) {
        SetSelected(chosen, true, false);
    } else if (QAbstractButton* selected = modifiers_->checkedButton()) {
        SetSelected(selected, false, false);
    }
}

void CKeySetControlUI::ShowKeyText(uint8_t usage) {
    keyUsage_ = usage;
    QLineEdit* edit = Edit(kKeyEdit);
    if (!edit) return;
    const KeyCodeRow* row = usage ? FindKeyRow(KeyCode(usage)) : nullptr;
    edit->setText(row ? CLanguage::Instance().Translate(QString::fromLatin1(row->name)) : QString());
}

KeyPageState CKeySetControlUI::ReadState() const {
    KeyPageState s;
    const QComboBox* categories = Combo(kCategoryCombo);
    s.category = CategoryOfItem(categories, categories ? categories->currentIndex() : -1);
    s.mouseButtonRow = SelectedItem(Combo("keyset_mousekey_combo"));
    s.swingDirection = SelectedItem(Combo("keyset_mouseswing_combo"));
    s.swingDelay = NumberIn(Edit("keyset_mouseswing_delay_edit"));
    s.swingSpeed = NumberIn(Edit("keyset_mouseswing_speed_edit"));
    s.wheelDirection = SelectedItem(Combo("keyset_mousewheel_combo"));
    s.wheelCount = NumberIn(Edit("keyset_mousewheel_num_edit"));
    s.wheelDelay = NumberIn(Edit("keyset_mousewheel_delay_edit"));
    s.wheelSpeed = NumberIn(Edit("keyset_mousewheel_speed_edit"));
    s.sensitivityRow = SelectedItem(Combo("keyset_mousedpi_combo"));
    s.fireInterval = NumberIn(Edit("keyset_mousefire_interval_edit"));
    // The swing count is typed on the swing tab; the fire tab's count edit is out of sight then.
    s.fireCount = NumberIn(Edit(s.category == key_category::kSwing ? "keyset_mouseswing_num_edit"
                                                                   : "keyset_mousefire_num_edit"));
    s.modifierOption = modifiers_ ? modifiers_->checkedId() : modifier_option::kNone;
    s.keyUsage = keyUsage_;
    s.mediaRow = SelectedItem(Combo("keyset_media_combo"));
    s.systemRow = SelectedItem(Combo("keyset_system_combo"));
    s.macroRow = SelectedItem(Combo(kMacroCombo));
    s.macroMode = SelectedItem(Combo(kMacroModeCombo));
    s.macroRepeat = NumberIn(Edit("keyset_macro_cycle_edit"));
    const QWidget* repeat = Child(kMacroRepeatLayout);
    s.macroRepeatShown = repeat && !repeat->isHidden();
    s.gunKeyRow = SelectedItem(Combo("keyset_gunkey_combo"));
    s.combinationRow = SelectedItem(Combo("keyset_combokey_combo"));
    return s;
}

void CKeySetControlUI::ShowState(const KeyPageState& s) {
    const auto select = [this](const char* name, int row) {
        if (QComboBox* combo = Combo(name)) SelectItem(combo, row, false);
    };
    select("keyset_mousekey_combo", s.mouseButtonRow);
    select("keyset_mouseswing_combo", s.swingDirection);
    ShowNumber(Edit("keyset_mouseswing_num_edit"), s.fireCount);
    ShowNumber(Edit("keyset_mouseswing_delay_edit"), s.swingDelay);
    ShowNumber(Edit("keyset_mouseswing_speed_edit"), s.swingSpeed);
    select("keyset_mousewheel_combo", s.wheelDirection);
    ShowNumber(Edit("keyset_mousewheel_num_edit"), s.wheelCount);
    ShowNumber(Edit("keyset_mousewheel_delay_edit"), s.wheelDelay);
    ShowNumber(Edit("keyset_mousewheel_speed_edit"), s.wheelSpeed);
    select("keyset_mousedpi_combo", s.sensitivityRow);
    ShowNumber(Edit("keyset_mousefire_interval_edit"), s.fireInterval);
    ShowNumber(Edit("keyset_mousefire_num_edit"), s.fireCount);
    SelectModifier(s.modifierOption);
    ShowKeyText(s.keyUsage);
    select("keyset_media_combo", s.mediaRow);
    select("keyset_system_combo", s.systemRow);
    select(kMacroCombo, s.macroRow);
    select(kMacroModeCombo, s.macroMode);
    ShowNumber(Edit("keyset_macro_cycle_edit"), s.macroRepeat);
    if (QWidget* repeat = Child(kMacroRepeatLayout)) repeat->setVisible(s.macroRepeatShown);
    select("keyset_gunkey_combo", s.gunKeyRow);
    select("keyset_combokey_combo", s.combinationRow);

    // The category last: an item may be hidden from the list (a keyboard's sensitivity keys) and still
    // be shown for a key that has such a function.
    QComboBox* categories = Combo(kCategoryCombo);
    const int item = categories ? categories->findData(s.category) : -1;
    if (categories) SelectItem(categories, s.category == key_category::kNone ? -1 : item, false);
    ShowFixed(s.category == key_category::kNone || item < 0);
    ShowEditor(true);
    if (!fixed_) ShowCategoryPage(Child(kCategoryTabs), s.category);
}

bool CKeySetControlUI::CaptureLinuxKey(uint32_t linuxKeyCode) {
    const std::optional<ScanCode> scan = ScanCodeOfLinuxKey(linuxKeyCode);
    const KeyCodeRow* row = scan ? FindKeyRowByScanCode(scan->code, scan->extended) : nullptr;
    if (!row || row->code[0] != function_type::kKeyboardKey) return false;
    const KeyPageState captured = CaptureKey(ReadState(), row->code);
    SelectModifier(captured.modifierOption);
    ShowKeyText(captured.keyUsage);
    return true;
}

void CKeySetControlUI::CapturedKeyPress(uint32_t linuxKeyCode) {
    QLineEdit* edit = Edit(kKeyEdit);
    if (!edit || !edit->hasFocus()) return;
    if (linuxKeyCode == kLinuxEscape) {
        EndKeyCapture();
        return;
    }
    // Stored the way the save button stores, through the page's event handling.
    if (CaptureLinuxKey(linuxKeyCode))
        if (QWidget* save = Child(kSaveButton)) SendNotify(save, QStringLiteral("click"));
}

void CKeySetControlUI::EndKeyCapture() {
    if (QLineEdit* edit = Edit(kKeyEdit)) edit->clearFocus();
}

void CKeySetControlUI::UpdateMacroNames(const std::vector<std::string>& macroNames) {
    QComboBox* combo = Combo(kMacroCombo);
    const int chosen = combo ? combo->currentIndex() : -1;
    FillMacroCombo(macroNames);
    if (combo && chosen < combo->count()) {
        const QSignalBlocker quiet(combo);
        combo->setCurrentIndex(chosen);
    }
}

bool CKeySetControlUI::eventFilter(QObject* watched, QEvent* event) {
    QLineEdit* edit = Edit(kKeyEdit);
    if (!edit) return QWidget::eventFilter(watched, event);
    if (watched == edit) return FilterKeyEdit(edit, event);
    // While the edit captures, a press anywhere else ends the capture, though most of the window takes
    // no focus: a key pressed afterwards must not become the key's function.
    if (event->type() == QEvent::MouseButtonPress && edit->hasFocus()) {
        auto* target = qobject_cast<QWidget*>(watched);
        if (target && target != edit && !edit->isAncestorOf(target)) edit->clearFocus();
    }
    return false;
}

bool CKeySetControlUI::FilterKeyEdit(QLineEdit* edit, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusIn:
        qApp->installEventFilter(this);
        return false;
    case QEvent::FocusOut:
        qApp->removeEventFilter(this);
        return false;
    case QEvent::ShortcutOverride: {
        // Taken here, the key reaches no shortcut of the window: the user is naming a key, not using it.
        const int key = static_cast<const QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) return false;
        event->accept();
        return true;
    }
    case QEvent::KeyPress: {
        const auto* press = static_cast<const QKeyEvent*>(event);
        // Escape ends the capture and changes nothing; Tab moves on like in any other field.
        if (press->key() == Qt::Key_Escape) {
            edit->clearFocus();
            return true;
        }
        if (press->key() == Qt::Key_Tab || press->key() == Qt::Key_Backtab) return false;
        const quint32 native = press->nativeScanCode();
        if (edit->hasFocus() && !press->isAutoRepeat() && native >= kNativeKeyCodeOffset &&
            CaptureLinuxKey(native - kNativeKeyCodeOffset)) {
            // Stored the way the save button stores, through the page's event handling.
            if (QWidget* save = Child(kSaveButton)) SendNotify(save, QStringLiteral("click"));
        }
        return true;
    }
    case QEvent::KeyRelease:
        return true;
    default:
        return false;
    }
}

void ShowKeyCaptions(CDevicePageUI& page, const std::vector<KeyFunctionView>& keys,
                     const std::vector<std::string>& macroNames) {
    const std::vector<CDeviceKeyButtonUI*> buttons = page.Buttons();
    const QString joiner = Text("Key_Set");
    for (const KeyFunctionView& key : keys) {
        if (key.button >= buttons.size()) continue;
        const FunctionName own = NameOfFunction(key.ownKey, macroNames);
        const FunctionName assigned = NameOfFunction(key.assignment, macroNames);
        buttons[key.button]->setToolTip(Joined(own) + joiner + Joined(assigned));
        // Compared as names, not codes: Ctrl on either side of the keyboard is the same key to the user.
        buttons[key.button]->SetKeyHighlighted(assigned != own);
    }
}

} // namespace talonyx

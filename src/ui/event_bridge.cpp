/*
 * Turns Qt signals and events of the controls in a widget tree into named notifications sent
 * through SendNotify, and sends nothing while a control's notifications are suppressed.
 * WireNotifications walks the tree, leaving out separate windows and the parts inside combo boxes.
 * Wire marks each control with a dynamic property so it is wired once, installs one shared event
 * filter for focus, hover and context-menu events, and connects the signals of the first matching
 * control kind. Dynamic properties also hold the state the lambdas share: a combo box's last index
 * and a slider's pending user change.
 */
#include "ui/event_bridge.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPointer>
#include <QSlider>

#include "ui/color_palette.h"
#include "ui/controls.h"
#include "ui/edit_rules.h"

namespace talonyx {

namespace {
// Dynamic property names: the wiring state lives on the control itself and goes away with it.
constexpr char kWired[] = "_talonyx_wired";
constexpr char kLastIndex[] = "_talonyx_lastindex";
constexpr char kUserSlide[] = "_talonyx_userslide";

void Report(QWidget* control, const char* type, WParam wParam = 0, LParam lParam = 0) {
    if (!IsNotificationSuppressed(control)) SendNotify(control, QString::fromLatin1(type), wParam, lParam);
}

// Focus, hover and context-menu events of every wired control.
class EventFilter : public QObject {
public:
    using QObject::QObject;

    // The static_cast holds because Wire installs this filter only on widgets. Returning false
    // passes every event on to the control, except a context menu that was reported.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* control = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::Enter:
            Report(control, notify::kMouseEnter);
            break;
        case QEvent::Leave:
            Report(control, notify::kMouseLeave);
            break;
        case QEvent::FocusIn:
            Report(control, notify::kSetFocus);
            break;
        case QEvent::FocusOut:
            // The handler reads the edit's final number, so the range is applied before it runs.
            if (auto* edit = qobject_cast<QLineEdit*>(control)) ApplyNumberRange(edit);
            Report(control, notify::kKillFocus);
            break;
        case QEvent::ContextMenu:
            if (control->property(prop::kContextMenu).toBool()) {
                const QPoint at = static_cast<QContextMenuEvent*>(event)->globalPos();
                // The screen position goes out as wParam = x and lParam = y; returning true
                // consumes the event, so the control's own menu does not open as well.
                Report(control, notify::kMenu, static_cast<WParam>(at.x()), at.y());
                return true;
            }
            break;
        default:
            break;
        }
        return false;
    }
};

EventFilter* Filter() {
    // A QPointer, so that once the filter owned by the application object is gone, a later call
    // makes a new one instead of returning a dangling pointer.
    static QPointer<EventFilter> filter;
    if (!filter) filter = new EventFilter(qApp);
    return filter;
}

// Controls that are parts of another control (a combo box's list, its line edit) report through
// their owner only.
bool IsInnerPart(const QWidget* control, const QWidget* subtree) {
    // Starts at the parent and stops at subtree, so a combo box above subtree does not count; if
    // subtree is itself a combo box, its children are inner parts.
    for (const QWidget* w = control->parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<const QComboBox*>(w)) return true;
        if (w == subtree) break;
    }
    return false;
}

void WireButton(QAbstractButton* button) {
    QObject::connect(button, &QAbstractButton::clicked, button, [button] {
        Report(button, notify::kClick);
        // Checkable buttons switch their tab from toggled instead, and only when they become
        // checked.
        if (!button->isCheckable()) SelectBoundTab(button);
    });
    QObject::connect(button, &QAbstractButton::toggled, button, [button](bool checked) {
        if (checked) SelectBoundTab(button);
        // Within a group, only the option that became selected reports; the others follow it.
        if (!checked && !Group(button).isEmpty()) return;
        // wParam is 1 when the button became checked and 0 when it was unchecked.
        Report(button, notify::kSelectChanged, checked ? 1 : 0);
    });
}

void WireSlider(QSlider* slider) {
    // Only user changes report: a page that shows stored values must not see them as edits.
    // At actionTriggered the position has moved and the value not yet; an action that moves
    // nothing (a key press at the end of the range) must not leave the mark behind.
    QObject::connect(slider, &QAbstractSlider::actionTriggered, slider, [slider](int) {
        if (slider->sliderPosition() != slider->value()) slider->setProperty(kUserSlide, true);
    });
    QObject::connect(slider, &QAbstractSlider::valueChanged, slider, [slider](int value) {
        if (!slider->property(kUserSlide).toBool()) return;
        slider->setProperty(kUserSlide, false);
        // While the handle is held, the drag reports through sliderMoved and its end through
        // sliderReleased, so this reports only keyboard, wheel and page changes.
        if (!slider->isSliderDown()) Report(slider, notify::kValueChanged, static_cast<WParam>(value));
    });
    QObject::connect(slider, &QAbstractSlider::sliderMoved, slider, [slider](int position) {
        Report(slider, notify::kMoveValueChanged, static_cast<WParam>(position));
    });
    QObject::connect(slider, &QAbstractSlider::sliderReleased, slider, [slider] {
        // Clears any mark left by the drag's move actions, so a later programmatic change does not
        // report.
        slider->setProperty(kUserSlide, false);
        Report(slider, notify::kValueChanged, static_cast<WParam>(slider->value()));
    });
}

void WireCombo(QComboBox* combo) {
    // Seeded with the index at wiring time, so the first change has a previous index to report.
    combo->setProperty(kLastIndex, combo->currentIndex());
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [combo](int index) {
        // old is -1 after the combo was emptied, so the next selection reports lParam = -1.
        const int old = combo->property(kLastIndex).toInt();
        combo->setProperty(kLastIndex, index);
        // Emptying the combo clears its selection; no page can act on "nothing selected".
        if (index >= 0) Report(combo, notify::kItemSelect, static_cast<WParam>(index), old);
    });
}

void WireItemView(QAbstractItemView* view) {
    // Connected only to the selection model the view has when it is wired, so a view must have its
    // model set before wiring.
    if (QItemSelectionModel* selection = view->selectionModel()) {
        QObject::connect(selection, &QItemSelectionModel::currentChanged, view,
                         [view](const QModelIndex& current, const QModelIndex& previous) {
                             if (!current.isValid()) return; // the list was emptied
                             // previous.row() is -1 when there was no current item.
                             Report(view, notify::kItemSelect, static_cast<WParam>(current.row()),
                                    previous.row());
                         });
    }
    QObject::connect(view, &QAbstractItemView::clicked, view, [view](const QModelIndex& index) {
        Report(view, notify::kItemClick, static_cast<WParam>(index.row()));
    });
    QObject::connect(view, &QAbstractItemView::activated, view, [view](const QModelIndex& index) {
        Report(view, notify::kItemActivate, static_cast<WParam>(index.row()));
    });
}

void WireEdit(QLineEdit* edit) {
    // textEdited fires for typing only, not for setText, so the rewrite done by ApplyNumberRange
    // does not report a text change.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit] { Report(edit, notify::kTextChanged); });
    QObject::connect(edit, &QLineEdit::returnPressed, edit, [edit] { Report(edit, notify::kReturn); });
}

void WirePalette(CColorPaletteUI* palette) {
    // The colour goes out as its ARGB value in wParam.
    QObject::connect(palette, &CColorPaletteUI::ColorChanged, palette,
                     [palette](QRgb argb) { Report(palette, notify::kColorChanged, argb); });
}

void Wire(QWidget* control) {
    if (control->property(kWired).toBool()) return;
    control->setProperty(kWired, true);
    control->installEventFilter(Filter());
    // Only the first matching kind is wired; a widget of none of these kinds gets only the event
    // filter's notifications.
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        WireButton(button);
    else if (auto* slider = qobject_cast<QSlider*>(control))
        WireSlider(slider);
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        WireCombo(combo);
    else if (auto* view = qobject_cast<QAbstractItemView*>(control))
        WireItemView(view);
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        WireEdit(edit);
    else if (auto* palette = qobject_cast<CColorPaletteUI*>(control))
        WirePalette(palette);
}
} // namespace

void WireNotifications(QWidget* subtree) {
    if (!subtree) return;
    Wire(subtree);
    for (QWidget* child : subtree->findChildren<QWidget*>()) {
        // Children that are windows of their own are skipped.
        if (!child->isWindow() && !IsInnerPart(child, subtree)) Wire(child);
    }
}

} // namespace talonyx

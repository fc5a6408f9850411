/*
 * Lets code and layout files handle Qt controls in one way: find a control's window, send it
 * notifications, read layout properties, and select options, items and tab pages. A change made
 * with notify false sets a quiet property for its duration, and IsNotificationSuppressed reports
 * it so the event bridge can skip the signal that change causes.
 */
#include "ui/controls.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QStackedWidget>
#include <QTabWidget>

#include "ui/resources.h"
#include "ui/window_base.h"

namespace talonyx {

namespace {
constexpr char kQuiet[] = "_talonyx_quiet";

// Sets the quiet mark for the duration of a programmatic change.
class QuietScope {
public:
    // With quiet false no object is held, so the destructor leaves the property alone.
    QuietScope(QObject* object, bool quiet) : object_(quiet ? object : nullptr) {
        if (object_) object_->setProperty(kQuiet, true);
    }
    ~QuietScope() {
        // An invalid QVariant removes the dynamic property rather than storing false.
        if (object_) object_->setProperty(kQuiet, QVariant());
    }
    QuietScope(const QuietScope&) = delete;
    QuietScope& operator=(const QuietScope&) = delete;

private:
    QObject* object_;
};
} // namespace

CWindowBase* OwnerWindow(const QWidget* control) {
    // The walk starts at the control itself, so a window passed in returns itself.
    for (auto* w = const_cast<QWidget*>(control); w; w = w->parentWidget()) {
        if (auto* window = qobject_cast<CWindowBase*>(w)) return window;
    }
    return nullptr;
}

QWidget* FindSubControl(const QWidget* parent, const QString& name) {
    if (!parent || name.isEmpty()) return nullptr;
    // findChild searches only descendants, so the parent's own name is checked first.
    if (parent->objectName() == name) return const_cast<QWidget*>(parent);
    return parent->findChild<QWidget*>(name);
}

void SendNotify(QWidget* control, const QString& type, WParam wParam, LParam lParam) {
    CWindowBase* window = OwnerWindow(control);
    if (!window) {
        qCDebug(lcUi) << "notification" << type << "from" << (control ? control->objectName() : QString())
                      << "has no window";
        return;
    }
    TNotifyUI msg{type, control ? control->objectName() : QString(), control, wParam, lParam};
    window->SendNotify(msg);
}

void SetUserData(QObject* control, const QString& data) {
    if (control) control->setProperty(prop::kUserData, data);
}

QString UserData(const QObject* control) {
    return control ? control->property(prop::kUserData).toString() : QString();
}

bool IsSelected(const QWidget* option) {
    auto* button = qobject_cast<const QAbstractButton*>(option);
    return button && button->isChecked();
}

void SetSelected(QWidget* option, bool selected, bool notify) {
    auto* button = qobject_cast<QAbstractButton*>(option);
    // Returning early when the state already matches keeps a same-state call from emitting
    // anything.
    if (!button || button->isChecked() == selected) return;
    // Made checkable first, since setChecked does nothing on a button that is not checkable.
    button->setCheckable(true);
    QuietScope quiet(button, !notify);
    QButtonGroup* group = button->group();
    const bool exclusive = group && group->exclusive();
    const bool autoExclusive = button->autoExclusive();
    // An exclusive group or an auto-exclusive button refuses to uncheck its checked member, so
    // both are lifted for the deselect and restored right after.
    if (!selected) {
        if (exclusive) group->setExclusive(false);
        button->setAutoExclusive(false);
    }
    button->setChecked(selected);
    if (exclusive) group->setExclusive(true);
    button->setAutoExclusive(autoExclusive);
}

QString Group(const QWidget* option) {
    return option ? option->property(prop::kGroup).toString() : QString();
}

bool SelectItem(QWidget* control, int index, bool notify) {
    // The scope lasts until return, so the signal that setCurrentIndex emits sees the quiet mark.
    QuietScope quiet(control, !notify);
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // -1 is accepted and clears the selection; for example, a combo with 3 items takes -1 to 2
        // and rejects 3.
        if (index < -1 || index >= combo->count()) return false;
        combo->setCurrentIndex(index);
        return true;
    }
    if (auto* view = qobject_cast<QAbstractItemView*>(control)) {
        // Rows are counted under the root index, and column 0 of that row becomes current.
        if (!view->model() || index < -1 || index >= view->model()->rowCount(view->rootIndex())) return false;
        const QModelIndex item = view->model()->index(index, 0, view->rootIndex());
        view->setCurrentIndex(item);
        return true;
    }
    return false;
}

int SelectedItem(const QWidget* control) {
    if (auto* combo = qobject_cast<const QComboBox*>(control)) return combo->currentIndex();
    if (auto* view = qobject_cast<const QAbstractItemView*>(control)) {
        const QModelIndex current = view->currentIndex();
        return current.isValid() ? current.row() : -1;
    }
    return -1;
}

bool SelectTabPage(QWidget* tabLayout, int index) {
    if (auto* stack = qobject_cast<QStackedWidget*>(tabLayout)) {
        if (index < 0 || index >= stack->count()) return false;
        stack->setCurrentIndex(index);
        return true;
    }
    if (auto* tabs = qobject_cast<QTabWidget*>(tabLayout)) {
        if (index < 0 || index >= tabs->count()) return false;
        tabs->setCurrentIndex(index);
        return true;
    }
    return false;
}

bool SelectBoundTab(QAbstractButton* button) {
    // A button without a bind name returns false silently; a bad index or a missing tab logs a
    // warning.
    const QString name = button ? button->property(prop::kBindTabName).toString() : QString();
    if (name.isEmpty()) return false;
    bool ok = false;
    // ok is false when the index property is missing or not a number, and that case is warned
    // about too.
    const int index = button->property(prop::kBindTabIndex).toInt(&ok);
    CWindowBase* window = OwnerWindow(button);
    QWidget* tab = window ? window->FindControl(name) : nullptr;
    if (!ok || !SelectTabPage(tab, index)) {
        qCWarning(lcUi).noquote() << QStringLiteral(
                                         "button %1 is bound to page %2 of %3, which does not exist")
                                         .arg(button->objectName(),
                                              button->property(prop::kBindTabIndex).toString(), name);
        return false;
    }
    return true;
}

bool IsNotificationSuppressed(const QObject* control) {
    return control && control->property(kQuiet).toBool();
}

} // namespace talonyx

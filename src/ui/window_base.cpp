/*
 * Base of the program's windows. It builds a window's content from a layout file, adapts the
 * controls to the window's DPI, fonts and language, and passes messages and notifications to
 * virtual handlers that subclasses override. Every instance is kept in a static registry so a DPI
 * change can reach all windows. Most methods act on the content only after Create has built it;
 * until then root_ stays null. ShowModal runs a nested event loop that Close or destruction ends.
 * Sends from other threads are queued onto the window's thread and tracked until they are handled
 * or released at destruction.
 */
#include "ui/window_base.h"

#include <cmath>
#include <utility>

#include <QCloseEvent>
#include <QEventLoop>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>

#include "ui/dpi.h"
#include "ui/edit_rules.h"
#include "ui/event_bridge.h"
#include "ui/fonts.h"
#include "ui/language.h"
#include "ui/layout_builder.h"
#include "ui/option_groups.h"
#include "ui/resources.h"
#include "ui/text_ids.h"

namespace talonyx {

// One message sent from another thread. The caller may give up only before the window starts
// handling it, since wParam/lParam may point into the caller's stack.
struct CWindowBase::PendingSend {
    std::mutex mutex;
    std::condition_variable_any changed;
    bool started = false;
    bool abandoned = false;
    bool done = false;
    LResult result = 0;

    // Refuses once the caller abandoned the call or a release finished it, so the queued handler
    // skips dispatch. After a successful Start the caller must wait for the end.
    bool Start() {
        std::lock_guard lock(mutex);
        if (abandoned || done) return false;
        started = true;
        return true;
    }
    // Only the first Finish sets the result; any later one is ignored.
    void Finish(LResult value) {
        {
            std::lock_guard lock(mutex);
            if (done) return;
            done = true;
            result = value;
        }
        changed.notify_all();
    }
};

namespace {
QList<CWindowBase*>& Registry() {
    static QList<CWindowBase*> windows;
    return windows;
}

constexpr char kBaseMinimum[] = "_talonyx_base_min";
constexpr char kBaseMaximum[] = "_talonyx_base_max";

int ScaleExtent(int value, int dpi) {
    // 0 and "no limit" are not sizes.
    if (value <= 0 || value >= QWIDGETSIZE_MAX) return value;
    // The cap keeps a scaled value within Qt's largest widget size.
    return std::min(ScaleForDpi(value, dpi), QWIDGETSIZE_MAX);
}

QSize ScaleSize(QSize size, int dpi) {
    return {ScaleExtent(size.width(), dpi), ScaleExtent(size.height(), dpi)};
}

// Fixed sizes of a layout are written for 96 DPI; the first sight of a control records them.
void ScaleFixedSizes(QWidget* subtree, int dpi) {
    QList<QWidget*> widgets = subtree->findChildren<QWidget*>();
    widgets.prepend(subtree);
    for (QWidget* widget : widgets) {
        // Base sizes are recorded only once, so each rescale for a new DPI starts from the
        // layout's values instead of compounding earlier scaling.
        if (!widget->property(kBaseMinimum).isValid()) {
            widget->setProperty(kBaseMinimum, widget->minimumSize());
            widget->setProperty(kBaseMaximum, widget->maximumSize());
        }
        widget->setMinimumSize(ScaleSize(widget->property(kBaseMinimum).toSize(), dpi));
        widget->setMaximumSize(ScaleSize(widget->property(kBaseMaximum).toSize(), dpi));
    }
}
} // namespace

CWindowBase::CWindowBase(QWidget* parent) : QWidget(parent) {
    Registry().append(this);
    // The window follows every language change for as long as it lives.
    connect(&CLanguage::Instance(), &CLanguage::LanguageChanged, this, &CWindowBase::Retranslate);
}

CWindowBase::~CWindowBase() {
    Registry().removeAll(this);
    // Cross-thread callers still waiting are woken with result 0, and a running ShowModal returns
    // 0.
    ReleasePendingSends();
    if (QEventLoop* loop = std::exchange(modalLoop_, nullptr)) loop->exit(0);
}

QList<CWindowBase*> CWindowBase::Windows() {
    return Registry();
}

bool CWindowBase::Create(QWidget* owner, const QString& title, Qt::WindowFlags flags) {
    // A second Create keeps the first content and still reports success.
    if (root_) {
        qCWarning(lcUi) << "window" << LayoutFile() << "is already created";
        return true;
    }
    setParent(owner, flags | Qt::Window);
    CLayoutBuilder builder(
        [this](const QString& className, QWidget* parent) { return CreateControl(className, parent); });
    QWidget* root = builder.Build(LayoutFile(), this);
    // On failure root_ stays null and Create may be tried again.
    if (!root) return false;
    root_ = root;
    // A layout whose top widget is a dialog or main window is still only the content of this one.
    root_->setWindowFlags(Qt::Widget);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(root_);
    setWindowTitle(title.isEmpty() ? root_->windowTitle() : title);
    // Starts at the layout's size but never below its minimum size hint.
    resize(root_->size().expandedTo(root_->minimumSizeHint()));
    // InitWindow runs only after AttachControls has processed the whole content.
    AttachControls(root_);
    InitWindow();
    return true;
}

// Also usable for content added later; sizes and fonts follow the current dpi_.
void CWindowBase::AttachControls(QWidget* subtree) {
    if (!subtree) return;
    JoinOptionGroups(subtree, this);
    ApplyEditRules(subtree);
    ScaleFixedSizes(subtree, dpi_);
    CFontTable::Instance().Apply(subtree, dpi_);
    ApplyTextIds(subtree, [this](const QString& id) { return QueryText(id); });
    WireNotifications(subtree);
}

void CWindowBase::Retranslate() {
    if (root_) ApplyTextIds(root_, [this](const QString& id) { return QueryText(id); });
}

int CWindowBase::ShowModal() {
    // Refuses a window without content, and a second nested run, with -1.
    if (!root_ || modalLoop_) {
        qCWarning(lcUi) << "window" << LayoutFile() << (root_ ? "already runs modally" : "has no layout");
        return -1;
    }
    QEventLoop loop;
    modalLoop_ = &loop;
    closing_ = false;
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    // Closed while being shown: the loop would never be woken.
    if (modalLoop_ != &loop) return lastCloseCode_;
    return loop.exec();
}

void CWindowBase::Close(int code) {
    // A Close reached again while one is running does nothing, so the first code stands.
    if (closing_) return;
    closing_ = true;
    lastCloseCode_ = code;
    hide();
    setWindowModality(Qt::NonModal);
    QEventLoop* loop = std::exchange(modalLoop_, nullptr);
    // Reset before the loop exits and before OnFinalMessage, so the window can be shown and closed
    // again later.
    closing_ = false;
    if (loop) loop->exit(code);
    OnFinalMessage();
}

void CWindowBase::CenterWindow() {
    const QWidget* owner = parentWidget();
    QRect area;
    // Centres on a visible owner, else on the screen's available area; with neither, the window
    // stays where it is.
    if (owner && owner->isVisible())
        area = owner->frameGeometry();
    else if (const QScreen* where = screen())
        area = where->availableGeometry();
    if (!area.isValid()) return;
    QRect frame = frameGeometry();
    frame.moveCenter(area.center());
    move(frame.topLeft());
}

void CWindowBase::ShowWindow(bool show) {
    setVisible(show);
}

LResult CWindowBase::Dispatch(unsigned msg, WParam wParam, LParam lParam) {
    bool handled = false;
    return HandleMessage(msg, wParam, lParam, handled);
}

LResult CWindowBase::SendMessage(unsigned msg, WParam wParam, LParam lParam) {
    return SendMessage(msg, wParam, lParam, std::stop_token{});
}

LResult CWindowBase::SendMessage(unsigned msg, WParam wParam, LParam lParam, std::stop_token stop) {
    // On the window's own thread the message is dispatched directly, like a function call.
    if (QThread::currentThread() == thread()) return Dispatch(msg, wParam, lParam);
    auto call = std::make_shared<PendingSend>();
    {
        std::lock_guard lock(sendsMutex_);
        // Once the destructor has released pending sends, other threads get 0 without anything
        // being queued.
        if (!acceptsSends_) return 0;
        pendingSends_.push_back(call);
    }
    QMetaObject::invokeMethod(
        this,
        [this, call, msg, wParam, lParam] {
            {
                std::lock_guard lock(sendsMutex_);
                // The call leaves the list before it starts, so a release at destruction cannot
                // finish a call the window is already handling.
                pendingSends_.remove(call);
            }
            if (call->Start()) call->Finish(Dispatch(msg, wParam, lParam));
        },
        Qt::QueuedConnection);

    std::unique_lock lock(call->mutex);
    call->changed.wait(lock, stop, [&] { return call->done; });
    if (call->done) return call->result;
    // Stopped before the window started: marking it abandoned under the call's mutex makes Start
    // refuse it, so the caller's wParam/lParam are never read after this return.
    if (!call->started) {
        call->abandoned = true;
        return 0;
    }
    // The window is handling it right now and may be reading the caller's data.
    call->changed.wait(lock, [&] { return call->done; });
    return call->result;
}

size_t CWindowBase::PendingSends() const {
    std::lock_guard lock(sendsMutex_);
    return pendingSends_.size();
}

// Ends every queued call with 0 and stops accepting new ones; Finish runs after sendsMutex_ is
// released.
void CWindowBase::ReleasePendingSends() {
    std::list<std::shared_ptr<PendingSend>> pending;
    {
        std::lock_guard lock(sendsMutex_);
        acceptsSends_ = false;
        pending.swap(pendingSends_);
    }
    for (const auto& call : pending)
        call->Finish(0);
}

// Never blocks; Qt drops the call if the window is destroyed first, and data passed by address
// must outlive the call.
void CWindowBase::PostMessage(unsigned msg, WParam wParam, LParam lParam) {
    QMetaObject::invokeMethod(
        this, [this, msg, wParam, lParam] { Dispatch(msg, wParam, lParam); }, Qt::QueuedConnection);
}

QWidget* CWindowBase::FindControl(const QString& name) const {
    return FindSubControl(root_, name);
}

void CWindowBase::SendNotify(TNotifyUI& msg) {
    Notify(msg);
}

void CWindowBase::SendNotify(QWidget* control, const QString& type, WParam wParam, LParam lParam) {
    TNotifyUI msg{type, control ? control->objectName() : QString(), control, wParam, lParam};
    Notify(msg);
}

void CWindowBase::Notify(TNotifyUI&) {}

// The base window handles nothing and returns 0.
LResult CWindowBase::HandleMessage(unsigned, WParam, LParam, bool& handled) {
    handled = false;
    return 0;
}

QWidget* CWindowBase::CreateControl(const QString&, QWidget*) {
    return nullptr;
}

std::optional<QString> CWindowBase::QueryText(const QString&) const {
    return std::nullopt;
}

void CWindowBase::SetDpi(int dpi) {
    dpi = NormaliseDpi(dpi);
    if (dpi == dpi_) return;
    // Example: from dpi_ 96 to a normalised 144 the factor is 1.5, so a 400×300 window becomes
    // 600×450.
    const double factor = static_cast<double>(dpi) / dpi_;
    dpi_ = dpi;
    if (root_) {
        // Fixed sizes are rescaled from their recorded layout values and fonts applied again;
        // texts are untouched.
        ScaleFixedSizes(root_, dpi_);
        CFontTable::Instance().Apply(root_, dpi_);
    }
    resize(static_cast<int>(std::lround(width() * factor)), static_cast<int>(std::lround(height() * factor)));
}

int CWindowBase::ScaleValue(int value) const {
    return ScaleForDpi(value, dpi_);
}

void CWindowBase::SetDpiAllWindows(int dpi) {
    for (CWindowBase* window : Registry())
        window->SetDpi(dpi);
}

void CWindowBase::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // windowinit is sent once per window, and only once content exists.
    if (windowInitSent_ || !root_) return;
    windowInitSent_ = true;
    // Queued, so the handler runs once the first layout is done.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (root_) SendNotify(root_, QString::fromLatin1(notify::kWindowInit));
        },
        Qt::QueuedConnection);
}

void CWindowBase::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Sizes set before the first show send nothing; width travels in wParam, height in lParam.
    if (root_ && windowInitSent_) {
        SendNotify(root_, QString::fromLatin1(notify::kWindowSize), static_cast<WParam>(width()), height());
    }
}

void CWindowBase::closeEvent(QCloseEvent* event) {
    // The system close (title bar, window manager) ends the window like Close(0).
    event->accept();
    // When a Close is already running, its code is kept.
    if (!closing_) Close(0);
}

} // namespace talonyx

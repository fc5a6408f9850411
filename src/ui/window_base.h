#pragma once
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "ui/controls.h"
#include "ui/ui_types.h"

class QEventLoop;

namespace talonyx {

// A top-level window built from a layout file. A subclass names its layout and overrides the hooks:
//   InitWindow     after the layout is built, before the window is first shown;
//   Notify         every notification of its controls, and "windowinit" once after the first show;
//   HandleMessage  every message sent or posted to it;
//   CreateControl  a class name of its layout → a new control, or null to let the factory and Qt
//                  decide;
//   QueryText      a text id → its own text, or nullopt to use the language file;
//   OnFinalMessage after every Close (a window that frees itself calls deleteLater there).
class CWindowBase : public QWidget {
    Q_OBJECT
public:
    explicit CWindowBase(QWidget* parent = nullptr);
    ~CWindowBase() override;

    // Builds the layout into the window, owned by `owner` (kept above it and centred on it).
    // False, with a warning and the window left empty, when the layout cannot be built.
    bool Create(QWidget* owner = nullptr, const QString& title = {}, Qt::WindowFlags flags = Qt::Window);
    bool IsCreated() const { return root_ != nullptr; }
    QWidget* Root() const { return root_; }

    // Shows the window modally and returns the code given to Close (0 for the system close).
    // The window may be deleted by then; nothing of it is touched after the return. -1 when the
    // window has no layout or already runs modally.
    int ShowModal();
    void Close(int code = 0);
    void CenterWindow();
    void ShowWindow(bool show = true);

    // Runs HandleMessage on the window's thread and returns its result. From another thread the
    // caller waits until the window has handled it, until `stop` is requested, or until the window
    // goes away; the last two return 0, so a worker that is being stopped never hangs here.
    LResult SendMessage(unsigned msg, WParam wParam = 0, LParam lParam = 0);
    LResult SendMessage(unsigned msg, WParam wParam, LParam lParam, std::stop_token stop);
    // Sends from other threads waiting for this window (diagnostics).
    size_t PendingSends() const;
    // Queues the message; safe from any thread.
    void PostMessage(unsigned msg, WParam wParam = 0, LParam lParam = 0);

    QWidget* FindControl(const QString& name) const;
    template <class T> T* FindControl(const QString& name) const {
        return qobject_cast<T*>(FindControl(name));
    }

    // Delivers to Notify.
    void SendNotify(TNotifyUI& msg);
    void SendNotify(QWidget* control, const QString& type, WParam wParam = 0, LParam lParam = 0);

    // Makes controls added at run time (below Root) behave like those of the layout: notifications,
    // option groups, number edits, fonts and text ids.
    void AttachControls(QWidget* subtree);

    // Shows the texts of the current language (also done on every language change).
    void Retranslate();

    int Dpi() const { return dpi_; }
    // Accepts 48 ... 192 in steps of 24, else uses 96. The window, its controls' fixed sizes and
    // numbered fonts follow the new value.
    void SetDpi(int dpi);
    int ScaleValue(int value) const;
    static void SetDpiAllWindows(int dpi);

    static QList<CWindowBase*> Windows();

protected:
    virtual QString LayoutFile() const = 0;
    virtual void InitWindow() {}
    virtual void Notify(TNotifyUI& msg);
    virtual LResult HandleMessage(unsigned msg, WParam wParam, LParam lParam, bool& handled);
    virtual QWidget* CreateControl(const QString& className, QWidget* parent);
    virtual std::optional<QString> QueryText(const QString& id) const;
    virtual void OnFinalMessage() {}

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct PendingSend;

    LResult Dispatch(unsigned msg, WParam wParam, LParam lParam);
    void ReleasePendingSends();
    void ScaleControls(double factor);

    QWidget* root_ = nullptr;
    QEventLoop* modalLoop_ = nullptr;
    bool windowInitSent_ = false;
    bool closing_ = false;
    int lastCloseCode_ = 0;
    int dpi_ = 96;

    mutable std::mutex sendsMutex_;
    bool acceptsSends_ = true;
    std::list<std::shared_ptr<PendingSend>> pendingSends_;
};

} // namespace talonyx

#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <QPointer>
#include <QUrl>

#include "net/http_client.h"
#include "net/update_check.h"
#include "ui/window_base.h"

namespace talonyx {

class CUpdateInfoListItemUI;

// What the settings window works with; the main window fills it.
struct SetWndSetup {
    std::vector<UpdateProduct> products;
    std::string serverBase;               // ends with '/'
    HttpSettings http;                    // the client's limits and trust
    std::filesystem::path lastCheckFile;  // "updatetime.config"
    std::filesystem::path languageConfig; // the languages the list offers
    std::filesystem::path autostartEntry; // "start with the desktop"; empty: the user's XDG autostart entry
    UpdateQueryFunction query;            // null: QueryUpdate against serverBase
};

// The settings window: the interface language and the update check, which runs on its own thread
// while the window is open and is stopped, at once, when it closes.
class CSetWnd : public CWindowBase {
    Q_OBJECT
public:
    static constexpr char kWindowName[] = "SetWnd";
    static constexpr int kWidth = 630;
    static constexpr int kHeight = 500;
    // The status text's own id: the translated "UpdateIsLastText" followed by the last check's date.
    static constexpr char kLastCheckTextId[] = "update_last_check_status_text";
    // Opens a download page in the user's browser; tests put their own in.
    using UrlOpener = std::function<void(const QUrl&)>;

    explicit CSetWnd(SetWndSetup setup, QWidget* parent = nullptr);
    ~CSetWnd() override;

    // The main window (language changes and "nothing new" go there) and the current language index.
    void SetOwner(CWindowBase* owner, int languageIndex);
    void SetProducts(std::vector<UpdateProduct> products) { setup_.products = std::move(products); }

    int Status() const { return status_; }
    std::vector<CUpdateInfoListItemUI*> Rows() const;
    bool CheckRunning() const { return check_.joinable(); }
    const QString& LastCheckDate() const { return lastCheckDate_; }
    // Stops the update check and waits for its thread, which a stop wakes at once.
    void StopWorkers();
    static void SetUrlOpener(UrlOpener opener);

protected:
    QString LayoutFile() const override { return QStringLiteral("setwnd.ui"); }
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;
    LResult HandleMessage(unsigned msg, WParam wParam, LParam lParam, bool& handled) override;
    std::optional<QString> QueryText(const QString& id) const override;
    void closeEvent(QCloseEvent* event) override;
    // Every way of closing ends here; the check stops with the window.
    void OnFinalMessage() override { StopWorkers(); }

private:
    class Relay;

    void FillLanguages();
    // "Start with the desktop" shows and sets the XDG autostart entry.
    void SetUpAutostart();
    void StartCheck();
    void ShowStatus(int status);
    void AddRows(const std::vector<UpdateRow>& rows);
    void SetRow(size_t index, const UpdateRow& row);
    void ShowInstallButton(bool show);
    void OpenCheckedDownloads();
    bool Busy() const;

    SetWndSetup setup_;
    QPointer<CWindowBase> owner_;
    int languageIndex_ = 0;
    int status_ = -1;
    QString lastCheckDate_;
    std::vector<QPointer<CUpdateInfoListItemUI>> rows_;
    std::jthread check_;
};

} // namespace talonyx

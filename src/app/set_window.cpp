/*
 * Runs the settings window: the language list, the autostart box and an update check. InitWindow
 * fills the controls and starts a worker thread running RunUpdateCheck. Relay queues that thread's
 * reports onto the window's thread, where AddRows, SetRow and ShowStatus build and change the
 * update list. The worker is stopped and joined before the window closes or is destroyed, and
 * closing is refused while any row is busy. Checked rows whose download address is a web address
 * open through an opener shared by all windows.
 */
#include "app/set_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/app_log.h"
#include "app/language_list.h"
#include "app/main_messages.h"
#include "app/program_fonts.h"
#include "app/title_bar_drag.h"
#include "app/update_list_item.h"
#include "net/update_query.h"
#include "platform/autostart.h"
#include "platform/folders.h"
#include "ui/controls.h"
#include "ui/language.h"
#include "ui/text_ids.h"

namespace talonyx {

namespace {

constexpr char kList[] = "device_update_list_info";
constexpr char kLanguages[] = "Language_combox_info";
constexpr char kAutostart[] = "start_with_desktop";
constexpr char kHint[] = "update_tishi_layout";
constexpr char kInstall[] = "update_fw_and_ap";
constexpr char kPages[] = "get_update_tab_layout";
constexpr char kRing[] = "update_status_ring";
constexpr char kStatusText[] = "Update_Status_text";
constexpr char kStatusImage[] = "update_status_image";

// Status 0-3 by text id; 4 has the window's own text.
constexpr const char* kStatusTextIds[] = {"GetUpdateInfoText", "HaveUpdateInfoText", "NoUpdateInfoText",
                                          "ISUpdateINGText"};

// One opener serves every settings window; SetUrlOpener replaces it for all of them.
CSetWnd::UrlOpener& Opener() {
    static CSetWnd::UrlOpener opener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return opener;
}

} // namespace

// Hands what the check thread reports to the window's thread.
class CSetWnd::Relay : public UpdateCheckSink {
public:
    // Each call copies its arguments into a lambda queued with the window as context, so widget
    // work runs on the window's thread and the check thread does not wait for it.
    explicit Relay(CSetWnd* window) : window_(window) {}
    void AddRows(const std::vector<UpdateRow>& rows) override {
        QMetaObject::invokeMethod(
            window_, [w = window_, rows] { w->AddRows(rows); }, Qt::QueuedConnection);
    }
    void SetRow(size_t index, const UpdateRow& row) override {
        QMetaObject::invokeMethod(
            window_, [w = window_, index, row] { w->SetRow(index, row); }, Qt::QueuedConnection);
    }
    void SetStatus(int status) override {
        QMetaObject::invokeMethod(
            window_, [w = window_, status] { w->ShowStatus(status); }, Qt::QueuedConnection);
    }

private:
    CSetWnd* window_;
};

CSetWnd::CSetWnd(SetWndSetup setup, QWidget* parent) : CWindowBase(parent), setup_(std::move(setup)) {
    setObjectName(QString::fromLatin1(kWindowName));
}

// Joins the check thread before the members go, since its lambda uses this window.
CSetWnd::~CSetWnd() {
    StopWorkers();
}

void CSetWnd::SetOwner(CWindowBase* owner, int languageIndex) {
    owner_ = owner;
    languageIndex_ = languageIndex;
}

void CSetWnd::SetUrlOpener(UrlOpener opener) {
    Opener() = std::move(opener);
}

void CSetWnd::InitWindow() {
    if (QWidget* bar = FindControl(QStringLiteral("title_bar"))) new TitleBarDrag(bar, this);
    // The list gets a layout ending in a stretch; AddRows inserts each row before it, so rows
    // stack from the top in arrival order.
    if (QWidget* list = FindControl(QString::fromLatin1(kList)); list && !list->layout()) {
        auto* layout = new QVBoxLayout(list);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addStretch(1);
    }
    ShowInstallButton(false);
    FillLanguages();
    SetUpAutostart();
    // With no stored date, today's is taken and written, so the all-current text always has a date
    // to append.
    if (const auto date = ReadLastCheckDate(setup_.lastCheckFile)) {
        lastCheckDate_ = QString::fromStdString(*date);
    } else {
        lastCheckDate_ = QString::fromStdString(TodayText());
        WriteLastCheckDate(setup_.lastCheckFile, lastCheckDate_.toStdString());
    }
    StartCheck();
}

void CSetWnd::FillLanguages() {
    auto* combo = FindControl<QComboBox>(QString::fromLatin1(kLanguages));
    if (!combo) return;
    std::string error;
    const auto list = ReadLanguageList(setup_.languageConfig, error);
    if (!list) {
        qCWarning(lcApp) << "the settings window has no languages to offer:" << QString::fromStdString(error);
        return;
    }
    // Filling selects the first item, which is no choice of the user's.
    const QSignalBlocker quiet(combo);
    combo->clear();
    // Each language is named in its own script, so the list needs the fonts of every script in it.
    for (const LanguageEntry& entry : *list) {
        // Called for every entry, even of a script seen before; files already loaded are skipped.
        LoadProgramFonts(ProgramFolder(), ScriptOfLanguage(entry.id));
        combo->addItem(QString::fromStdString(entry.text));
    }
    // An index outside the list leaves the first item selected.
    if (languageIndex_ >= 0 && languageIndex_ < combo->count()) combo->setCurrentIndex(languageIndex_);
}

void CSetWnd::SetUpAutostart() {
    auto* box = FindControl<QCheckBox>(QString::fromLatin1(kAutostart));
    if (!box) return;
    // An empty path in the setup means the desktop's usual autostart entry.
    const auto entry = setup_.autostartEntry.empty() ? AutostartEntryPath() : setup_.autostartEntry;
    {
        const QSignalBlocker quiet(box);
        // Blocked so that reading the state does not fire toggled and rewrite the entry.
        box->setChecked(AutostartEnabled(entry));
    }
    connect(box, &QCheckBox::toggled, this, [box, entry](bool on) {
        std::error_code ec;
        // On failure ec is set and the path is empty, and SetAutostart gets it as it is.
        const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (SetAutostart(entry, on, program)) return;
        qCWarning(lcApp).noquote() << QStringLiteral("the autostart entry %1 could not be %2")
                                          .arg(QString::fromStdString(entry.string()),
                                               on ? QStringLiteral("written") : QStringLiteral("removed"));
        // Blocked again so that putting the box back does not run this handler anew.
        const QSignalBlocker quiet(box);
        box->setChecked(AutostartEnabled(entry)); // the box tells what will happen at the next login
    });
}

void CSetWnd::StartCheck() {
    // A query from the setup is used as is; without one, every product is asked of the server
    // through one HttpClient shared by the whole check.
    UpdateQueryFunction query = setup_.query;
    if (!query) {
        query = [base = setup_.serverBase, client = std::make_shared<HttpClient>(setup_.http)](
                    const UpdateProduct& product, std::stop_token stop) {
            return QueryUpdate(*client, base, product, stop);
        };
    }
    // Should a check still run, move-assigning the jthread first requests its stop and joins it.
    check_ = std::jthread(
        [this, query, products = setup_.products, file = setup_.lastCheckFile](std::stop_token stop) {
            Relay relay(this);
            RunUpdateCheck(products, query, relay, file, stop);
        });
}

void CSetWnd::StopWorkers() {
    // Returns at once when there is no thread, so close, the buttons and the destructor may each
    // call it.
    if (!check_.joinable()) return;
    check_.request_stop();
    check_.join();
    check_ = {};
}

std::vector<CUpdateInfoListItemUI*> CSetWnd::Rows() const {
    std::vector<CUpdateInfoListItemUI*> rows;
    for (const auto& row : rows_)
        if (row) rows.push_back(row);
    return rows;
}

void CSetWnd::AddRows(const std::vector<UpdateRow>& rows) {
    QWidget* list = FindControl(QString::fromLatin1(kList));
    auto* layout = list ? qobject_cast<QVBoxLayout*>(list->layout()) : nullptr;
    if (!layout) return;
    for (const UpdateRow& data : rows) {
        auto* row = new CUpdateInfoListItemUI(list);
        row->SetRow(data);
        layout->insertWidget(layout->count() - 1, row);
        AttachControls(row);
        // Queued calls run in order, so a row's place in rows_ matches the index the check thread
        // later gives SetRow.
        rows_.emplace_back(row);
    }
}

void CSetWnd::SetRow(size_t index, const UpdateRow& data) {
    // An index past the rows added so far, or of an entry that tests false, is ignored.
    if (index < rows_.size() && rows_[index]) rows_[index]->SetRow(data);
}

void CSetWnd::ShowStatus(int status) {
    status_ = status;
    // The ring shows only while checking; the image shows in every other state.
    if (QWidget* ring = FindControl(QString::fromLatin1(kRing)))
        ring->setVisible(status == update_status::kChecking);
    if (QWidget* image = FindControl(QString::fromLatin1(kStatusImage)))
        image->setVisible(status != update_status::kChecking);
    // A status such as 1 reads kStatusTextIds[1], HaveUpdateInfoText; the all-current status uses
    // kLastCheckTextId, which QueryText turns into the translated text followed by the stored
    // date.
    const QString id = status == update_status::kAllCurrent ? QString::fromLatin1(kLastCheckTextId)
                                                            : QString::fromLatin1(kStatusTextIds[status]);
    SetTextId(FindControl(QString::fromLatin1(kStatusText)), id,
              [this](const QString& i) { return QueryText(i); });
    if (QWidget* text = FindControl(QString::fromLatin1(kStatusText))) text->setProperty("status", status);
    // No later status hides it; only the check boxes do, through selectchanged.
    if (status == update_status::kUpdatesAvailable) ShowInstallButton(true);
    // The owner hears of no update only once SetOwner has given one.
    if (status == update_status::kAllCurrent && owner_) owner_->PostMessage(msg::kNoUpdateFound);
}

std::optional<QString> CSetWnd::QueryText(const QString& id) const {
    // Only the last-check id is answered here; any other id gets none.
    if (id != QLatin1String(kLastCheckTextId)) return std::nullopt;
    return CLanguage::Instance().Translate(QStringLiteral("UpdateIsLastText")) + lastCheckDate_;
}

void CSetWnd::ShowInstallButton(bool show) {
    if (QWidget* button = FindControl(QString::fromLatin1(kInstall))) {
        button->setEnabled(show);
        button->setVisible(show);
    }
}

// Nothing is downloaded here: the checked rows' download pages open in the user's browser, and the
// rows stay as they are so the window can always be closed.
void CSetWnd::OpenCheckedDownloads() {
    for (CUpdateInfoListItemUI* row : Rows()) {
        // Rows in any state but 1 or 2 are passed over; an unchecked row has its box disabled, so
        // it cannot be picked afterwards.
        if (row->State() != 1 && row->State() != 2) continue;
        if (!row->IsChecked()) {
            if (row->Check()) row->Check()->setEnabled(false);
            continue;
        }
        // StrictMode leaves a malformed address invalid instead of corrected, so it ends at the
        // log line.
        const QUrl url(row->DownloadPath(), QUrl::StrictMode);
        // Whatever the server sends, only a web address reaches the browser.
        if (url.isValid() &&
            (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
            Opener()(url);
        else
            qCInfo(lcApp) << "no web address to open for" << row->Check()->text();
    }
    // Done whether or not anything opened: the button is disabled and the first page is shown
    // again.
    if (QWidget* button = FindControl(QString::fromLatin1(kInstall))) button->setEnabled(false);
    SelectTabPage(FindControl(QString::fromLatin1(kPages)), 0);
}

// States 0 and 3 to 6 are busy, others not; rows in states 2 and 5, for instance, make closeEvent
// refuse.
bool CSetWnd::Busy() const {
    for (CUpdateInfoListItemUI* row : Rows())
        if (row->State() == 0 || (row->State() >= 3 && row->State() <= 6)) return true;
    return false;
}

void CSetWnd::Notify(TNotifyUI& msg) {
    const QString& name = msg.sender;
    if (msg.type == QLatin1String("click")) {
        if (name == QLatin1String("closebtn") || name == QLatin1String("laterbtn")) {
            // The check stops before Close, yet a busy row still makes closeEvent refuse.
            StopWorkers();
            Close(0);
        } else if (name == QLatin1String("minbtn")) {
            showMinimized();
        } else if (name == QLatin1String("set_in_update_wnd_btn")) {
            if (QWidget* hint = FindControl(QString::fromLatin1(kHint))) hint->hide();
            resize(ScaleValue(kWidth), ScaleValue(kHeight));
        } else if (name == QLatin1String(kInstall)) {
            SelectTabPage(FindControl(QString::fromLatin1(kPages)), 1);
        } else if (name == QLatin1String("update_OK_btn")) {
            OpenCheckedDownloads();
        }
    } else if (msg.type == QLatin1String("selectchanged") && name == QLatin1String("check_name_select")) {
        bool any = false;
        // The install button follows the boxes: shown while any row is checked, hidden when none
        // is.
        for (CUpdateInfoListItemUI* row : Rows())
            any = any || row->IsChecked();
        ShowInstallButton(any);
    } else if (msg.type == QLatin1String("itemselect") && name == QLatin1String(kLanguages)) {
        // Kept so the next FillLanguages selects it, then passed to the owner.
        languageIndex_ = static_cast<int>(msg.wParam);
        if (owner_) owner_->SendMessage(msg::kLanguageChanged, msg.wParam);
    }
}

LResult CSetWnd::HandleMessage(unsigned msg, WParam wParam, LParam lParam, bool& handled) {
    // The language changed: the status text of status 4 is put together anew.
    if (msg == msg::kLanguageChanged) {
        Retranslate();
        // Marked handled so the base class does not also take it.
        handled = true;
        return 0;
    }
    return CWindowBase::HandleMessage(msg, wParam, lParam, handled);
}

void CSetWnd::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open until no row is busy.
    if (Busy()) {
        event->ignore();
        return;
    }
    StopWorkers();
    CWindowBase::closeEvent(event);
}

} // namespace talonyx

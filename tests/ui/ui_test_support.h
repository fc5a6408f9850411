/*
 * Scaffolding shared by the UI tests: one QApplication for the whole program, paths to fixture
 * layouts, a window that records what reaches its handlers, and a catcher for the talonyx.ui log
 * category. A test builds a RecordingWindow, sets any hook functions before Create so they take
 * part in building the layout, and then reads notes and messages in arrival order. A hook that is
 * left empty falls back to a neutral answer.
 */
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QString>
#include <gtest/gtest.h>

#include "ui/resources.h"
#include "ui/window_base.h"

namespace talonyx::test {

// One QApplication for the whole test program, on the offscreen platform so no display is needed.
class QtAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Offscreen, unless a test program brings a display of its own.
        const QByteArray platform = qgetenv("TALONYX_TEST_PLATFORM");
        // The environment variable lets a run choose a real display; without it, tests run
        // offscreen.
        qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("offscreen") : platform);
        // Static because QApplication keeps references to argc and argv for as long as it lives.
        static int argc = 1;
        static char name[] = "ui_test";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
        // Closing a test's last window must not make the application quit between tests.
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

private:
    QApplication* app_ = nullptr;
};

// An inline variable has one definition across every file that includes the header, so the
// environment is registered exactly once when the program starts.
inline ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

inline QString FixturePath(const char* name) {
    return QString::fromStdString(
        (std::filesystem::path(TALONYX_SOURCE_DIR) / "tests" / "ui" / "fixtures" / name).string());
}

struct Seen {
    std::string type;
    std::string sender;
    WParam wParam;
    LParam lParam;
};

struct SeenMessage {
    unsigned msg;
    WParam wParam;
    LParam lParam;
};

// A window over a fixture layout that records what reaches its handlers.
class RecordingWindow : public CWindowBase {
public:
    // Without an argument the window uses the sample fixture layout.
    explicit RecordingWindow(QString layout = FixturePath("sample.ui")) : layout_(std::move(layout)) {}

    std::vector<Seen> notes;
    std::vector<SeenMessage> messages;
    std::function<void(TNotifyUI&)> onNotify;
    std::function<LResult(unsigned, WParam, LParam)> onMessage;
    std::function<QWidget*(const QString&, QWidget*)> onCreateControl;
    std::function<std::optional<QString>(const QString&)> onQueryText;

    // The notifications of one type, in order.
    std::vector<Seen> Of(const std::string& type) const {
        std::vector<Seen> out;
        for (const Seen& s : notes) {
            if (s.type == type) out.push_back(s);
        }
        return out;
    }

protected:
    QString LayoutFile() const override { return layout_; }
    void Notify(TNotifyUI& msg) override {
        notes.push_back({msg.type.toStdString(), msg.sender.toStdString(), msg.wParam, msg.lParam});
        if (onNotify) onNotify(msg);
    }
    LResult HandleMessage(unsigned msg, WParam wParam, LParam lParam, bool& handled) override {
        messages.push_back({msg, wParam, lParam});
        // Every message is marked handled; the result comes from onMessage, or 0 without it.
        handled = true;
        return onMessage ? onMessage(msg, wParam, lParam) : 0;
    }
    QWidget* CreateControl(const QString& className, QWidget* parent) override {
        // Returning null lets creation go on to the control factory, as the window tests show.
        return onCreateControl ? onCreateControl(className, parent) : nullptr;
    }
    std::optional<QString> QueryText(const QString& id) const override {
        return onQueryText ? onQueryText(id) : std::nullopt;
    }

private:
    QString layout_;
};

// Collects the warnings of the talonyx.ui category while it lives.
class LogCapture {
public:
    LogCapture() {
        // The store is static, shared by every capture, and emptied when a new one starts.
        Lines().clear();
        // The handler does not pass messages on, so other output is swallowed until the destructor
        // restores the previous handler.
        previous_ = qInstallMessageHandler(&LogCapture::Handler);
    }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool Contains(const QString& part) const {
        for (const QString& line : Lines()) {
            if (line.contains(part)) return true;
        }
        return false;
    }
    QString All() const { return Lines().join(u'\n'); }

private:
    static QStringList& Lines() {
        static QStringList lines;
        return lines;
    }
    static void Handler(QtMsgType, const QMessageLogContext& context, const QString& text) {
        // The category pointer may be null, so it is checked before the comparison.
        if (context.category && QLatin1String(context.category) == QLatin1String("talonyx.ui"))
            Lines().append(text);
    }
    QtMessageHandler previous_ = nullptr;
};

inline void ProcessEvents() {
    QCoreApplication::processEvents();
}

} // namespace talonyx::test

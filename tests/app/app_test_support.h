#pragma once
#include <filesystem>

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

namespace talonyx::test {

// The data folders of the source tree, whatever folder the test runs in.
inline std::filesystem::path SourceFolder(const char* name) {
    return std::filesystem::path(TALONYX_SOURCE_DIR) / name;
}

// Collects the lines of the talonyx.app category, its debug traces included, while it lives.
class AppLogCapture {
public:
    AppLogCapture() {
        Lines().clear();
        QLoggingCategory::setFilterRules(QStringLiteral("talonyx.app.debug=true"));
        previous_ = qInstallMessageHandler(&AppLogCapture::Handler);
    }
    ~AppLogCapture() {
        qInstallMessageHandler(previous_);
        QLoggingCategory::setFilterRules(QString());
    }
    AppLogCapture(const AppLogCapture&) = delete;
    AppLogCapture& operator=(const AppLogCapture&) = delete;

    bool Contains(const QString& part) const {
        for (const QString& line : Lines()) {
            if (line.contains(part)) return true;
        }
        return false;
    }
    std::string All() const { return Lines().join(u'\n').toStdString(); }

private:
    static QStringList& Lines() {
        static QStringList lines;
        return lines;
    }
    static void Handler(QtMsgType, const QMessageLogContext& context, const QString& text) {
        if (context.category && QLatin1String(context.category) == QLatin1String("talonyx.app"))
            Lines().append(text);
    }
    QtMessageHandler previous_ = nullptr;
};

} // namespace talonyx::test

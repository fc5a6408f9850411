#pragma once
#include <functional>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTimer>

#include "app/message_window.h"

namespace talonyx::test {

// Answers the message windows as they come up, writing down what each said.
class MessageAnswerer {
public:
    struct Shown {
        QString id;   // the text id, when the message was given as one
        QString text; // what the user read
    };
    std::vector<Shown> shown;
    bool confirm = true;
    bool discard = false; // the third button of a question about unwritten changes
    // Runs when a message comes up; the answer waits until `ready` says so.
    std::function<void()> onShown;
    std::function<bool()> ready;

    MessageAnswerer() {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start(20);
    }

private:
    void Poll() {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* window = dynamic_cast<CMsgWnd*>(top);
            if (!window || !window->isVisible()) continue;
            if (window != current_) {
                current_ = window;
                auto* label = window->FindControl<QLabel>(QStringLiteral("MessageText"));
                shown.push_back({label ? label->property("textid").toString() : QString(),
                                 label ? label->text() : QString()});
                if (onShown) onShown();
            }
            if (ready && !ready()) return;
            const QString name = discard   ? QStringLiteral("discard_btn")
                                 : confirm ? QStringLiteral("confirm_btn")
                                           : QStringLiteral("cancel_btn");
            if (auto* button = window->FindControl<QAbstractButton>(name)) button->click();
            current_ = nullptr;
        }
    }
    QTimer timer_;
    QWidget* current_ = nullptr;
};

} // namespace talonyx::test

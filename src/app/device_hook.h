#pragma once
#include <atomic>
#include <cstdint>
#include <functional>

#include <QObject>

#include "platform/input_capture.h"

namespace talonyx {

// The main window's owner of the desktop input capture, for the key page's key capture and for macro
// recording. Events reach the handler on the UI thread in the order they happened. On a Wayland
// desktop, where other programs' input cannot be seen, it takes the keys and clicks that reach the
// program's own windows instead.
class CDeviceHook : public QObject {
    Q_OBJECT
public:
    // Capture modes: what the events are for.
    static constexpr int kKeyCapture = 1;
    static constexpr int kRecordAppend = 4;
    static constexpr int kRecordBefore = 8;
    static constexpr int kRecordAfter = 16;
    static constexpr int kRecordReplace = 32;

    using Handler = std::function<void(const CapturedInput&)>;

    explicit CDeviceHook(QObject* parent = nullptr);
    ~CDeviceHook() override;

    // Replaces a capture that runs. Started, or the reason nothing is captured; Wayland means the
    // in-window fallback runs.
    CaptureStart Install(int mode, Handler handler);
    void Uninstall();
    int Mode() const { return mode_; }
    bool Installed() const { return mode_ != 0; }
    bool WindowOnly() const { return windowOnly_; }
    // The X display to capture from; empty: $DISPLAY.
    void SetDisplay(std::string display) { display_ = std::move(display); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Deliver(const CapturedInput& input, uint64_t generation);

    InputCapture capture_;
    Handler handler_;
    std::string display_;
    int mode_ = 0;
    bool windowOnly_ = false;
    // Events queued for an earlier capture are dropped once it has been replaced or stopped.
    std::atomic<uint64_t> generation_{0};
};

} // namespace talonyx

#pragma once
// A settings page without widgets: serves a button list and records what the device shows on it.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "devices/device_page_binding.h"

namespace talonyx::fake {

struct ShownColour {
    uint32_t colour = 0;
    uint8_t level = 0;
    bool operator==(const ShownColour&) const = default;
};

class Page final : public DevicePageBinding {
public:
    explicit Page(std::vector<PageButton> buttons = {}) : buttons_(std::move(buttons)) {}

    // Buttons of key k and LED k for k < count, named as the page layouts name them.
    static std::vector<PageButton> Buttons(int count) {
        std::vector<PageButton> buttons;
        for (int k = 0; k < count; ++k)
            buttons.push_back({"key_" + std::to_string(k), "light_" + std::to_string(k)});
        return buttons;
    }

    void Hide(size_t button) { hidden_.insert(button); }

    std::vector<PageButton> SelectPanelButtons() override { return buttons_; }
    bool ButtonVisible(size_t button) const override { return !hidden_.contains(button); }
    void ShowButtonColour(size_t button, uint32_t colour, uint8_t level) override {
        shown[button] = {colour, level};
    }
    void EnableButton(size_t button, bool enabled) override { enabledCalls.emplace_back(button, enabled); }
    bool SelectTabPage(std::string_view layout, int page) override {
        selected[std::string(layout)] = page;
        return true;
    }

    std::map<size_t, ShownColour> shown; // the last colour shown on each button
    std::vector<std::pair<size_t, bool>> enabledCalls;
    std::map<std::string, int> selected; // tab layout -> page last selected

private:
    std::vector<PageButton> buttons_;
    std::set<size_t> hidden_;
};

// Counts re-read requests, which arrive on reader threads.
class EventsSink final : public DeviceEventsSink {
public:
    void RequestReread(std::chrono::milliseconds delay) override {
        std::lock_guard lock(mutex_);
        delays_.push_back(delay);
        changed_.notify_all();
    }
    bool WaitFor(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return delays_.size() >= count; });
    }
    std::vector<std::chrono::milliseconds> Delays() const {
        std::lock_guard lock(mutex_);
        return delays_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::chrono::milliseconds> delays_;
};

} // namespace talonyx::fake

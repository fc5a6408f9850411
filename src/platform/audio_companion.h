#pragma once
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace talonyx {

// "talonyx-audio-capture" in the folder of the running program, where the build and the install put it.
std::filesystem::path AudioCompanionBesideProgram();

// Starts the audio capture companion and watches over it on a thread of its own: the handshake
// after every start, the commands and colour the program sends, the data the companion sends back,
// a restart after it ended (with a pause that doubles while it keeps ending soon, so a companion
// that crashes at once does not spin), and the shutdown sequence. The link is a sequenced-packet
// socket pair; the companion's end of it is its fd 3. The thread waits in poll() on the socket, the
// companion's pidfd and an eventfd, with a deadline only while a restart is due.
class AudioCompanion {
public:
    struct Options {
        std::filesystem::path executable;
        std::vector<std::string> arguments;
        std::chrono::milliseconds firstRestart{1000};
        std::chrono::milliseconds maxRestart{60000};
        // A companion that ran this long before it ended is restarted after the first pause again.
        std::chrono::milliseconds stableAfter{30000};
        // How long the shutdown sequence waits for the companion to end before it is killed.
        std::chrono::milliseconds exitWait{1000};
    };
    // A message of the companion (on the supervising thread): its kind and data, cut to the largest
    // message the program reads.
    using MessageHandler = std::function<void(uint32_t kind, std::span<const uint8_t> data)>;

    AudioCompanion(Options options, MessageHandler onMessage);
    ~AudioCompanion();
    AudioCompanion(const AudioCompanion&) = delete;
    AudioCompanion& operator=(const AudioCompanion&) = delete;

    // Starts the supervising thread, which starts the companion at once.
    void Start();
    // The shutdown sequence, then the thread ends. Bounded by exitWait.
    void Stop();

    // Whether the companion is to capture (a keyboard shows the sound). Kept across restarts.
    void SetCaptureWanted(bool wanted);
    // Commands 6-8 and the colour record go out only while a companion is up (false otherwise); the
    // last of each is also given to every companion started later.
    bool SendCommand(int32_t command, int32_t argument);
    bool SendColour(uint8_t red, uint8_t green, uint8_t blue);

    // The companion is running and has had its handshake.
    bool Running() const { return running_; }
    pid_t Pid() const { return pid_; }
    int Starts() const { return starts_; }

private:
    void Run(std::stop_token stop);
    bool Launch();
    void Handshake();
    void ReadMessages();
    void Reap(std::chrono::steady_clock::time_point now);
    void FlushOutgoing();
    void Queue(std::vector<uint8_t> message);
    void Wake();
    void Shutdown();
    void CloseLink();

    const Options options_;
    const MessageHandler onMessage_;
    int wake_ = -1; // eventfd

    std::mutex lock_; // the outgoing queue and the state given to every start
    std::deque<std::vector<uint8_t>> outgoing_;
    bool wanted_ = false;
    std::optional<std::vector<uint8_t>> colour_;
    std::array<std::optional<int32_t>, 3> gains_{};

    // Owned by the supervising thread.
    int socket_ = -1;
    int pidfd_ = -1;
    std::chrono::steady_clock::time_point startedAt_{};
    std::chrono::steady_clock::time_point nextStart_{};
    std::chrono::milliseconds pause_{};
    bool sentWanted_ = false;
    std::atomic<bool> running_{false};
    std::atomic<pid_t> pid_{0};
    std::atomic<int> starts_{0};
    std::jthread thread_;
};

} // namespace talonyx

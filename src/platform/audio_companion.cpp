/*
 * Starts a child capture program and supervises it from one background thread. Callers use
 * SendCommand, SendColour and SetCaptureWanted, which store the latest state under lock_, put
 * encoded messages on outgoing_ and write the eventfd so the thread's poll returns. Each loop in
 * Run starts the child when it is due and replays the stored state to it. The loop also hands the
 * child's packets to the handler, sends the queue, and reaps the child when it ends, setting a
 * restart time with a growing pause. Stop asks the jthread to stop and wakes it, and Run then
 * finishes in Shutdown.
 */
#include "platform/audio_companion.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLoggingCategory>
#include <algorithm>
#include <array>
#include <cerrno>

#include "lighting/audio_capture_messages.h"

// Passed to posix_spawn so the companion gets the program's environment as it is.
extern char** environ;

namespace talonyx {
namespace {

Q_LOGGING_CATEGORY(lcAudio, "talonyx.audio")

using Clock = std::chrono::steady_clock;
// Packets read before the thread looks at its other events again: a companion that floods the
// socket cannot keep the thread from stopping.
constexpr int kReadsPerWake = 64;

// Leaves -1 behind, which is the "no link" value that Run and Shutdown test and that poll skips,
// so a second call does nothing.
void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

} // namespace

// On a read_symlink error the path is empty, and the result is then the bare relative name.
std::filesystem::path AudioCompanionBesideProgram() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "talonyx-audio-capture";
}

// If eventfd fails, wake_ stays -1 and Start refuses to run; the first pause is firstRestart.
AudioCompanion::AudioCompanion(Options options, MessageHandler onMessage)
    : options_(std::move(options)), onMessage_(std::move(onMessage)),
      wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), pause_(options_.firstRestart) {}

// Stop must run while wake_ is still open, because it writes there to end the thread's poll.
AudioCompanion::~AudioCompanion() {
    Stop();
    CloseFd(wake_);
}

void AudioCompanion::Start() {
    // Setting nextStart_ to now makes the first loop iteration launch at once.
    if (thread_.joinable() || wake_ < 0) return;
    nextStart_ = Clock::now();
    thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

// request_stop alone cannot end a poll that has no timeout; Wake makes it return so the loop sees
// the stop.
void AudioCompanion::Stop() {
    if (!thread_.joinable()) return;
    thread_.request_stop();
    Wake();
    thread_.join();
}

void AudioCompanion::Wake() {
    const uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(wake_, &one, sizeof one);
}

void AudioCompanion::Queue(std::vector<uint8_t> message) {
    {
        std::lock_guard lock(lock_);
        outgoing_.push_back(std::move(message));
    }
    Wake();
}

// Only the flag is stored; FlushOutgoing turns a difference from sentWanted_ into an on or off
// command.
void AudioCompanion::SetCaptureWanted(bool wanted) {
    {
        std::lock_guard lock(lock_);
        if (wanted_ == wanted) return;
        wanted_ = wanted;
    }
    Wake();
}

// A gain is stored even while no companion runs, so the next handshake sends it; the first command
// of the range goes to index 0.
bool AudioCompanion::SendCommand(int32_t command, int32_t argument) {
    if (command >= audio::kRedGain && command <= audio::kBlueGain) {
        std::lock_guard lock(lock_);
        gains_[static_cast<size_t>(command - audio::kRedGain)] = argument;
    }
    if (!running_) return false;
    Queue(audio::EncodeCommand(command, argument));
    return true;
}

bool AudioCompanion::SendColour(uint8_t red, uint8_t green, uint8_t blue) {
    auto record = audio::EncodeColour(red, green, blue);
    {
        std::lock_guard lock(lock_);
        colour_ = record;
    }
    if (!running_) return false;
    Queue(std::move(record));
    return true;
}

void AudioCompanion::Run(std::stop_token stop) {
    while (!stop.stop_requested()) {
        const auto now = Clock::now();
        // On a failed start the pause doubles up to maxRestart; with the defaults, retries come
        // after 1 s, 2 s, 4 s and so on up to 32 s, then every 60 s.
        if (socket_ < 0 && now >= nextStart_ && !Launch()) {
            // "Record open failed!": tried again after the pause.
            nextStart_ = now + pause_;
            pause_ = std::min(pause_ * 2, options_.maxRestart);
        }
        // While socket_ and pidfd_ are -1, poll skips their entries and only the eventfd is
        // watched.
        std::array<pollfd, 3> fds{{{wake_, POLLIN, 0}, {socket_, POLLIN, 0}, {pidfd_, POLLIN, 0}}};
        int timeout = -1;
        if (socket_ < 0) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(nextStart_ - Clock::now());
            // A deadline is set only while a restart is pending; ceil keeps poll from returning
            // just before nextStart_ and spinning. A start time already past gives 0.
            timeout = static_cast<int>(std::clamp<int64_t>(left.count(), 0, 24 * 3600 * 1000));
        }
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;
        if (fds[0].revents & POLLIN) {
            uint64_t count = 0;
            // Reading resets the eventfd counter so that the next poll blocks again.
            [[maybe_unused]] const auto n = ::read(wake_, &count, sizeof count);
        }
        if (socket_ >= 0 && (fds[1].revents & POLLIN)) ReadMessages();
        // The queue is sent on every wake while linked, not only when the socket is readable.
        if (socket_ >= 0) FlushOutgoing();
        // The companion ended (its pidfd is readable) or closed its end.
        if (socket_ >= 0 && ((fds[2].revents & POLLIN) || (fds[1].revents & (POLLHUP | POLLERR))))
            Reap(Clock::now());
    }
    Shutdown();
}

bool AudioCompanion::Launch() {
    std::array<int, 2> pair{-1, -1};
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair.data()) < 0) {
        qCWarning(lcAudio) << "Record open failed!"
                           << "no socket:" << strerror(errno);
        return false;
    }
    // The child's end goes to fd 3 by dup2, which leaves it open across exec; its own number must
    // differ from 3 for that.
    int childEnd = ::fcntl(pair[1], F_DUPFD_CLOEXEC, 10);
    ::close(pair[1]);
    // O_NONBLOCK is a property of the open file, which fd 3 shares after dup2, so the companion
    // gets a blocking socket while the parent's end stays non-blocking.
    int flags = ::fcntl(childEnd, F_GETFL);
    ::fcntl(childEnd, F_SETFL, flags & ~O_NONBLOCK);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, childEnd, audio::kCompanionSocketFd);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // An empty mask and default handlers for these four signals mean the companion does not
    // inherit what the program blocks or ignores.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (const int s : {SIGPIPE, SIGTERM, SIGINT, SIGCHLD})
        sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // argv points into args, so args must live until posix_spawn returns.
    const std::string path = options_.executable.string();
    std::vector<std::string> args{path};
    args.insert(args.end(), options_.arguments.begin(), options_.arguments.end());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns an error number instead of setting errno.
    const int error = ::posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(childEnd);
    if (error != 0) {
        qCWarning(lcAudio) << "Record open failed!" << path.c_str() << strerror(error);
        ::close(pair[0]);
        return false;
    }
    // If pidfd_open fails, this is -1 and only a socket hang-up shows that the companion ended.
    pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    socket_ = pair[0];
    pid_ = pid;
    startedAt_ = Clock::now();
    ++starts_;
    qCInfo(lcAudio) << "audio capture companion started, pid" << pid;
    Handshake();
    return true;
}

// Sends hello with this process's pid, then reset, then the stored colour and gains, then the
// capture state. Queued messages are dropped because the stored state already stands for them.
void AudioCompanion::Handshake() {
    std::vector<std::vector<uint8_t>> messages{
        audio::EncodeCommand(audio::kHello, static_cast<int32_t>(::getpid())),
        audio::EncodeCommand(audio::kReset, 0)};
    {
        std::lock_guard lock(lock_);
        // What the program sent earlier companions is given to this one too.
        outgoing_.clear();
        if (colour_) messages.push_back(*colour_);
        for (size_t c = 0; c < gains_.size(); ++c)
            if (gains_[c])
                messages.push_back(
                    audio::EncodeCommand(audio::kRedGain + static_cast<int32_t>(c), *gains_[c]));
        // This is set under the lock so FlushOutgoing sees the same value and does not send it
        // again.
        sentWanted_ = wanted_;
    }
    messages.push_back(audio::EncodeCommand(sentWanted_ ? audio::kCaptureOn : audio::kCaptureOff, 0));
    for (const auto& m : messages)
        ::send(socket_, m.data(), m.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    // running_ becomes true only after the handshake; Send calls made before that store their
    // state and return false.
    running_ = true;
}

// The swap empties the queue under the lock, so sending happens with no lock held.
void AudioCompanion::FlushOutgoing() {
    std::deque<std::vector<uint8_t>> out;
    bool wanted = false;
    {
        std::lock_guard lock(lock_);
        out.swap(outgoing_);
        wanted = wanted_;
    }
    if (wanted != sentWanted_) {
        out.push_back(audio::EncodeCommand(wanted ? audio::kCaptureOn : audio::kCaptureOff, 0));
        sentWanted_ = wanted;
    }
    for (const auto& m : out)
        // A companion that does not read loses the message instead of holding up the program.
        if (::send(socket_, m.data(), m.size(), MSG_DONTWAIT | MSG_NOSIGNAL) < 0 && errno == EAGAIN)
            qCWarning(lcAudio) << "audio capture companion does not read; a message was dropped";
}

// A sequenced packet longer than the buffer is cut to kMaxPacket on receive.
void AudioCompanion::ReadMessages() {
    std::array<uint8_t, audio::kMaxPacket> packet{};
    for (int i = 0; i < kReadsPerWake; ++i) {
        const ssize_t n = ::recv(socket_, packet.data(), packet.size(), MSG_DONTWAIT);
        if (n <= 0) return; // nothing more now; an end shows as a hang-up
        const auto message =
            audio::DecodeMessage(std::span<const uint8_t>(packet.data(), static_cast<size_t>(n)));
        // Packets that fail to decode, and ones with empty data, are dropped.
        if (message && !message->data.empty() && onMessage_) onMessage_(message->kind, message->data);
    }
}

void AudioCompanion::Reap(Clock::time_point now) {
    int status = 0;
    const pid_t pid = pid_;
    // The pidfd (or the hang-up) says it ended; a companion that only closed its end is ended here.
    if (::waitpid(pid, &status, WNOHANG) == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    CloseLink();
    // Example with stableAfter 30 s: a run of 45 s resets the pause to 1 s, so the restart comes
    // in 1 s and the next pause is 2 s. A run of 5 s with a 4 s pause restarts in 4 s, and the
    // next pause is 8 s.
    const bool stable = now - startedAt_ >= options_.stableAfter;
    if (stable) pause_ = options_.firstRestart;
    nextStart_ = now + pause_;
    qCWarning(lcAudio) << "audio capture companion ended, status" << status << "; restart in"
                       << pause_.count() << "ms";
    pause_ = std::min(pause_ * 2, options_.maxRestart);
}

// Clearing running_ first makes Send calls return false instead of queueing for a link that is
// gone.
void AudioCompanion::CloseLink() {
    running_ = false;
    CloseFd(socket_);
    CloseFd(pidfd_);
    pid_ = 0;
}

// Off, goodbye, quit; then the companion has exitWait to end before it is killed.
void AudioCompanion::Shutdown() {
    if (socket_ < 0) return;
    running_ = false;
    for (const int32_t command : {audio::kCaptureOff, audio::kGoodbye, audio::kQuit}) {
        const auto m = audio::EncodeCommand(command, 0);
        ::send(socket_, m.data(), m.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    }
    const pid_t pid = pid_;
    pollfd fd{pidfd_, POLLIN, 0};
    // Waits up to exitWait for the pidfd to become readable; a timeout, or having no pidfd, leads
    // to SIGKILL, and the waitpid below then reaps the child.
    if (pidfd_ < 0 || ::poll(&fd, 1, static_cast<int>(options_.exitWait.count())) <= 0) ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    CloseLink();
}

} // namespace talonyx

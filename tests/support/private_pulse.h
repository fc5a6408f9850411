// A PulseAudio daemon of the caller's own, for tests and benchmarks of the sound-driven lighting: its
// own runtime folder, no modules but the native protocol and a null sink, which is the default
// output. The environment points libpulse clients (and the programs started later) at it.
#pragma once
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace talonyx::test {

// Started in a process group of its own, so that End reaches a whole pipeline.
inline pid_t Spawn(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, argv[0], nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    return error == 0 ? pid : -1;
}

inline int RunShell(const std::string& command) {
    const pid_t pid = Spawn({"sh", "-c", command});
    int status = -1;
    if (pid > 0) ::waitpid(pid, &status, 0);
    return status;
}

// Ends a process started by Spawn and whatever it started in its group.
inline void End(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(-pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}

class PrivatePulse {
public:
    static constexpr const char* kSink = "talonyx_test_sink";

    PrivatePulse() {
        for (const char* name : kVariables) {
            const char* v = std::getenv(name);
            saved_[name] = v ? std::optional<std::string>(v) : std::nullopt;
        }
        const auto dir = runtime_.path().string();
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        setenv("HOME", dir.c_str(), 1);
        setenv("PULSE_SERVER", ("unix:" + dir + "/pulse/native").c_str(), 1);
        daemon_ = Spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                         "--log-target=stderr", "--log-level=error", "--load=module-native-protocol-unix",
                         std::string("--load=module-null-sink sink_name=") + kSink});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (daemon_ > 0 && std::chrono::steady_clock::now() < deadline) {
            if (RunShell("pactl info >/dev/null 2>&1") == 0) {
                up_ = RunShell(std::string("pactl set-default-sink ") + kSink) == 0;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~PrivatePulse() {
        End(daemon_);
        for (const auto& [name, value] : saved_)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
    }
    PrivatePulse(const PrivatePulse&) = delete;
    PrivatePulse& operator=(const PrivatePulse&) = delete;

    bool Up() const { return up_; }
    // `shell` (a sox command writing a WAV file to its standard output) played into the sink.
    pid_t Play(const std::string& sox) const {
        return Spawn({"sh", "-c", sox + " | paplay --device=" + kSink});
    }

private:
    static constexpr const char* kVariables[] = {"XDG_RUNTIME_DIR", "HOME", "PULSE_SERVER"};
    std::map<std::string, std::optional<std::string>> saved_;
    TempDir runtime_;
    pid_t daemon_ = -1;
    bool up_ = false;
};

} // namespace talonyx::test

// Start-up time of the program: from starting the process to the end of its main window's first paint,
// with no device and with every emulated device attached, offscreen unless QT_QPA_PLATFORM says else (an X
// server through DISPLAY, say). The program writes the moment and its processor time so far under
// TALONYX_TRACE_STARTUP and ends right after under TALONYX_EXIT_AFTER_FIRST_PAINT. It finds no session
// bus, so no other instance of the program is asked to come to the front instead.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr char kMarker[] = "talonyx: first window painted at ";
constexpr char kCpuMarker[] = " ns, cpu ";

struct FirstPaint {
    long long wallNs = -1; // wall-clock time of the end of the first paint
    long long cpuUs = -1;  // processor time the program had used by then
};

// The program measured: this build's, or another build's named by TALONYX_BENCH_PROGRAM (to compare).
const char* Program() {
    const char* other = std::getenv("TALONYX_BENCH_PROGRAM");
    return other && *other ? other : TALONYX_BINARY;
}

FirstPaint RunOnce(bool devices) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const char* withDevices[] = {Program(), "--emulate", "all", nullptr};
    const char* alone[] = {Program(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, Program(), &actions, nullptr,
                                    const_cast<char**>(devices ? withDevices : alone), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    FirstPaint painted;
    std::string output;
    if (spawned == 0) {
        pollfd readable{pipeFds[0], POLLIN, 0};
        char buffer[4096];
        while (::poll(&readable, 1, 20000) > 0) {
            const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            output.append(buffer, static_cast<size_t>(n));
            if (painted.wallNs < 0) {
                const auto at = output.find(kMarker);
                if (at != std::string::npos && output.find('\n', at) != std::string::npos) {
                    painted.wallNs = std::atoll(output.c_str() + at + sizeof kMarker - 1);
                    const auto cpu = output.find(kCpuMarker, at);
                    if (cpu != std::string::npos)
                        painted.cpuUs = std::atoll(output.c_str() + cpu + sizeof kCpuMarker - 1);
                }
            }
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    ::close(pipeFds[0]);
    return painted;
}

void BM_StartupToFirstPaint(benchmark::State& state) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("TALONYX_TRACE_STARTUP", "1", 1);
    ::setenv("TALONYX_EXIT_AFTER_FIRST_PAINT", "1", 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/talonyx-startup-bench", 1);
    double cpuMs = 0;
    for (auto _ : state) {
        const auto started = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
        const FirstPaint painted = RunOnce(state.range(0) != 0);
        if (painted.wallNs < 0 || painted.cpuUs < 0) {
            state.SkipWithError("the program did not report its first paint");
            break;
        }
        state.SetIterationTime(static_cast<double>(painted.wallNs - started) / 1e9);
        cpuMs += static_cast<double>(painted.cpuUs) / 1e3;
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpuMs / static_cast<double>(state.iterations()));
}
// 0: no device (the machine's hidraw nodes, none supported); 1: every emulated device plugged in.
BENCHMARK(BM_StartupToFirstPaint)
    ->ArgName("devices")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace

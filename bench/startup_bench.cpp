// Start-up time of the program: from starting the process to its main window first shown, offscreen,
// with every emulated device attached. The program writes the moment of the first show under
// TALONYX_TRACE_STARTUP; each run then takes its screenshots and ends by itself.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr char kMarker[] = "talonyx: first window shown at ";

// The wall-clock time of the first show as the program reported it, or -1.
long long RunOnce(const std::string& shots) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {TALONYX_BINARY, "--emulate", "all", "--screenshots", shots.c_str(), nullptr};
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, TALONYX_BINARY, &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    long long shownAt = -1;
    std::string output;
    if (spawned == 0) {
        pollfd readable{pipeFds[0], POLLIN, 0};
        char buffer[4096];
        while (::poll(&readable, 1, 20000) > 0) {
            const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            output.append(buffer, static_cast<size_t>(n));
            if (shownAt < 0) {
                const auto at = output.find(kMarker);
                if (at != std::string::npos && output.find('\n', at) != std::string::npos)
                    shownAt = std::atoll(output.c_str() + at + sizeof kMarker - 1);
            }
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    ::close(pipeFds[0]);
    return shownAt;
}

void BM_StartupToFirstWindow(benchmark::State& state) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("TALONYX_TRACE_STARTUP", "1", 1);
    const std::string shots = (std::filesystem::temp_directory_path() / "talonyx-startup-bench").string();
    for (auto _ : state) {
        const auto started = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
        const long long shown = RunOnce(shots);
        if (shown < 0) {
            state.SkipWithError("the program did not report its first window");
            break;
        }
        state.SetIterationTime(static_cast<double>(shown - started) / 1e9);
    }
    std::filesystem::remove_all(shots);
}
BENCHMARK(BM_StartupToFirstWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

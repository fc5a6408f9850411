/*
 * Observes threads of this process through Linux /proc files: the caller's kernel thread id, a
 * thread's count of voluntary context switches, and whether its state letter is S.
 * WaitUntilSleeping polls every millisecond until the thread has published its id and sleeps.
 */
#include "support/thread_wakeups.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace talonyx::test {

pid_t CurrentThreadId() {
    return pid_t(syscall(SYS_gettid));
}

long VoluntarySwitches(pid_t tid) {
    std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
    const std::string key = "voluntary_ctxt_switches:";
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(key)) return std::stol(line.substr(key.size()));
    return -1;
}

bool Sleeping(pid_t tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t name = text.rfind(')'); // the thread's name may hold spaces and brackets
    // The state letter follows ") ", so in "123 (a b) S ..." it is 'S'. Only S counts; other
    // states such as D return false.
    return name != std::string::npos && name + 2 < text.size() && text[name + 2] == 'S';
}

bool WaitUntilSleeping(const std::atomic<pid_t>& tid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        // A tid of 0 means the thread has not yet written its id.
        if (tid != 0 && Sleeping(tid)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

} // namespace talonyx::test

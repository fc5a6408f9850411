#pragma once
// How often a thread of this process woke: the kernel counts each time it went to sleep again.
#include <atomic>
#include <sys/types.h>

namespace talonyx::test {

// The calling thread's id, as /proc names it.
pid_t CurrentThreadId();
// The number of times the thread gave up the processor to wait; -1 when it cannot be read.
long VoluntarySwitches(pid_t tid);
// True while the thread waits (for a lock, a condition, a descriptor or a time).
bool Sleeping(pid_t tid);
// Waits (up to 5 s) until the thread that wrote its id into `tid` sleeps; false when it never did.
bool WaitUntilSleeping(const std::atomic<pid_t>& tid);

} // namespace talonyx::test

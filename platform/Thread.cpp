/*
 * Wraps std::thread so that starting, move-assigning and destroying first join the thread already
 * held, because std::thread terminates the program when a joinable thread is overwritten or
 * destroyed.
 */
#include "platform/Thread.h"

#include <utility>

namespace platform {

Thread::Thread(std::function<void()> body) {
    start(std::move(body));
}

Thread::~Thread() {
    join();
}

Thread& Thread::operator=(Thread&& other) noexcept {
    if (this != &other) {
        join();
        mThread = std::move(other.mThread);
    }
    return *this;
}

void Thread::start(std::function<void()> body) {
    join();
    mThread = std::thread(std::move(body));
}

void Thread::join() {
    if (mThread.joinable()) mThread.join();
}

}  // namespace platform

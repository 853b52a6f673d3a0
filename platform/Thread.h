#pragma once
#include <functional>
#include <thread>

namespace platform {

// An owned thread running one callable. The destructor joins a thread that is
// still joinable, so a forgotten join never terminates the program.
class Thread {
public:
    Thread() = default;
    explicit Thread(std::function<void()> body);
    ~Thread();
    Thread(Thread&&) noexcept = default;
    Thread& operator=(Thread&& other) noexcept;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    void start(std::function<void()> body);
    void join();
    bool isRunning() const { return mThread.joinable(); }

private:
    std::thread mThread;
};

}  // namespace platform

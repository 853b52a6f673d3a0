/*
 * Records which task callbacks ran, in what order and on which thread. RecTask overrides append
 * "<name>:<event>" to a shared TaskLog, whose mutex lets job threads write while readers get
 * copies. The log must outlive its tasks, which hold a reference to it.
 */
#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "system/Task.h"

namespace yoha::test {

// What the recording tasks did, in the order they did it, from any thread.
class TaskLog {
public:
    struct Entry {
        std::string mText;  // "<task>:<event>"
        bool mbMainThread;
    };

    // The default argument is evaluated at the call, so the thread that builds the log counts as
    // the main one.
    explicit TaskLog(std::thread::id mainThread = std::this_thread::get_id()) : mMain(mainThread) {}

    void add(const std::string& text) {
        std::lock_guard<std::mutex> lock(mMutex);
        mEntries.push_back({text, std::this_thread::get_id() == mMain});
    }
    std::vector<std::string> texts() const {
        std::lock_guard<std::mutex> lock(mMutex);
        std::vector<std::string> out;
        for (const Entry& e : mEntries) out.push_back(e.mText);
        return out;
    }
    std::vector<Entry> entries() const {
        std::lock_guard<std::mutex> lock(mMutex);
        return mEntries;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mMutex);
        mEntries.clear();
    }

private:
    mutable std::mutex mMutex;
    std::vector<Entry> mEntries;
    std::thread::id mMain;
};

// A task that writes each call into a log; hooks let a test act inside a phase.
class RecTask : public Vx::Task {
public:
    RecTask(TaskLog& log, std::string name, std::atomic<int>* deleted = nullptr)
        : mLog(log), mName(std::move(name)), mpDeleted(deleted) {}
    // Lets a test see a deletion without touching the deleted task; a null counter turns this off.
    ~RecTask() override {
        if (mpDeleted) mpDeleted->fetch_add(1);
    }

    void start() override { mLog.add(mName + ":start"); }
    // The entry is written before the hook runs, so whatever the hook causes is logged after it.
    void updateA() override {
        mLog.add(mName + ":A");
        if (mOnA) mOnA(*this);
    }
    void updateB() override {
        mLog.add(mName + ":B");
        if (mOnB) mOnB(*this);
    }
    void updateC() override { mLog.add(mName + ":C"); }
    void draw() override { mLog.add(mName + ":draw"); }
    // Logs the target id of the message, not the task's own: a broadcast reads "a:msg-1".
    void receiveMessage(const Vx::TASK_MESSAGE_T& message) override {
        mLog.add(mName + ":msg" + std::to_string(message.mTargetId));
    }

    std::function<void(RecTask&)> mOnA;
    std::function<void(RecTask&)> mOnB;

private:
    TaskLog& mLog;
    std::string mName;
    std::atomic<int>* mpDeleted;
};

}  // namespace yoha::test

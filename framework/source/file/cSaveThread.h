#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "file/sSave.h"
#include "platform/Event.h"
#include "platform/RecursiveMutex.h"
#include "platform/Thread.h"

namespace Vx {

// One save request. It is made on the caller's thread from the caller's record and keeps
// a private working copy of it: the save thread executes on that copy only, so the caller
// may change, reuse or drop its record at any time. deliver() hands the results back to
// the record (when it still exists) on the caller's thread, once the request is finished.
class iSaveThreadData {
public:
    virtual ~iSaveThreadData() = default;
    // 0 write, 1 read, 2 delete, 3 find.
    virtual uint8_t getMode() const = 0;
    virtual bool showsIndicator() const { return false; }
    // On the save thread.
    virtual void execute() = 0;
    // On the records' thread, after execute.
    virtual void deliver() = 0;
    // On the save thread, when execute ended in an exception: the request's results
    // become failures (what it finished before stays).
    virtual void fail() = 0;

    enum : uint8_t { MODE_WRITE = 0, MODE_READ = 1, MODE_DELETE = 2, MODE_FIND = 3 };
};

// The save thread: executes queued requests strictly one after another in the order they
// were pushed. A request stays in the queue while it executes, so the queue is empty only
// once the last one has finished.
class cSaveThread {
public:
    explicit cSaveThread(sSave& owner);
    // Stops the thread (see stop); finished requests are not delivered.
    ~cSaveThread();
    cSaveThread(const cSaveThread&) = delete;
    cSaveThread& operator=(const cSaveThread&) = delete;

    // False when the thread could not be created.
    bool start();
    // Ends the thread once the request it is executing and every queued write and delete
    // are done (due times cut short), so that no save asked for is lost however far the
    // thread had got; queued reads and finds stay unexecuted. Waits for the thread.
    void stop();
    // Appends the request and wakes the thread; the queue owns it from then on.
    void push(std::unique_ptr<iSaveThreadData> request);

    // Nothing queued or executing.
    bool isEmpty() const;
    // Some queued request (executing or not) asks for the saving indicator.
    bool showsIndicator() const;
    // Hands the results of finished requests to their records, in the order queued, and
    // deletes the requests.
    void deliver();

    // On the save thread: waits until the time point, or less when the thread is asked to
    // stop (a pending write is then written at once instead of holding up the shutdown).
    void sleepUntil(std::chrono::steady_clock::time_point until);

    sSave& getOwner() const { return mOwner; }

private:
    void run();
    // After the quit flag: executes the queued writes and deletes in order, drops the rest.
    void finishQueue();

    sSave& mOwner;
    mutable platform::RecursiveMutex mMutex;  // guards both lists
    platform::Thread mThread;
    platform::Event mEvent{platform::Event::Reset::Auto};
    std::atomic<bool> mbQuit{false};
    std::vector<std::unique_ptr<iSaveThreadData>> mQueue;     // in request order, front executing
    std::vector<std::unique_ptr<iSaveThreadData>> mFinished;  // executed, not yet delivered
    std::mutex mSleepMutex;
    std::condition_variable mSleepCond;
};

// Writes one file. The body is copied when the request is made, so the caller may free or
// change its bytes at once. A due time is turned into a clock deadline on the caller's
// thread (the save thread never reads the timer, which the main thread changes).
class cSaveThreadDataWrite : public iSaveThreadData {
public:
    cSaveThreadDataWrite(sSave& save, const std::shared_ptr<sSave::WRITEINFO_T>& record);

    uint8_t getMode() const override { return MODE_WRITE; }
    bool showsIndicator() const override { return (mWork.mFlags & sSave::WRITE_INDICATOR) != 0; }
    void execute() override;
    void deliver() override;
    void fail() override;

    // When the write may begin; none for "at once".
    bool hasDeadline() const { return mbDeadline; }
    std::chrono::steady_clock::time_point getDeadline() const { return mDeadline; }

private:
    sSave& mSave;
    std::weak_ptr<sSave::WRITEINFO_T> mpRecord;
    sSave::WRITEINFO_T mWork;
    std::vector<uint8_t> mBody;
    bool mbRecord = false;
    bool mbDeadline = false;
    std::chrono::steady_clock::time_point mDeadline{};
};

// Reads a list of files, in list order.
class cSaveThreadDataRead : public iSaveThreadData {
public:
    cSaveThreadDataRead(sSave& save, const std::vector<std::shared_ptr<sSave::READINFO_T>>& records);

    uint8_t getMode() const override { return MODE_READ; }
    void execute() override;
    void deliver() override;
    void fail() override;

private:
    sSave& mSave;
    std::vector<std::weak_ptr<sSave::READINFO_T>> mRecords;
    std::vector<sSave::READINFO_T> mWork;
};

class cSaveThreadDataDelete : public iSaveThreadData {
public:
    cSaveThreadDataDelete(sSave& save, const std::shared_ptr<sSave::DELETEINFO_T>& record);

    uint8_t getMode() const override { return MODE_DELETE; }
    void execute() override;
    void deliver() override;
    void fail() override;

private:
    sSave& mSave;
    std::weak_ptr<sSave::DELETEINFO_T> mpRecord;
    sSave::DELETEINFO_T mWork;
};

class cSaveThreadDataFind : public iSaveThreadData {
public:
    cSaveThreadDataFind(sSave& save, const std::shared_ptr<sSave::FINDINFO_T>& record);

    uint8_t getMode() const override { return MODE_FIND; }
    void execute() override;
    void deliver() override;
    void fail() override;

private:
    sSave& mSave;
    std::weak_ptr<sSave::FINDINFO_T> mpRecord;
    sSave::FINDINFO_T mWork;
};

}  // namespace Vx

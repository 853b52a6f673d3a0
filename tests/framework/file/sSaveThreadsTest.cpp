#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "SaveTestSupport.h"
#include "file/cSaveThread.h"
#include "file/sSaveWindows.h"
#include "system/sTimer.h"

namespace {

namespace fs = std::filesystem;
using Vx::sSave;
using yoha::test::has;

// The folder back-end with a gate in front of its storage operations, so a test can hold
// the save thread inside a request, and a journal of what reached storage.
class GatedSave : public Vx::sSaveWindows {
public:
    ~GatedSave() override {
        open();
        stopSaveThread();
    }

    void close() {
        std::lock_guard<std::mutex> lock(mMutex);
        mbOpen = false;
    }
    void open() {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mbOpen = true;
        }
        mCond.notify_all();
    }
    // Waits until the save thread has reached the gate this many times in all.
    bool waitEntered(int count) {
        std::unique_lock<std::mutex> lock(mMutex);
        return mCond.wait_for(lock, std::chrono::seconds(10), [&] { return mEntered >= count; });
    }
    std::vector<std::string> journal() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mJournal;
    }

    void readAll(const std::vector<READINFO_T*>& records) override {
        std::string names;
        for (const READINFO_T* record : records) names += " " + record->mFileName;
        pass("read" + names);
        if (mbThrow.exchange(false)) {
            // Storage that gives out after the first file.
            if (!records.empty()) readFile(*records[0], getFolder());
            throw std::runtime_error("storage gave out");
        }
        sSaveWindows::readAll(records);
    }
    bool writeRaw(WRITEINFO_T& record, const HEADER_T* header, std::span<const uint8_t> bytes) override {
        // The body as the request holds it, unpacked, to show each write stored whole bytes.
        pass("write " + record.mFileName + " " +
             std::string(static_cast<const char*>(record.mpData), record.mSize));
        if (mbThrow.exchange(false)) throw std::bad_alloc();
        return sSaveWindows::writeRaw(record, header, bytes);
    }

    // The next read or write request throws from inside the storage operation.
    std::atomic<bool> mbThrow{false};
    bool remove(DELETEINFO_T& record) override {
        pass("delete " + record.mFileName);
        return sSaveWindows::remove(record);
    }
    bool findInternal(FINDINFO_T& record) override {
        pass("find " + record.mFilter);
        return sSaveWindows::findInternal(record);
    }

private:
    void pass(const std::string& what) {
        std::unique_lock<std::mutex> lock(mMutex);
        mJournal.push_back(what);
        ++mEntered;
        mCond.notify_all();
        mCond.wait(lock, [&] { return mbOpen; });
    }

    std::mutex mMutex;
    std::condition_variable mCond;
    bool mbOpen = true;
    int mEntered = 0;
    std::vector<std::string> mJournal;
};

class sSaveThreadsTest : public yoha::test::SaveFixture {
protected:
    void SetUp() override {
        SaveFixture::SetUp();
        mSave = std::make_unique<GatedSave>();
        ASSERT_NE(mSave->getSaveThread(), nullptr);
    }
    void TearDown() override {
        mSave.reset();
        SaveFixture::TearDown();
    }

    // Polls as the main loop does.
    bool waitIdle() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!mSave->isIdle()) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    void push(std::unique_ptr<Vx::iSaveThreadData> request) {
        mSave->getSaveThread()->push(std::move(request));
    }
    void write(const std::shared_ptr<sSave::WRITEINFO_T>& record) {
        push(std::make_unique<Vx::cSaveThreadDataWrite>(*mSave, record));
    }
    void read(const std::vector<std::shared_ptr<sSave::READINFO_T>>& records) {
        push(std::make_unique<Vx::cSaveThreadDataRead>(*mSave, records));
    }

    std::unique_ptr<GatedSave> mSave;
};

TEST_F(sSaveThreadsTest, EveryKindOfRequest) {
    auto game = writeInfo("game01", "{\"slot\":1}");
    auto system = writeInfo("system", "{\"sys\":5}", sSave::WRITE_COMPRESS, "yohasystem", 5);
    write(game);
    write(system);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(game->mStatus, sSave::STATUS_SUCCESS);
    EXPECT_EQ(system->mStatus, sSave::STATUS_SUCCESS);

    auto readGame = readInfo("game01");
    auto readSystem = readInfo("system", "yohasystem", 5);
    auto readMissing = readInfo("game02");
    read({readGame, readMissing, readSystem});
    auto find = std::make_shared<sSave::FINDINFO_T>();
    find->mFilter = "game";
    push(std::make_unique<Vx::cSaveThreadDataFind>(*mSave, find));
    auto del = std::make_shared<sSave::DELETEINFO_T>();
    del->mFileName = "game01";
    push(std::make_unique<Vx::cSaveThreadDataDelete>(*mSave, del));
    ASSERT_TRUE(waitIdle());

    EXPECT_EQ(readGame->mStatus, sSave::STATUS_SUCCESS);
    EXPECT_EQ(bodyOf(*readGame), "{\"slot\":1}");
    EXPECT_EQ(readSystem->mStatus, sSave::STATUS_SUCCESS);
    EXPECT_EQ(bodyOf(*readSystem), "{\"sys\":5}");
    EXPECT_EQ(readMissing->mStatus, sSave::STATUS_NO_FILE);
    EXPECT_EQ(find->mStatus, sSave::STATUS_SUCCESS);
    EXPECT_EQ(find->mFoundName, "dataWin/Savedata/game01");
    EXPECT_EQ(del->mStatus, sSave::STATUS_SUCCESS);
    EXPECT_FALSE(fs::exists(savePath("game01")));
    EXPECT_EQ(mSave->journal(),
              (std::vector<std::string>{"write game01 {\"slot\":1}", "write system {\"sys\":5}",
                                        "read game01 game02 system", "find game", "delete game01"}));
}

TEST_F(sSaveThreadsTest, QueuedRequestsRunInOrderOneAtATime) {
    mSave->close();
    auto first = writeInfo("game00", "one");
    write(first);
    ASSERT_TRUE(mSave->waitEntered(1));
    // Queued behind the held write: a second version, a read, a delete, a read.
    auto second = writeInfo("game00", "two");
    write(second);
    auto afterWrite = readInfo("game00");
    read({afterWrite});
    auto del = std::make_shared<sSave::DELETEINFO_T>();
    del->mFileName = "game00";
    push(std::make_unique<Vx::cSaveThreadDataDelete>(*mSave, del));
    auto afterDelete = readInfo("game00");
    read({afterDelete});

    // While one request runs, no other has started.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(mSave->journal().size(), 1u);
    EXPECT_FALSE(mSave->isIdle());
    mSave->open();
    ASSERT_TRUE(waitIdle());

    EXPECT_EQ(mSave->journal(), (std::vector<std::string>{"write game00 one", "write game00 two",
                                                          "read game00", "delete game00", "read game00"}));
    EXPECT_EQ(bodyOf(*afterWrite), "two");
    EXPECT_EQ(del->mStatus, sSave::STATUS_SUCCESS);
    EXPECT_EQ(afterDelete->mStatus, sSave::STATUS_NO_FILE);
}

TEST_F(sSaveThreadsTest, NotIdleUntilTheLastRequestHasFinished) {
    ASSERT_TRUE(mSave->write(*writeInfo("game03", "body")));
    mSave->close();
    auto record = readInfo("game03");
    read({record});
    ASSERT_TRUE(mSave->waitEntered(2));  // the set-up write, then the read
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(mSave->isIdle());
        // The save thread works on its own copy: the record is only ever touched here.
        EXPECT_EQ(record->mStatus, sSave::STATUS_NOT_DONE);
        EXPECT_TRUE(record->mData.empty());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(mSave->getSaveThread()->showsIndicator());
    mSave->open();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(record->mStatus, sSave::STATUS_SUCCESS);
    EXPECT_EQ(bodyOf(*record), "body");
}

// The game keeps its records in tables: a table reset while a read is pending, and one
// slot saved twice before the first write ran, must neither free nor change what the
// save thread is using.
TEST_F(sSaveThreadsTest, RecordsMayChangeOrGoWhileTheirRequestsArePending) {
    ASSERT_TRUE(mSave->write(*writeInfo("game04", "old four")));
    mSave->close();

    std::map<std::string, std::shared_ptr<sSave::READINFO_T>> readTable;
    readTable["game04"] = readInfo("game04");
    readTable["game05"] = readInfo("game05");
    read({readTable["game04"], readTable["game05"]});
    ASSERT_TRUE(mSave->waitEntered(2));  // the set-up write, then the read
    readTable.clear();                   // a reset: the pending read's records are gone
    readTable["game04"] = readInfo("game04");

    std::string text = "first save of slot six";
    auto slot = writeInfo("game06", "");
    slot->mpData = text.data();
    slot->mSize = static_cast<uint32_t>(text.size());
    slot->mFlags = sSave::WRITE_COMPRESS | sSave::WRITE_INDICATOR;
    write(slot);
    EXPECT_TRUE(mSave->getSaveThread()->showsIndicator());
    // The caller's text goes at once and the record is filled again for a second save.
    text.assign("the second save, longer than the first one");
    slot->mpData = text.data();
    slot->mSize = static_cast<uint32_t>(text.size());
    slot->mFlags = sSave::WRITE_COMPRESS;
    slot->mStatus = 77;
    write(slot);
    text.assign("changed after both were queued");

    // A write whose record is dropped is still written.
    auto dropped = writeInfo("game07", "written without a record");
    write(dropped);
    dropped.reset();

    mSave->open();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(mSave->journal(),
              (std::vector<std::string>{"write game04 old four", "read game04 game05",
                                        "write game06 first save of slot six",
                                        "write game06 the second save, longer than the first one",
                                        "write game07 written without a record"}));
    EXPECT_EQ(slot->mStatus, sSave::STATUS_SUCCESS);
    EXPECT_EQ(readTable["game04"]->mStatus, sSave::STATUS_NOT_DONE);  // the new record was never read

    auto check = readInfo("game06");
    EXPECT_EQ(mSave->read(*check), sSave::STATUS_SUCCESS);
    EXPECT_EQ(bodyOf(*check), "the second save, longer than the first one");
    auto seven = readInfo("game07");
    EXPECT_EQ(mSave->read(*seven), sSave::STATUS_SUCCESS);
}

TEST_F(sSaveThreadsTest, DueTimeHoldsTheWriteAndTheRequestsBehindIt) {
    Vx::sTimer timer;
    timer.mTotalTime = 100.0f;

    // In the past, or less than a millisecond ahead: at once.
    auto past = writeInfo("game00", "past");
    past->mDueTime = 40.0f;
    EXPECT_FALSE(Vx::cSaveThreadDataWrite(*mSave, past).hasDeadline());
    past->mDueTime = 100.05f;  // 0.83 ms
    EXPECT_FALSE(Vx::cSaveThreadDataWrite(*mSave, past).hasDeadline());

    // Twelve base frames ahead: 200 ms, and the read queued behind waits with it.
    auto later = writeInfo("game00", "later");
    later->mDueTime = 112.0f;
    const auto start = std::chrono::steady_clock::now();
    write(later);
    auto behind = readInfo("game00");
    read({behind});
    ASSERT_TRUE(waitIdle());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(195));
    EXPECT_EQ(bodyOf(*behind), "later");
}

TEST_F(sSaveThreadsTest, ShutdownDoesNotWaitForADistantDueTime) {
    Vx::sTimer timer;
    auto distant = writeInfo("game09", "kept");
    distant->mDueTime = 3.0e6f;  // about fourteen hours
    write(distant);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(mSave->isIdle());
    const auto start = std::chrono::steady_clock::now();
    mSave.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // The pending write is not lost.
    EXPECT_FALSE(saveBytes("game09").empty());
}

// The quit flag can come before the thread has taken the requests pushed just before it (the
// thread is held here in a read): the queued write and delete are still done at shutdown, the
// queued read and find are not.
TEST_F(sSaveThreadsTest, ShutdownFinishesTheWritesQueuedBehindTheRunningRequest) {
    Vx::sTimer timer;
    ASSERT_TRUE(mSave->write(*writeInfo("game05", "old")));
    mSave->close();
    auto held = readInfo("game05");
    read({held});
    ASSERT_TRUE(mSave->waitEntered(2));
    auto late = writeInfo("game06", "late");
    late->mDueTime = 3.0e6f;
    write(late);
    auto del = std::make_shared<sSave::DELETEINFO_T>();
    del->mFileName = "game05";
    push(std::make_unique<Vx::cSaveThreadDataDelete>(*mSave, del));
    read({readInfo("game06")});
    auto find = std::make_shared<sSave::FINDINFO_T>();
    find->mFilter = "game";
    push(std::make_unique<Vx::cSaveThreadDataFind>(*mSave, find));

    Vx::cSaveThread* thread = mSave->getSaveThread();
    std::thread stopper([thread] { thread->stop(); });
    // Long enough for the flag to be set while the read is held, in the usual case.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    mSave->open();
    stopper.join();
    EXPECT_EQ(mSave->journal(), (std::vector<std::string>{"write game05 old", "read game05",
                                                          "write game06 late", "delete game05"}));
    EXPECT_FALSE(saveBytes("game06").empty());
    EXPECT_FALSE(fs::exists(savePath("game05")));
}

TEST_F(sSaveThreadsTest, ARequestThatThrowsFailsAloneAndTheThreadKeepsServing) {
    auto kept = writeInfo("game01", "{\"kept\":1}");
    write(kept);
    ASSERT_TRUE(waitIdle());

    mSave->mbThrow = true;
    auto lost = writeInfo("game02", "{\"lost\":2}");
    write(lost);
    auto after = writeInfo("game03", "{\"after\":3}");
    write(after);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(lost->mStatus, sSave::STATUS_WRITE);
    EXPECT_FALSE(fs::exists(savePath("game02")));
    EXPECT_EQ(after->mStatus, sSave::STATUS_SUCCESS);
    EXPECT_TRUE(has(log(), "Save Thread: exception in a save request: std::bad_alloc")) << log();

    // A list read that throws midway: what was read stays, the rest fails.
    mLogger.reset();
    mLogger = std::make_unique<Vx::sLogger>("T2");
    mSave->mbThrow = true;
    auto first = readInfo("game01");
    auto second = readInfo("game03");
    read({first, second});
    auto next = readInfo("game03");
    read({next});
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(first->mStatus, sSave::STATUS_SUCCESS);
    EXPECT_EQ(bodyOf(*first), "{\"kept\":1}");
    EXPECT_EQ(second->mStatus, sSave::STATUS_READ);
    EXPECT_TRUE(second->mData.empty());
    EXPECT_EQ(next->mStatus, sSave::STATUS_SUCCESS);
    EXPECT_EQ(bodyOf(*next), "{\"after\":3}");
    EXPECT_TRUE(has(yoha::test::TempDir::read(mDir / "T2.log"),
                    "Save Thread: exception in a save request: storage gave out"));
}

}  // namespace

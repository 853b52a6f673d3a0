#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "FileTestSupport.h"
#include "file/cFileFinalizeThread.h"
#include "file/iFileReadCb.h"
#include "system/Hash.h"

namespace {

using yoha::test::contains;
using yoha::test::FileFixture;

class sFileThreadsTest : public FileFixture {
protected:
    sFileThreadsTest() : FileFixture(4) {}

    void waitUntilIdle() {
        while (!mFile->isIdle()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

TEST_F(sFileThreadsTest, ManyReadsAcrossTheLoadersEndIdle) {
    constexpr int kFiles = 300;
    for (int i = 0; i < kFiles; ++i)
        writeData("Many/f" + std::to_string(i) + ".bin", std::string(1 + i * 7, 'a' + i % 26));
    std::vector<int32_t> handles;
    for (int i = 0; i < kFiles; ++i) handles.push_back(mFile->read("Many/f" + std::to_string(i) + ".bin"));
    const int32_t missing = mFile->read("Many/missing.bin");
    EXPECT_NE(missing, -1);
    EXPECT_EQ(mFile->read("Many/f3.bin"), handles[3]);  // a repeated request is the same entry at once
    mFile->waitIdle();

    EXPECT_TRUE(mFile->isIdle());
    EXPECT_EQ(mFile->getOutstandingReads(), 0u);
    for (int i = 0; i < kFiles; ++i) {
        EXPECT_EQ(bytesOf(handles[i]), std::string(1 + i * 7, 'a' + i % 26)) << i;
    }
    // The failed one left no entry; its handle finds nothing and releases as gone.
    EXPECT_EQ(mFile->findByHandle(missing, 0), nullptr);
    EXPECT_TRUE(mFile->release(missing));
    EXPECT_TRUE(contains(log(), "cFileContents::open: File Open Error [Many/missing.bin]"));
    EXPECT_TRUE(contains(log(), "File Load Thread Count 4"));
}

TEST_F(sFileThreadsTest, JobsRunByPriorityOnceTheLastReadIsBuilt) {
    for (const char* name : {"a", "b", "c", "d1", "d2"}) writeData(std::string("J/") + name + ".bin", name);
    std::mutex mutex;
    std::vector<std::string> order;
    auto job = [&](const std::string& name) {
        return [&, name] {
            bool ready = mFile->getOutstandingReads() == 0;
            for (const char* path : {"J/a.bin", "J/b.bin", "J/c.bin", "J/d1.bin", "J/d2.bin"}) {
                ready = ready && mFile->find(path) != nullptr;
            }
            std::lock_guard<std::mutex> lock(mutex);
            order.push_back(name + (ready ? "" : " too early"));
        };
    };
    mFile->addJob(2, job("scene"));
    mFile->addJob(1, job("model"));
    mFile->addJob(Vx::cFileFinalizeThread::PRIORITY_YORUNE_HUNT, job("heroine"));
    // Jobs queued with nothing loading wait for the next load to end.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(order.empty());

    const std::vector<Vx::cPath> depend = {"J/d1.bin", "J/d2.bin"};
    Vx::sFile::READ_PARAM_T param;
    param.mpDepend = &depend;
    // One read held open while the others are requested, or a fast loader could bring
    // the count to 0 (and rightly start the jobs) between two requests.
    mFile->addOutstandingRead();
    mFile->read("J/a.bin", param);
    mFile->read("J/b.bin");
    mFile->read("J/c.bin");
    mFile->finishOutstandingRead();
    waitUntilIdle();  // the last read out starts the batch, not waitIdle
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(order, (std::vector<std::string>{"heroine", "model", "scene"}));
}

TEST_F(sFileThreadsTest, NoJobsMeansIdleAtOnce) {
    writeData("x.bin", "x");
    mFile->read("x.bin");
    waitUntilIdle();
    EXPECT_FALSE(mFile->getFinalizeThread()->isRunning());
    EXPECT_NE(mFile->find("x.bin"), nullptr);
}

TEST_F(sFileThreadsTest, JobAddedDuringABatchRunsWhenTriggered) {
    std::atomic<int> ran{0};
    Vx::cFileFinalizeThread* finalize = mFile->getFinalizeThread();
    // With a trigger during the batch, the new job runs in the same wake-up.
    mFile->addJob(0, [&] {
        mFile->addJob(0, [&] { ran.fetch_add(10); });
        finalize->trigger();
        ran.fetch_add(1);
    });
    mFile->waitIdle();
    EXPECT_EQ(ran.load(), 11);

    // Without one, it waits for the next.
    mFile->addJob(0, [&] {
        mFile->addJob(0, [&] { ran.fetch_add(100); });
        ran.fetch_add(1);
    });
    mFile->waitIdle();
    EXPECT_EQ(ran.load(), 12);
    EXPECT_EQ(finalize->getJobCount(), 1u);
    mFile->waitIdle();
    EXPECT_EQ(ran.load(), 112);

    // A trigger before the job adds its own (a loader finishing meanwhile) must not
    // leave the job waiting for a batch only its own thread can take.
    mFile->addJob(0, [&] {
        mFile->addJob(0, [&] { ran.fetch_add(1000); });
        ran.fetch_add(1);
    });
    mFile->addJob(1, [&] {
        finalize->trigger();
        mFile->addJob(0, [&] { ran.fetch_add(1000); });
    });
    mFile->waitIdle();
    EXPECT_EQ(ran.load(), 2113);
}

TEST_F(sFileThreadsTest, ReadsRequestedFromJobsAndThreadsAreCounted) {
    for (int i = 0; i < 40; ++i) writeData("T/" + std::to_string(i) + ".bin", std::to_string(i));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t] {
            for (int i = t; i < 40; i += 4) mFile->read("T/" + std::to_string(i) + ".bin");
        });
    }
    for (std::thread& thread : threads) thread.join();
    std::atomic<bool> lateRead{false};
    mFile->addJob(1, [&] { lateRead = mFile->read("T/0.bin") != -1; });
    mFile->waitIdle();
    EXPECT_TRUE(lateRead.load());
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(bytesOf(mFile->getHandle("T/" + std::to_string(i) + ".bin")), std::to_string(i));
}

TEST_F(sFileThreadsTest, ReleasedWhileLoadingGoesOnceBuilt) {
    for (int i = 0; i < 60; ++i)
        writeData("R/" + std::to_string(i) + ".json", "{\"v\":[" + std::to_string(i) + "]}");
    for (int i = 0; i < 60; ++i) {
        const int32_t handle = mFile->read("R/" + std::to_string(i) + ".json");
        EXPECT_TRUE(mFile->release(handle));
    }
    mFile->waitIdle();
    EXPECT_EQ(mFile->getEntryCount(), 0u);
}

TEST_F(sFileThreadsTest, DestroyingTheManagerDiscardsQueuedReads) {
    for (int i = 0; i < 200; ++i) writeData("Q/" + std::to_string(i) + ".bin", std::string(2000, 'q'));
    for (int i = 0; i < 200; ++i) mFile->read("Q/" + std::to_string(i) + ".bin");
    mFile.reset();  // no leak, no wait for all 200
    EXPECT_EQ(Vx::sFile::get(), nullptr);
}

TEST_F(sFileThreadsTest, ConcurrentFailingReadsOfOnePathLeaveNothingBehind) {
    // Many requests of the same few missing files, synchronous and queued, from several
    // threads: a request that joins an entry another thread is failing must not touch
    // it afterwards, and every reference taken must come back. The fewer the files, the
    // more requests meet; each round narrows them.
    constexpr int kThreads = 8;
    constexpr int kReads = 3000;
    for (const int files : {4, 2, 1}) {
        SCOPED_TRACE(files);
        std::vector<std::thread> threads;
        std::atomic<int> handedOut{0};
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([this, t, files, &handedOut] {
                std::vector<int32_t> held;
                for (int i = 0; i < kReads; ++i) {
                    Vx::sFile::READ_PARAM_T param;
                    param.mSync = static_cast<uint8_t>((i + t) % 2);
                    const std::string path = "Gone/m" + std::to_string((i * 7 + t) % files) + ".bin";
                    const int32_t handle = mFile->read(path, param);
                    if (handle == -1) continue;
                    handedOut.fetch_add(1);
                    // Some handles are given back at once, some while later reads come in.
                    if (i % 3 == 0) {
                        mFile->release(handle);
                    } else {
                        held.push_back(handle);
                    }
                    if (held.size() > 16) {
                        for (int32_t old : held) mFile->release(old);
                        held.clear();
                    }
                }
                for (int32_t old : held) mFile->release(old);
            });
        }
        for (std::thread& thread : threads) thread.join();
        mFile->waitIdle();
        EXPECT_GT(handedOut.load(), 0);
        EXPECT_EQ(mFile->getEntryCount(), 0u);
        EXPECT_EQ(mFile->getFailedCount(), 0u);
    }

    // A file that turns up later is read afresh.
    writeData("Gone/m1.bin", "here now");
    const int32_t handle = mFile->read("Gone/m1.bin", sync());
    EXPECT_EQ(bytesOf(handle), "here now");
}

// Throws from the first build of every ".boom" file; builds after that keep the bytes.
class BoomCb : public Vx::iFileReadCb {
public:
    static constexpr uint32_t kKind = Vx::hashStringConst("boom");
    bool accepts(uint32_t kind) const override { return kind == kKind; }
    void build(Vx::cFileContents&) const override {
        if (mThrows.fetch_sub(1) > 0) throw std::runtime_error("cannot build this");
    }
    mutable std::atomic<int> mThrows{1};
};

TEST_F(sFileThreadsTest, AThrowingBuildOrJobFailsAloneAndTheThreadsKeepServing) {
    auto* boom = new BoomCb;
    mFile->addReadCallback(boom);
    writeData("B/x.boom", "bang");
    writeData("B/y.bin", "fine");

    // On a loader: the entry fails, the read still counts as finished.
    restartLogger();
    const int32_t first = mFile->read("B/x.boom");
    const int32_t other = mFile->read("B/y.bin");
    mFile->waitIdle();
    EXPECT_TRUE(mFile->isIdle());
    EXPECT_EQ(mFile->findByHandle(first, 0), nullptr);
    EXPECT_TRUE(mFile->release(first));
    EXPECT_EQ(bytesOf(other), "fine");
    EXPECT_TRUE(contains(log(), "File Load Thread: exception in a file build: cannot build this")) << log();
    EXPECT_TRUE(contains(log(), "sFile: Resource Setup Failed [B/x.boom]"));
    // The next request of the path starts afresh and builds.
    const int32_t again = mFile->read("B/x.boom");
    mFile->waitIdle();
    EXPECT_EQ(bytesOf(again), "bang");

    // On the caller's thread: a failed synchronous read.
    mFile->release(again);
    boom->mThrows = 1;
    restartLogger();
    EXPECT_EQ(mFile->read("B/x.boom", sync()), -1);
    EXPECT_TRUE(contains(log(), "Main Thread: exception in a file build: cannot build this"));
    EXPECT_EQ(mFile->getEntryCount(), 1u);  // B/y.bin

    // On the finalize thread: the job after the throwing one still runs, and so does the
    // next batch.
    restartLogger();
    std::atomic<int> ran{0};
    mFile->addJob(0, [] { throw std::runtime_error("job failed"); });
    mFile->addJob(1, [&] { ran.fetch_add(1); });
    mFile->waitIdle();
    EXPECT_EQ(ran.load(), 1);
    mFile->addJob(0, [&] { ran.fetch_add(1); });
    mFile->waitIdle();
    EXPECT_EQ(ran.load(), 2);
    EXPECT_TRUE(contains(log(), "File Finalize Thread: exception in an after-load job: job failed")) << log();
}

}  // namespace

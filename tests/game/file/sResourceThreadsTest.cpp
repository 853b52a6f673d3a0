/*
 * Checks that making the common resources returns at once while a file read is outstanding, and
 * that their set-up runs after that read. GateCb parks the read inside build() until a test opens
 * it, and a step hook adds the set-up's steps to the same event list. The list is written and
 * copied under the gate's mutex, so it gives one order across threads. Each test needs the same
 * sequence: start the held read, make the resource, then open the gate.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "file/iFileReadCb.h"
#include "file/sResource.h"
#include "flow/sRootProcess.h"
#include "framework/file/FileTestSupport.h"
#include "system/Hash.h"

namespace yoha::test {
namespace {

// Holds a loader on a ".gate" file until opened, so that a read stays outstanding.
class GateCb : public Vx::iFileReadCb {
public:
    static constexpr uint32_t kKind = Vx::hashStringConst("gate");
    bool accepts(uint32_t kind) const override { return kind == kKind; }
    void build(Vx::cFileContents& entry) const override {
        // The predicate makes an open() that came before the wait count, and the event is pushed
        // while the lock is still held because the step hook appends to the same vector.
        std::unique_lock<std::mutex> lock(mMutex);
        mOpened.wait(lock, [this] { return mbOpen; });
        mEvents->push_back("gate read");
        entry.releaseBuffer();
    }
    void open() {
        std::lock_guard<std::mutex> lock(mMutex);
        // The flag is not reset, so later gated reads pass straight through and TearDown can open
        // the gate again after a test already did.
        mbOpen = true;
        mOpened.notify_all();
    }

    // Shared with the set-up steps, under mMutex.
    std::vector<std::string>* mEvents = nullptr;
    mutable std::mutex mMutex;

private:
    mutable std::condition_variable mOpened;
    bool mbOpen = false;
};

class CommonResourceThreadsTest : public FileFixture {
protected:
    void SetUp() override {
        FileFixture::SetUp();
        mGate = new GateCb;
        mGate->mEvents = &mEvents;
        mFile->addReadCallback(mGate);
        writeData("Hold.gate", "x");
        sResource::setStepHook([this](const char* step) {
            std::lock_guard<std::mutex> lock(mGate->mMutex);
            mEvents.push_back(step);
            mLoadedAtStep.push_back(sResource::isLoaded());
        });
    }
    void TearDown() override {
        // A test that stopped early on a failed ASSERT may still have a read parked in build(), so
        // the gate opens before anything is shut down. The hook is then cleared because it
        // captures this fixture.
        mGate->open();
        sResource::setStepHook({});
        FileFixture::TearDown();
    }
    std::vector<std::string> events() {
        std::lock_guard<std::mutex> lock(mGate->mMutex);
        return mEvents;
    }

    GateCb* mGate = nullptr;  // owned by the file manager
    std::vector<std::string> mEvents;
    std::vector<bool> mLoadedAtStep;
};

TEST_F(CommonResourceThreadsTest, WithAReadOutstandingTheSetUpRunsAfterIt) {
    ASSERT_GE(mFile->read(Vx::cPath("Hold.gate")), 0);

    mark();
    auto resource = std::make_unique<sResource>();
    EXPECT_FALSE(sResource::isLoaded()) << "returned at once";
    EXPECT_TRUE(events().empty());
    EXPECT_FALSE(contains(logSinceMark(), "Common Resource setup")) << logSinceMark();

    // Another thread watches the mark while the set-up runs until it turns.
    std::vector<bool> seen;
    std::atomic<bool> watching{false};
    std::thread watcher([&] {
        for (;;) {
            const bool loaded = sResource::isLoaded();
            // Only changes are stored, so one turn of the mark gives {false, true} however many
            // times the loop polls.
            if (seen.empty() || seen.back() != loaded) seen.push_back(loaded);
            // The main thread spins on this before opening the gate, which guarantees that the
            // first sample was taken while the set-up was still held back.
            watching.store(true);
            if (loaded) break;
            std::this_thread::yield();
        }
    });
    while (!watching.load()) std::this_thread::yield();

    mGate->open();
    mFile->waitIdle();
    EXPECT_TRUE(sResource::isLoaded());
    watcher.join();

    const std::vector<std::string> order = events();
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.front(), "gate read");
    EXPECT_EQ(order.back(), "loaded");
    EXPECT_TRUE(contains(logSinceMark(), "Common Resource setup ... ")) << logSinceMark();
    // Loaded only after the last step began, as seen from the finalize thread and another.
    {
        std::lock_guard<std::mutex> lock(mGate->mMutex);
        for (bool loaded : mLoadedAtStep) EXPECT_FALSE(loaded);
    }
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST_F(CommonResourceThreadsTest, DeletingTheRootWhileTheSetUpIsQueuedWaitsForIt) {
    ASSERT_GE(mFile->read(Vx::cPath("Hold.gate")), 0);
    auto root = std::make_unique<sRootProcess>();
    root->create();
    ASSERT_NE(sResource::get(), nullptr);
    EXPECT_FALSE(sResource::isLoaded());

    std::thread opener([this] {
        // The delay gives root.reset() time to start while the gate is closed, so that it has
        // something to wait for.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        mGate->open();
    });
    // The queued jobs run on the manager before it goes.
    root.reset();
    opener.join();
    EXPECT_EQ(sResource::get(), nullptr);
    const std::vector<std::string> order = events();
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.back(), "loaded");
    EXPECT_TRUE(mFile->isIdle());
}

}  // namespace
}  // namespace yoha::test

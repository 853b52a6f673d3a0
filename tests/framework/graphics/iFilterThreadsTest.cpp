/*
 * Stresses the renderer's filter list: three threads register and delete short-lived filters while
 * the main thread renders 200 frames, and an atomic counter collects the updates.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "graphics/iFilter.h"
#include "graphics/sRenderer.h"

namespace {

class CountingFilter : public Vx::iFilter {
public:
    explicit CountingFilter(std::atomic<int>* updates) : mpUpdates(updates) {}
    // Leaves the list before its own part is torn down, so a frame never calls a half
    // destroyed filter.
    ~CountingFilter() override {
        if (Vx::sRenderer* renderer = Vx::sRenderer::get()) renderer->removeFilter(this);
    }
    const char* getTypeName() const override { return "Counting"; }
    void update() override { mpUpdates->fetch_add(1, std::memory_order_relaxed); }
    void render() override {}

private:
    std::atomic<int>* mpUpdates;
};

TEST(iFilterThreads, FiltersComeAndGoOnOtherThreadsWhileFramesRender) {
    Vx::sRenderer renderer;
    std::atomic<int> updates{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < 3; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < 200 && !stop.load(); ++i) {
                auto* filter = new CountingFilter(&updates);
                filter->regist();
                std::this_thread::yield();
                delete filter;
            }
        });
    }
    // Registered for all 200 frames, so it alone accounts for the lower bound of 200 updates.
    // Being declared after the renderer, it is destroyed first and can still remove itself.
    CountingFilter kept(&updates);
    kept.regist();
    for (int frame = 0; frame < 200; ++frame) renderer.render();
    stop = true;
    // Joining comes before the lookup by name, so that no worker's filter is left to be found
    // instead of the kept one.
    for (auto& worker : workers) worker.join();
    EXPECT_GE(updates.load(), 200);
    EXPECT_EQ(renderer.findFilterByName("Counting"), &kept);
}

}  // namespace

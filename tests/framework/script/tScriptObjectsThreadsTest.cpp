// Scripts on job threads read and write through handles while the objects behind them are
// registered, removed and freed on another thread: an access reaches a live object or
// nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "script/tScript.h"

namespace {

using Vx::tScript;

constexpr uint32_t kMagic = 0x5A5A5A5Au;

TEST(ScriptObjectsThreads, HandlesOfObjectsThatDieMeanwhileReachNothing) {
    // One thread, 4 local words; then one instruction whose operand is [r1+4]. Written out
    // by hand: the thread-checking build has no assembler.
    const uint32_t words[] = {1, 0, 4, 0, 0x41000000u, 4};
    std::vector<uint8_t> image(sizeof(words));
    std::memcpy(image.data(), words, sizeof(words));
    std::atomic<uint64_t> published{0};
    std::atomic<bool> done{false};
    std::atomic<uint32_t> reached{0};
    std::atomic<uint32_t> bad{0};

    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            tScript script;
            if (!script.setup(image.data(), image.size(), 0, "reader.vxs")) {
                ++bad;
                return;
            }
            uint64_t* record = script.getRecord(1);
            const uint8_t* code = image.data() + tScript::kHeaderBytes;
            while (!done.load()) {
                record[1] = published.load();
                const uint8_t* ip = code;
                uint64_t address = 0;
                const uint64_t value = script.getOperandAt(record, ip, address);
                if (value == kMagic) {
                    ++reached;
                } else if (value != 0) {
                    ++bad;
                }
                script.storeOperand(address, kMagic);  // the object's cell, or the scratch cell
            }
        });
    }
    for (int i = 0; i < 3000; ++i) {
        auto* object = new uint32_t[4]{0, kMagic, 0, 0};
        tScript::registerObject(object, 4 * sizeof(uint32_t));
        published.store(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(object)));
        std::this_thread::yield();
        // The first object stays until a reader got through it, whatever the scheduling.
        for (int spin = 0; i == 0 && spin < 5000 && reached.load() == 0; ++spin) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        tScript::unregisterObject(object);
        delete[] object;  // readers may still hold the address: it reaches nothing now
    }
    done.store(true);
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(bad.load(), 0u);
    EXPECT_GT(reached.load(), 0u);
}

}  // namespace

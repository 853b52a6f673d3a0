/*
 * Checks the draw list on one thread: entries carrying a priority, a mask, a callback and an
 * object are added, sorted and then run for one camera bit. The callbacks append text to a vector
 * reached through a file-wide pointer, so a test that runs a list points it at its own vector
 * first and resets it at the end. The order of calls becomes a list of strings to compare. The
 * last test follows which list an entry lands in while a renderer exists and after it is gone.
 */
#include "graphics/cDrawList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/sGraphics.h"
#include "graphics/sRenderer.h"
#include "system/sLogger.h"

namespace {

std::vector<std::string>* gCalls = nullptr;

// The object must be a C string and gCalls must be set before the list runs, since neither is
// checked here.
void record(void* object) {
    gCalls->push_back(static_cast<const char*>(object));
}

struct Add {
    uint16_t priority;
    uint32_t mask;
    const char* name;
};

TEST(cDrawList, SortsByPriorityThenAdditionAndRunsTheCameraBit) {
    struct Case {
        const char* what;
        std::vector<Add> adds;
        const char* removed;  // null: nothing removed
        uint32_t cameraBit;
        std::vector<std::string> calls;
    };
    // The last column but one is a bit, not an index: 1u << 31 meets 0xFFFFFFFF but not 0, and 1u
    // << 3 meets the mask of cam3 but not that of cam4.
    const Case cases[] = {
        {"equal priority keeps the order of addition",
         {{7, 1, "a"}, {7, 1, "b"}, {7, 1, "c"}},
         nullptr,
         1,
         {"a", "b", "c"}},
        {"0x1020 before 0x1077 whatever the order",
         {{0x1077, 1, "late"}, {0x1020, 1, "early"}},
         nullptr,
         1,
         {"early", "late"}},
        {"mask 0 is never called, all ones always",
         {{1, 0, "none"}, {1, 0xFFFFFFFFu, "all"}},
         nullptr,
         1u << 31,
         {"all"}},
        {"only the camera's bit", {{1, 1u << 3, "cam3"}, {1, 1u << 4, "cam4"}}, nullptr, 1u << 3, {"cam3"}},
        {"removing the middle one keeps the others in order",
         {{5, 1, "a"}, {5, 1, "b"}, {5, 1, "c"}},
         "b",
         1,
         {"a", "c"}},
        {"removing what is not listed changes nothing", {{5, 1, "a"}}, "zzz", 1, {"a"}},
    };
    for (const Case& c : cases) {
        auto list = std::make_unique<Vx::cDrawList>();
        std::vector<std::string> calls;
        gCalls = &calls;
        for (const Add& add : c.adds)
            EXPECT_TRUE(list->add(add.priority, add.mask, &record, const_cast<char*>(add.name)));
        if (c.removed) {
            // Remove by the pointer the entry holds.
            const char* target = c.removed;
            // Equal string literals need not share an address, so the entry is found by its text.
            // For "zzz" nothing matches, and remove gets the literal's own address, which no entry
            // holds.
            for (uint16_t i = 0; i < list->getCount(); ++i) {
                if (std::string(static_cast<const char*>(list->getEntry(i).mpObject)) == c.removed) {
                    target = static_cast<const char*>(list->getEntry(i).mpObject);
                }
            }
            list->remove(target);
        }
        list->sort();
        list->run(c.cameraBit);
        EXPECT_EQ(calls, c.calls) << c.what;
    }
    gCalls = nullptr;
}

TEST(cDrawList, RemovalKeepsTheKeysOfTheLaterEntries) {
    auto list = std::make_unique<Vx::cDrawList>();
    int a = 0, b = 0, c = 0;
    // Null callbacks will do here because this list is never run.
    list->add(3, 1, nullptr, &a);
    list->add(3, 1, nullptr, &b);
    list->add(3, 1, nullptr, &c);
    list->remove(&b);
    ASSERT_EQ(list->getCount(), 2);
    // The key is the priority times 2048 plus the entry's place when it was added: 6144 for a and
    // 6146 for c. The gap left by b stays, so the order of the rest cannot change.
    EXPECT_EQ(list->getEntry(0).mKey, 3u * 2048u + 0u);
    EXPECT_EQ(list->getEntry(1).mKey, 3u * 2048u + 2u);
    EXPECT_EQ(list->getEntry(1).mpObject, &c);
}

TEST(cDrawList, TheEntryAfterTheLastIsRefusedWithOneWarning) {
    Vx::sLogger logger("T");
    auto list = std::make_unique<Vx::cDrawList>();
    std::vector<std::string> calls;
    gCalls = &calls;
    static char name[] = "x";
    for (int i = 0; i < Vx::cDrawList::kCapacity; ++i) ASSERT_TRUE(list->add(1, 1, &record, name));
    const uint32_t before = logger.getLineNumber();
    // Priority 0 would sort ahead of the others, but a full list refuses it all the same.
    EXPECT_FALSE(list->add(0, 1, &record, name));
    EXPECT_EQ(logger.getLineNumber(), before + 1);
    EXPECT_EQ(list->getCount(), Vx::cDrawList::kCapacity);
    list->sort();
    list->run(1);
    EXPECT_EQ(calls.size(), static_cast<size_t>(Vx::cDrawList::kCapacity));
    gCalls = nullptr;
}

struct Adder {
    Vx::cDrawList* list;
    std::vector<std::string>* calls;
};

void addsAnother(void* object) {
    auto* adder = static_cast<Adder*>(object);
    adder->calls->push_back("adder");
    static char late[] = "late";
    // Priority 0 is below both 1 and 9, yet this entry runs last, because the pass under way is
    // not sorted again. The text is static since the list holds only its pointer after this
    // function returns.
    adder->list->add(0, 1, &record, late);
}

TEST(cDrawList, AnEntryAddedByACallbackRunsInTheSamePassAfterTheSortedOnes) {
    auto list = std::make_unique<Vx::cDrawList>();
    std::vector<std::string> calls;
    gCalls = &calls;
    Adder adder{list.get(), &calls};
    static char last[] = "sorted";
    list->add(1, 1, &addsAnother, &adder);
    list->add(9, 1, &record, last);
    list->sort();
    list->run(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"adder", "sorted", "late"}));
    gCalls = nullptr;
}

TEST(sRenderer, AddDrawRefusesALayerAbove9AndTheGraphicsHookForwards) {
    Vx::sLogger logger("T");
    Vx::sGraphics graphics(64, 64);
    static char own[] = "own";
    EXPECT_TRUE(graphics.addDraw(4, 1, 1, &record, own));
    EXPECT_EQ(graphics.getDrawList().getCount(), 1);
    {
        Vx::sRenderer renderer;
        const uint32_t before = logger.getLineNumber();
        // Layer 9 is the last one accepted; 10 is refused with one line in the log.
        EXPECT_FALSE(renderer.addDraw(10, 1, 1, &record, own));
        EXPECT_EQ(logger.getLineNumber(), before + 1);
        EXPECT_TRUE(renderer.addDraw(9, 1, 1, &record, own));
        // While the renderer lives, this entry goes to its layer 4, so the graphics list still
        // counts 1.
        EXPECT_TRUE(graphics.addDraw(4, 1, 1, &record, own));
        EXPECT_EQ(renderer.getDrawList(4).getCount(), 1);
        EXPECT_EQ(renderer.getDrawList(9).getCount(), 1);
        EXPECT_EQ(graphics.getDrawList().getCount(), 1);
    }
    // With the renderer gone, the hook appends to the graphics list again.
    EXPECT_TRUE(graphics.addDraw(4, 1, 1, &record, own));
    EXPECT_EQ(graphics.getDrawList().getCount(), 2);
}

}  // namespace

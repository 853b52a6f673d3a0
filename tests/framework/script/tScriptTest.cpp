#include "script/tScript.h"

#include <gtest/gtest.h>

#include "system/Hash.h"

namespace {

TEST(tScript, AddEntryKeysNameAndIndex) {
    int widget = 0;
    Vx::tScript::ENTRY_T entry;
    Vx::tScript::addEntry(&entry, &widget, "Window", 1);
    EXPECT_EQ(entry.mpObject, &widget);
    EXPECT_EQ(entry.mKey, 0xB072C7D8u);

    Vx::tScript::addEntry(&entry, nullptr, "Window", 0);
    EXPECT_EQ(entry.mpObject, nullptr);
    EXPECT_EQ(entry.mKey, Vx::hashStringConst("Window"));

    // A name hashing near the top of the range wraps around.
    static_assert(Vx::hashStringConst("fNe5") == 0xFFFFFFC3u);
    Vx::tScript::addEntry(&entry, &widget, "fNe5", 255);
    EXPECT_EQ(entry.mKey, 0xC2u);
}

}  // namespace

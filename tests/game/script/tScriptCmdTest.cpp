// The game's script task: its command table, virtual values and the text helpers.
#include "script/tScriptCmd.h"

#include <gtest/gtest.h>

#include <set>

#include "ScriptCmdTestSupport.h"
#include "framework/file/FileTestSupport.h"
#include "hud/ScriptCmdHudGroups.h"
#include "hud/tScriptCmdHud.h"

namespace {

using yoha::test::ScriptCmdTest;

TEST_F(ScriptCmdTest, TheTableHoldsSixtyThreeGroupsInTheirPlaces) {
    // The probe sits behind the table at 63; a second registration appends nothing.
    tScriptCmd::registerCommands();
    // The count is one above kGroupCount because of the probe group. Had the second registration
    // appended its groups again, the count would have grown past that.
    EXPECT_EQ(Vx::tScript::getCommandGroupCount(), tScriptCmd::kGroupCount + 1);
    // Groups are compared by address, place by place. The number before the dot in a script
    // command is this index, so 4.9 goes to the group at 4; a table shifted by one place would run
    // another group's handlers.
    EXPECT_EQ(Vx::tScript::getCommandGroup(0), &scriptCmd_system);
    EXPECT_EQ(Vx::tScript::getCommandGroup(1), &scriptCmd_thread);
    EXPECT_EQ(Vx::tScript::getCommandGroup(2), &scriptCmd_jump);
    EXPECT_EQ(Vx::tScript::getCommandGroup(3), &scriptCmd_task);
    EXPECT_EQ(Vx::tScript::getCommandGroup(4), &scriptCmd_integer);
    EXPECT_EQ(Vx::tScript::getCommandGroup(5), &scriptCmd_float);
    EXPECT_EQ(Vx::tScript::getCommandGroup(6), &scriptCmd_address);
    EXPECT_EQ(Vx::tScript::getCommandGroup(7), &scriptCmd_vector);
    EXPECT_EQ(Vx::tScript::getCommandGroup(8), &scriptCmd_text);
    EXPECT_EQ(Vx::tScript::getCommandGroup(9), &scriptCmd_input);
    EXPECT_EQ(Vx::tScript::getCommandGroup(18), &scriptCmd_systemFlow);
    EXPECT_EQ(Vx::tScript::getCommandGroup(19), &scriptCmd_file);
    EXPECT_EQ(Vx::tScript::getCommandGroup(20), &scriptCmd_save);
    EXPECT_EQ(Vx::tScript::getCommandGroup(27), &scriptCmd_villager);
    EXPECT_EQ(Vx::tScript::getCommandGroup(28), &scriptCmd_paddy);
    EXPECT_EQ(Vx::tScript::getCommandGroup(29), &scriptCmd_food);
    EXPECT_EQ(Vx::tScript::getCommandGroup(32), &scriptCmd_process);
    EXPECT_EQ(Vx::tScript::getCommandGroup(33), &scriptCmd_stage);
    EXPECT_EQ(Vx::tScript::getCommandGroup(35), &scriptCmd_worldMap);
    // Every game group is built: no place of the table holds the undefined group.
    for (uint8_t g = 10; g < tScriptCmd::kGameGroupCount; ++g)
        EXPECT_NE(Vx::tScript::getCommandGroup(g), &scriptCmd_undefinedGroup) << int(g);
    EXPECT_EQ(Vx::tScript::getCommandGroup(58), &scriptCmdHudGroup);
    EXPECT_EQ(Vx::tScript::getCommandGroup(59), &scriptCmdHudWidget);
    EXPECT_EQ(Vx::tScript::getCommandGroup(60), &scriptCmdHudMenu);
    EXPECT_EQ(Vx::tScript::getCommandGroup(61), &scriptCmdHudTransform);
    EXPECT_EQ(Vx::tScript::getCommandGroup(62), &scriptCmdHudColor);
}

TEST_F(ScriptCmdTest, UnloadedScriptsHaveNoCodeAndEndAtOnce) {
    // The slot starts nonzero so that the zero read after the step proves the task wrote through
    // the pointer it was given.
    uint64_t slot = 5;
    tScriptCmd script(nullptr, 0, "missing.vxs", &slot);
    EXPECT_FALSE(script.isSetUp());
    script.updateA();
    EXPECT_EQ(script.getState(), Vx::Task::STATE_DYING);
    EXPECT_EQ(slot, 0u);

    // A HUD task is a script task too.
    tScriptCmdHud hud(std::vector<uint8_t>{}, "hud.vxs", 1, nullptr);
    EXPECT_FALSE(hud.isSetUp());
}

// A file manager with a data folder, and the game's command table behind it.
class ScriptCmdFileTest : public yoha::test::FileFixture {
protected:
    // The command table is static, so filling it once serves the whole suite. This fixture derives
    // from FileFixture, not ScriptCmdTest, and has to register the commands itself.
    static void SetUpTestSuite() { yoha::test::registerScriptCommands(); }
    void SetUp() override {
        FileFixture::SetUp();
        // The trace outlives a single test, and the checks below compare it whole, so entries left
        // by an earlier test would fail them.
        yoha::test::scriptTrace().clear();
    }
    void writeScript(const std::string& path, const std::string& text) const {
        const std::vector<uint8_t> image = yoha::test::assembleScript(text);
        // The image is binary and holds zero bytes. Building the string from a range keeps them,
        // where building it from a character pointer would stop at the first.
        writeData(path, std::string(image.begin(), image.end()));
    }
};

TEST_F(ScriptCmdFileTest, AScriptIsMadeFromTheLoadedFileAtItsPath) {
    writeScript("Script/a.vxs", ".script 1 0 4\n 63.1 b2=5\n 0.1\n");
    // The read has to come before the script is made, because the constructor looks up entries
    // that are already loaded.
    const int32_t handle = mFile->read("Script/a.vxs", sync());
    ASSERT_GE(handle, 0);
    const Vx::cFileContents* entry = mFile->find("Script/a.vxs");
    ASSERT_NE(entry, nullptr);

    uint64_t slot = 9;
    {
        // The script runs the entry's own buffer instead of a copy, so the entry must stay loaded
        // while the script lives. The inner block ends the script before the handle is released at
        // the bottom of the test.
        tScriptCmd script("Script/a.vxs", &slot);
        ASSERT_TRUE(script.isSetUp());
        // The entry's own bytes run, under the path as the script's name.
        EXPECT_EQ(script.getImage(), entry->getBuffer());
        EXPECT_EQ(script.getImageSize(), entry->getSize());
        EXPECT_EQ(script.getName(), "Script/a.vxs");
        script.updateA();
        EXPECT_EQ(yoha::test::scriptTrace(), std::vector<std::string>{"5:0"});
        EXPECT_EQ(script.getState(), Vx::Task::STATE_DYING);
        EXPECT_EQ(slot, 0u);
    }
    // The task never reads a file: a file on disk that was not loaded gives no code, and
    // nothing is logged; the task ends at its first step.
    writeScript("Script/b.vxs", ".script 1 0 4\n 63.1 b2=6\n 0.1\n");
    // Marked after the file is written, so the log check covers just the four constructions and
    // their steps.
    mark();
    // Script/a.vxs is still loaded here, yet its spelling with a doubled slash finds nothing: the
    // path has to match as it was registered.
    for (const char* path : {"Script/b.vxs", "Script/none.vxs", "", "Script//a.vxs"}) {
        // Set again in every round, since the script before has zeroed it and the check would
        // otherwise pass without a write.
        slot = 7;
        tScriptCmd script(path, &slot);
        EXPECT_FALSE(script.isSetUp()) << path;
        script.updateA();
        EXPECT_EQ(script.getState(), Vx::Task::STATE_DYING) << path;
        EXPECT_EQ(slot, 0u) << path;
    }
    // Still the single entry of the first script; had b.vxs run, its b2=6 would have added a
    // second.
    EXPECT_EQ(yoha::test::scriptTrace(), std::vector<std::string>{"5:0"});
    EXPECT_EQ(logSinceMark(), "");
    EXPECT_FALSE(mFile->isRegistered("Script/b.vxs"));
    EXPECT_TRUE(mFile->release(handle));
}

TEST(ScriptCmdPath, NoFileManagerMeansNoCode) {
    uint64_t slot = 3;
    // A plain TEST sets up no file manager, so the path constructor has to treat its absence like
    // a file that is not loaded.
    tScriptCmd script(std::string("Script/a.vxs"), &slot);
    EXPECT_FALSE(script.isSetUp());
    script.updateA();
    EXPECT_EQ(slot, 0u);
}

TEST_F(ScriptCmdTest, VirtualValuesAreMadeOncePerType) {
    tScriptCmd* s = make(".script 1 0 4\n 0.0\n");
    iVirtualValue* reset = s->createVirtualValue(3);
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(s->createVirtualValue(3), reset);
    EXPECT_EQ(s->getVirtualValues().size(), 1u);
    // Type 4 is refused with null and leaves the list as it was, so callers must check the result
    // before casting it.
    EXPECT_EQ(s->createVirtualValue(4), nullptr);
    EXPECT_EQ(s->getVirtualValues().size(), 1u);

    // The static casts here rely on the type numbers alone: 3 is the soilwork reset, 1 the enemy
    // spawn, 0 the attachment. Renumbering the types without changing the casts would read one
    // object as another.
    const SOILWORK_RESET_T& r = static_cast<cVV_SoilworkReset*>(reset)->mReset;
    EXPECT_EQ(r.mFlags, 0);
    EXPECT_EQ(r.mStepType, 0xFF);
    EXPECT_EQ(r.mPattern, 0);
    EXPECT_EQ(r.mCount, 500);
    const ENEMY_SPAWN_T& e = static_cast<cVV_EnemySpawn*>(s->createVirtualValue(1))->mRequest;
    EXPECT_EQ(e.mpName, nullptr);
    EXPECT_EQ(e.mTeam, 1);
    EXPECT_EQ(e.mGroundMode, 2);
    EXPECT_EQ(e.mpStatus, nullptr);
    EXPECT_FALSE(static_cast<cVV_Attachment*>(s->createVirtualValue(0))->mAttachment.hasOffset());
    EXPECT_EQ(s->createVirtualValue(2)->getType(), 2u);
    // Kept in the order they were made.
    const auto& values = s->getVirtualValues();
    // The calls above made types 3, 1, 0 and 2 in that order, so an index into this list is not a
    // type number.
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[0]->getType(), 3u);
    EXPECT_EQ(values[1]->getType(), 1u);
}

TEST(ScriptArgs, SkipStringStepsWholeWords) {
    struct Case {
        std::string text;
        size_t words;
    };
    // The word count is length / 4 + 1, as the closing zero needs room too: "abc" and its zero
    // fill one word, while "abcd" takes five bytes, padded to eight.
    for (const Case& c :
         std::vector<Case>{{"", 1}, {"abc", 1}, {"abcd", 2}, {"abcdefg", 2}, {"abcdefgh", 3}}) {
        std::vector<uint8_t> bytes(c.text.begin(), c.text.end());
        bytes.push_back(0);
        while (bytes.size() % 4) bytes.push_back(0);
        // A nonzero word after the text shows that the skip stops at the end of the padding and
        // not at the end of the buffer.
        bytes.resize(bytes.size() + 4, 0xEE);
        EXPECT_EQ(scriptArg_skipString(bytes.data(), bytes.data() + bytes.size()), bytes.data() + 4 * c.words)
            << c.text;
    }
    // No zero byte before the end: refused.
    const uint8_t open[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    EXPECT_EQ(scriptArg_skipString(open, open + 8), nullptr);

    const uint32_t words[4] = {7, 0xFFFFFFFF, 0x3FC00000, 0x40000000};
    const auto* base = reinterpret_cast<const uint8_t*>(words);
    EXPECT_EQ(scriptArg_getInt(base, 1), 0xFFFFFFFFu);
    EXPECT_EQ(scriptArg_getPointer(base, 2), base + 8);
    // The index counts words, so the vector starts at word 1 and its y is word 2, whose bits
    // 0x3FC00000 are 1.5 as a float.
    EXPECT_EQ(scriptArg_getVec3(base, 1).y, 1.5f);
}

TEST(ScriptArgs, UIntArraysAsText) {
    const uint32_t values[3] = {1, 20, 300};
    EXPECT_EQ(joinUIntArray(values, 3), "1 20 300");
    EXPECT_EQ(joinUIntArray(values, 0), "");

    uint32_t out[4] = {9, 9, 9, 9};
    // Prefixes choose the base, so 0x10 gives 16 and 010 is octal 8, and the double space makes no
    // empty entry. With three numbers for four places, the last place keeps its 9.
    splitUIntArray(out, 4, "0x10  010 7");
    EXPECT_EQ(out[0], 16u);
    EXPECT_EQ(out[1], 8u);
    EXPECT_EQ(out[2], 7u);
    EXPECT_EQ(out[3], 9u);
    // The limit of 2 leaves the 5 unread, so out[2] still holds the 7 of the call before. The -1
    // wraps to the largest 32-bit value.
    splitUIntArray(out, 2, "-1 4294967295 5");
    EXPECT_EQ(out[0], 0xFFFFFFFFu);
    EXPECT_EQ(out[1], 0xFFFFFFFFu);
    EXPECT_EQ(out[2], 7u);
}

}  // namespace

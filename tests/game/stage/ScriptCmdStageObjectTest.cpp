// Command group 51 (the current stage) driven through assembled scripts on a fixture stage
// written with the stage, grid and table writers: one instruction at a time, checking where the
// instruction pointer ends and what the command changed.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "event/cEvComScript.h"
#include "event/cEventObject.h"
#include "game/stage/SceneTableSupport.h"
#include "script/ScriptCmdGroups.h"
#include "script/tScriptCmd.h"
#include "script/VxsAssembler.h"
#include "stage/cBgObjectBox.h"
#include "stage/cBgScene.h"
#include "stage/sBg.h"
#include "stage/tBgHome.h"
#include "system/sTask.h"

namespace yoha::test {
namespace {

// Planted in r3 and r6 before a command runs, so a register the command leaves alone can be told
// from one it sets to 0. It differs from every result these tests expect.
constexpr uint64_t kUnset = 0x5A5A5A5Au;

// Owns the stage and the scripts a test uses. A test normally calls makeCurrent first, adds boxes
// if it needs them, then runs single commands with run and reads registers, stage or scene
// afterwards. Tests whose operands must point into the script's own variable memory build a
// tScriptCmd themselves, because that address exists only once the script has been constructed.
class StageObjectScriptTest : public SceneTableFixture {
protected:
    static void SetUpTestSuite() { tScriptCmd::registerCommands(); }
    // The order matters: makeCurrent gave mBg a raw pointer to the stage, so its tasks are killed
    // while the stage is still alive, then the stage is freed, and the base fixture goes last.
    void TearDown() override {
        mScripts.clear();
        if (mBg) mBg->killTasks();
        mStage.reset();
        SceneTableFixture::TearDown();
    }

    // The fixture stage "Field" (flags Lamp and Door, "Stage" text Field, no music) made current,
    // with a floor at height 0 and the main scene table rows X and Y.
    tBg& makeCurrent(const char* taskClass = "Dungeon", const char* bgm = "~Invalid") {
        tools::StageDefineDesc desc;
        desc.mMain = {{"TaskClass", taskClass}, {"Stage", "Field"}, {"Bgm", bgm}};
        desc.mMore = {{"EventFlag", tools::StageJson::list({tools::toObject({{"Lamp", "0"}, {"Door", "0"}})})}};
        // A single height of 0.0 gives the flat floor that the ray cast test later hits at y = 0.
        residentGrid("Static", {0.0f});
        writeBgObjects(tools::StageJson::object(
                           {{"Area", tools::StageJson::list({tools::toObject({{"WholeRangeMin", "-2000,-2000,-2000"},
                                                                              {"WholeRangeMax", "2000,2000,2000"}})})}}),
                       {});
        cBgDatabase& database = makeStage(desc);
        // mStage has to be set before the table is loaded and attached below, since the scene is
        // reached through it.
        mStage = loaded(database);
        // X carries 1.0 and Y 2.0, so the value found after applyParams tells which row was
        // applied.
        load(lightHeader(), {lightRow("X", "-", "-", "-", 1.0f), lightRow("Y", "-", "-", "-", 2.0f),
                             timeRow("-", "-", "-", 3.0f)});
        mStage->getScene()->addSceneParam("Param/Bg/Field/Scene.csvbs");
        EXPECT_EQ(Vx::sTask::get(), nullptr) << "the test keeps the stage";
        // Only the raw pointer is handed over; mStage remains the owner, which is why TearDown has
        // to kill the tasks before it resets mStage.
        mBg->addTask(mStage.get());
        return *mStage;
    }
    // Needs makeCurrent first, because the stage takes ownership of the new box. The returned
    // reference is valid as long as the stage keeps the object. The transform is built here so
    // that the matrix matches the position before any command reads it.
    cBgObjectBox& box(const std::string& name, const Vx::Vec3& at) {
        auto made = std::make_unique<cBgObjectBox>();
        made->setName(name);
        made->mPosition = at;
        made->updateTransform();
        return static_cast<cBgObjectBox&>(*mStage->addObject(std::move(made)));
    }

    // "at: line / end: 0.0", registers given first, run once through the group's handler.
    tScriptCmd& run(const std::string& line, std::vector<std::pair<uint32_t, uint64_t>> regs = {}) {
        // The extra instruction after the command gives the label end, the exact address the
        // instruction pointer must reach. A handler that miscounts an operand or an inline string
        // stops short of it or beyond it.
        const auto result = tools::assembleVxs(".script 1 8 64\nat: " + line + "\nend: 0.0\n");
        EXPECT_TRUE(result.ok()) << result.errorText() << line;
        mLabels = result.mLabels;
        // The script is kept because run returns a reference to it. Holding it through unique_ptr
        // means earlier references stay valid when the vector grows.
        mScripts.push_back(std::make_unique<tScriptCmd>(result.mImage, "stage.vxs", nullptr));
        tScriptCmd& s = *mScripts.back();
        // The markers go in before the caller's registers, so a test may still give r3 or r6 a
        // value of its own.
        s.getRecord(1)[3] = kUnset;
        s.getRecord(1)[6] = kUnset;
        for (const auto& [n, v] : regs) s.getRecord(1)[n] = v;
        const uint8_t* ip = s.getImage() + mLabels.at("at");
        // The handler takes the pointer by reference and advances it, or sets it to null when the
        // thread has to stop.
        scriptCmd_stageObject(&s, s.getRecord(1), ip, 51);
        mLastIp = ip ? static_cast<int64_t>(ip - s.getImage()) : -1;
        // This check is part of every call to run, so each command tested that way also has its
        // operand length verified, even where the test looks at something else.
        EXPECT_EQ(mLastIp, static_cast<int64_t>(mLabels.at("end"))) << line;
        return s;
    }
    static uint64_t reg(const tScriptCmd& s, uint32_t r) { return s.getRecord(1)[r]; }
    static uint64_t handle(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }
    // Turns an offset in the variable memory into an address that fits a register, for use as a
    // pointer or as the base of a memory operand such as [r11+24].
    static uint64_t variable(const tScriptCmd& s, size_t offset) { return handle(s.getVariablesStart() + offset); }
    // Three doubles at the start of the script's variable memory.
    static void putVec3(tScriptCmd& s, const Vx::Vec3& v) {
        const double d[3] = {v.x, v.y, v.z};
        std::memcpy(s.getVariablesStart(), d, sizeof(d));
    }
    // Script vectors are three doubles, 24 bytes, while the engine uses floats, so the values are
    // narrowed here. memcpy avoids any demand on the alignment of the variable memory.
    static Vx::Vec3 vec3At(const tScriptCmd& s, size_t offset = 0) {
        double d[3];
        std::memcpy(d, s.getVariablesStart() + offset, sizeof(d));
        return {static_cast<float>(d[0]), static_cast<float>(d[1]), static_cast<float>(d[2])};
    }
    // Valid only after makeCurrent, which attaches the main table; the result of findMainParam is
    // dereferenced without a check.
    cBgSceneParam& mainTable() const { return *mStage->getScene()->findMainParam(); }

    std::unique_ptr<tBg> mStage;
    std::vector<std::unique_ptr<tScriptCmd>> mScripts;
    // Labels of the latest run call; each call replaces them.
    std::map<std::string, uint32_t> mLabels;
    // Offset of the instruction pointer from the image start after the latest run, or -1 if the
    // handler set it to null.
    int64_t mLastIp = 0;
};

// Without a current stage every command moves past exactly its operands and inline data, and a
// result or flag it has is 0.
TEST_F(StageObjectScriptTest, WithoutAStageEveryCommandConsumesItsArgumentsAndGivesZero) {
    // Note the order of the expectations: r6 comes first, then r3.
    struct CASE {
        const char* line;
        uint64_t r6;
        uint64_t r3;
    };
    // In each row kUnset means the command must not touch that register and 0 means it must write
    // it. For example, 51.4 clears both r6 and r3, 51.0 writes r3 alone, and 51.3 writes neither.
    const CASE cases[] = {
        {"51.0 \"Field\"", kUnset, 0},
        {"51.1 \"Field\"", kUnset, 0},
        {"51.3 #30", kUnset, kUnset},
        {"51.4 \"Lamp\"", 0, 0},
        {"51.5 r11", 0, 0},
        {"51.6 #5, \"Lamp,Door\"", kUnset, kUnset},
        {"51.7", 0, 0},
        {"51.8", kUnset, 0},
        {"51.9 #0", kUnset, kUnset},
        {"51.10 #0, #1", kUnset, kUnset},
        {"51.11 #0, #1.0", kUnset, kUnset},
        {"51.12 #0, #1.0, #2.0", kUnset, kUnset},
        {"51.13 #0, #1.0, #2.0, #3.0", kUnset, kUnset},
        {"51.14 r11, #10.0, \"Door\"", 0, 0},
        {"51.15 #1", kUnset, kUnset},
        {"51.18", 0, 0},
        {"51.21 r11, r12", kUnset, 0},
        {"51.22", kUnset, kUnset},
        {"51.24 #1, #2, #3", kUnset, kUnset},
        {"51.25 $30, \"X\"", kUnset, kUnset},
        {"51.26 $30, \"X\", \"Y\"", kUnset, kUnset},
        {"51.29 #1", kUnset, kUnset},
        {"51.32 #30.0, #0.5", kUnset, kUnset},
        {"51.34 #7, $4, \"Near\"", kUnset, kUnset},
        {"51.36 #7.0, $4, \"Near\"", kUnset, kUnset},
        {"51.37 r11, $4, \"Color\"", kUnset, kUnset},
        {"51.38 r11, $4, \"Color\"", kUnset, kUnset},
        {"51.39 r11, #1", kUnset, 0},
        {"51.40 r11", 0, kUnset},
        {"51.41 r11", 0, kUnset},
        {"51.43 \"Box\"", 0, 0},
        {"51.45 r11", 0, 0},
        {"51.46 \"Quad\"", 0, 0},
        {"51.47 r11, #1", kUnset, 0},
        {"51.51 r11, r12, #0", kUnset, kUnset},
        {"51.53 r11, r12", kUnset, kUnset},
        {"51.59 r11", 0, 0},
        {"51.62 r11, #1", kUnset, 0},
        {"51.65 r11, \"Mat\"", 0, 0},
        {"51.66 r11, \"Mesh\"", 0, 0},
        {"51.67 r11, #0", kUnset, kUnset},
        {"51.68 r11, r12", kUnset, kUnset},
    };
    for (const CASE& c : cases) {
        // The addresses 0x1000 and 0x2000 belong to no object. With no stage to look them up in, a
        // command must skip its handles without following them.
        const tScriptCmd& s = run(c.line, {{11, 0x1000}, {12, 0x2000}});
        EXPECT_EQ(reg(s, 6), c.r6) << c.line;
        EXPECT_EQ(reg(s, 3), c.r3) << c.line;
    }
    // A command past the table is undefined: the thread stops on it.
    const auto result = tools::assembleVxs(".script 1 8 64\nat: 51.69\n");
    // Built by hand because run expects the pointer to arrive at end, whereas here it has to
    // become null.
    tScriptCmd s(result.mImage, "stage.vxs", nullptr);
    const uint8_t* ip = s.getImage() + result.mLabels.at("at");
    scriptCmd_stageObject(&s, s.getRecord(1), ip, 51);
    EXPECT_EQ(ip, nullptr);
}

TEST_F(StageObjectScriptTest, NamesFlagsAndHooks) {
    tBg& stage = makeCurrent();
    EXPECT_EQ(reg(run("51.0 \"Field\""), 3), 1u);
    EXPECT_EQ(reg(run("51.0 \"Elsewhere\""), 3), 0u);
    EXPECT_EQ(reg(run("51.1 \"Field\""), 3), 1u);
    // A prefix of the stage name must not count as a match.
    EXPECT_EQ(reg(run("51.1 \"Fiel\""), 3), 0u);
    EXPECT_EQ(reg(run("51.7"), 6), handle(&stage));
    EXPECT_EQ(reg(run("51.18"), 6), handle(&stage.getDatabase()));
    EXPECT_EQ(reg(run("51.8"), 3), 0u);

    // Two declared flags joined by a comma; an unknown name creates nothing.
    run("51.6 #5, \"Lamp,Door,Unknown\"");
    EXPECT_TRUE(stage.getBgFlag(Vx::hashString("Lamp")));
    EXPECT_TRUE(stage.getBgFlag(Vx::hashString("Door")));
    EXPECT_FALSE(stage.hasBgFlag(Vx::hashString("Unknown")));
    EXPECT_EQ(reg(run("51.4 \"Door\""), 6), 1u);
    // Clears one flag of the two set above; the check on Lamp below shows that the other keeps its
    // value.
    run("51.6 #0, \"Door\"");
    EXPECT_EQ(reg(run("51.4 \"Door\""), 3), 0u);
    EXPECT_TRUE(stage.getBgFlag(Vx::hashString("Lamp")));

    // Hooks get {n, values}; a number past the table does nothing.
    std::vector<std::vector<uint32_t>> calls;
    // Two slots make 1 a usable number, while 2 lies just past the table and -1 below it. Of the
    // four hook commands below, the first two therefore reach the callback and the last two do
    // not.
    stage.getCallbacks().resize(2);
    stage.getCallbacks()[1] = [&calls](void* arguments) {
        // The first word is the hook number, not a count of values: it is 1 both for the call with
        // one value and for the call with two. Integers arrive as they are, floats as their raw 32
        // bits, and the unused words are expected to be 0.
        const auto* block = static_cast<const uint32_t*>(arguments);
        calls.push_back({block[0], block[1], block[2], block[3]});
    };
    run("51.10 #1, #7");
    run("51.12 #1, #1.5, #-2.0");
    run("51.13 #2, #1.0, #1.0, #1.0");
    run("51.9 #-1");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], (std::vector<uint32_t>{1, 7, 0, 0}));
    EXPECT_EQ(calls[1], (std::vector<uint32_t>{1, std::bit_cast<uint32_t>(1.5f), std::bit_cast<uint32_t>(-2.0f), 0}));

    run("51.15 #1");
    EXPECT_NE(stage.getStageState() & tBg::STATE_HIDDEN, 0);
    run("51.15 #0");
    EXPECT_EQ(stage.getStageState() & tBg::STATE_HIDDEN, 0);
}

TEST_F(StageObjectScriptTest, RowBlendAndOverwrites) {
    makeCurrent();
    cBgScene& scene = *mStage->getScene();
    // Two blends are needed to see the source row: the first makes X the target, and the second
    // then starts from X and heads for Y. No update runs in between, so the fade still stands at
    // 0.
    run("51.25 $30, \"X\"");
    run("51.25 $30, \"Y\"");
    EXPECT_EQ(mainTable().mFromHash, Vx::hashString("X"));
    EXPECT_EQ(mainTable().mToHash, Vx::hashString("Y"));
    EXPECT_TRUE(mainTable().mFade.isActive());
    EXPECT_FLOAT_EQ(mainTable().mFade.mCurrent, 0.0f);

    // No frames: the target rows in full at the next update.
    scene.setRefreshMode(cBgScene::REFRESH_NONE);
    run("51.25 $0, \"X\"");
    EXPECT_FALSE(mainTable().mFade.isActive());
    EXPECT_FLOAT_EQ(mainTable().mFade.mCurrent, 1.0f);
    EXPECT_EQ(scene.mRefreshMode, cBgScene::REFRESH_NEXT);
    scene.applyParams();
    EXPECT_FLOAT_EQ(valueOf(*mainTable().mpWork[0]), 1.0f);

    // One entry per kind and name, holding the last value; 33 removes them.
    run("51.34 #7, $4, \"Near\"");
    // Same kind 4 and same name as the line before, so the entry is replaced: one entry remains
    // and it holds 9, not 7.
    run("51.34 #9, $4, \"Near\"");
    ASSERT_EQ(scene.mOverwrite.mEntries.size(), 1u);
    EXPECT_EQ(scene.mOverwrite.find(4, Vx::hashString("Near"))->getInteger(), 9);
    run("51.33");
    EXPECT_TRUE(scene.mOverwrite.mEntries.empty());

    // A float entry of kind 4 "Near" reaches the first fog's near distance.
    run("51.36 #1234.0, $4, \"Near\"");
    scene.applyParams();
    EXPECT_FLOAT_EQ(fogGroup().mDistance[0].mNear, 1234.0f);

    // A weather kind 0-2 overrides the calendar's; another low byte follows the calendar again.
    const uint8_t calendar = iBgWeather::currentWeather(mStage.get());
    // Picks a weather that differs from the calendar's, or the check after the command would pass
    // without any override. A calendar value of 2 gives 1; 0 or 1 gives 2.
    const uint8_t forced = calendar == 2 ? 1 : 2;
    run("51.29 #" + std::to_string(forced));
    EXPECT_EQ(iBgWeather::currentWeather(mStage.get()), forced);
    // The low byte of 0x103 is 3. It is stored as the override but lies outside 0 to 2, so
    // currentWeather returns the calendar's value again.
    run("51.29 #0x103");
    EXPECT_EQ(scene.mWeatherOverride, 3);
    EXPECT_EQ(iBgWeather::currentWeather(mStage.get()), calendar);

    // The first operand ends up in the season overwrite and the third in the time overwrite.
    run("51.24 #1, #2, #9");
    EXPECT_EQ(mainTable().mOwSeason, 1);
    EXPECT_EQ(mainTable().mOwTime, 9);
    run("51.31 #0.25");
    EXPECT_FLOAT_EQ(scene.mStageVolume.mCurrent, 0.25f);
    // The volume is already 0.25 from the command before, so no fade may start; the next command,
    // with a target of 1.0, must start one.
    run("51.32 #10.0, #0.25");
    EXPECT_FALSE(scene.mStageVolume.isActive()) << "already there";
    run("51.32 #10.0, #1.0");
    EXPECT_TRUE(scene.mStageVolume.isActive());
    EXPECT_FLOAT_EQ(scene.mStageVolume.mEnd, 1.0f);
}

TEST_F(StageObjectScriptTest, ObjectsTransformsFlagsAndSearch) {
    makeCurrent();
    cBgObjectBox& door = box("Door", {100.0f, 0.0f, 0.0f});
    cBgObjectBox& gate = box("Gate", {30.0f, 0.0f, 0.0f});
    // Bits 0 and 2 set, the starting value for the mask checks further down.
    door.mAttribute = 0x5;
    for (cBgObjectBox* object : {&door, &gate}) {
        object->mpEventObject = std::make_unique<cEventObject>(object, cEventObject::OWNER_BG);
    }
    door.mpEventObject->addComponent(
        std::make_unique<cEvComScript>(door.mpEventObject.get(), "Script/stage/Field/DoorOpen.vxs"));
    gate.mpEventObject->addComponent(
        std::make_unique<cEvComScript>(gate.mpEventObject.get(), "Script/stage/Field/Gate.vxs"));

    // Only the door is registered by name; 51.43 has to find it by the full name and not by a
    // shortened one.
    mStage->registerObject(tBg::kRegistrationNamed, &door);
    EXPECT_EQ(reg(run("51.43 \"Door\""), 6), handle(&door));
    EXPECT_EQ(reg(run("51.43 \"Doo\""), 6), 0u);
    EXPECT_EQ(reg(run("51.59 r11", {{11, handle(&door)}}), 6), handle(door.mpEventObject.get()));

    // Radius and script path (the centre a memory operand): the gate is nearer but runs
    // another script.
    const struct {
        double radius;
        const char* text;
        const void* found;
    } searches[] = {{100.0, "Door", &door}, {99.0, "Door", nullptr}, {50.0, "Field/", &gate}, {100.0, "Field/", &door},
                    {1000.0, "Missing", nullptr}};
    // From the origin the door is 100 away and the gate 30. Radius 100 finds the door and 99 does
    // not, so the limit is inclusive. Radius 50 with "Field/" leaves only the gate. At 100 both
    // paths match and the door is returned although the gate is nearer: the search does not choose
    // by distance, and the door was added first.
    for (const auto& c : searches) {
        const auto result = tools::assembleVxs(".script 1 8 64\nat: 51.14 [r11+0], r12, \"" + std::string(c.text) +
                                               "\"\nend: 0.0\n");
        tScriptCmd s(result.mImage, "stage.vxs", nullptr);
        putVec3(s, {0.0f, 0.0f, 0.0f});
        s.getRecord(1)[11] = variable(s, 0);
        // The register holds the bits of a double, so the radius is copied bit for bit rather than
        // converted to an integer.
        s.getRecord(1)[12] = std::bit_cast<uint64_t>(c.radius);
        const uint8_t* ip = s.getImage() + result.mLabels.at("at");
        scriptCmd_stageObject(&s, s.getRecord(1), ip, 51);
        EXPECT_EQ(s.getRecord(1)[6], handle(c.found)) << c.text << " " << c.radius;
        EXPECT_EQ(ip - s.getImage(), static_cast<ptrdiff_t>(result.mLabels.at("end")));
    }

    // Attribute flags: a mask of 0 gives 0 whatever the flags.
    EXPECT_EQ(reg(run("51.47 r11, #0", {{11, handle(&door)}}), 3), 0u);
    // The result is the masked bits themselves, not a yes or no: 0x5 and 4 give 4.
    EXPECT_EQ(reg(run("51.47 r11, #4", {{11, handle(&door)}}), 3), 4u);
    // Set, clear, then toggle, each on the result of the one before: 0x5 with 0x10 set is 0x15,
    // without bit 0 it is 0x14, and toggling 0x30 gives 0x24.
    run("51.48 r11, #0x10", {{11, handle(&door)}});
    run("51.49 r11, #1", {{11, handle(&door)}});
    run("51.50 r11, #0x30", {{11, handle(&door)}});
    EXPECT_EQ(door.mAttribute, 0x24u);

    // A new position shows in 58 once the matrix is rebuilt.
    {
        const auto result = tools::assembleVxs(".script 1 8 64\nat: 51.53 r11, [r12+0]\n51.58 r11, [r12+0]\nend: 0.0\n");
        tScriptCmd s(result.mImage, "stage.vxs", nullptr);
        s.getRecord(1)[11] = handle(&door);
        s.getRecord(1)[12] = variable(s, 0);
        putVec3(s, {5.0f, 6.0f, 7.0f});
        // The same pointer serves both handler calls: the first leaves it on the 51.58
        // instruction, the second on end.
        const uint8_t* ip = s.getImage() + result.mLabels.at("at");
        scriptCmd_stageObject(&s, s.getRecord(1), ip, 51);
        EXPECT_TRUE(door.mbDirty);
        EXPECT_EQ(door.mPosition, Vx::Vec3(5.0f, 6.0f, 7.0f));
        door.updateTransform();
        // Wiped so that the position read back below must have been written by 51.58 and is not
        // left over from the input.
        putVec3(s, {0.0f, 0.0f, 0.0f});
        scriptCmd_stageObject(&s, s.getRecord(1), ip, 51);
        EXPECT_EQ(ip - s.getImage(), static_cast<ptrdiff_t>(result.mLabels.at("end")));
        EXPECT_EQ(vec3At(s), Vx::Vec3(5.0f, 6.0f, 7.0f));
    }

    // A handle the stage does not hold does nothing; 65 and 66 give 0 for objects that are not
    // models, and skip the name.
    box("Other", {});
    // Never added to the stage, so its address is a real object that the stage does not know.
    const cBgObjectBox stray;
    run("51.48 r11, #0x10", {{11, handle(&stray)}});
    EXPECT_EQ(stray.mAttribute, 0u);
    EXPECT_EQ(reg(run("51.65 r11, \"Mat\"", {{11, handle(&door)}}), 6), 0u);
    EXPECT_EQ(reg(run("51.66 r11, \"Mesh\"", {{11, handle(&door)}}), 6), 0u);
    EXPECT_EQ(reg(run("51.65 r11, \"Mat\"", {{11, handle(&stray)}}), 3), 0u);
}

TEST_F(StageObjectScriptTest, RayCastWritesHitPointAndFaceOnlyOnAHit) {
    makeCurrent();
    // The start point occupies the first 24 bytes of variable memory and the direction the next
    // 24. The command reads its input from there and writes its results to the same places.
    const auto result = tools::assembleVxs(".script 1 8 64\nat: 51.21 [r11+0], [r11+24]\nend: 0.0\n");
    struct CASE {
        Vx::Vec3 from;
        Vx::Vec3 along;
        bool hit;
    };
    // Both rays start 100 above the floor. The one going down meets it at (10, 0, 20); the one
    // going up meets nothing.
    const CASE cases[] = {{{10, 100, 20}, {0, -1, 0}, true}, {{10, 100, 20}, {0, 1, 0}, false}};
    for (const CASE& c : cases) {
        tScriptCmd s(result.mImage, "stage.vxs", nullptr);
        s.getRecord(1)[11] = variable(s, 0);
        const double d[6] = {c.from.x, c.from.y, c.from.z, c.along.x, c.along.y, c.along.z};
        std::memcpy(s.getVariablesStart(), d, sizeof(d));
        const uint8_t* ip = s.getImage() + result.mLabels.at("at");
        scriptCmd_stageObject(&s, s.getRecord(1), ip, 51);
        EXPECT_EQ(s.getRecord(1)[3], c.hit ? 1u : 0u);
        if (c.hit) {
            EXPECT_NEAR(vec3At(s).y, 0.0f, 0.01f);
            EXPECT_FLOAT_EQ(vec3At(s).x, 10.0f);
            const Vx::Vec3 face = vec3At(s, 24);
            // Either sign of the normal is accepted; what counts is that the face is horizontal.
            EXPECT_NEAR(std::abs(face.y), 1.0f, 0.001f);
        } else {
            // On a miss both inputs must still be in memory unchanged, as a script may go on using
            // them.
            EXPECT_EQ(vec3At(s), c.from);
            EXPECT_EQ(vec3At(s, 24), c.along);
        }
    }
}

// The place name and the half size go only into the script's variable memory.
TEST_F(StageObjectScriptTest, TextAndSizeOutsideVariableMemoryAreRefused) {
    tBg& stage = makeCurrent();
    stage.getDatabase().mPlaceName = "A very long place";
    cBgObjectBox& door = box("Door", {});
    const uint64_t database = handle(&stage.getDatabase());
    {
        const auto result = tools::assembleVxs(".script 1 8 64\nat: 51.42 r11, r12\nend: 0.0\n");
        tScriptCmd t(result.mImage, "stage.vxs", nullptr);
        t.getRecord(1)[11] = database;
        t.getRecord(1)[12] = variable(t, 16);
        const uint8_t* ip = t.getImage() + result.mLabels.at("at");
        scriptCmd_stageObject(&t, t.getRecord(1), ip, 51);
        // Compared with what getPlaceName returns rather than with the literal, so the test holds
        // the command to the getter's own text.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.getVariablesStart() + 16)),
                  stage.getDatabase().getPlaceName(-1));
    }
    // Outside: the image, an engine object, a wild address. Nothing is written, a line logged.
    uint8_t outside[16] = {};
    // Sets the point from which logSinceMark reads, so that the refusal found below comes from
    // these two commands.
    mark();
    run("51.42 r11, r12", {{11, database}, {12, handle(outside)}});
    run("51.68 r11, r12", {{11, handle(&door)}, {12, handle(outside)}});
    for (const uint8_t b : outside) EXPECT_EQ(b, 0);
    EXPECT_NE(logSinceMark().find("outside the variable memory refused"), std::string::npos);

    // The last bytes of the variable memory take no three floats that would run past them.
    const auto result = tools::assembleVxs(".script 1 8 64\nat: 51.68 r11, r12\nend: 0.0\n");
    tScriptCmd t(result.mImage, "stage.vxs", nullptr);
    const size_t size = static_cast<size_t>(t.getVariablesEnd() - t.getVariablesStart());
    door.mScale = {2, 2, 2};
    // Three floats need 12 bytes. At size - 8 only 8 are left, so the write must be refused as a
    // whole rather than cut short; offset 0 has room and is written. Both go to the same script,
    // so one look at its memory afterwards checks both.
    for (const size_t at : {size - 8, size_t{0}}) {
        t.getRecord(1)[11] = handle(&door);
        t.getRecord(1)[12] = variable(t, at);
        const uint8_t* ip = t.getImage() + result.mLabels.at("at");
        scriptCmd_stageObject(&t, t.getRecord(1), ip, 51);
    }
    float half[3] = {};
    std::memcpy(half, t.getVariablesStart(), sizeof(half));
    EXPECT_FLOAT_EQ(half[1], 2.0f * cBgObjectBox::kHalfSize) << "the box's half size times its scale";
    float tail[2] = {};
    std::memcpy(tail, t.getVariablesStart() + size - 8, sizeof(tail));
    EXPECT_EQ(tail[0], 0.0f);
    EXPECT_EQ(tail[1], 0.0f);
}

TEST_F(StageObjectScriptTest, MusicHandOverFromAHomeStage) {
    // Music ids other than the three marks are looked up by sound name; set them directly.
    for (const auto& [name, bgm] : {std::pair{"Quiet", int16_t{-1}}, {"Chosen", int16_t{-3}}, {"Loud", int16_t{12}}}) {
        tools::StageDefineDesc desc;
        desc.mMain = {{"TaskClass", "Dungeon"}};
        addStage(name, name, desc).mBgm = bgm;
    }
    // The task class "Home" must produce a tBgHome. If it did not, the reference cast would throw
    // and end the test here.
    auto& home = dynamic_cast<tBgHome&>(makeCurrent("Home", "~ExHome"));
    ASSERT_EQ(home.getDatabase().mBgm, -3);
    const auto handOver = [&](const char* destination) {
        const auto result = tools::assembleVxs(".script 1 8 64\nat: 51.2 r11, #40\nend: 0.0\n");
        tScriptCmd s(result.mImage, "stage.vxs", nullptr);
        // The destination name is passed through memory, with r11 holding its address, and not as
        // an inline string.
        std::strcpy(reinterpret_cast<char*>(s.getVariablesStart()), destination);
        s.getRecord(1)[11] = variable(s, 0);
        const uint8_t* ip = s.getImage() + result.mLabels.at("at");
        scriptCmd_stageObject(&s, s.getRecord(1), ip, 51);
    };
    // The first three hand-overs must leave this mode alone, so it is set once. "Loud" comes last
    // because it changes the mode.
    home.mMusicMode = tBgHome::MUSIC_PLAY;
    handOver("Quiet");
    EXPECT_EQ(home.mMusicMode, tBgHome::MUSIC_PLAY) << "music -1 keeps the music";
    handOver("Chosen");
    EXPECT_EQ(home.mMusicMode, tBgHome::MUSIC_PLAY) << "-3 on both sides";
    // No stage of this name exists, so there is no music to compare and nothing may change.
    handOver("Nowhere");
    EXPECT_EQ(home.mMusicMode, tBgHome::MUSIC_PLAY);
    // Music 12 differs from the home stage's -3, so the fade out starts and takes its length of 40
    // from the command's second operand.
    handOver("Loud");
    EXPECT_EQ(home.mMusicMode, tBgHome::MUSIC_FADE_OUT);
    EXPECT_EQ(home.mMusicFade, 40);
}

}  // namespace
}  // namespace yoha::test

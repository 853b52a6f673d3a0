// Command group 22 on a cut-scene started through the cut-scene manager: loading, starting and
// releasing, cuts and time, subtitles with cues and the end of a cut, the scene-row blend, the
// subtitle and skip-gauge groups, the actors' eased vectors, and handles the manager no longer
// holds.
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>
#include <vector>

#include "ScriptCmdOneShot.h"
#include "event/tCinema.h"
#include "file/GameReadCallbacks.h"
#include "file/cFileReadCb.h"
#include "game/event/CinemaTestSupport.h"
#include "game/file/TalkTableSupport.h"
#include "game/hud/HudTestSupport.h"
#include "model/cDynamicBoneManager.h"
#include "model/cModel.h"
#include "support/ModelFixtures.h"
#include "widget/cHudGroup.h"
#include "widget/iParam.h"

namespace yoha::test {
namespace {

constexpr int16_t X = cCinemaDatabase::kNoCut;
constexpr const char* kTelopLayout = R"({"Hud": [{"Class": "Font", "mName": "Text"}]})";
constexpr const char* kSkipLayout = R"({"Hud": [{"Class": "GaugeRect", "mName": "Gauge"}]})";
constexpr const char* kTable = "Text/Cinema/Op.csvtxt";

class CinemaScriptTest : public GameHudFixture, public OneInstruction {
protected:
    static void SetUpTestSuite() { registerScriptCommands(); }
    void SetUp() override {
        GameHudFixture::SetUp();
        // Both layouts and the text table are written before the cut-scene starts, as the running
        // task needs its subtitle and skip-gauge groups.
        writeData(tCinema::kTelopPath, kTelopLayout);
        writeData(tCinema::kSkipGaugePath, kSkipLayout);
        // The callback for text tables must be registered before the read below, which turns the
        // file into the table that 22.14 looks up.
        mFile->addReadCallback(new cFileReadCbCsvTextEx());
        writeData(kTable, talkTableText({{"Op_0", {{"CinemaCut", "1"}, {"CinemaFrame", "0"}}},
                                         {"Op_1", {{"CinemaCut", "1"}, {"CinemaFrame", "5"}, {"Tag", "Mid"}}},
                                         {"Op_2", {{"CinemaCut", "2"}, {"CinemaFrame", "0"}}}}));
        ASSERT_GE(mFile->read(Vx::cPath(kTable), sync()), 0);
        mCinema = std::make_unique<sCinema>();
        mOp = &addCinemaStandIn(*mCinema, "Op");
        // Slot 0 holds no cut, while slots 1 to 3 do. The limits checked in CutsAndTime, first cut
        // 1 and last cut 3, follow from this line.
        mOp->mCuts = {X, 0, 0, 0};
        mEd = &addCinemaStandIn(*mCinema, "Ed");
        playCinema(*mCinema, "Op");
        mTask = mCinema->getRunning();
        ASSERT_NE(mTask, nullptr);
        mTasks->updateFrame();
    }
    void TearDown() override {
        // Scripts and manager go while the fixture's scheduler and HUD still exist, and the
        // scheduler gets one more frame after the manager is gone. The base TearDown has to come
        // last.
        mScripts.clear();
        mCinema.reset();
        mTasks->updateFrame();
        GameHudFixture::TearDown();
    }
    // Runs one command of group 22. By habit r11 carries the handle of the task or actor and r12 a
    // second operand; either is 0 unless the caller passes it.
    tScriptCmd& cmd(const std::string& line, uint64_t r11 = 0, uint64_t r12 = 0, const std::string& data = "") {
        return run(22, line, {{11, r11}, {12, r12}}, data);
    }
    uint64_t task() const { return handle(mTask); }
    // Valid only after 22.14 has succeeded, since the text group is null before that and after a
    // failed set-up.
    const Vx::cResourceCsvText::ROW_TEXT_T* row(size_t i) const { return mTask->mpTextGroup->mRows.at(i); }
    // An id of 0 means that no group exists, so it gives null without a lookup.
    Vx::cHudGroup* group(int32_t id) const { return id ? mFrameworkHud->findGroup(id) : nullptr; }

    std::unique_ptr<sCinema> mCinema;
    CinemaStandIn* mOp = nullptr;
    CinemaStandIn* mEd = nullptr;
    tCinema* mTask = nullptr;
};

TEST_F(CinemaScriptTest, LoadStartAndRelease) {
    EXPECT_EQ(reg(cmd("22.4"), 3), 1u);
    cmd("22.1");
    EXPECT_EQ(mCinema->getRunning(), mTask) << "nothing waits: the running one stays";

    // Loading only prepares the scene. It shows up as the waiting one once the file reads are
    // done, and 22.1 then makes it the running one and empties the waiting slot.
    cmd("22.0 \"Ed\"");
    EXPECT_TRUE(atEnd());
    mFile->waitIdle();
    tCinema* waiting = mCinema->getPrepared();
    ASSERT_NE(waiting, nullptr);
    cmd("22.1");
    EXPECT_EQ(mCinema->getRunning(), waiting);
    EXPECT_EQ(mCinema->getPrepared(), nullptr);
    // The running task has changed, so the member must follow; otherwise task() would hand out the
    // handle of the replaced one.
    mTask = waiting;

    mark();
    cmd("22.0 \"None\"");
    EXPECT_TRUE(contains(logSinceMark(), "sCinema::load: Demo not found")) << logSinceMark();
    cmd("22.0 \"Op\"");
    mFile->waitIdle();
    ASSERT_NE(mCinema->getPrepared(), nullptr);
    // Counted right before the release, so that frees from earlier loads of this scene do not
    // matter.
    const int frees = mOp->mFrees;
    cmd("22.3");
    EXPECT_EQ(mCinema->getPrepared(), nullptr);
    EXPECT_EQ(mOp->mFrees, frees + 1) << "its resources given back";

    // The command only raises a request. No frame runs before the check, so the flag is all there
    // is to see.
    cmd("22.2");
    EXPECT_EQ(mCinema->mbStopRequest, 1);
}

TEST_F(CinemaScriptTest, CutsAndTime) {
    struct CASE {
        uint8_t before;
        float time;
        uint64_t set;
        uint8_t cut;
        float timeAfter;
    };
    // A request is limited to the cuts that exist: 0 becomes 1 and 9 becomes 3, while 0x102 is
    // first cut to its low byte, 2. Changing the cut puts its time back to 0. Asking for the
    // present cut leaves the time at 7, even when that cut is 0.
    const CASE cases[] = {
        {2, 7.0f, 0, 1, 0.0f},  {0, 7.0f, 0, 0, 7.0f} /* the current cut: nothing */, {1, 7.0f, 9, 3, 0.0f},
        {1, 7.0f, 0x102, 2, 0.0f} /* the low byte */, {3, 7.0f, 3, 3, 7.0f},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.before) * 1000 + static_cast<int>(c.set));
        mTask->mCut = c.before;
        mTask->mCutTime = c.time;
        cmd("22.7 r11, r12", task(), c.set);
        EXPECT_EQ(mTask->mCut, c.cut);
        EXPECT_EQ(mTask->mCutTime, c.timeAfter);
        EXPECT_EQ(reg(cmd("22.6 r11", task()), 6), c.cut);
        // The register holds the bit pattern of a double, so it is reinterpreted and not
        // converted. Widening the float for the comparison is exact.
        EXPECT_EQ(std::bit_cast<double>(reg(cmd("22.13 r11", task()), 6)), c.timeAfter);
    }
}

TEST_F(CinemaScriptTest, SubtitleSetUpAndItsFailures) {
    cmd("22.14 r11, \"Text/Cinema/Op.csvtxt\", \"Op\"", task());
    EXPECT_TRUE(atEnd());
    ASSERT_NE(mTask->mpTextGroup, nullptr);
    EXPECT_EQ(mTask->mpTextGroup->mRows.size(), 3u);
    EXPECT_EQ(mTask->mpText, nullptr) << "no present row yet";

    struct CASE {
        const char* line;
        const char* log;
    };
    const CASE cases[] = {
        {"22.14 r11, \"Text/Cinema/None.csvtxt\", \"Op\"", "tCinema::setupText: Text not loaded. (Text/Cinema/None.csvtxt)"},
        {"22.14 r11, \"Text/Cinema/Op.csvtxt\", \"Ed\"", "tCinema::setupText: Group not found. (Text/Cinema/Op.csvtxt, Ed)"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.line);
        // Each failing call starts from a working set-up with a row in place. The null pointers
        // below therefore show that the failure cleared the old state, not that it was never
        // filled.
        cmd("22.14 r11, \"Text/Cinema/Op.csvtxt\", \"Op\"", task());
        mTask->mpText = row(0);
        mark();
        cmd(c.line, task());
        EXPECT_TRUE(atEnd());
        EXPECT_TRUE(contains(logSinceMark(), c.log)) << logSinceMark();
        EXPECT_EQ(mTask->mpTextTable, nullptr);
        EXPECT_EQ(mTask->mpTextGroup, nullptr);
        EXPECT_EQ(mTask->mpText, nullptr);
        EXPECT_EQ(reg(cmd("22.9 r11, \"Nope\"", task()), 3), 0u) << "without subtitles no cue is reached";
        EXPECT_EQ(reg(cmd("22.8 r11", task()), 3), 0u);
    }
}

// Rows: Op_0 (cut 1), Op_1 (cut 1, tag "Mid"), Op_2 (cut 2).
TEST_F(CinemaScriptTest, CuesAndTheEndOfACut) {
    cmd("22.14 r11, \"Text/Cinema/Op.csvtxt\", \"Op\"", task());
    EXPECT_EQ(reg(cmd("22.9 r11, \"Nope\"", task()), 3), 0u) << "no present row";
    EXPECT_EQ(reg(cmd("22.8 r11", task()), 3), 0u);

    // From here on a present row exists, which changes the answer for the unknown cue from 0 to 1.
    mTask->mpText = row(0);
    EXPECT_EQ(reg(cmd("22.9 r11, \"Nope\"", task()), 3), 1u) << "a cue the list lacks counts as reached";
    EXPECT_TRUE(atEnd());
    EXPECT_EQ(reg(cmd("22.9 r11, \"Mid\"", task()), 3), 0u);
    EXPECT_EQ(reg(cmd("22.11 r11, \"Mid\"", task()), 3), 0u);
    // The script is kept because the wait spans two runs. Op_0 is present in the first, so the
    // command stays put; after the present row moves to Op_1, which carries the tag, the same
    // instruction is run again and lets the script go on.
    tScriptCmd& waiting = cmd("22.10 r11, \"Mid\"", task());
    EXPECT_EQ(lastIp(), -1) << "waits on the instruction";
    mTask->mpText = row(1);
    again(waiting, 22);
    EXPECT_TRUE(atEnd());
    cmd("22.12 r11, \"Mid\"", task());
    EXPECT_TRUE(atEnd()) << "no voice plays";

    struct CASE {
        uint8_t cut;
        size_t present;
        uint64_t ended;
    };
    // A cut has ended when no row after the present one belongs to it. With Op_0 present, Op_1
    // still follows in cut 1, giving 0. With Op_1 present, only Op_2 of cut 2 is left, so cut 1
    // has ended and cut 2 has not.
    const CASE cases[] = {
        {1, 0, 0} /* Op_1 still to come in cut 1 */, {1, 1, 1}, {1, 2, 1},
        {2, 1, 0} /* Op_2 belongs to cut 2 */,     {2, 2, 1}, {3, 1, 1} /* cut 3 has no row */,
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.cut) * 10 + static_cast<int>(c.present));
        mTask->mCut = c.cut;
        mTask->mpText = row(c.present);
        EXPECT_EQ(reg(cmd("22.8 r11", task()), 3), c.ended);
    }
}

TEST_F(CinemaScriptTest, SceneRowBlend) {
    // A value other than 0 is planted so that the reset done by 22.16 can be seen.
    mTask->mSceneRowBlend.setValue(0.5f);
    cmd("22.16 r11, \"Noon\"", task());
    // Row names are stored as hashes, so the test compares with the hash of the name.
    EXPECT_EQ(mTask->mSceneRowFrom, Vx::hashString("Noon"));
    EXPECT_EQ(mTask->mSceneRowBlend.mCurrent, 0.0f);
    EXPECT_FALSE(mTask->mSceneRowBlend.isActive());

    // Starts a linear ease from 0 to 1 over 10 frames towards the named row.
    cmd("22.17 r11, $10, \"Dusk\"", task());
    EXPECT_TRUE(atEnd()) << "past the frames and the row";
    EXPECT_EQ(mTask->mSceneRowTo, Vx::hashString("Dusk"));
    Vx::cEasing<float>& blend = mTask->mSceneRowBlend;
    ASSERT_TRUE(blend.isActive());
    EXPECT_EQ(blend.mMode, Vx::iEasing::Normal);
    EXPECT_EQ(blend.mKind, Vx::iEasing::Linear);
    EXPECT_EQ(blend.mEnd, 1.0f);
    // Twelve steps of one frame go past the ten of the ease, so the blend rests exactly on its end
    // value.
    for (int i = 0; i < 12; ++i) blend.update(1.0f);
    EXPECT_EQ(blend.mCurrent, 1.0f);
    // The blend already stands at its end value, so a new target row is taken over without
    // starting another ease.
    cmd("22.17 r11, $10, \"Night\"", task());
    EXPECT_FALSE(blend.isActive()) << "already at 1: stopped";
    EXPECT_EQ(mTask->mSceneRowTo, Vx::hashString("Night"));
}

TEST_F(CinemaScriptTest, SubtitleGroupAndSkipGauge) {
    Vx::cHudGroup* telop = group(mTask->mTelopGroupId);
    ASSERT_NE(telop, nullptr);
    // Shown first and hidden second, so each command has to change the flag or confirm it; a
    // hidden value of 0 means visible.
    cmd("22.18 r11", task());
    EXPECT_EQ(telop->mHidden, 0);
    cmd("22.19 r11", task());
    EXPECT_EQ(telop->mHidden, 1);

    Vx::cHudGroup* gauge = group(mTask->mSkipGaugeGroupId);
    ASSERT_NE(gauge, nullptr);
    ASSERT_FALSE(gauge->mParams.empty());
    EXPECT_EQ(reg(cmd("22.5 r11", task()), 3), 0u);
    // The answer is read from the group's first parameter, which is filled here with the raw bytes
    // of a 32-bit 1, as if the gauge had been confirmed.
    const uint32_t confirmed = 1;
    gauge->mParams[0]->setBytes(&confirmed);
    EXPECT_EQ(reg(cmd("22.5 r11", task()), 3), 1u);
    // Done last, because it removes the parameter that the checks above rely on.
    gauge->mParams.clear();
    EXPECT_EQ(reg(cmd("22.5 r11", task()), 3), 0u) << "no parameters";
    EXPECT_EQ(reg(cmd("22.15 r11", task()), 6), 0u) << "no game camera";
}

TEST_F(CinemaScriptTest, Actors) {
    // The model reader has to be registered before the file is read, or createFromFile would have
    // no loaded model to build on.
    Vx::registerEngineReadCallbacks(*mFile);
    tools::MDL_DESC_T desc;
    desc.joints.push_back(joint("Root"));
    const std::vector<uint8_t> image = tools::writeModel(desc);
    writeData("Model/Cinema/Op/Girl.zkmdl", std::string(image.begin(), image.end()));
    ASSERT_GE(mFile->read(Vx::cPath("Model/Cinema/Op/Girl.zkmdl"), sync()), 0);
    // The record gets nothing but its model, so the name Girl in the commands below can be matched
    // only through the model made from Girl.zkmdl.
    mTask->mModels.emplace_back().mpModel = Vx::cModel::createFromFile(Vx::cPath("Model/Cinema/Op/Girl.zkmdl").getFullPath());
    ASSERT_NE(mTask->mModels[0].mpModel, nullptr);
    // Taken after the append, and no model is added later in the test, so this reference and the
    // handles made from it keep naming the same record.
    tCinema::CINEMA_MODEL_T& girl = mTask->mModels[0];

    EXPECT_EQ(reg(cmd("22.20 r11, \"Girl\"", task()), 6), handle(&girl));
    EXPECT_TRUE(atEnd());
    tScriptCmd& missing = cmd("22.20 r11, \"Boy\"", task());
    EXPECT_EQ(reg(missing, 6), 0u);
    EXPECT_EQ(reg(missing, 3), 0u);
    // This variant takes the name from a register, as a handle to kept text, where 22.20 has it
    // written in the instruction.
    EXPECT_EQ(reg(cmd("22.21 r11, r12", task(), handle(scriptCmd_keepText("Girl"))), 6), handle(&girl));
    const uint64_t actor = handle(&girl);
    EXPECT_EQ(reg(cmd("22.22 r11", actor), 6), handle(girl.mpModel.get()));

    // An operand of 5 is stored as 1, so the flag holds just 0 or 1.
    cmd("22.23 r11, #5", actor);
    EXPECT_EQ(girl.mbVisible, 1);
    cmd("22.23 r11, #0", actor);
    EXPECT_EQ(girl.mbVisible, 0);

    // Set at once, then eased: mode, frames, kind, parameter and one target for all three.
    cmd("22.24 r11, $1.0, $2.0, $3.0", actor);
    EXPECT_TRUE(atEnd());
    EXPECT_EQ(girl.mPosition.mCurrent, (Vx::Vec3{1.0f, 2.0f, 3.0f}));
    EXPECT_FALSE(girl.mPosition.isActive());
    // In order: mode 1, 8 frames, kind 0, parameter 2.0 and target 3.0, which is used for x, y and
    // z alike.
    cmd("22.29 r11, $1, $8, $0, $2.0, $3.0", actor);
    EXPECT_TRUE(atEnd()) << "five words behind the instruction";
    ASSERT_TRUE(girl.mScale.isActive());
    EXPECT_EQ(girl.mScale.mStart, (Vx::Vec3{1.0f, 1.0f, 1.0f})) << "from the present scale";
    EXPECT_EQ(girl.mScale.mEnd, (Vx::Vec3{3.0f, 3.0f, 3.0f}));
    // Ten steps outlast the 8 frames, so the scale has reached its target.
    for (int i = 0; i < 10; ++i) girl.mScale.update(1.0f);
    EXPECT_EQ(girl.mScale.mCurrent, (Vx::Vec3{3.0f, 3.0f, 3.0f}));
    cmd("22.27 r11, $2, $4, $0, $2.0, $90.0", actor);
    EXPECT_EQ(girl.mRotation.mMode, Vx::iEasing::Repeat);
    EXPECT_EQ(girl.mRotation.mEnd, (Vx::Vec3{90.0f, 90.0f, 90.0f}));
    // The direct setter takes three separate values and applies them at once, replacing the 3.0
    // the ease left behind.
    cmd("22.28 r11, $2.0, $2.0, $2.0", actor);
    EXPECT_EQ(girl.mScale.mCurrent, (Vx::Vec3{2.0f, 2.0f, 2.0f}));

    // A record of no task of the manager is not followed.
    tCinema::CINEMA_MODEL_T stray;
    // The stray record has a valid address, but no task of the manager contains it. Its position
    // staying at zero shows that nothing was written through the handle.
    cmd("22.24 r11, $9.0, $9.0, $9.0", handle(&stray));
    EXPECT_TRUE(atEnd());
    EXPECT_EQ(stray.mPosition.mCurrent, (Vx::Vec3{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(reg(cmd("22.22 r11", handle(&stray)), 6), 0u);
}

// A task the manager no longer holds: every command moves past its arguments and gives 0.
TEST_F(CinemaScriptTest, StaleCutSceneHandles) {
    // Built directly and never given to the manager, so its handle points at a living object that
    // the manager does not know.
    tCinema other(mOp);
    // A cut other than 0 lets the 0 returned by 22.6 be told apart from the object's real value.
    other.mCut = 2;
    const uint64_t stale = handle(&other);
    struct CASE {
        const char* line;
        uint64_t r6;
        uint64_t r3;
    };
    // kUnset marks a register the command must leave untouched. Queries answer 0 in r6 or r3, and
    // 22.20 in both. 22.10 must not wait here: a task that is not found would never reach its cue
    // and the script would hang.
    const CASE cases[] = {
        {"22.6 r11", 0, kUnset},           {"22.13 r11", 0, kUnset},       {"22.8 r11", kUnset, 0},
        {"22.9 r11, \"A\"", kUnset, 0},    {"22.10 r11, \"A\"", kUnset, kUnset}, {"22.20 r11, \"A\"", 0, 0},
        {"22.7 r11, #1", kUnset, kUnset},  {"22.16 r11, \"A\"", kUnset, kUnset}, {"22.17 r11, $5, \"A\"", kUnset, kUnset},
        {"22.14 r11, \"Text/Cinema/Op.csvtxt\", \"Op\"", kUnset, kUnset},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.line);
        tScriptCmd& s = cmd(c.line, stale);
        EXPECT_TRUE(atEnd());
        EXPECT_EQ(reg(s, 6), c.r6);
        EXPECT_EQ(reg(s, 3), c.r3);
    }
    // The subtitle command named a table and group that do exist, so only the unknown handle can
    // have kept the text group null.
    EXPECT_EQ(other.mCut, 2);
    EXPECT_EQ(other.mpTextGroup, nullptr);
    EXPECT_EQ(other.mSceneRowFrom, 0u);
}

}  // namespace
}  // namespace yoha::test

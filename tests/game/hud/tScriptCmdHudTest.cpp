// The HUD script task: its ids, nodes, easings, created-widget list and command groups.
#include "hud/tScriptCmdHud.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "HudTestSupport.h"
#include "game/script/ScriptCmdTestSupport.h"
#include "hud/ScriptCmdHudGroups.h"
#include "system/Hash.h"
#include "widget/cHudGroup.h"
#include "widget/cHudNode.h"
#include "widget/tHudBase.h"

namespace yoha::test {
namespace {

// Stays alive: an unknown HUD command ends each frame's run on the same instruction.
constexpr const char* kIdleScript = ".script 1 0 4\n 58.99\n";

// Counts the kills it gets.
class CountedWidget : public Vx::tHudBase {
public:
    void kill() override {
        ++mKills;
        Vx::tHudBase::kill();
    }
    int mKills = 0;
};

class HudScriptTest : public GameHudFixture {
protected:
    // With the probe group 63 behind the table.
    static void SetUpTestSuite() { registerScriptCommands(); }
    void SetUp() override {
        GameHudFixture::SetUp();
        scriptTrace().clear();
    }
    // A task over an assembled script, owned by the test; a fixed delta when given.
    tScriptCmdHud& make(const std::string& text, float delta = 1.0f, void* slot = nullptr) {
        mScripts.push_back(std::make_unique<tScriptCmdHud>(assembleScript(text), "Hud.vxs", 1, slot));
        mScripts.back()->setFixedDelta(delta);
        return *mScripts.back();
    }
    // A widget of a group of list 1, run by the scheduler.
    template <class T = Vx::tHudBase>
    T* addWidget(Vx::cHudGroup& group) {
        auto* widget = new T;
        widget->mpGroup = &group;
        group.addWidget(widget);
        mTasks->add(widget, 7);
        return widget;
    }
    void TearDown() override {
        mScripts.clear();
        GameHudFixture::TearDown();
    }
    std::vector<std::unique_ptr<tScriptCmdHud>> mScripts;
};

TEST_F(HudScriptTest, TheTaskKeepsItsKeyIdAndArguments) {
    tScriptCmdHud& a = make(kIdleScript);
    tScriptCmdHud& b = make(kIdleScript);
    EXPECT_GE(a.getTaskId(), 1);
    EXPECT_EQ(b.getTaskId(), a.getTaskId() + 1);
    EXPECT_EQ(a.getGroupKey(), 1);
    EXPECT_EQ(a.getPruneMark(), 0u);
    EXPECT_TRUE(a.getCreatedHuds().empty());

    // Reads past the end of the lists give 0, 0.0 and an empty text.
    a.setArguments({3}, {2.5f}, {"x"});
    EXPECT_EQ(a.getIntArgument(0), 3);
    EXPECT_EQ(a.getFloatArgument(0), 2.5f);
    EXPECT_EQ(a.getStringArgument(0), "x");
    for (uint64_t index : {uint64_t{1}, uint64_t{0xFFFFFFFF}, ~uint64_t{0}}) {
        EXPECT_EQ(a.getIntArgument(index), 0);
        EXPECT_EQ(a.getFloatArgument(index), 0.0f);
        EXPECT_EQ(a.getStringArgument(index), "");
    }

    const float words[] = {1.5f, -2.0f};
    uint8_t bytes[sizeof(words)];
    std::memcpy(bytes, words, sizeof(words));
    const Vx::Vec2 v = scriptArg_getVec2(bytes, 0);
    EXPECT_EQ(v.x, 1.5f);
    EXPECT_EQ(v.y, -2.0f);
}

// Nodes tick by the task's delta; one whose lifetime runs out is ticked a last time and leaves
// the list, but stays owned by the task (widgets may still follow it).
TEST_F(HudScriptTest, NodesAndEasingsAdvanceByTheDelta) {
    tScriptCmdHud& script = make(kIdleScript, 1.0f);
    Vx::cHudNode* limited = script.createNode();
    Vx::cHudNode* unlimited = script.createNode();
    Vx::cHudNode* removed = script.createNode();
    EXPECT_EQ(limited->mLifeTime, -1.0f);
    EXPECT_FALSE(limited->mPosition.isActive());
    EXPECT_EQ(limited->mPosition.mParam, 2.0f);
    limited->mLifeTime = 0.5f;
    for (Vx::cHudNode* node : {limited, unlimited}) {
        node->mPosition.play(1, 4.0f, Vx::iEasing::Linear, 0.0f, Vx::Vec3(0, 0, 0), Vx::Vec3(8, 4, 0), false);
    }
    script.removeNode(removed);
    script.removeNode(removed);  // not listed any more: nothing
    script.getEasings().resize(1);
    script.getEasings()[0].play(1, 4.0f, Vx::iEasing::Linear, 0.0f, 0.0f, 4.0f, false);

    // An easing shows the value of its present time, then moves its clock by the delta.
    script.updateA();
    EXPECT_EQ(script.getNodes(), std::vector<Vx::cHudNode*>{unlimited});
    EXPECT_EQ(limited->mLifeTime, 0.0f);
    EXPECT_EQ(limited->mPosition.mTime, 1.0f) << "ticked once more";
    EXPECT_EQ(removed->mPosition.mTime, 0.0f);
    EXPECT_EQ(script.getEasings()[0].mTime, 1.0f);

    script.setFixedDelta(2.0f);
    script.updateA();
    EXPECT_EQ(limited->mPosition.mTime, 1.0f) << "no longer ticked";
    EXPECT_EQ(unlimited->mPosition.mTime, 3.0f);
    // The frame's translation follows the position: a quarter of the way at time 1.
    EXPECT_EQ(unlimited->mMatrix.r3.x, 2.0f);
    EXPECT_EQ(unlimited->mMatrix.r3.y, 1.0f);
    EXPECT_EQ(unlimited->mMatrix.r3.w, 1.0f);
    EXPECT_EQ(script.getEasings()[0].mCurrent, 1.0f);
    EXPECT_EQ(script.getEasings()[0].mTime, 3.0f);
    // Removed and run-out nodes are still the task's to delete (AddressSanitizer sees a leak
    // or a use after free otherwise).
    removed->mMatrix.r3.x = 1.0f;
    limited->mMatrix.r3.x = 1.0f;
}

// The list is pruned only when it has grown past the next multiple of 50.
TEST_F(HudScriptTest, DeadIdsArePrunedAtEveryFiftiethEntry) {
    tScriptCmdHud& script = make(kIdleScript);
    Vx::cHudGroup& group = *mFrameworkHud->createGroup(1).get();
    std::vector<uint32_t> live;
    for (int i = 0; i < 10; ++i) live.push_back(addWidget(group)->getId());
    for (uint32_t id : live) script.addCreatedHud(id);
    for (uint32_t i = 0; i < 39; ++i) script.addCreatedHud(900000 + i);  // never existed

    script.updateB();
    EXPECT_EQ(script.getCreatedHuds().size(), 49u) << "nothing pruned below 50";
    script.addCreatedHud(990000);
    script.updateB();
    EXPECT_EQ(script.getCreatedHuds(), live);
    EXPECT_EQ(script.getPruneMark(), 0u);

    // 55 survivors set the mark to 1: the next pruning waits for 100 entries.
    for (int i = 0; i < 45; ++i) script.addCreatedHud(addWidget(group)->getId());
    for (int i = 0; i < 5; ++i) script.addCreatedHud(990001 + i);
    script.updateB();
    EXPECT_EQ(script.getCreatedHuds().size(), 55u);
    EXPECT_EQ(script.getPruneMark(), 1u);
    for (int i = 0; i < 44; ++i) script.addCreatedHud(991000 + i);
    script.updateB();
    EXPECT_EQ(script.getCreatedHuds().size(), 99u);
    script.addCreatedHud(992000);
    script.updateB();
    EXPECT_EQ(script.getCreatedHuds().size(), 55u);
}

TEST_F(HudScriptTest, KillClosesWhatTheScriptOpenedOnce) {
    uint64_t slot = 77;
    tScriptCmdHud& script = make(kIdleScript, 1.0f, &slot);
    Vx::cHudGroup& group = *mFrameworkHud->createGroup(1).get();
    auto* parent = addWidget<CountedWidget>(group);
    auto* child = addWidget<CountedWidget>(group);
    auto* stranger = addWidget<CountedWidget>(group);
    child->setParent(parent);
    script.addCreatedHud(parent->getId());
    script.addCreatedHud(123456789);  // gone already

    script.updateA();
    EXPECT_EQ(slot, 77u);
    script.kill();
    EXPECT_EQ(script.getState(), Vx::Task::STATE_DYING);
    EXPECT_EQ(slot, 0u) << "the owner slot is cleared when the script ends";
    EXPECT_EQ(parent->mKills, 1);
    EXPECT_EQ(child->mKills, 1) << "with the widgets hanging from it";
    EXPECT_EQ(stranger->mKills, 0);
    EXPECT_TRUE(script.getCreatedHuds().empty());
    script.kill();
    EXPECT_EQ(parent->mKills, 1);
    EXPECT_EQ(child->mKills, 1);
}

TEST_F(HudScriptTest, AScriptThatEndsClosesItsWidgetsAndClearsItsSlot) {
    uint64_t slot = 5;
    tScriptCmdHud& script = make(".script 1 0 4\n 0.1\n", 1.0f, &slot);
    Vx::cHudGroup& group = *mFrameworkHud->createGroup(1).get();
    auto* widget = addWidget<CountedWidget>(group);
    script.addCreatedHud(widget->getId());
    script.updateA();
    EXPECT_EQ(script.getState(), Vx::Task::STATE_DYING);
    EXPECT_EQ(slot, 0u);
    EXPECT_EQ(widget->mKills, 1);
}

TEST_F(HudScriptTest, OpenedGroupsAreFoundByTheirLayoutPathHash) {
    tScriptCmdHud& script = make(kIdleScript);
    Vx::cHudGroup& plain = *mFrameworkHud->createGroup(1).get();
    Vx::cHudGroup& first = *mFrameworkHud->createGroup(1).get();
    Vx::cHudGroup& second = *mFrameworkHud->createGroup(2).get();
    first.mPathHash = Vx::hashString("Param/Hud/Guide.json");
    second.mPathHash = first.mPathHash;
    script.addCreatedHud(addWidget(plain)->getId());
    script.addCreatedHud(addWidget(second)->getId());
    script.addCreatedHud(addWidget(first)->getId());
    EXPECT_EQ(script.findOpenedGroup(Vx::hashString("Param/Hud/Guide.json")), &second) << "in list order";
    EXPECT_EQ(script.findOpenedGroup(Vx::hashString("Param/Hud/Other.json")), nullptr);
}

// Groups 58-62 are the HUD handlers; a HUD instruction past its group's table ends its
// thread's run for the frame, on the same instruction, and the frame goes on.
TEST_F(HudScriptTest, AHudInstructionEndsTheThreadsRunAndTheFrameCompletes) {
    EXPECT_EQ(Vx::tScript::getCommandGroupCount(), tScriptCmd::kGroupCount + 1);  // + the probe
    for (uint8_t g = 58; g <= 62; ++g) EXPECT_NE(Vx::tScript::getCommandGroup(g), &scriptCmd_undefinedGroup);

    auto* script = new tScriptCmdHud(assembleScript(".script 1 0 4\n 63.1 b2=1\n 60.91\n 63.1 b2=2\n 0.0\n"),
                                     "Menu.vxs", 1, nullptr);
    mTasks->add(script, ::sHud::kScriptTaskList);
    for (int frame = 0; frame < 3; ++frame) mTasks->updateFrame();
    EXPECT_EQ(scriptTrace(), std::vector<std::string>{"1:0"});
    EXPECT_EQ(script->getState(), Vx::Task::STATE_LIVE);
}

}  // namespace
}  // namespace yoha::test

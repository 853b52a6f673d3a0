#include "widget/sHud.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <thread>
#include <vector>

#include "system/Hash.h"
#include "system/sTask.h"
#include "widget/HudScriptHandles.h"
#include "widget/iHudCreator.h"
#include "widget/tHudBase.h"

namespace {

using Vx::cHudGroup;
using Vx::tHudBase;

// Records kills and refresh codes in one shared list.
class RecordingWidget : public tHudBase {
public:
    RecordingWidget(std::vector<std::string>& log, std::string name) : mLog(log) { mName = std::move(name); }
    void kill() override {
        if (getState() < STATE_DYING) mLog.push_back("kill " + mName);
        tHudBase::kill();
    }
    void refresh(uint8_t code) override { mLog.push_back(mName + " " + std::to_string(code)); }
    std::vector<std::string>& mLog;
};

class HudManagerTest : public ::testing::Test {
protected:
    RecordingWidget* make(cHudGroup* group, const std::string& name, tHudBase* parent = nullptr) {
        auto* w = new RecordingWidget(mLog, name);
        if (parent) {
            Vx::cHudCreatorParent(0, parent).attach(w);
        } else {
            Vx::cHudCreatorGroup(0, group, 7).attach(w);
        }
        return w;
    }

    // First: widgets record into it until the manager and the task system are gone.
    std::vector<std::string> mLog;
    Vx::sTask mTasks{1};
    Vx::sHud mHud;
};

TEST_F(HudManagerTest, DefaultGroupsStayAndEmptyCreatedGroupsGo) {
    for (uint32_t list = 0; list < Vx::sHud::kListCount; ++list) {
        ASSERT_EQ(mHud.getGroups(list).size(), 1u) << list;
        EXPECT_EQ(mHud.getGroups(list)[0]->mAutoDelete, 0) << list;
        EXPECT_NE(mHud.getGroups(list)[0]->getId(), 0) << list;
    }
    cHudGroup* first = mHud.getGroups(0)[0].get();
    cHudGroup* created = mHud.createGroup(0).get();
    cHudGroup* kept = mHud.createGroup(3).get();
    make(kept, "w");
    EXPECT_EQ(mHud.findGroup(0), first);
    EXPECT_EQ(mHud.findGroup(created->getId()), created);
    EXPECT_EQ(mHud.findGroup(kept->getId()), kept);
    EXPECT_EQ(mHud.findGroup(99999), nullptr);
    EXPECT_EQ(mHud.createGroup(8).get(), nullptr);
    EXPECT_GT(created->getId(), first->getId());

    mHud.update();
    EXPECT_EQ(mHud.getGroups(0).size(), 1u) << "the empty created group went";
    EXPECT_EQ(mHud.getGroups(0)[0].get(), first);
    EXPECT_EQ(mHud.getGroups(3).size(), 2u);
    EXPECT_EQ(kept->mUpdated, 1);
    EXPECT_EQ(kept->mAge, 1.0f);

    // Ids number groups and widgets alike; the widget under an id, whatever its group.
    tHudBase* w = kept->getHud(0);
    EXPECT_EQ(mHud.findHudByHash(w->getId()), w);
    EXPECT_EQ(mHud.findHudByHash(0), nullptr);
}

TEST_F(HudManagerTest, KeptGroupReferencesAnswerNullOnceTheGroupIsGone) {
    const Vx::cHudGroupRef empty = mHud.createGroup(2);
    const Vx::cHudGroupRef shown = mHud.createGroup(2);
    ASSERT_TRUE(empty);
    ASSERT_TRUE(shown);
    EXPECT_NE(empty.getId(), shown.getId());
    tHudBase* w = make(shown.get(), "w");
    EXPECT_EQ(shown->getWidgetCount(), 1u);

    // The frame's housekeeping deletes the group without widgets: its reference, kept
    // across the frame, answers null instead of a freed group.
    mHud.update();
    EXPECT_FALSE(empty);
    EXPECT_EQ(empty.get(), nullptr);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->mUpdated, 1);

    // A group dies out once its widgets are gone; clearList and bad lists answer null too.
    mHud.killHud(w->getId());
    mHud.update();
    mHud.update();
    EXPECT_EQ(shown.get(), nullptr);
    const Vx::cHudGroupRef cleared = mHud.createGroup(5);
    make(cleared.get(), "c");
    mHud.clearList(5);
    EXPECT_EQ(cleared.get(), nullptr);
    EXPECT_FALSE(mHud.createGroup(8));
    EXPECT_EQ(Vx::cHudGroupRef().get(), nullptr) << "id 0 is no group of its own";
}

// A handle found once is answered again without the set's lock; deleting its widget must
// still make it answer null on every thread, and a widget made later at the same address is
// reached only once it is handed out itself.
TEST_F(HudManagerTest, ScriptHandlesStopAnsweringWhenTheirWidgetIsDeleted) {
    const auto handleOf = [](const tHudBase* w) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(w)); };
    auto* kept = new tHudBase;
    Vx::registerHudScriptHandle(kept);
    alignas(tHudBase) unsigned char storage[sizeof(tHudBase)];
    auto* first = new (storage) tHudBase;
    const uint64_t handle = handleOf(first);
    EXPECT_EQ(Vx::findHudScriptHandle(handle), nullptr) << "not handed out yet";
    Vx::registerHudScriptHandle(first);
    Vx::registerHudScriptHandle(first);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Vx::findHudScriptHandle(handle), first) << i;

    first->~tHudBase();
    EXPECT_EQ(Vx::findHudScriptHandle(handle), nullptr);
    std::thread([&] { EXPECT_EQ(Vx::findHudScriptHandle(handle), nullptr) << "another thread"; }).join();
    EXPECT_EQ(Vx::findHudScriptHandle(handleOf(kept)), kept) << "the other widget's handle stays good";

    auto* second = new (storage) tHudBase;
    ASSERT_EQ(handleOf(second), handle);
    EXPECT_EQ(Vx::findHudScriptHandle(handle), nullptr) << "a new widget at the old address";
    Vx::registerHudScriptHandle(second);
    EXPECT_EQ(Vx::findHudScriptHandle(handle), second);
    second->~tHudBase();
    EXPECT_EQ(Vx::findHudScriptHandle(handle), nullptr);
    delete kept;
}

TEST_F(HudManagerTest, LifeTimeKillsAtItsEndAndTheGroupGoesNext) {
    cHudGroup* group = mHud.createGroup(2).get();
    tHudBase* w = make(group, "w");
    group->mLifeTime = 90.0f;
    for (int frame = 1; frame < 90; ++frame) mHud.update();
    EXPECT_EQ(w->getState(), Vx::Task::STATE_NEW);
    EXPECT_EQ(group->getWidgetCount(), 1u);
    mHud.update();
    EXPECT_GE(w->getState(), Vx::Task::STATE_DYING);
    EXPECT_EQ(group->getWidgetCount(), 0u);
    ASSERT_EQ(mHud.getGroups(2).size(), 2u);
    mHud.update();
    EXPECT_EQ(mHud.getGroups(2).size(), 1u);
}

TEST_F(HudManagerTest, KillHudTakesTheSubtreeChildrenFirstAndNothingElsewhere) {
    cHudGroup* group = mHud.createGroup(1).get();
    cHudGroup* other = mHud.createGroup(1).get();
    tHudBase* root = make(group, "root");
    tHudBase* a = make(group, "a", root);
    make(group, "a1", a);
    make(group, "b", root);
    tHudBase* sibling = make(group, "sibling");
    tHudBase* elsewhere = make(other, "elsewhere");
    elsewhere->setParent(root);
    // The parent creator lists children right after their parent.
    std::vector<std::string> order;
    for (tHudBase* w : group->copyWidgets()) order.push_back(w->mName);
    EXPECT_EQ(order, (std::vector<std::string>{"root", "b", "a", "a1", "sibling"}));
    EXPECT_EQ(a->getList(), 8);

    mHud.killHud(root->getId());
    EXPECT_EQ(mLog, (std::vector<std::string>{"kill b", "kill a1", "kill a", "kill root"}));
    EXPECT_EQ(sibling->getState(), Vx::Task::STATE_NEW);
    EXPECT_EQ(elsewhere->getState(), Vx::Task::STATE_NEW);

    mLog.clear();
    std::vector<uint32_t> ids{sibling->getId(), 12345u};
    mHud.killHudList(ids);
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(mLog, (std::vector<std::string>{"kill sibling"}));
    elsewhere->setParent(nullptr);
}

TEST_F(HudManagerTest, RefreshReachesTheHookFirstAndClearListKeepsTheFirstGroup) {
    make(mHud.findGroup(0), "default");
    cHudGroup* group = mHud.createGroup(4).get();
    make(group, "w");
    mHud.setRefreshHook([this](uint8_t code) { mLog.push_back("hook " + std::to_string(code)); });
    mHud.refreshAll(1);
    EXPECT_EQ(mLog, (std::vector<std::string>{"hook 1", "default 1", "w 1"}));

    mLog.clear();
    make(mHud.getGroups(4)[0].get(), "first");
    mHud.clearList(4);
    // The first group is emptied, the other one deleted with its widgets.
    EXPECT_EQ(mLog, (std::vector<std::string>{"kill first", "kill w"}));
    ASSERT_EQ(mHud.getGroups(4).size(), 1u);
    EXPECT_EQ(mHud.getGroups(4)[0]->getWidgetCount(), 0u);
}

TEST_F(HudManagerTest, AChildOfAParentKilledAloneIsUnlinkedBeforeTheParentGoes) {
    cHudGroup* group = mHud.createGroup(1).get();
    auto* parent = new tHudBase;
    parent->mpGroup = group;
    group->addWidget(parent);
    tHudBase* child = make(group, "held", parent);
    make(group, "grandchild", child);
    child->setPausable(true);
    parent->kill();
    mHud.update();
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_GE(child->getState(), Vx::Task::STATE_DYING);
    EXPECT_EQ(group->getWidgetCount(), 0u);
    // Under AddressSanitizer: the held child never reads its parent once it is deleted.
    delete parent;
    child->updateA();
    child->updateC();
}

TEST_F(HudManagerTest, ButtonLockFrameByFrame) {
    uint32_t held = 0;
    mHud.mHeldButtons = [&held] { return held; };
    struct {
        bool request;
        uint32_t held;
        int frames;       // updates with these inputs
        uint32_t locked;  // the mask after them
    } steps[] = {
        {true, 0x0, 1, 0xFFFFFFFFu},                  // locked whole while requested
        {true, 0x0, 5, 0xFFFFFFFFu},
        {false, 0x08018001u, 1, 0x08018001u},         // released buttons unlock at once
        {false, 0x08018001u, 28, 0x08018001u},        // 29 frames without a request
        {false, 0x08018001u, 1, 0x08000001u},         // at 30: bits 15-26 go
        {false, 0x08018001u, 89, 0x08000001u},        // 119 frames
        {false, 0x08018001u, 1, 0x0u},                // at 120: all
        {true, 0x1u, 1, 0xFFFFFFFFu},                 // a new request locks again
        {false, 0x0u, 1, 0x0u},
    };
    int index = 0;
    for (const auto& s : steps) {
        held = s.held;
        for (int f = 0; f < s.frames; ++f) {
            if (s.request) mHud.mLockRequest = 1;
            mHud.update();
        }
        EXPECT_EQ(mHud.mLockedButtons, s.locked) << "step " << index;
        ++index;
    }
}

}  // namespace

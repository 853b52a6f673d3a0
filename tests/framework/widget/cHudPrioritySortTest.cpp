#include "widget/cHudPrioritySort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "system/Hash.h"
#include "system/sTask.h"
#include "system/sTimer.h"
#include "widget/cHudGroup.h"
#include "widget/iHudCreator.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"

namespace {

using Vx::cHudGroup;
using Vx::cHudPrioritySort;
using Vx::tHudBase;

class HudPrioritySortTest : public ::testing::Test {
protected:
    // A group made at a frame, whose widgets have these draw priorities (the first at z).
    cHudGroup* group(uint64_t frame, std::initializer_list<uint16_t> priorities, float z = 0.0f) {
        mTimer.mFrameCount = frame;
        cHudGroup* g = mHud.createGroup(1).get();
        for (uint16_t p : priorities) {
            tHudBase* w = Vx::cHudCreatorGroup(Vx::hashString("Base"), g, 7).create();
            w->DrawPriority = p;
            w->mPos[2].setValue(z);
            w->mHudF = tHudBase::HUDF_3D;
            w->updateC();
        }
        return g;
    }
    static std::vector<uint16_t> offsets(const cHudGroup& g) {
        std::vector<uint16_t> out;
        for (const tHudBase* w : g.copyWidgets()) out.push_back(w->mPriorityOffset);
        return out;
    }

    Vx::sTimer mTimer;
    Vx::sTask mTasks{1};
    Vx::sHud mHud;
};

TEST_F(HudPrioritySortTest, MissingAndEmptyGroupsLeaveTheList) {
    cHudGroup* full = group(1, {4096});
    cHudGroup* empty = group(2, {});
    cHudPrioritySort sort;
    sort.mGroupIds = {full->getId(), empty->getId(), 9999};
    sort.apply();
    EXPECT_EQ(sort.mGroupIds, std::vector<int32_t>{full->getId()});
    EXPECT_EQ(offsets(*full), std::vector<uint16_t>{0});
}

TEST_F(HudPrioritySortTest, EachGroupTakesTheBandAboveTheGroupsSortedBeforeIt) {
    // The older group spans 4096-4099, the newer one 4100-4102; depths put the newer in front.
    cHudGroup* older = group(10, {4096, 4099, 4090}, 5.0f);
    cHudGroup* newer = group(20, {4100, 4102}, 1.0f);
    struct Case {
        uint8_t mode;
        std::vector<uint16_t> older, newer;
    };
    const Case cases[] = {
        {cHudPrioritySort::MODE_OLDEST_FIRST, {0, 0, 0}, {4, 4}},
        {cHudPrioritySort::MODE_NEWEST_FIRST, {3, 3, 3}, {0, 0}},
        {cHudPrioritySort::MODE_DEPTH, {3, 3, 3}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        cHudPrioritySort sort;
        sort.mMode = c.mode;
        sort.mGroupIds = {older->getId(), newer->getId()};
        sort.apply();
        EXPECT_EQ(offsets(*older), c.older);
        EXPECT_EQ(offsets(*newer), c.newer);
    }
}

TEST_F(HudPrioritySortTest, ADepthThatIsNoNumberSortsAsZero) {
    std::vector<cHudGroup*> groups;
    for (int i = 0; i < 40; ++i) groups.push_back(group(1, {4096}, i % 3 == 0 ? std::nanf("") : -1.0f * i));
    cHudPrioritySort sort;
    for (const cHudGroup* g : groups) sort.mGroupIds.push_back(g->getId());
    sort.apply();
    // Every group in a band of its own: 40 distinct offsets.
    std::vector<uint16_t> all;
    for (const cHudGroup* g : groups) all.push_back(offsets(*g)[0]);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::unique(all.begin(), all.end()), all.end());
    EXPECT_EQ(all.back(), 39);
}

TEST_F(HudPrioritySortTest, DistanceFromTheCameraOrWithoutOneAllAtZero) {
    cHudGroup* far = group(1, {4096}, 50.0f);
    cHudGroup* near = group(2, {4096}, 5.0f);
    cHudPrioritySort sort;
    sort.mMode = cHudPrioritySort::MODE_DISTANCE;
    sort.mGroupIds = {far->getId(), near->getId()};
    // No camera: both distances are 0, each group still gets a band of its own.
    sort.apply();
    EXPECT_NE(offsets(*far), offsets(*near));

    Vx::sCamera cameras(1280, 720);
    Vx::tCamera camera(0);
    camera.mPosition = Vx::Vec3(0.0f, 0.0f, 0.0f);
    camera.mTarget = Vx::Vec3(0.0f, 0.0f, 1.0f);
    camera.updateMatrices();
    sort.apply();
    EXPECT_EQ(offsets(*near), std::vector<uint16_t>{0});
    EXPECT_EQ(offsets(*far), std::vector<uint16_t>{1});
}

TEST_F(HudPrioritySortTest, ASortAppliedEveryFrameFollowsChangedWidgetListsAndDeletedGroups) {
    cHudGroup* back = group(1, {4096, 4097}, 5.0f);
    cHudGroup* front = group(2, {4096}, 1.0f);
    cHudPrioritySort sort;
    sort.mGroupIds = {back->getId(), front->getId()};
    sort.apply();
    EXPECT_EQ(offsets(*front), std::vector<uint16_t>{0});
    EXPECT_EQ(offsets(*back), (std::vector<uint16_t>{1, 1}));

    // The back group's first widget dies and leaves its list: the next one, nearer than the
    // other group, now stands for it.
    tHudBase* next = back->getHud(1);
    next->mPos[2].setValue(0.0f);
    next->updateC();
    back->getHud(0)->kill();
    back->removeDeadWidgets();
    ASSERT_EQ(back->getHud(0), next);
    sort.apply();
    EXPECT_EQ(offsets(*back), std::vector<uint16_t>{0});
    EXPECT_EQ(offsets(*front), std::vector<uint16_t>{1});

    // A group the manager deleted leaves the list.
    front->killAll();
    mHud.update();
    sort.apply();
    EXPECT_EQ(sort.mGroupIds, std::vector<int32_t>{back->getId()});
    EXPECT_EQ(offsets(*back), std::vector<uint16_t>{0});
}

// Applied every frame, the order follows groups that move past each other, from any start;
// groups at equal depth keep their list order, frame after frame.
TEST_F(HudPrioritySortTest, GroupsThatMoveBetweenFramesAreReorderedAndEqualDepthsKeepListOrder) {
    std::vector<cHudGroup*> groups;
    cHudPrioritySort sort;
    for (float z : {4.0f, 2.0f, 2.0f, 1.0f, 3.0f}) {
        groups.push_back(group(1, {4096}, z));
        sort.mGroupIds.push_back(groups.back()->getId());
    }
    const auto order = [&] {
        std::vector<uint16_t> out;
        for (const cHudGroup* g : groups) out.push_back(offsets(*g).front());
        return out;
    };
    const auto moveTo = [&](size_t i, float z) {
        tHudBase* w = groups[i]->getHud(0);
        w->mPos[2].setValue(z);
        w->updateC();
    };
    sort.apply();
    EXPECT_EQ(order(), (std::vector<uint16_t>{4, 1, 2, 0, 3}));
    sort.apply();
    EXPECT_EQ(order(), (std::vector<uint16_t>{4, 1, 2, 0, 3})) << "unchanged";
    // The farthest comes to the front and the nearest goes back; then two meet the others'
    // depth and fall in behind those earlier in the list.
    moveTo(0, 0.0f);
    moveTo(3, 9.0f);
    sort.apply();
    EXPECT_EQ(order(), (std::vector<uint16_t>{0, 1, 2, 4, 3}));
    moveTo(4, 2.0f);
    moveTo(0, 2.0f);
    sort.apply();
    EXPECT_EQ(order(), (std::vector<uint16_t>{0, 1, 2, 4, 3}));
    moveTo(1, 5.0f);
    sort.apply();
    EXPECT_EQ(order(), (std::vector<uint16_t>{0, 3, 1, 4, 2}));
}

}  // namespace

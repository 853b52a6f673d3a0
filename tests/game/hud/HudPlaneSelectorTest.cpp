/*
 * Drives plane selectors through their whole life: which entries each list code gives, how input
 * moves the index, how planes are made, laid out, faded and dropped, and how the HUD, the
 * information page and script commands reach them. PlaneSelectorTest fills the item database by
 * hand, makes selectors through the factory and mostly calls their update directly with one frame
 * of input. PlaneSelectorScriptTest adds scripts that address selectors by id. The last test runs
 * pads, HUD, selectors and tasks in frame order, because the script must see a state that lasts
 * one frame.
 */
#include "hud/iHudPlaneSelector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "HudScreenSupport.h"
#include "game/script/ScriptCmdTestSupport.h"
#include "hud/HudScriptArgs.h"
#include "hud/tScriptCmdHud.h"
#include "hud/HudScreenCommands.h"
#include "hud/cHudPlaneSelectors.h"
#include "hud/sHud.h"
#include "input/iPadObject.h"
#include "input/sMouseWindows.h"
#include "items/cCookingDatabase.h"
#include "items/cDbItem.h"
#include "items/cEnchantDatabase.h"
#include "items/cSpecDb.h"
#include "items/iEquip.h"
#include "items/iEquipDatabase.h"
#include "items/iSkill.h"
#include "items/iSkillDatabase.h"
#include "state/cSpecCharacter.h"
#include "system/Hash.h"
#include "village/cFoodMenu.h"
#include "village/cSpecFood.h"
#include "widget/cHudPrioritySort.h"
#include "widget/tHudFont.h"
#include "widget/tHudTexture.h"
#include "framework/input/HeldPad.h"

namespace yoha::test {
namespace {

// The position of "Bg" is the base of the plane layout: the position checks below expect x to
// start at 100 and y to stay at 50.
constexpr const char* kOwnerLayout = R"({"Hud": [
    {"Class": "Texture", "mName": "Bg", "Position": "100,50,0"},
    {"Class": "Font", "mName": "SelectName"},
    {"Class": "Texture", "mName": "Cursor"}]})";
// One layout serves all five kinds. Its "Bg" is the widget that the tests use to read a plane's
// position and to aim a mouse click.
constexpr const char* kRowLayout = R"({"Hud": [
    {"Class": "Texture", "mName": "Bg"}, {"Class": "Font", "mName": "Name"},
    {"Class": "Texture", "mName": "Icon"}, {"Class": "Font", "mName": "Value"},
    {"Class": "Texture", "mName": "Use"}]})";

// The game HUD with an inventory filled by hand, the row layouts of every kind, a page group
// holding the template "Bg", and the mouse.
class PlaneSelectorTest : public HudScreenFixture {
protected:
    void SetUp() override {
        HudScreenFixture::SetUp();
        // Written before any selector exists, because planes are already present when the factory
        // returns.
        for (const char* path : {cHudPlaneSelectorEquip::kLayoutPath, cHudPlaneSelectorEnchant::kLayoutPath,
                                 cHudPlaneSelectorSkill::kLayoutPath, cHudPlaneSelectorCooking::kLayoutPath,
                                 cHudPlaneSelectorQuest::kLayoutPath})
            writeData(path, kRowLayout);
        mOwner = loadLayout("Param/Hud/Pause/EquipTop.json", kOwnerLayout);
        ASSERT_NE(mOwner, nullptr);
    }
    void TearDown() override {
        // The mouse goes before the base fixture takes down the HUD and pads.
        mMouse.reset();
        HudScreenFixture::TearDown();
    }

    cSpecDb& db() { return *mSpec->getDb(); }
    // An inventory object of a new entry of the class, category and sub-type.
    template <class Entry>
    cDbItem* addItem(const std::string& code, uint8_t subCategory = 0) {
        // Entry numbers count up in the order of the calls. The code is copied into each name
        // slot, so a shown name equals the code whichever language is active.
        auto entry = std::make_unique<Entry>(code, mRow++);
        entry->mCode = Vx::hashString(code);
        entry->mSubCategory = subCategory;
        for (std::string& name : entry->mName) name = code;
        // The database takes the entry over; the pointer it returns is what the item is created on
        // and what tests later reach through getDatabase().
        iDatabase* kept = db().registDatabase(std::move(entry));
        return db().insertItem(cDbItem::create(kept, db().newHandle()), false);
    }
    // Weapon i has the code and name "W" plus i, so a name widget reading "W2" proves that index 2
    // is selected.
    std::vector<cDbItem*> addWeapons(int count) {
        std::vector<cDbItem*> items;
        for (int i = 0; i < count; ++i) items.push_back(addItem<cWeaponDatabase>("W" + std::to_string(i)));
        return items;
    }

    // Returns null for a list code that has no selector. The owner's guide cursor, if a test sets
    // it first, chooses the starting index, and "SelectName" receives the name of the current
    // entry.
    std::unique_ptr<iHudPlaneSelector> make(uint8_t list, uint8_t halfWidth, uint8_t filter = 255,
                                            uint8_t param = 0) {
        iHudPlaneSelector::CREATE_T record;
        record.mpOwner = mOwner;
        record.mListCode = list;
        record.mFilter = filter;
        record.mParam = param;
        record.mpNameHud = mOwner->findHudByName("SelectName");
        record.mHalfWidth = halfWidth;
        return iHudPlaneSelector::create(record);
    }
    // Lists the entry index each plane stands for, in the order the selector holds them, so a test
    // can see the window of planes at a glance.
    static std::vector<int32_t> planeIndices(const iHudPlaneSelector& selector) {
        std::vector<int32_t> indices;
        for (const auto& plane : selector.getPlanes()) indices.push_back(plane->mIndex);
        return indices;
    }
    Vx::cHudGroup* group(const iHudPlaneSelector::PLANE_T& plane) { return mFrameworkHud->findGroup(plane.mGroupId); }
    Vx::tHudBase* bg(const iHudPlaneSelector::PLANE_T& plane) { return mFrameworkHud->findHudByHash(plane.mBgHash); }
    // One frame with the pad's repeat and pressed words and the mouse's frame flags.
    bool frame(iHudPlaneSelector& selector, uint32_t repeat = 0, uint32_t pressed = 0, uint32_t mouse = 0) {
        // All three input words are overwritten on each call, so input given for one frame is gone
        // in the next unless it is passed again. The update is called directly, without the pad
        // manager or the HUD in between.
        mPads->getMerged().mRepeat = repeat;
        mPads->getMerged().mTrigger = pressed;
        mMouse->mFrameFlags = mouse;
        return selector.update();
    }

    // Made with the fixture object, so it already exists when SetUp runs.
    std::unique_ptr<Vx::sMouseWindows> mMouse = std::make_unique<Vx::sMouseWindows>();
    Vx::cHudGroup* mOwner = nullptr;
    uint16_t mRow = 0;
};

TEST_F(PlaneSelectorTest, EachKindListsItsEntriesWithItsEmptyEntryRule) {
    cDbItem* sword = addItem<cWeaponDatabase>("Sword");
    cDbItem* hat = addItem<cArmorDatabase>("Hat", 2);
    cDbItem* coat = addItem<cArmorDatabase>("Coat", 1);
    cDbItem* fire = addItem<cEnchantDatabase>("Fire");
    cDbItem* frost = addItem<cEnchantDatabase>("Frost");
    // The place is a bit mask tested with the bit numbered by the selector's parameter. Parameter
    // 2 tests 0b0100 and finds Fire; parameter 0 tests 0b0001, which is set in Frost's 0b0011. The
    // cast is needed because an item gives its entry out as const.
    const_cast<cEnchantDatabase*>(static_cast<const cEnchantDatabase*>(fire->getDatabase()))->mPlace = 0b0100;
    const_cast<cEnchantDatabase*>(static_cast<const cEnchantDatabase*>(frost->getDatabase()))->mPlace = 0b0011;

    // A null entry stands for the empty choice. Weapons have none; armour has one with filters 255
    // and 1 but not with filter 0, where the list is empty; enchants have one in both cases; the
    // quest list is empty because no quest runs.
    const struct {
        uint8_t list, filter, param;
        std::vector<const void*> entries;
        uint8_t kind;
    } cases[] = {
        {3, 255, 0, {sword}, iHudPlaneSelector::KIND_EQUIP},
        {4, 255, 2, {nullptr, hat, coat}, iHudPlaneSelector::KIND_EQUIP},
        {4, 0, 2, {}, iHudPlaneSelector::KIND_EQUIP},
        {4, 1, 2, {nullptr, coat}, iHudPlaneSelector::KIND_EQUIP},
        {5, 255, 2, {nullptr, fire}, iHudPlaneSelector::KIND_ENCHANT},
        {5, 255, 0, {nullptr, frost}, iHudPlaneSelector::KIND_ENCHANT},
        {9, 255, 0, {}, iHudPlaneSelector::KIND_QUEST},
    };
    for (const auto& c : cases) {
        auto selector = make(c.list, 2, c.filter, c.param);
        // The cast prints the list code as a number, since a uint8_t would be streamed as a
        // character.
        ASSERT_NE(selector, nullptr) << int(c.list);
        EXPECT_EQ(selector->getKind(), c.kind);
        EXPECT_EQ(selector->getEntries(), c.entries) << int(c.list) << " filter " << int(c.filter);
    }
    // A code without a selector gives null instead of an empty selector, so callers have to check
    // the result.
    EXPECT_EQ(make(6, 2), nullptr) << "no selector lists category 6";
    EXPECT_EQ(make(0, 2), nullptr);
}

TEST_F(PlaneSelectorTest, SkillAndCookingListsAreOrderedByEntryNumber) {
    // Puts a skill straight into the learned list with a chosen entry number, group and level. The
    // skills are added out of number order on purpose of the sorting check: 9, 1, 2, 0.
    const auto skill = [this](const std::string& code, uint16_t row, uint8_t group, int8_t level) {
        auto entry = std::make_unique<cSkillAttackDatabase>(code, row);
        entry->mCode = Vx::hashString(code);
        entry->mSubCategory = group;
        auto object = std::make_unique<cSkillAttack>(db().registDatabase(std::move(entry)), db().newHandle());
        // Level -1 means not learned and keeps the skill out of the list, while level 0 counts:
        // Late has level 0 and is still expected.
        object->mLevel = level;
        db().mSkills.push_back(std::move(object));
        return db().mSkills.back().get();
    };
    cDbItem* late = skill("Late", 9, 1, 0);
    skill("Unlearned", 1, 1, -1);
    cDbItem* early = skill("Early", 2, 1, 3);
    skill("Standard", 0, 0, 0);
    // Parameter 5 replaces the passed filter 255 with 1, so Standard of group 0 drops out as well.
    // Early with number 2 then comes before Late with number 9.
    auto hagoromo = make(7, 1, 255, 5);
    EXPECT_EQ(hagoromo->getFilter(), 1) << "slots above 3 choose hagoromo skills";
    EXPECT_EQ(hagoromo->getEntries(), (std::vector<const void*>{nullptr, early, late}));
    // Slot 3 is the last one on the other side of the limit and gives filter 0.
    EXPECT_EQ(make(7, 1, 255, 3)->getFilter(), 0);

    cSpecFood& food = *mSpec->getFood();
    const auto dish = [this](const std::string& code, uint16_t row, uint8_t sub) {
        auto entry = std::make_unique<cCookingDatabase>(code, row);
        entry->mCode = Vx::hashString(code);
        entry->mSubCategory = sub;
        return db().registDatabase(std::move(entry));
    };
    const iDatabase* soup = dish("Soup", 7, 1);
    const iDatabase* rice = dish("Rice", 3, 0);
    const iDatabase* stew = dish("Stew", 5, 1);
    // Sized once before any address is taken, because the expected entries are addresses of these
    // elements and growing the list later could move them.
    food.mChoices.resize(4);
    food.mChoices[0].mpDatabase = soup;
    // A choice without a dish is skipped and leaves no gap in the list.
    food.mChoices[1].mpDatabase = nullptr;
    food.mChoices[2].mpDatabase = rice;
    food.mChoices[3].mpDatabase = stew;
    // Ordered by entry number, not by position: Rice 3, Stew 5, Soup 7, after the empty choice.
    EXPECT_EQ(make(2, 1)->getEntries(),
              (std::vector<const void*>{nullptr, &food.mChoices[2], &food.mChoices[3], &food.mChoices[0]}));
    // Filter 1 keeps the dishes of sub-type 1, so Rice drops out and the empty choice stays.
    EXPECT_EQ(make(2, 1, 1)->getEntries(),
              (std::vector<const void*>{nullptr, &food.mChoices[3], &food.mChoices[0]}));

    // The first entry is the menu of the same dish and second key as the page's.
    cFoodMenu wanted;
    wanted.mpDatabase = stew;
    // This object is not one of the choices, so finding Stew at index 2 shows that the match goes
    // by content and not by address.
    mOwner->setGuideCursor(&wanted);
    EXPECT_EQ(make(2, 1)->getCurrentIndex(), 2);
    // No choice has Rice as its second key, so nothing matches and the selector starts at index 0.
    wanted.mpMainFood = rice;
    EXPECT_EQ(make(2, 1)->getCurrentIndex(), 0) << "a different second key is another choice";
}

TEST_F(PlaneSelectorTest, ThreeEntriesMakeThreePlanesAndSlidingStopsAtTheEnds) {
    const std::vector<cDbItem*> weapons = addWeapons(3);
    // Set before the selector is made, since the starting index is taken from it at creation.
    mOwner->setGuideCursor(weapons[1]);
    auto selector = make(3, 2);
    EXPECT_EQ(selector->getCurrentIndex(), 1);
    EXPECT_EQ(selector->getInitialIndex(), 1);
    // Two steps either side of index 1 would span -1 to 3; the window is cut to the three entries
    // that exist.
    EXPECT_EQ(planeIndices(*selector), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(selector->getCurrentEntry(), weapons[1]);

    // A page step is as long as the half width. From index 1 a page of 2 would reach 3 and is
    // clamped to 2, which still counts as a move (state 1). A step that changes nothing, at either
    // end, leaves state 0.
    const struct {
        uint32_t repeat;
        int32_t index, state;
    } steps[] = {{iHudPlaneSelector::kRepeatPrev, 0, 1}, {iHudPlaneSelector::kRepeatPrev, 0, 0},
                 {iHudPlaneSelector::kRepeatPagePrev, 0, 0}, {iHudPlaneSelector::kRepeatNext, 1, 1},
                 {iHudPlaneSelector::kRepeatPageNext, 2, 1}, {iHudPlaneSelector::kRepeatNext, 2, 0}};
    for (const auto& step : steps) {
        ASSERT_TRUE(frame(*selector, step.repeat));
        EXPECT_EQ(selector->getCurrentIndex(), step.index);
        EXPECT_EQ(selector->getState(), step.state);
    }
    EXPECT_EQ(planeIndices(*selector), (std::vector<int32_t>{0, 1, 2})) << "no plane outside the list";
    EXPECT_EQ(widget<Vx::tHudFont>(*mOwner, "SelectName").getText(), "W2");
    ASSERT_TRUE(frame(*selector, 0, iHudPlaneSelector::kPressedDecide));
    EXPECT_EQ(selector->getState(), iHudPlaneSelector::STATE_DECIDED);
    // The cancel replaces the decision of the frame before, without a quiet frame between them.
    ASSERT_TRUE(frame(*selector, 0, iHudPlaneSelector::kPressedCancel));
    EXPECT_EQ(selector->getState(), iHudPlaneSelector::STATE_CANCELLED);
    ASSERT_TRUE(frame(*selector));
    EXPECT_EQ(selector->getState(), iHudPlaneSelector::STATE_NONE) << "the state lasts one frame";
}

TEST_F(PlaneSelectorTest, PagingMakesThePlanesComingIntoViewAndTheWheelSteps) {
    addWeapons(10);
    auto selector = make(3, 3);
    // At index 0 the window has its right half alone: the middle plane and three more.
    EXPECT_EQ(planeIndices(*selector), (std::vector<int32_t>{0, 1, 2, 3}));
    // One page moves the index by the half width, 0 to 3, and planes 4 to 6 are made at once so
    // that they can slide in.
    ASSERT_TRUE(frame(*selector, iHudPlaneSelector::kRepeatPageNext));
    EXPECT_EQ(selector->getCurrentIndex(), 3);
    EXPECT_EQ(planeIndices(*selector), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
    // The slide eases from the whole step back to rest.
    EXPECT_FLOAT_EQ(selector->getScrollOffset(), 3.0f);
    // Twenty frames are enough for the slide to settle at exactly the middle.
    for (int i = 0; i < 20; ++i) frame(*selector);
    EXPECT_FLOAT_EQ(selector->getScrollOffset(), 0.0f);

    ASSERT_TRUE(frame(*selector, 0, 0, iHudPlaneSelector::kWheelForward));
    EXPECT_EQ(selector->getCurrentIndex(), 4);
    // Index 4 plus the half width 3 makes plane 7 the last one. The front is not checked, since a
    // plane leaving the window may still be fading there.
    EXPECT_EQ(planeIndices(*selector).back(), 7);
    ASSERT_TRUE(frame(*selector, 0, 0, iHudPlaneSelector::kWheelBack));
    EXPECT_EQ(selector->getCurrentIndex(), 3);
    // Wheel and pad in one frame add up.
    ASSERT_TRUE(frame(*selector, iHudPlaneSelector::kRepeatNext, 0, iHudPlaneSelector::kWheelForward));
    EXPECT_EQ(selector->getCurrentIndex(), 5);
}

TEST_F(PlaneSelectorTest, PlanesAreLaidOutAlongTheDirectionAndFadeOutPastTheHalfWidth) {
    addWeapons(10);
    auto selector = make(3, 2);
    selector->setDirection(Vx::Vec3(1.0f, 0.0f, 0.0f));
    selector->setSpread(10.0f);
    // The direction and spread reach the widgets through an update, so one frame runs before the
    // positions are read.
    ASSERT_TRUE(frame(*selector));
    for (const auto& plane : selector->getPlanes()) {
        // The index is 0 and nothing slides, so the distance from the middle in half widths is the
        // plane's index over 2. The x positions come out as 100, 110 and 120.
        const float h = static_cast<float>(plane->mIndex) / 2.0f;
        EXPECT_FLOAT_EQ(bg(*plane)->mPos[0].mCurrent, 100.0f + 2.0f * 10.0f * h) << plane->mIndex;
        EXPECT_FLOAT_EQ(bg(*plane)->mPos[1].mCurrent, 50.0f);
        // The fade is a smooth step from half a half width to one and a half, which is one to
        // three steps out. Plane 1 has h 0.5, e 0 and alpha 1; plane 2 has h 1, e 0.5 and alpha 1
        // - 2 * 0.25 = 0.5.
        const float e = std::clamp((std::fabs(h) - 0.5f) / 1.0f, 0.0f, 1.0f);
        EXPECT_FLOAT_EQ(group(*plane)->mAlpha.mCurrent, 1.0f - (3.0f - 2.0f * e) * e * e) << plane->mIndex;
    }
    EXPECT_FLOAT_EQ(group(*selector->getPlanes()[1])->mAlpha.mCurrent, 1.0f) << "g - 1 steps out is opaque";
    EXPECT_FLOAT_EQ(group(*selector->getPlanes()[2])->mAlpha.mCurrent, 0.5f) << "half way through the fade";

    // Stepping on: plane 0 stays while it fades and goes once it is invisible.
    ASSERT_TRUE(frame(*selector, iHudPlaneSelector::kRepeatNext));
    ASSERT_TRUE(frame(*selector, iHudPlaneSelector::kRepeatNext));
    ASSERT_TRUE(frame(*selector, iHudPlaneSelector::kRepeatNext));
    EXPECT_EQ(planeIndices(*selector).front(), 0) << "still sliding out";
    // The id is copied because the plane itself is gone after the slide; the group can still be
    // looked up by it.
    const int32_t firstGroup = selector->getPlanes().front()->mGroupId;
    for (int i = 0; i < 20; ++i) frame(*selector);
    EXPECT_EQ(planeIndices(*selector), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    // Dropping a plane empties its group but leaves the group in place, so the lookup succeeds and
    // the widget count is what tells.
    ASSERT_NE(mFrameworkHud->findGroup(firstGroup), nullptr);
    EXPECT_EQ(mFrameworkHud->findGroup(firstGroup)->getWidgetCount(), 0u) << "its widgets were killed";
}

TEST_F(PlaneSelectorTest, AClickSlidesASidePlaneToTheMiddleAndDecidesOnTheNextFrame) {
    addWeapons(5);
    auto selector = make(3, 2);
    // The reference stays good through the click, since plane 2 becomes the middle plane and is
    // not dropped.
    const iHudPlaneSelector::PLANE_T& side = *selector->getPlanes()[2];
    ASSERT_EQ(side.mIndex, 2);
    // The code carries the selector's id, which ties a hit on the widget to this selector.
    EXPECT_EQ(*bg(side)->getMouseOverCode(), "iHudPlaneSelector_" + std::to_string(selector->getId()));

    // A hit is given as the hash of the plane's "Bg" together with the press flag. On the middle
    // plane it neither moves nor decides.
    mFrameworkHud->mMouseOverId[0] = selector->getCenterPlane()->mBgHash;
    ASSERT_TRUE(frame(*selector, 0, 0, iHudPlaneSelector::kMouseLeftPressed));
    EXPECT_EQ(selector->getState(), iHudPlaneSelector::STATE_NONE) << "a click on the middle plane";
    EXPECT_EQ(selector->getCurrentIndex(), 0);

    mFrameworkHud->mMouseOverId[0] = side.mBgHash;
    // The click jumps two steps in one go, from index 0 to 2, and reports the move first.
    ASSERT_TRUE(frame(*selector, 0, 0, iHudPlaneSelector::kMouseLeftPressed));
    EXPECT_EQ(selector->getState(), iHudPlaneSelector::STATE_MOVED);
    EXPECT_EQ(selector->getCurrentIndex(), 2);
    // The decision follows without any input in this frame: the click was remembered over the
    // slide. The frame after it is quiet again.
    ASSERT_TRUE(frame(*selector));
    EXPECT_EQ(selector->getState(), iHudPlaneSelector::STATE_DECIDED);
    ASSERT_TRUE(frame(*selector));
    EXPECT_EQ(selector->getState(), iHudPlaneSelector::STATE_NONE);

    // Input is read only while the selector is active.
    selector->setActive(false);
    // An inactive selector still updates and stays alive; it just leaves the index and state
    // alone.
    ASSERT_TRUE(frame(*selector, iHudPlaneSelector::kRepeatNext, iHudPlaneSelector::kPressedDecide));
    EXPECT_EQ(selector->getCurrentIndex(), 2);
    EXPECT_EQ(selector->getState(), iHudPlaneSelector::STATE_NONE);
}

TEST_F(PlaneSelectorTest, TheCursorFollowsTheMiddlePlane) {
    addWeapons(4);
    auto selector = make(3, 1);
    Vx::tHudBase& cursor = widget(*mOwner, "Cursor");
    // The cursor is attached during an update, so each parent check below follows a frame.
    selector->setCursorHud(&cursor);
    ASSERT_TRUE(frame(*selector));
    EXPECT_EQ(cursor.getParent(), bg(*selector->getCenterPlane()));
    // The middle plane is now another one, so the cursor must have been moved from the "Bg" of
    // plane 0 to that of plane 1.
    ASSERT_TRUE(frame(*selector, iHudPlaneSelector::kRepeatNext));
    EXPECT_EQ(cursor.getParent(), bg(*selector->getCenterPlane()));
    EXPECT_EQ(selector->getCenterPlane()->mIndex, 1);
    // The cursor belongs to the page's layout and outlives the selector, so it must not keep a
    // plane's widget as its parent.
    selector.reset();
    EXPECT_EQ(cursor.getParent(), nullptr) << "the selector lets the cursor go";
}

TEST_F(PlaneSelectorTest, NewPlaneGroupsJoinThePrioritySort) {
    addWeapons(6);
    // Installed before the selector is made, because the groups of the first planes join the sort
    // during creation.
    mHud->setPrioritySort(std::make_unique<Vx::cHudPrioritySort>());
    auto selector = make(3, 1);
    std::vector<int32_t> groups;
    for (const auto& plane : selector->getPlanes()) groups.push_back(plane->mGroupId);
    // With half width 1 at index 0 there are two planes, and their groups are listed in the same
    // order as the planes.
    EXPECT_EQ(mHud->getPrioritySort(0)->mGroupIds, groups);
    ASSERT_TRUE(frame(*selector, iHudPlaneSelector::kRepeatNext));
    EXPECT_EQ(mHud->getPrioritySort(0)->mGroupIds.back(), selector->getPlanes().back()->mGroupId);
    // The step to index 1 adds plane 2 alone, so two groups become three and the existing ones are
    // not entered twice.
    EXPECT_EQ(mHud->getPrioritySort(0)->mGroupIds.size(), 3u);
}

TEST_F(PlaneSelectorTest, TheCloseTimerEndsTheSelectorAndTheHudDeletesIt) {
    addWeapons(3);
    auto made = make(3, 1);
    iHudPlaneSelector* selector = made.get();
    // The loop asks by id because the HUD deletes the selector when the timer runs out, after
    // which the pointer must not be used.
    const int32_t id = selector->getId();
    mHud->addPlaneSelector(std::move(made));
    selector->setCloseTimer(30.0f);
    int frames = 0;
    // The timer falls by one per update, so 30 takes 30 rounds. The limit of 100 keeps a timer
    // that does not end from hanging the test.
    while (mHud->findPlaneSelector(id) && frames < 100) {
        mHud->updatePlaneSelectors();
        ++frames;
    }
    EXPECT_EQ(frames, 30);
    EXPECT_EQ(mHud->getPlaneSelectorCount(), 0u);
}

// A selector without entries keeps index 0, makes no plane and ignores input; a half width of
// 0 puts every plane at the base, only the middle one visible.
TEST_F(PlaneSelectorTest, AnEmptyListAndAHalfWidthOfZeroStayWellDefined) {
    // No quest exists in this fixture, so the quest list is empty and has no empty choice either.
    auto empty = make(9, 2);
    EXPECT_TRUE(empty->getEntries().empty());
    EXPECT_TRUE(empty->getPlanes().empty());
    // Both directions are tried together with the decide button, because with no entry there is
    // neither an index to move to nor anything to decide.
    for (uint32_t repeat : {iHudPlaneSelector::kRepeatNext, iHudPlaneSelector::kRepeatPrev}) {
        ASSERT_TRUE(frame(*empty, repeat, iHudPlaneSelector::kPressedDecide));
        EXPECT_EQ(empty->getCurrentIndex(), 0);
        EXPECT_EQ(empty->getState(), iHudPlaneSelector::STATE_NONE);
    }
    EXPECT_EQ(empty->getCurrentEntry(), nullptr);

    addWeapons(3);
    // The layout measures distance in half widths, so zero needs its own handling: the plane has
    // to sit at the base x of 100 instead of at a NaN, and the spread of 10 has no effect.
    auto flat = make(3, 0);
    flat->setDirection(Vx::Vec3(1.0f, 0.0f, 0.0f));
    flat->setSpread(10.0f);
    EXPECT_EQ(planeIndices(*flat), (std::vector<int32_t>{0}));
    const int32_t oldGroup = flat->getPlanes().front()->mGroupId;
    ASSERT_TRUE(frame(*flat, iHudPlaneSelector::kRepeatNext));
    EXPECT_EQ(flat->getCurrentIndex(), 1);
    // The old middle plane turned invisible and went in the same frame.
    EXPECT_EQ(planeIndices(*flat), (std::vector<int32_t>{1}));
    EXPECT_EQ(mFrameworkHud->findGroup(oldGroup)->getWidgetCount(), 0u);
    const auto& plane = *flat->getPlanes().front();
    EXPECT_FLOAT_EQ(bg(plane)->mPos[0].mCurrent, 100.0f);
    EXPECT_FALSE(std::isnan(bg(plane)->mPos[0].mCurrent));
    EXPECT_FLOAT_EQ(group(plane)->mAlpha.mCurrent, 1.0f);
}

// A weapon selector made by the factory slides with the pad through the HUD's per-frame
// update and decides, while the information page previews the weapon in the middle.
TEST_F(PlaneSelectorTest, AWeaponSelectorDrivesTheInformationPage) {
    // The page takes its labels from this table; attribute number 2, set below, is shown through
    // the "Stab" text.
    residentTexts("Text/Game.csvtxt", {{"Status_Attack", "Attack"}, {"AttackAttribute_Stab", "Stab"}});
    std::vector<cDbItem*> weapons = addWeapons(3);
    const_cast<cWeaponDatabase*>(static_cast<const cWeaponDatabase*>(weapons[1]->getDatabase()))->mAttack = 42;
    const_cast<cWeaponDatabase*>(static_cast<const cWeaponDatabase*>(weapons[1]->getDatabase()))->mAttackAttribute = 2;
    Vx::cHudGroup& info = *loadLayout("Param/Hud/Pause/EquipInfo.json", R"({"Hud": [
        {"Class": "Font", "mName": "Title_Name"}, {"Class": "Font", "mName": "Title_Value"},
        {"Class": "Font", "mName": "Title_ValueName"}, {"Class": "Font", "mName": "Title_Attribute"}]})");
    auto made = make(3, 1);
    // The id and the pointer are both taken before ownership moves to the HUD: the page command
    // wants the id, the checks use the pointer.
    const int32_t id = made->getId();
    iHudPlaneSelector* selector = made.get();
    mHud->addPlaneSelector(std::move(made));

    // The pad manager does not run here, so the word is set and cleared by hand around the update;
    // left set, it would step again.
    mPads->getMerged().mRepeat = iHudPlaneSelector::kRepeatNext;
    mHud->updatePlaneSelectors();
    mPads->getMerged().mRepeat = 0;
    EXPECT_EQ(selector->getState(), iHudPlaneSelector::STATE_MOVED);
    // The command takes the selector's id, returns 0 and leaves the weapon in the middle as the
    // page's guide cursor, which is how the preview is tied to the entry.
    EXPECT_EQ(sHud::callScreenCommand(info, 0x80, id, 0), 0);
    EXPECT_EQ(info.getGuideCursor(), weapons[1]);
    EXPECT_EQ(widget<Vx::tHudFont>(info, "Title_Name").getText(), "W1");
    EXPECT_EQ(widget<Vx::tHudFont>(info, "Title_Value").getText(), "42");
    EXPECT_EQ(widget<Vx::tHudFont>(info, "Title_Attribute").getText(), "Stab");

    // Decided at index 1: the repeat word is clear by now, so the weapon in the middle is still
    // the one the page shows.
    mPads->getMerged().mTrigger = iHudPlaneSelector::kPressedDecide;
    mHud->updatePlaneSelectors();
    mPads->getMerged().mTrigger = 0;
    EXPECT_EQ(selector->getState(), iHudPlaneSelector::STATE_DECIDED);
    EXPECT_EQ(selector->getCurrentEntry(), weapons[1]);
}

// The script commands reach selectors by the id the create command hands out, planes by address.
class PlaneSelectorScriptTest : public PlaneSelectorTest {
protected:
    static void SetUpTestSuite() { registerScriptCommands(); }
    // The scripts go first, while the HUD they work on still exists.
    void TearDown() override {
        mScripts.clear();
        PlaneSelectorTest::TearDown();
    }
    // Runs the body once with the name widget in r40 and the cursor widget in r41; a last
    // command the group does not know stops the thread on itself.
    tScriptCmdHud& run(const std::string& body) {
        const auto result = yoha::tools::assembleVxs(".script 1 16 16\n" + body + "\nend: 59.103\n");
        EXPECT_TRUE(result.ok()) << result.errorText();
        // Kept in the fixture so that the registers can still be read after the run.
        mScripts.push_back(std::make_unique<tScriptCmdHud>(result.mImage, "Hud.vxs", 1, nullptr));
        tScriptCmdHud& script = *mScripts.back();
        // Record 0 holds the shared registers, which are numbered from a base, so r40 lies at 40
        // minus that base.
        uint64_t* shared = script.getRecord(0);
        shared[40 - Vx::tScript::kSharedRegisterBase] = hudScript::handOut(mOwner->findHudByName("SelectName"));
        shared[41 - Vx::tScript::kSharedRegisterBase] = hudScript::handOut(mOwner->findHudByName("Cursor"));
        script.setFixedDelta(1.0f);
        // One update runs the body from top to bottom; no selector update happens in between.
        script.updateA();
        // The label is an offset into the image, while the resume register holds an address, so
        // the image start is added to make them comparable.
        mEnd = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(script.getImage() + result.label("end")));
        return script;
    }
    std::vector<std::unique_ptr<tScriptCmdHud>> mScripts;
    uint64_t mEnd = 0;
};

TEST_F(PlaneSelectorScriptTest, ScriptsMakeFindAndSteerASelector) {
    const std::vector<cDbItem*> weapons = addWeapons(3);
    // The group id is known at run time only, so it is spliced into the script text.
    const std::string group = std::to_string(mOwner->getId());
    // Commands leave their result in r6, which the next one may overwrite, so each result is moved
    // to a register of its own at once. Before the quest-end query r3 is set to 5, and before the
    // lookup of a missing selector r6 is, so that a zero read afterwards was written by the
    // command and is not left over.
    tScriptCmdHud& script = run("    59.83 #" + group + R"(, #3, #255, #0, #7, r40, #1   ; hudSel_create: weapons
    4.1 r10, r6
    59.88 r10                 ; hudSel_getCurrentId
    4.1 r11, r6
    59.92 r10                 ; hudSel_getCurrentGroupId
    4.1 r12, r6
    59.89 r10, r11            ; hudSel_findPlane
    4.1 r13, r6
    59.91 r10                 ; hudSel_getCurrentItem
    4.1 r14, r6
    59.90 r14, r10            ; hudSel_findPlaneByEntry
    4.1 r15, r6
    59.87 r10, #0             ; hudSel_setActive
    59.93 r10, $1, $90.0, $0.0  ; hudSel_setAngles
    59.94 r10, $2.5           ; hudSel_setSpread
    59.95 r10, $1, $10, $0, $0.0, $8.0  ; hudSel_easeSpread
    59.96 r41, r10            ; hudSel_setHud
    59.97 r10                 ; hudSel_refreshAll
    59.98 r13, r10            ; hudSel_refresh
    59.98 r10, r10            ; hudSel_refresh: not a plane
    4.1 r3, #5
    59.99 r10                 ; hudSel_isEnd: not a quest selector
    4.1 r16, r3
    59.83 #999999, #3, #255, #0, #0, r40, #1  ; no such group
    4.1 r17, r6
    59.83 #)" + group + R"(, #8, #255, #0, #0, r40, #1  ; no such list
    4.1 r18, r6
    4.1 r6, #5
    59.88 #999999             ; no such selector
    4.1 r19, r6
)");
    const uint64_t* r = script.getThreadRecord(1);
    // A command that consumed too many or too few words would throw the thread off the instruction
    // stream, and it would not come to rest exactly on the end label.
    EXPECT_EQ(r[Vx::tScript::REG_RESUME], mEnd) << "every operand and inline word read";
    iHudPlaneSelector* selector = mHud->findPlaneSelector(static_cast<int32_t>(r[10]));
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->getListCode(), iHudPlaneSelector::LIST_WEAPON);
    EXPECT_EQ(selector->getNameHash(), mOwner->findHudByName("SelectName")->getId());
    const iHudPlaneSelector::PLANE_T* center = selector->getCenterPlane();
    ASSERT_NE(center, nullptr);
    EXPECT_EQ(r[11], static_cast<uint64_t>(center->mId));
    EXPECT_EQ(r[12], static_cast<uint64_t>(center->mGroupId));
    EXPECT_EQ(r[13], hudScript::addressOf(center));
    EXPECT_EQ(r[14], hudScript::addressOf(selector->getCurrentEntry()));
    // Rules out that the comparison above passed with no entry on either side.
    EXPECT_NE(r[14], 0u);
    // Looking the plane up by its entry leads to the same plane as looking it up by its id.
    EXPECT_EQ(r[15], r[13]);
    EXPECT_FALSE(selector->isActive());
    EXPECT_EQ(selector->getSpread(), 2.5f) << "the easing starts from the set value";
    EXPECT_EQ(selector->getCursorHash(), mOwner->findHudByName("Cursor")->getId());
    // The selector is a weapon selector, and r3 held 5 before the query, so this zero is the
    // command's own answer.
    EXPECT_EQ(r[16], 0u);
    // Creating a selector for a missing group or an unknown list hands out 0 instead of an id.
    EXPECT_EQ(r[17], 0u);
    EXPECT_EQ(r[18], 0u);
    EXPECT_EQ(r[19], 0u);
}

// The frame loop's steps in their order (pads, HUD manager, the game HUD's scripts and
// selectors, tasks) with a weapon selector made by the factory and a screen script that shows
// the information page for it every frame: the pad slides the selector along the three weapons,
// the page follows the weapon in the middle, and the decide button reaches the script.
TEST_F(PlaneSelectorScriptTest, ThePadSlidesAWeaponSelectorThroughTheFrameLoopWhileThePagePreviewsIt) {
    residentTexts("Text/Game.csvtxt", {{"Status_Attack", "Attack"},
                                       {"AttackAttribute_Slash", "Slash"},
                                       {"AttackAttribute_Strike", "Strike"},
                                       {"AttackAttribute_Stab", "Stab"}});
    const std::vector<cDbItem*> weapons = addWeapons(3);
    // Rows match the weapon index, and each row differs in name, value and attribute, so a page
    // that lags one weapon behind fails in all three.
    const struct {
        int16_t attack;
        uint8_t attribute;
        const char *name, *value, *attributeText;
    } shown[] = {{10, 0, "W0", "10", "Slash"}, {42, 2, "W1", "42", "Stab"}, {7, 1, "W2", "7", "Strike"}};
    for (size_t i = 0; i < weapons.size(); ++i) {
        auto* weapon =
            const_cast<cWeaponDatabase*>(static_cast<const cWeaponDatabase*>(weapons[i]->getDatabase()));
        weapon->mAttack = shown[i].attack;
        weapon->mAttackAttribute = shown[i].attribute;
    }
    writeData("Param/Hud/Pause/EquipInfo.json", R"({"Hud": [
        {"Class": "Font", "mName": "Title_Name"}, {"Class": "Font", "mName": "Title_Value"},
        {"Class": "Font", "mName": "Title_ValueName"}, {"Class": "Font", "mName": "Title_Attribute"}]})");
    // The script opens the page once and then loops: it refreshes the page for the selector given
    // as its first argument, stores the selector's state in r11 and the current entry in r12, and
    // waits for the next frame before jumping back.
    loadScript("Script/hud/EquipInfo.vxs", assembleScript(R"(.script 1 0 16
    58.49 "Param/Hud/Pause/EquipInfo.json"  ; hudGroup_openGroup
    4.1 r9, r6
    58.29 #0                                ; hudGroup_getArgInt: the selector
    4.1 r10, r6
show: 58.55 r9, #128, r10                   ; hudGroup_callScreen: the selector's middle entry
    59.86 r10                               ; hudSel_getState
    4.1 r11, r6
    59.91 r10                               ; hudSel_getCurrentItem
    4.1 r12, r6
    1.0 n16=1
    2.0 @show
)"));
    setUpScripts({"Script/hud/EquipInfo.vxs"});

    auto made = make(3, 1);
    ASSERT_NE(made, nullptr);
    iHudPlaneSelector* selector = made.get();
    mHud->addPlaneSelector(std::move(made));
    ::sHud::SPAWN_ARGS_T args;
    // The script's argument 0, which tells it the selector to follow.
    args.mInts = {selector->getId()};
    tScriptCmdHud* script = mHud->spawnInternal(Vx::hashString("Script/hud/EquipInfo.vxs"), &args, 1, false);
    ASSERT_NE(script, nullptr);

    // The pad manager owns the pad; the raw pointer stays so that the test can move the stick and
    // the button.
    auto* pad = new HeldPad;
    mPads->getPads().push_back(std::unique_ptr<Vx::iPadObject>(pad));
    mPads->setActiveIndex(0);
    // The selectors update before the tasks. A state lasts one frame, so a script that ran first
    // would see each move one frame late, and the checks on the same frame would fail.
    auto frame = [&] {
        mPads->update();
        mFrameworkHud->update();
        mHud->dropEndedTasks();
        mHud->updatePlaneSelectors();
        mTasks->updateFrame();
    };
    auto scriptState = [&] { return static_cast<int32_t>(script->getThreadRecord(1)[11]); };
    Vx::cHudGroup* info = nullptr;
    // The page shows the weapon in the middle on the frame the selector moved.
    auto expectPreview = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_NE(info, nullptr);
        const int32_t index = selector->getCurrentIndex();
        ASSERT_GE(index, 0);
        ASSERT_LT(index, 3);
        EXPECT_EQ(selector->getCenterPlane()->mIndex, index);
        EXPECT_EQ(info->getGuideCursor(), weapons[index]);
        EXPECT_EQ(widget<Vx::tHudFont>(*info, "Title_Name").getText(), shown[index].name);
        EXPECT_EQ(widget<Vx::tHudFont>(*info, "Title_Value").getText(), shown[index].value);
        EXPECT_EQ(widget<Vx::tHudFont>(*info, "Title_ValueName").getText(), "Attack");
        EXPECT_EQ(widget<Vx::tHudFont>(*info, "Title_Attribute").getText(), shown[index].attributeText);
    };

    // The first frame starts the script, which opens the page and fills it in the same pass, so
    // the preview can be checked right away.
    frame();
    info = script->findOpenedGroup(Vx::hashString("Param/Hud/Pause/EquipInfo.json"));
    ASSERT_NE(info, nullptr) << "opened on the script's first frame";
    EXPECT_EQ(selector->getCurrentIndex(), 0);
    expectPreview("at rest on the first weapon");
    EXPECT_EQ(scriptState(), iHudPlaneSelector::STATE_NONE);

    // Held down, the stick steps once at once and again when the pad starts repeating; the
    // selector stops at the last weapon however long the stick stays down.
    pad->mStick = Vx::Vec2(0.0f, 1.0f);
    std::vector<int32_t> indices, states;
    // The 24 frames are long enough to contain the first step, the wait for the repeat and the
    // second step to the last weapon.
    for (int f = 0; f < 24; ++f) {
        frame();
        indices.push_back(selector->getCurrentIndex());
        states.push_back(scriptState());
        expectPreview(("held, frame " + std::to_string(f)).c_str());
        EXPECT_EQ(planeIndices(*selector), (std::vector<int32_t>{0, 1, 2})) << "no plane outside the list";
    }
    pad->mStick = Vx::Vec2();
    EXPECT_EQ(indices.front(), 1);
    EXPECT_EQ(states.front(), iHudPlaneSelector::STATE_MOVED) << "the script saw the step";
    // The first frame on index 2 marks the repeat. Its offset must be at least 15, which shows
    // that holding the stick does not step on each frame.
    const auto second = std::find(indices.begin(), indices.end(), 2);
    ASSERT_NE(second, indices.end());
    EXPECT_GE(second - indices.begin(), 15) << "not before the pad repeats";
    EXPECT_EQ(states[second - indices.begin()], iHudPlaneSelector::STATE_MOVED);
    // Two moves, 0 to 1 and 1 to 2. Repeats that arrive at the last weapon report none.
    EXPECT_EQ(std::count(states.begin(), states.end(), int32_t{iHudPlaneSelector::STATE_MOVED}), 2);
    EXPECT_EQ(indices.back(), 2);

    // Let go, the slide eases back to rest.
    std::vector<float> offsets;
    // Stops as soon as the slide is at rest, and after 20 frames at the latest.
    for (int f = 0; f < 20 && (offsets.empty() || offsets.back() != 0.0f); ++f) {
        frame();
        offsets.push_back(std::fabs(selector->getScrollOffset()));
    }
    EXPECT_EQ(offsets.back(), 0.0f);
    // The distance may stay equal but must not grow, so the slide does not overshoot.
    for (size_t i = 1; i < offsets.size(); ++i) EXPECT_LE(offsets[i], offsets[i - 1]) << "frame " << i;

    // Up once: back to the middle weapon, sliding; the page follows at once.
    pad->mStick = Vx::Vec2(0.0f, -1.0f);
    // Held for a single frame, so it gives one step and no repeat.
    frame();
    pad->mStick = Vx::Vec2();
    EXPECT_EQ(selector->getCurrentIndex(), 1);
    EXPECT_EQ(scriptState(), iHudPlaneSelector::STATE_MOVED);
    EXPECT_NE(selector->getScrollOffset(), 0.0f);
    expectPreview("one up");
    frame();
    EXPECT_EQ(scriptState(), iHudPlaneSelector::STATE_NONE);

    // The decide button: the script sees the decision and the weapon for one frame.
    pad->mHeld = 0x1;
    frame();
    EXPECT_EQ(scriptState(), iHudPlaneSelector::STATE_DECIDED);
    // The script read the entry in the same pass as the state, so the address in r12 belongs to
    // the decision.
    EXPECT_EQ(script->getThreadRecord(1)[12], hudScript::addressOf(weapons[1]));
    expectPreview("decided");
    frame();
    pad->mHeld = 0;
    EXPECT_EQ(scriptState(), iHudPlaneSelector::STATE_NONE) << "held, it decides once";
    EXPECT_EQ(selector->getCurrentEntry(), weapons[1]);
}

}  // namespace
}  // namespace yoha::test

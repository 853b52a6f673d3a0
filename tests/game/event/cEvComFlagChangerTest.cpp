/*
 * Drives the flag changer and the HUD component through a sphere volume that owns them, then
 * checks game state, stage state, log text and written JSON. Components enter by parsing event
 * JSON into the volume, and the volume's update passes time and its active state on to them. The
 * flag cases depend on where the heroine stands, since the changer fires on contact. Flags live in
 * the fixture's shared game and stage state, so a test that runs several cases puts them back
 * before each one.
 */
#include "event/cEvComFlagChanger.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "event/cEvComHud.h"
#include "game/event/GatheringTestSupport.h"
#include "widget/cHudGroup.h"
#include "widget/tHudBase.h"

namespace yoha::test {
namespace {

using Vx::Vec3;
using F = cEvComFlagChanger;

// The stage "Quarry" with the stage flag "Door", the game state's flags "Lamp" (bool) and
// "Count" (s32), and the heroine standing in a sphere of radius 100 at the origin.
class EvComFlagChangerTest : public GatheringFixture {
protected:
    void SetUp() override {
        GatheringFixture::SetUp();
        // The table must be in place before setupEventFlags reads it. Lamp starts at 0 and Count
        // at 5, the values the tests count from.
        resident("Param/Game/EventFlag.csv", flagTable({"Lamp,bool,0,1,-", "Count,s32,5,9,-"}));
        const Vx::cFileContents* flags = mFile->find("Param/Game/EventFlag.csv");
        ASSERT_NE(flags, nullptr);
        mSpec->getEvent()->setupEventFlags(*flags->getResource<Vx::cResourceCsv>());
        // The definition is written before load, which is what makes Door known to the stage. The
        // assertion below stops the fixture if it is not, because the Bg cases would then only
        // exercise the missing flag path.
        writeData(mStageDatabase->getDefinePath(), R"({"EventFlag":[{"Door":"0"}]})");
        mStage->load();
        ASSERT_TRUE(mStage->hasBgFlag(Vx::hashString("Door")));
        mPlayer->mSysFlag |= tCharacter::SYS_FLAG_EVENT_CONTACT;
        mPlayer->setPosition(Vec3());
        // The heroine is at the centre of this sphere, so a test has contact from its first update
        // unless it moves her out past 100.
        mVolume = std::make_unique<cEventSphere>(nullptr, cEventObject::OWNER_NONE, 100.0f);
    }
    void TearDown() override {
        // The volume and its components go before the base fixture takes down the stage, player
        // and specs they work with.
        mVolume.reset();
        GatheringFixture::TearDown();
    }

    // Wraps the body as the single object of an EvCom_FlagChanger list and reads it into the
    // volume. The volume keeps ownership, so the reference ends when mComponents is cleared. The
    // component is found by type, which is why a test that adds a second changer takes it from the
    // back of the list instead.
    F& addChanger(const std::string& body) {
        mVolume->readEventJson(parseObject(R"({"Event":[{"EvCom_FlagChanger":[{)" + body + "}]}]}"));
        auto* changer = static_cast<F*>(mVolume->findComponent(iEventComponent::TYPE_FLAG_CHANGER));
        EXPECT_NE(changer, nullptr) << body;
        return *changer;
    }
    bool lamp() const { return mSpec->getEvent()->getFlagByName("Lamp"); }
    int32_t count() const { return mSpec->getEvent()->getIntByName("Count"); }
    bool door() const { return mStage->getBgFlag(Vx::hashString("Door")); }
    // Builds one key with a one-entry list and no outer braces, so several results can be joined
    // with commas into one body. flag("S32", 1, "Count", "-3") gives the key "S32" with mMode "1",
    // mValue "-3" and the hash of Count as decimal text. Without a value the mValue key is left
    // out.
    static std::string flag(const char* type, int mode, const char* name, const char* value = nullptr) {
        std::string text = std::string("\"") + type + R"(":[{"mMode":")" + std::to_string(mode) + "\",";
        if (value) text += std::string(R"("mValue":")") + value + "\",";
        return text + R"("mFlagHash":")" + std::to_string(Vx::hashString(name)) + "\"}]";
    }

    std::unique_ptr<cEventSphere> mVolume;
};

// Each case: a flag changer's list, whether the game state is read-only, and the flags after
// the heroine's first touch.
TEST_F(EvComFlagChangerTest, EachFlagKindChangesItsFlagByMode) {
    struct CASE_T {
        std::string mBody;
        bool mReadOnly;
        bool mLamp;
        int32_t mCount;
        bool mDoor;
    };
    // Every row starts from Lamp false, Count 5 and Door false. For S32, mode 0 stores the value
    // and mode 1 adds it, so -3 gives -3 and 5 - 3 = 2. Modes 7 and 5 match no action and leave
    // the flag alone. In the read-only row Lamp and Count keep their values while Door still
    // changes, because the lock covers the game state's flags and not the stage's.
    const CASE_T cases[] = {
        {flag("Bool", 0, "Lamp"), false, true, 5, false},
        {flag("Bool", 1, "Lamp"), false, false, 5, false},
        {flag("Bool", 2, "Lamp"), false, true, 5, false},
        {flag("Bool", 7, "Lamp"), false, false, 5, false},
        {flag("S32", 0, "Count", "-3"), false, false, -3, false},
        {flag("S32", 1, "Count", "-3"), false, false, 2, false},
        {flag("S32", 5, "Count", "-3"), false, false, 5, false},
        {flag("Bg", 0, "Door"), false, false, 5, true},
        {flag("Bg", 2, "Door"), false, false, 5, true},
        {flag("Bool", 0, "Lamp") + "," + flag("S32", 1, "Count", "4") + "," + flag("Bg", 0, "Door"), true,
         false, 5, true},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mBody);
        mSpec->getEvent()->setFlagByName("Lamp", false);
        mSpec->getEvent()->setIntByName("Count", 5);
        mStage->setBgFlag(Vx::hashString("Door"), false);
        // Drops the changer of the previous case, so that the lookup by type finds the new one and
        // no older list runs in this update.
        mVolume->mComponents.clear();
        F& changer = addChanger(c.mBody);
        // The lock goes on after the flags were reset, otherwise the reset would be refused too.
        // It is cleared right after the update for the next case's reset.
        if (c.mReadOnly) mSpec->setFlags(sSpec::FLAG_EVENT_FLAG_FIX);
        mVolume->update(1.0f, true, true);
        mSpec->clearFlags(sSpec::FLAG_EVENT_FLAG_FIX);
        // The changer counts as done even when the mode was unknown or the write was refused, so
        // it will not try again later.
        EXPECT_TRUE(changer.mDone);
        EXPECT_EQ(lamp(), c.mLamp);
        EXPECT_EQ(count(), c.mCount);
        EXPECT_EQ(door(), c.mDoor);
    }
}

// The list runs in key order ("Bg", "Bool", "S32"), past missing flags, once per life, only on
// contact and only while the owner passes active; a copy fires again.
TEST_F(EvComFlagChangerTest, TheListFiresOnceOnContactPastMissingFlags) {
    F& changer = addChanger(flag("S32", 1, "Count", "1") + "," + flag("Bool", 2, "Gone") + "," +
                            flag("Bg", 2, "Nowhere") + "," + flag("Other", 0, "Lamp"));
    // Four keys give three entries: "Other" names no flag type and is dropped while reading.
    ASSERT_EQ(changer.mFlagList.size(), 3u);
    EXPECT_EQ(changer.mFlagList[0]->getFlagType(), F::iFlag::TYPE_BG);
    EXPECT_EQ(changer.mFlagList[1]->getFlagType(), F::iFlag::TYPE_BOOL);
    EXPECT_EQ(changer.mFlagList[2]->getFlagType(), F::iFlag::TYPE_S32);

    // A distance of 1000 is well outside the radius of 100.
    mPlayer->setPosition(Vec3(1000.0f, 0.0f, 0.0f));
    mVolume->update(1.0f, true, true);
    EXPECT_FALSE(changer.mDone) << "no contact";
    mPlayer->setPosition(Vec3());
    mVolume->update(1.0f, false, true);
    EXPECT_FALSE(changer.mDone) << "an inactive owner";
    mark();
    mVolume->update(1.0f, true, true);
    EXPECT_TRUE(changer.mDone);
    // The S32 entry is last in the list, behind two entries whose flags do not exist. Reaching 5 +
    // 1 = 6 shows that a missing flag is logged and passed over, not a reason to stop.
    EXPECT_EQ(count(), 6);
    const std::string log = logSinceMark();
    EXPECT_NE(log.find("cEvComFlagChanger::cFlagBool::exec: Event Flag Not Found"), std::string::npos) << log;
    EXPECT_NE(log.find("cEvComFlagChanger::cFlagBg::exec: Bg Flag Not Found"), std::string::npos) << log;
    mVolume->update(1.0f, true, true);
    EXPECT_EQ(count(), 6) << "once per life";

    std::unique_ptr<iEventComponent> copy = changer.clone();
    // The copy is not in the volume's list, so the test gives it its event object and updates it
    // by hand.
    copy->mEventObject = mVolume.get();
    copy->update(1.0f);
    EXPECT_EQ(count(), 7) << "a copy fires again";

    addChanger(flag("S32", 0, "Missing", "1"));
    mark();
    // The first changer is still in the volume, so the new one is taken from the back and updated
    // directly. The log since the mark then holds its message alone.
    mVolume->mComponents.back()->update(1.0f);
    EXPECT_NE(logSinceMark().find("cEvComFlagChanger::cFlagS32::exec: Event Flag Not Found"),
              std::string::npos);
}

TEST_F(EvComFlagChangerTest, FlagsWriteInListOrderAndReadBack) {
    F& changer = addChanger(flag("S32", 1, "Count", "-3") + "," + flag("Bool", 2, "Lamp"));
    std::string written;
    changer.writeInternal(written, 0);
    const std::string lampHash = std::to_string(Vx::hashString("Lamp"));
    const std::string countHash = std::to_string(Vx::hashString("Count"));
    // The text comes out as Bool before S32 although the body gave S32 first, because the order
    // was fixed on reading. The Bool entry has no mValue, as its mode alone decides the result.
    EXPECT_EQ(written,
              "\"Bool\":[{\n\t\"mMode\"\t: \"2\",\n\t\"mFlagHash\"\t: \"" + lampHash +
                  "\"\n}],\n\"S32\":[{\n\t\"mMode\"\t: \"1\",\n\t\"mValue\"\t: \"-3\",\n\t\"mFlagHash\"\t: \"" +
                  countHash + "\"\n}],\n");
    std::string event;
    mVolume->writeEventJson(event);
    // A bare event object with no volume or stage behind it is enough to read the components.
    // Comparing the second text with the first covers every key the writer puts out.
    cEventObject reread;
    reread.readEventJson(parseObject(asStageObject(event)));
    std::string again;
    reread.writeEventJson(again);
    EXPECT_EQ(again, event);
}

// --- HUD component -----------------------------------------------------------------------------

constexpr const char* kLayout = "Param/Hud/Event/Marker.json";

TEST_F(EvComFlagChangerTest, TheHudComponentOpensItsLayoutOnceAndPlacesAnchoredWidgets) {
    // One widget is marked 3D and the other has a fixed position, so the two show which of them
    // the component moves.
    writeData(kLayout, R"({"Huds":[{"Class":"Base","mName":"pin","HudF":"3D"},)"
                       R"({"Class":"Base","mName":"text","Position":"5,6,7"}]})");
    // The anchor has three different coordinates, so a mixed-up axis would show in the checks on
    // the pin.
    mVolume->mAttachment = Vx::cAttachment(Vec3(10.0f, 20.0f, 30.0f));
    mVolume->readEventJson(
        parseObject(std::string(R"({"Event":[{"EvCom_Hud":[{"mResourcePath":")") + kLayout + "\"}]}]}"));
    auto* hud = static_cast<cEvComHud*>(mVolume->findComponent(iEventComponent::TYPE_HUD));
    ASSERT_NE(hud, nullptr);
    std::vector<std::string> paths;
    hud->collectResources(paths);
    EXPECT_EQ(paths, std::vector<std::string>{kLayout});

    const size_t groups = mFrameworkHud->getGroups(cEvComHud::kHudList).size();
    mVolume->update(1.0f, false, true);
    // Key 0 stands for no open group.
    EXPECT_EQ(hud->mHudGroupKey, 0u) << "only while active";
    mVolume->update(1.0f, true, true);
    mVolume->update(1.0f, true, true);
    EXPECT_EQ(mFrameworkHud->getGroups(cEvComHud::kHudList).size(), groups + 1) << "opened once";
    Vx::cHudGroup* group = mFrameworkHud->findGroup(static_cast<int32_t>(hud->mHudGroupKey));
    ASSERT_NE(group, nullptr);
    const Vx::tHudBase* pin = group->findHudByName("pin");
    const Vx::tHudBase* text = group->findHudByName("text");
    ASSERT_NE(pin, nullptr);
    ASSERT_NE(text, nullptr);
    // Both the current value and the end value of the position are set, so the pin stands at the
    // anchor at once and does not glide there.
    EXPECT_EQ(pin->mPos[0].mCurrent, 10.0f);
    EXPECT_EQ(pin->mPos[2].mEnd, 30.0f);
    EXPECT_EQ(text->mPos[0].mCurrent, 5.0f) << "no flag bit 2: left where the layout puts it";

    std::string written;
    hud->writeInternal(written, 0);
    EXPECT_EQ(written, std::string("\"mResourcePath\"\t: \"") + kLayout + "\",\n");

    // The widgets go with the component; a copy opens its own.
    std::unique_ptr<iEventComponent> copy = hud->clone();
    EXPECT_TRUE(static_cast<cEvComHud&>(*copy).mPending);
    EXPECT_EQ(static_cast<cEvComHud&>(*copy).mHudGroupKey, 0u);
    // This destroys the component, so hud must not be used below. The group itself outlives it,
    // which is why the pointer can still be asked for its widgets.
    mVolume->mComponents.clear();
    EXPECT_TRUE(group->copyWidgets().empty());

    // A layout that does not open is not tried again.
    mVolume->readEventJson(
        parseObject(R"({"Event":[{"EvCom_Hud":[{"mResourcePath":"Param/Hud/None.json"}]}]})"));
    auto* missing = static_cast<cEvComHud*>(mVolume->findComponent(iEventComponent::TYPE_HUD));
    ASSERT_NE(missing, nullptr);
    const size_t before = mFrameworkHud->getGroups(cEvComHud::kHudList).size();
    mVolume->update(1.0f, true, true);
    mVolume->update(1.0f, true, true);
    EXPECT_EQ(missing->mHudGroupKey, 0u);
    EXPECT_FALSE(missing->mPending);
    // One group may be left behind by the failed open, but two updates must not leave two.
    EXPECT_LE(mFrameworkHud->getGroups(cEvComHud::kHudList).size(), before + 1);
}

}  // namespace
}  // namespace yoha::test

/*
 * Exercises an object that stands for a natural resource in the field: its icon, its event sphere
 * and what catching it does. The fixture puts rows and resources into the farming data and builds
 * objects on them. updateA() works out transparency and culling from the player and the camera,
 * and draw() then adds at most one entry to the renderer's list, so the tests call them in that
 * order. Catching goes to the item database or the paddy's populations and removes the resource
 * from the event list.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "combat/tCatchableObject.h"
#include "event/cEvComScript.h"
#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboSoil.h"
#include "farming/iSpecTanboLive.h"
#include "file/GameReadCallbacks.h"
#include "file/cResourceCsvNaturalResource.h"
#include "flow/sAction.h"
#include "game/farming/FarmingFixture.h"
#include "game/file/GameTableSupport.h"
#include "game/sound/PlayedSounds.h"
#include "graphics/sCamera.h"
#include "graphics/sRenderer.h"
#include "graphics/tCamera.h"
#include "items/cSpecDb.h"
#include "items/iDatabase.h"
#include "state/cNaturalResource.h"
#include "state/cSpecEvent.h"
#include "system/Hash.h"
#include "widget/sHud.h"

namespace yoha::test {
namespace {

using Vx::Vec3;

class CatchableObjectTest : public FarmingFixture {
protected:
    // Gives the frog a catch value of 0.1. The snail gets none here, which the frog test uses at
    // its end.
    void editTables() override { mLive.addCells({"Kaeru_Add_Catch", "0.1"}); }
    void beforeSetUp() override {
        mFile->addReadCallback(new cFileReadCbCsvTextEx());
        auto texts = [this](const std::string& path, const std::vector<std::vector<std::string>>& rows) {
            resident(path, csvTable({"Key", "Japanese", "English"}, rows));
        };
        texts(tCatchableObject::kTanboText, {{"Insect_Kaeru", "Frog", "Frog"},
                                             {"Insect_CatchLog", "~Insect~ ~Force~%", "~Insect~ ~Force~%"}});
        // The English text has the placeholder twice and the Japanese one once, so the prompt
        // checked later shows both which column was read and that each occurrence was replaced.
        texts(tCatchableObject::kEventText,
              {{"InRangeAction_ItemPickup", "Pick up ~Item~", "Pick up ~Item~ (~Item~)"}});
    }
    void TearDown() override {
        // The objects were built on resources that belong to the base fixture's data, so they go
        // first, then the renderer, and the base last.
        mObjects.clear();
        mRenderer.reset();
        FarmingFixture::TearDown();
    }

    // A resource of the kind at the position, with an item when a code is given.
    cNaturalResource& addResource(const std::string& kind, const Vec3& position = Vec3(),
                                  const std::string& itemCode = "") {
        auto row = std::make_unique<cRCNR_Data>();
        row->mName = kind;
        row->mNameHash = Vx::hashString(kind);
        if (!itemCode.empty()) row->mItemCode = Vx::hashString(itemCode);
        auto& list = mSpec->getEvent()->getNaturalResources();
        // The id comes from the number of rows before this one is stored: 100 for the first
        // resource, 101 for the next. The row must be added to mRows only afterwards.
        list.push_back(std::make_unique<cNaturalResource>(static_cast<uint32_t>(mRows.size() + 100),
                                                          row.get(), nullptr, 0, position));
        mRows.push_back(std::move(row));
        // The list holds pointers, so the reference stays good when more resources are added. It
        // ends when the resource is caught and taken off the list.
        return *list.back();
    }
    tCatchableObject& make(const cNaturalResource& resource) {
        mObjects.push_back(std::make_unique<tCatchableObject>(resource));
        return *mObjects.back();
    }
    // The list is not emptied between draws, so the tests compare the count before and after a
    // draw.
    uint16_t iconEntries() { return mRenderer->getDrawList(tCatchableObject::kDrawLayer).getCount(); }

    // Resources are given raw pointers to these rows. The member keeps them alive until the
    // fixture itself is destroyed, which is after TearDown().
    std::vector<std::unique_ptr<cRCNR_Data>> mRows;
    std::vector<std::unique_ptr<tCatchableObject>> mObjects;
    std::unique_ptr<Vx::sRenderer> mRenderer = std::make_unique<Vx::sRenderer>();
};

// The icon is opaque up to 350 and gone from 700, with a straight line between. At 525, halfway,
// 255 * 0.5 = 127.5 is cut to 127.
TEST_F(CatchableObjectTest, IconFadesWithThePlayersDistance) {
    EXPECT_EQ(tCatchableObject::alphaAt(0.0f), 255);
    EXPECT_EQ(tCatchableObject::alphaAt(350.0f), 255);
    EXPECT_EQ(tCatchableObject::alphaAt(525.0f), 127);
    EXPECT_EQ(tCatchableObject::alphaAt(700.0f), 0);
    EXPECT_EQ(tCatchableObject::alphaAt(5000.0f), 0);

    // The resource is at the origin, so the player's x below is the distance itself.
    tCatchableObject& object = make(addResource("Kaeru"));
    struct CASE_T {
        float mDistance;
        uint8_t mAlpha;
        bool mDrawn;
    };
    for (const CASE_T& c : {CASE_T{350.0f, 255, true}, CASE_T{525.0f, 127, true}, CASE_T{700.0f, 0, false}}) {
        mPlayer.setPosition(Vec3(c.mDistance, 0.0f, 0.0f));
        object.updateA();
        EXPECT_EQ(object.mAlpha, c.mAlpha) << c.mDistance;
        const uint16_t before = iconEntries();
        object.draw();
        EXPECT_EQ(iconEntries() - before, c.mDrawn ? 1 : 0) << c.mDistance;
    }
    const Vx::cDrawList& list = mRenderer->getDrawList(tCatchableObject::kDrawLayer);
    // The case at 700 drew nothing, so the last entry comes from the one at 525.
    const Vx::cDrawList::ENTRY_T& entry = list.getEntry(static_cast<uint16_t>(list.getCount() - 1));
    // The priority is in the key above its low 11 bits; dividing by 2048 drops those.
    EXPECT_EQ(entry.mKey / 2048u, tCatchableObject::kDrawPriority);
    EXPECT_EQ(entry.mpObject, &object);

    // Without a player nothing shows.
    mCharacters->getTeam(0).erase(&mPlayer);
    object.updateA();
    EXPECT_EQ(object.mAlpha, 0);
    mCharacters->getTeam(0).add(&mPlayer);
}

// The camera is at z = -500 and looks along +z. Points at -501 and -510 are behind it, one exactly
// at the camera is still kept, and 50000 to the side is out of view.
TEST_F(CatchableObjectTest, ObjectBehindTheCameraIsCulledHoweverNear) {
    Vx::sCamera cameras(1280, 720);
    Vx::tCamera camera(0);
    camera.mPosition = Vec3(0.0f, 0.0f, -500.0f);
    camera.mTarget = Vec3(0.0f, 0.0f, 0.0f);
    camera.updateMatrices();
    struct CASE_T {
        Vec3 mPosition;
        bool mCulled;
    };
    const CASE_T cases[] = {
        {Vec3(0.0f, 0.0f, 0.0f), false},    {Vec3(0.0f, 0.0f, -501.0f), true},
        {Vec3(0.0f, 0.0f, -510.0f), true},  {Vec3(0.0f, 0.0f, -500.0f), false},
        {Vec3(50000.0f, 0.0f, 0.0f), true},
    };
    for (const CASE_T& c : cases) {
        tCatchableObject& object = make(addResource("Herb", c.mPosition));
        // The player stands on the object in each case, at distance 0, so fading cannot be what
        // hides it.
        mPlayer.setPosition(c.mPosition);
        object.updateA();
        EXPECT_EQ(object.mbCulled != 0, c.mCulled) << c.mPosition.x << "," << c.mPosition.z;
        EXPECT_EQ(object.isDrawable(), !c.mCulled) << c.mPosition.x << "," << c.mPosition.z;
    }
}

TEST_F(CatchableObjectTest, HiddenByTheSceneTheDemoWorkAndTheHudButTheSphereStillSenses) {
    sAction game;
    Vx::sHud hud;
    tCatchableObject& object = make(addResource("Kaeru"));
    // The sphere is set up by start(), not by the constructor alone; its check in the loop depends
    // on this call.
    object.start();
    mPlayer.setPosition(Vec3(0.0f, 0.0f, 0.0f));
    struct CASE_T {
        const char* mLabel;
        uint32_t mScene, mDemo;
        uint8_t mAct;
        uint32_t mHud;
        bool mDrawn;
    };
    const CASE_T cases[] = {
        {"shown", 0, 0, 0, 0, true},
        {"stage hidden", 0x40, 0, 0, 0, false},
        {"other scene bits", 0x80, 0, 0, 0, true},
        {"demo", 0, 1, 0, 0, false},
        {"working", 0, 0, 3, 0, false},
        {"HUD hidden", 0, 0, 0, Vx::sHud::kGlobalHide, false},
        {"HUD texts hidden only", 0, 0, 0, Vx::sHud::kGlobalHideTexts, true},
    };
    for (const CASE_T& c : cases) {
        // All four sources are written for each case, including the zeros, so nothing carries over
        // from the case before. Each hidden row sets just one of them, which shows that one is
        // enough.
        game.mScene.mSceneFlags = c.mScene;
        game.mDemo.mFlags = c.mDemo;
        mPlayer.mAct = c.mAct;
        hud.mGlobalFlags = c.mHud;
        object.updateA();
        const uint16_t before = iconEntries();
        object.draw();
        EXPECT_EQ(iconEntries() - before, c.mDrawn ? 1 : 0) << c.mLabel;
        // The sphere senses the player whatever the icon does.
        EXPECT_TRUE(object.mSphere.contains(mPlayer.getPosition())) << c.mLabel;
    }
    game.mDemo.mFlags = 0;
    mPlayer.mAct = 0;
}

TEST_F(CatchableObjectTest, StartGivesTheSphereItsScriptAndTheInsectPrompt) {
    tCatchableObject& frog = make(addResource("Kaeru", Vec3(10.0f, 20.0f, 30.0f)));
    // The radius is 100 from construction and grows to 150 only in start(), so an object that was
    // updated but not started still has the small sphere.
    EXPECT_EQ(frog.mSphere.mRadius, 100.0f);
    frog.updateA();
    frog.start();
    EXPECT_EQ(frog.mSphere.mRadius, 150.0f);
    auto* script = dynamic_cast<cEvComScript*>(frog.mSphere.findComponent(iEventComponent::TYPE_SCRIPT));
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->mPath, tCatchableObject::kScriptPath);
    EXPECT_EQ(script->mSwitch, 3);
    EXPECT_EQ(script->mLimitFlag & 0x08, 0x08);
    // Every "~Item~" is replaced, in the current language's column.
    EXPECT_EQ(script->getPromptText(), "Pick up Frog (Frog)");
    // On the ground (no stage: height 0) under the object.
    EXPECT_EQ(frog.mSphere.getVolumePosition(), Vec3(10.0f, 0.0f, 30.0f));
    EXPECT_EQ(frog.mMatrix.getTranslation(), Vec3(10.0f, 20.0f, 30.0f));

    tCatchableObject& herb = make(addResource("Herb"));
    herb.start();
    auto* plain = dynamic_cast<cEvComScript*>(herb.mSphere.findComponent(iEventComponent::TYPE_SCRIPT));
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->getPromptText().empty()) << "no insect, no prompt of its own";
}

// The half size swings by 2 around 10. The 200 sampled frames must come within 0.01 of both ends,
// so a much slower pulse would fail here.
TEST_F(CatchableObjectTest, IconPulsesBetweenEightAndTwelveAroundAPointAboveTheObject) {
    float low = 100.0f, high = 0.0f;
    for (int frame = 0; frame < 200; ++frame) {
        const float half = tCatchableObject::iconHalfSize(static_cast<float>(frame));
        low = std::min(low, half);
        high = std::max(high, half);
    }
    EXPECT_NEAR(low, 8.0f, 0.01f);
    EXPECT_NEAR(high, 12.0f, 0.01f);
    // Corners go around the square from the upper left: centre minus right plus up gives (0 - 10,
    // 20 + 10) = (-10, 30), then upper right, lower right and lower left.
    const auto corners = tCatchableObject::iconCorners(Vec3(0.0f, 20.0f, 0.0f), Vec3(1.0f, 0.0f, 0.0f),
                                                       Vec3(0.0f, 1.0f, 0.0f), 10.0f);
    EXPECT_EQ(corners[0], Vec3(-10.0f, 30.0f, 0.0f));
    EXPECT_EQ(corners[1], Vec3(10.0f, 30.0f, 0.0f));
    EXPECT_EQ(corners[2], Vec3(10.0f, 10.0f, 0.0f));
    EXPECT_EQ(corners[3], Vec3(-10.0f, 10.0f, 0.0f));
}

TEST_F(CatchableObjectTest, CatchingAnItemAddsOneUnitAndRemovesTheResource) {
    PlayedSounds sounds(900);
    iDatabase* herbItem = mSpec->getDb()->registDatabase(makeDatabaseEntry(0, "Herb_A", 0));
    cNaturalResource& herb = addResource("Herb", Vec3(1.0f, 2.0f, 3.0f), "Herb_A");
    // This code is never registered in the item database. Its catch must fail before anything
    // changes: no sound and no removal.
    cNaturalResource& unknown = addResource("Herb", Vec3(), "Herb_Missing");
    auto& list = mSpec->getEvent()->getNaturalResources();
    const size_t count = list.size();

    tCatchableObject& unknownObject = make(unknown);
    EXPECT_FALSE(unknownObject.catchObject());
    EXPECT_EQ(list.size(), count) << "an unknown item keeps the resource";
    EXPECT_TRUE(sounds.played().empty());

    tCatchableObject& herbObject = make(herb);
    EXPECT_TRUE(herbObject.catchObject());
    EXPECT_EQ(mSpec->getDb()->getItemCount(herbItem), 1u);
    EXPECT_EQ(sounds.played(), std::vector<uint16_t>{839});
    // Only the caught resource goes; the unknown one stays in the list. The object outlives its
    // resource, so another catch has to report failure without adding a second unit.
    EXPECT_EQ(list.size(), count - 1);
    // A second catch finds no resource.
    EXPECT_FALSE(herbObject.catchObject());
    EXPECT_EQ(mSpec->getDb()->getItemCount(herbItem), 1u);
}

TEST_F(CatchableObjectTest, CatchingAFrogRaisesThePaddysFrogsAndLogsIt) {
    sAction game;
    PlayedSounds sounds(900);
    cSpecTanboSoil* soil = mSpec->getTanbo()->getSoil();
    ASSERT_NE(soil, nullptr);
    iSpecTanboLive* frogs = soil->getLive(2);
    ASSERT_NE(frogs, nullptr);
    // Close enough to the top that the catch value would overshoot: 0.95 + 0.1 = 1.05 has to be
    // held at 1.0, which the log then shows as 100%.
    frogs->mPopulation = 0.95;
    // Remembered to show that catching a frog raises the frogs' population and leaves the snails'
    // alone.
    const double snails = soil->getLive(0)->mPopulation;

    tCatchableObject& object = make(addResource("Kaeru"));
    const size_t messages = game.mMsgLog.mMessages.size();
    EXPECT_TRUE(object.catchObject());
    EXPECT_EQ(frogs->mPopulation, 1.0);
    EXPECT_EQ(soil->getLive(0)->mPopulation, snails);
    // The insect's sound differs from the 839 played for an item.
    EXPECT_EQ(sounds.played(), std::vector<uint16_t>{840});
    ASSERT_EQ(game.mMsgLog.mMessages.size(), messages + 1);
    // Both placeholders of the log text are filled: the insect's name in the current language and
    // the new population as a percentage, not the amount added.
    EXPECT_EQ(game.mMsgLog.mMessages.back()->mText, "Frog 100%");
    EXPECT_EQ(static_cast<uint32_t>(game.mMsgLog.mMessages.back()->mColour), 0xFF40FF40u);
    EXPECT_TRUE(mSpec->getEvent()->getNaturalResources().empty());

    // A snail without a catch value changes nothing but still leaves the list.
    soil->getLive(0)->mPopulation = 0.5;
    tCatchableObject& snail = make(addResource("Tanishi"));
    EXPECT_TRUE(snail.catchObject());
    EXPECT_EQ(soil->getLive(0)->mPopulation, 0.5);
}

}  // namespace
}  // namespace yoha::test

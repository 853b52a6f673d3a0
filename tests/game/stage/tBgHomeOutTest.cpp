#include "stage/tBgHomeOut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "combat/tCatchableObject.h"
#include "event/cEvComFx.h"
#include "event/cEvComScript.h"
#include "event/cEventObject.h"
#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboSoil.h"
#include "farming/cSpecTanboWater.h"
#include "farming/iSpecTanboLive.h"
#include "file/cResourceCsvNaturalResource.h"
#include "game/stage/StageTestSupport.h"
#include "game/stage/VillageFixture.h"
#include "graphics/sTexture.h"
#include "items/cSpecDb.h"
#include "items/iSkill.h"
#include "items/iSkillDatabase.h"
#include "sConfig.h"
#include "stage/cBgObjectModel.h"
#include "stage/cBgSeasonHome.h"
#include "stage/tBg.h"
#include "state/cNaturalResource.h"
#include "state/cSpecEvent.h"
#include "system/sTask.h"
#include "widget/tHudFont.h"

namespace yoha::test {
namespace {

// Only a live village outdoor stage is taken as one; it carries the paddy (kind 0, default
// size) and its soil.
TEST(BgHomeOutTest, AsHomeOutAcceptsOnlyALiveVillageStage) {
    EXPECT_EQ(tBgHomeOut::asHomeOut(nullptr), nullptr);
    const std::unique_ptr<cBgDatabase> field = makeStageDatabase("Dungeon");
    tBg dungeon(*field);
    EXPECT_FALSE(dungeon.isHomeOut());
    EXPECT_EQ(tBgHomeOut::asHomeOut(&dungeon), nullptr);

    const std::unique_ptr<cBgDatabase> village = makeStageDatabase("Home");
    tBgHomeOut home(*village);
    EXPECT_EQ(home.getName(), "Home");
    EXPECT_EQ(tBgHomeOut::asHomeOut(&home), &home) << "a new task counts as live";
    ASSERT_NE(home.getTanbo(), nullptr);
    ASSERT_NE(home.getSoil(), nullptr);
    EXPECT_EQ(home.getTanbo()->getKind(), tTanbo::KIND_PADDY);
    EXPECT_EQ(home.getTanbo()->getSize().x, 1000.0f);
    EXPECT_EQ(home.getTanbo()->getSize().y, 1000.0f);
    home.kill();
    EXPECT_EQ(tBgHomeOut::asHomeOut(&home), nullptr);

    // A size of its own is kept.
    EXPECT_EQ(tTanbo(tTanbo::KIND_SEEDLING_BOX, Vx::Vec2{200.0f, 100.0f}).getSize().x, 200.0f);
}

// The water surface's requests wait in order; a paddy left running keeps only the latest.
TEST(BgHomeOutTest, WaterSurfaceRequestsAreKeptBounded) {
    tTanbo paddy(tTanbo::KIND_PADDY);
    for (int i = 0; i < 100; ++i) paddy.addWaterEffect("clw%", 30, static_cast<float>(i), 1.0f, 1.0f);
    ASSERT_EQ(paddy.getWaterEffects().size(), 64u);
    EXPECT_EQ(paddy.getWaterEffects().front().mStrength, 36.0f);
    EXPECT_EQ(paddy.getWaterEffects().back().mStrength, 99.0f);
    paddy.clearWaterEffects();
    EXPECT_TRUE(paddy.getWaterEffects().empty());
}

// --- the village stage as the loader builds it ---

class tBgHomeOutVillageTest : public VillageFixture {
protected:
    cSpecTanbo& paddy() const { return *mSpec->getTanbo(); }
    void setWater(float volume, double algae = 0.0) {
        paddy().getWater()->mVolume = volume;
        paddy().getSoil()->getLive(iSpecTanboLive::KIND_AOMIDORO)->mPopulation = algae;
    }
    void setWeather(uint8_t weather) {
        mDate->mClimates[0].mWeather = weather;
        mDate->mClimates[1].mWeather = weather;
        mDate->mWeatherBlend = 1.0f;
        mDate->mForceWeather = 255;
    }
    // The current and next time-of-day periods and the blend between them.
    void setPeriods(uint8_t current, uint8_t next, float blend) {
        mDate->mTimeRange = Vx::cRangeValue<unsigned char>(current, next);
        mDate->mTimeRangeBlend = blend;
    }
    void learnSoilworkSkill(const std::string& code) {
        cSpecDb& db = *mSpec->getDb();
        const iDatabase* entry = db.registDatabase(std::make_unique<cSkillSoilworkDatabase>(code, 0));
        db.mSkills.push_back(std::make_unique<cSkillSoilwork>(entry, db.newHandle()));
        auto* skill = static_cast<cSkillSoilwork*>(db.mSkills.back().get());
        skill->mLevel = 0;
        skill->mbActive = true;
    }
};

// The rice at the field origin, the soil 12 below, the water's settings, the environment
// spheres, the paddy events, the racks hidden, a gate for each gate object, and the wheel's
// joint at rest.
TEST_F(tBgHomeOutVillageTest, LoadPlacesThePaddyAndFindsItsObjects) {
    residentMeshModel(kRackModel, {"Pole", "Ine_Set_A"});
    residentMeshModel(kWheelModel, {"Wheel"}, {"Root", tBgHomeOut::kWheelJoint});
    residentMeshModel(kPlainModel, {"Rock"});
    using tools::StageJson;
    tBgHomeOut& village = loadVillage(
        {kRackModel, kWheelModel, kPlainModel},
        {modelObject("Hasa01", 0), modelObject("Rock", 2), modelObject("BigHasa", 0), modelObject("ToiIn", 2),
         modelObject("ToiIn_Event", 2), modelObject("ToiOut", 2), modelObject("Suisha", 1)},
        {{"Water", StageJson::list({tools::toObject({{"mWaveHeight", "3"}, {"mSize", "1000,800"}})})},
         {"WaterHigh", StageJson::list({tools::toObject({{"mAlpha", "0.5"}})})}});

    ASSERT_NE(village.getTanbo(), nullptr);
    EXPECT_EQ(village.getTanbo()->mPosition, Vx::Vec3(0, 2024, 0));
    EXPECT_EQ(village.getTanbo()->mWorld.getTranslation(), Vx::Vec3(0, 2024, 0));
    EXPECT_EQ(village.getSoil()->mWorld.getTranslation(), Vx::Vec3(0, 2012, 0));
    EXPECT_EQ(village.getSoil()->mInverseWorld.getTranslation(), Vx::Vec3(0, -2012, 0));

    tWaterFlat& water = *village.getWater();
    EXPECT_EQ(water.mPosition, Vx::Vec3(0, 2024, 0)) << "at the rice until the first second update";
    EXPECT_EQ(water.getSize(), Vx::Vec2(1000, 800));
    EXPECT_EQ(water.mWaveHeight, 3.0f);
    EXPECT_EQ(water.getDrawnWaveHeight(), 0.0f) << "the flat water ignores its wave height";
    EXPECT_EQ(water.mAlpha, 1.0f) << "WaterHigh only at quality 1";
    EXPECT_EQ(water.mTextureIds[iWater::TEXTURE_ALGA_MASK],
              Vx::sTexture::nameToId(tBgHomeOut::kAlgaTextures[3]));
    // The pause menu's close reads the settings again, now at quality 1.
    sConfig config;
    config.mTanboQuality = 1;
    ASSERT_TRUE(village.hasResumeHook());
    for (const auto& hook : mAction->mResumeHooks) {
        if (hook) hook();
    }
    EXPECT_EQ(water.mAlpha, 0.5f);

    const auto& spheres = tBgHomeOut::getEnvSpheres();
    EXPECT_EQ(spheres[0][0], Vx::sTexture::nameToId("Model/Bg/Mura/Soto/Mura_EnvS/Dawn_Sun_EnvSphere.zktex"));
    EXPECT_EQ(spheres[7][2],
              Vx::sTexture::nameToId("Model/Bg/Mura/Soto/Mura_EnvS/Night_Bla_EnvSphere.zktex"));
    EXPECT_EQ(spheres[4][1],
              Vx::sTexture::nameToId("Model/Bg/Mura/Soto/Mura_EnvS/SunsetY_Clo_EnvSphere.zktex"));
    EXPECT_EQ(village.getLastPeriod(), 0xFF);

    const auto* box = dynamic_cast<const cEventBox*>(village.getPaddyEvent());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->mSize, Vx::Vec3(500, 250, 500));
    EXPECT_EQ(box->getVolumePosition(), Vx::Vec3(0, 2044, 0));
    ASSERT_NE(box->mScript, nullptr);
    EXPECT_EQ(box->mScript->mSwitch, 2);
    for (size_t i = 0; i < 3; ++i) {
        const cEventObject* event = village.getPaddyEventAt(i);
        ASSERT_NE(event, nullptr);
        ASSERT_NE(event->mScript, nullptr);
        EXPECT_EQ(event->mScript->mPath, tBgHomeOut::kPaddyScripts[i]);
        if (i > 0) {
            EXPECT_EQ(event->getShape(), cEventObject::SHAPE_POINT);
        }
    }

    ASSERT_EQ(village.getRacks().size(), 2u) << "every name holding Hasa, in list order";
    EXPECT_EQ(village.getRacks()[1].mIndex, 1);
    EXPECT_EQ(village.getRacks()[1].mpObject->getName(), "BigHasa");
    for (const cBgHasa& rack : village.getRacks()) EXPECT_TRUE(rack.mpObject->isForcedOff());
    // The paddy's own steps hang and take bundles through the same racks.
    const tTanbo* field = village.getTanbo();
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(field->mRacks.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(field->mRacks[i].mIndex, village.getRacks()[i].mIndex);
        EXPECT_EQ(field->mRacks[i].mpObject, village.getRacks()[i].mpObject);
    }
    ASSERT_EQ(village.getGates().size(), 2u) << "a gate without its event object still works";
    EXPECT_EQ(village.getGates()[0]->mIndex, 0);
    EXPECT_EQ(village.getGates()[1]->mpEvent, nullptr);
    EXPECT_EQ(village.getLightStand(), nullptr);

    const tBgHomeOut::WATER_WHEEL_T& wheel = village.getWaterWheel();
    ASSERT_NE(wheel.mpModel, nullptr);
    ASSERT_GE(wheel.mJoint, 0);
    const float* local = wheel.mpModel->getModel()->getJoint(static_cast<uint32_t>(wheel.mJoint)).local;
    EXPECT_EQ(wheel.mRest, Vx::Quaternion(local[4], local[5], local[6], local[7]));
}

// Water height, shallowness, visibility and algae from the paddy in the second update; the
// reflection pair follows the weather only at a period change.
TEST_F(tBgHomeOutVillageTest, WaterFollowsThePaddy) {
    struct CASE_T {
        float mVolume;
        float mHeight;
        float mShallow;
        bool mbVisible;
    };
    const CASE_T cases[] = {
        {0.02f, 2020.0f, 0.352f, true}, {0.0f, 2019.0f, 0.0f, false},  {1.5f, 2069.0f, 1.0f, true},
        {0.5f, 2044.0f, 1.0f, true},    {-0.2f, 2019.0f, 0.0f, false},
    };
    tBgHomeOut& village = loadVillage({}, {});
    tWaterFlat& water = *village.getWater();
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mVolume);
        setWater(c.mVolume, 0.5);
        village.updateB();
        EXPECT_FLOAT_EQ(water.mPosition.y, c.mHeight);
        EXPECT_EQ(water.mWorld.getTranslation(), Vx::Vec3(0, c.mHeight, 0));
        EXPECT_NEAR(water.mShallow, c.mShallow, 1e-6f);
        EXPECT_EQ(water.mbVisible, c.mbVisible);
        EXPECT_NEAR(water.mAlgae, (1.0f - std::pow(0.5f, 3.5f)) * 1.5f - 1.0f, 1e-6f);
    }
    EXPECT_FLOAT_EQ(tBgHomeOut::calcWater(0.0f, 0.0f).mAlgae, -1.0f);
    EXPECT_FLOAT_EQ(tBgHomeOut::calcWater(0.0f, 1.0f).mAlgae, 0.5f);

    const auto& spheres = tBgHomeOut::getEnvSpheres();
    setWeather(cSpecDate::WEATHER_SUN);
    setPeriods(2, 3, 0.25f);
    village.updateB();
    EXPECT_EQ(water.mReflectionTextures[0], spheres[2][0]);
    EXPECT_EQ(water.mReflectionTextures[1], spheres[3][0]);
    EXPECT_FLOAT_EQ(water.mReflectionBlend, 0.25f);
    setWeather(cSpecDate::WEATHER_SNOW);
    village.updateB();
    EXPECT_EQ(water.mReflectionTextures[1], spheres[3][0]) << "the weather waits for the next period";
    setPeriods(3, 4, 0.5f);
    village.updateB();
    EXPECT_EQ(water.mReflectionTextures[0], spheres[3][0]) << "the fading sphere keeps the old column";
    EXPECT_EQ(water.mReflectionTextures[1], spheres[4][2]) << "snow shares the rain column";
    EXPECT_EQ(village.getReflectionWeather(), 2);
    EXPECT_EQ(village.getPrevReflectionWeather(), 0);
}

// In step 7 and 8 a rack shows its rice sets up to its fill count and its event object is on
// only while the rice dries; in any other step it is hidden. The mesh table is looked up on
// the first frame only.
TEST_F(tBgHomeOutVillageTest, RacksShowTheirRiceSets) {
    tBgHomeOut& village = loadFullVillage(2);
    auto& rack = static_cast<cBgObjectModel&>(*village.getRacks()[0].mpObject);
    rack.mpEventObject = std::make_unique<cEventObject>(&rack, cEventObject::OWNER_BG);
    // The first frame: the models make their options, then the objects take their mesh states.
    village.updateA();
    village.updateB();
    ASSERT_EQ(rack.mMeshStates.size(), 5u);
    village.updateRacks();
    const auto& meshes = tBgHomeOut::getRackMeshes();
    ASSERT_EQ(meshes, (std::array<int32_t, 4>{1, 2, 3, 4}));
    struct CASE_T {
        uint8_t mStep;
        uint8_t mCount;
        bool mbShown;
        bool mbSetA, mbSetB;
        bool mbEventOn;
    };
    const CASE_T cases[] = {
        {7, 1, true, true, false, false}, {8, 2, true, true, true, true},   {8, 0, true, false, false, true},
        {7, 2, true, true, true, false},  {9, 2, false, true, true, false}, {0, 1, false, true, true, false},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(::testing::Message() << "step " << int(c.mStep) << " count " << int(c.mCount));
        paddy().mCurrentSoilwork = c.mStep;
        paddy().getSoil()->HasaInataba[0] = c.mCount;
        village.updateRacks();
        EXPECT_EQ(rack.isForcedOff(), !c.mbShown);
        if (!c.mbShown) continue;
        const auto hidden = [&rack](int32_t mesh) {
            return (rack.mMeshStates[static_cast<size_t>(mesh)].mFlags & 1u) != 0;
        };
        EXPECT_EQ(hidden(meshes[0]), !c.mbSetA);
        EXPECT_EQ(hidden(meshes[1]), !c.mbSetA);
        EXPECT_EQ(hidden(meshes[2]), !c.mbSetB);
        EXPECT_EQ(hidden(meshes[3]), !c.mbSetB);
        EXPECT_FALSE(rack.mMeshStates[0].mFlags & 1u) << "the pole is never touched";
        EXPECT_EQ((rack.mpEventObject->mSettingsFlags & 1u) == 0, c.mbEventOn);
    }
}

// A rack model without the B set leaves those meshes alone (index -1) and still shows set A.
TEST_F(tBgHomeOutVillageTest, MissingRackMeshesAreSkipped) {
    residentMeshModel(kRackModel, {"Ine_Set_A", "Himo_A"});
    tBgHomeOut& village = loadVillage({kRackModel}, {modelObject("Hasa00", 0)});
    village.updateA();
    village.updateB();
    paddy().mCurrentSoilwork = 8;
    paddy().getSoil()->HasaInataba[0] = 2;
    village.updateRacks();
    EXPECT_EQ(tBgHomeOut::getRackMeshes(), (std::array<int32_t, 4>{0, 1, -1, -1}));
    const auto& rack = static_cast<const cBgObjectModel&>(*village.getRacks()[0].mpObject);
    EXPECT_FALSE(rack.isForcedOff());
    EXPECT_EQ(rack.mMeshStates[0].mFlags & 1u, 0u);
    EXPECT_EQ(rack.mMeshStates[1].mFlags & 1u, 0u);
}

// The mesh table is the village's first frame's: frames that run before the frame loop clears
// the stage's first-frame state (a loop that has not reached its third update, or one that
// never runs it) do not look the names up again, even when the first rack's model changed.
TEST_F(tBgHomeOutVillageTest, RackMeshesAreLookedUpOncePerVillage) {
    residentMeshModel(kRackModel, {"Pole", "Ine_Set_A", "Himo_A", "Ine_Set_B", "Himo_B"});
    residentMeshModel(kPlainModel, {"Himo_B"});
    tBgHomeOut& village = loadVillage({kRackModel, kPlainModel}, {modelObject("Hasa00", 0)});
    ASSERT_TRUE(village.getStageState() & tBg::STATE_FIRST_FRAME);
    village.updateA();
    village.updateB();
    const std::array<int32_t, 4> found{1, 2, 3, 4};
    ASSERT_EQ(tBgHomeOut::getRackMeshes(), found);
    auto& rack = static_cast<cBgObjectModel&>(*village.getRacks()[0].mpObject);
    rack.mModelHash = Vx::hashPath(kPlainModel);
    ASSERT_TRUE(village.getStageState() & tBg::STATE_FIRST_FRAME);
    for (int frame = 0; frame < 3; ++frame) {
        village.updateA();
        village.updateB();
    }
    EXPECT_EQ(tBgHomeOut::getRackMeshes(), found);
}

// The swing band's bounds and the label's text.
TEST_F(tBgHomeOutVillageTest, WaterInfoText) {
    struct CASE_T {
        float mDifference;
        const char* mSwing;
    };
    const CASE_T cases[] = {{-3.0f, "Cool"}, {-4.0f, "Cold"},  {-9.0f, "Cold"},
                            {-2.0f, "Cool"}, {0.0f, "Normal"}, {1.5f, "Warm"},
                            {2.0f, "Warm"},  {5.0f, "Hot"},    {2.01f, "Hot"}};
    for (const CASE_T& c : cases) {
        EXPECT_STREQ(tBgHomeOut::kSwingNames[tBgHomeOut::swingBand(c.mDifference)], c.mSwing)
            << c.mDifference;
    }
    EXPECT_EQ(
        tBgHomeOut::makeWaterInfoText("Water ~Volume~% ~WaterTemperature~ ~Volume~", 0.239f, "21.5C", "Warm"),
        "Water 23% 21.5C(Warm) ~Volume~");
    EXPECT_EQ(tBgHomeOut::makeWaterInfoText("~Volume~", 1.0f, "", ""), "100");
}

// The label appears over the gate where the heroine stands, only with the skill, keeps its
// place while she stays at a gate and goes when she leaves them.
TEST_F(tBgHomeOutVillageTest, WaterInfoLabelAtTheActiveGate) {
    tBgHomeOut& village = loadFullVillage(0);
    ASSERT_EQ(village.getGates().size(), 2u);
    village.updateWaterInfoLabel(1);
    EXPECT_EQ(village.getWaterInfoLabel(), 0u) << "without Ikusei_WaterInfo";

    learnSoilworkSkill(tBgHomeOut::kWaterInfoSkill);
    village.updateWaterInfoLabel(1);
    const uint32_t id = village.getWaterInfoLabel();
    ASSERT_NE(id, 0u);
    auto* label = dynamic_cast<Vx::tHudFont*>(mHud->findHudByHash(id));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->mAttachment.getPosition(), Vx::Vec3(-430, 2050, -300));
    EXPECT_EQ(label->mHudF & 0x5000u, 0x5000u);
    EXPECT_EQ(label->DrawPriority, 4129);
    EXPECT_EQ(label->mAlign, 3);
    EXPECT_EQ(label->mColor[0].mMode, Vx::iEasing::Loop);
    EXPECT_EQ(label->mColor[0].mEnd, Vx::Color(0xFF90BCFFu));
    village.updateWaterInfoLabel(0);
    EXPECT_EQ(village.getWaterInfoLabel(), id) << "the label stays where it was made";
    EXPECT_EQ(label->mAttachment.getPosition(), Vx::Vec3(-430, 2050, -300));
    village.updateWaterInfoLabel(0xFF);
    EXPECT_EQ(village.getWaterInfoLabel(), 0u);
    EXPECT_EQ(label->getState(), Vx::Task::STATE_DYING);
    village.updateWaterInfoLabel(0);
    ASSERT_NE(village.getWaterInfoLabel(), 0u);
    EXPECT_EQ(dynamic_cast<Vx::tHudBase*>(mHud->findHudByHash(village.getWaterInfoLabel()))
                  ->mAttachment.getPosition(),
              Vx::Vec3(430, 2050, 300));
}

// The wheel turns 0.06 times a second about its joint's X axis, starts its splash and its two
// sounds (registered with the scene), and stops them when the stage is killed.
TEST_F(tBgHomeOutVillageTest, WaterWheelTurnsAndSounds) {
    tBgHomeOut& village = loadFullVillage(0);
    const tBgHomeOut::WATER_WHEEL_T& wheel = village.getWaterWheel();
    ASSERT_NE(wheel.mpObject, nullptr);
    wheel.mpObject->setState(iBgObject::STATE_ACTIVE);
    for (int i = 0; i < 30; ++i) village.updateA();
    village.updateWaterWheel();
    const float* local = wheel.mpModel->getModel()->getJoint(static_cast<uint32_t>(wheel.mJoint)).local;
    const float a = village.getElapsedTime() * (-6.2831855f / 60.0f * 0.06f);
    EXPECT_GT(village.getElapsedTime(), 0.0f);
    EXPECT_NEAR(local[4], std::sin(a * 0.5f), 1e-5f) << "rest is the identity";
    EXPECT_NEAR(local[7], std::cos(a * 0.5f), 1e-5f);

    ASSERT_NE(wheel.mSplash, 0u);
    EXPECT_NE(mEffects->findGroup(wheel.mSplash), nullptr);
    EXPECT_EQ(countPlaying(974), 1u);
    EXPECT_EQ(countPlaying(973), 1u);
    const std::vector<int32_t> keys = village.getScene()->getAudioKeys();
    for (int32_t channel : wheel.mChannels) {
        EXPECT_NE(std::find(keys.begin(), keys.end(), channel), keys.end());
        Vx::cAudioChannel* live = mSounds->engine->findChannel(channel);
        ASSERT_NE(live, nullptr);
        ASSERT_NE(live->getEmitter(), nullptr);
    }
    village.updateWaterWheel();
    EXPECT_EQ(countPlaying(974), 1u) << "held channels are not played again";

    const uint32_t splash = wheel.mSplash;
    village.kill();
    EXPECT_EQ(mEffects->findGroup(splash) == nullptr || mEffects->findGroup(splash)->isKilled(), true);
    EXPECT_EQ(wheel.mChannels, (std::array<int32_t, 2>{0, 0}));
}

// The distance music's volume: full at the point, (1 - t)^exponent inside the radius, silent
// outside; a radius below 1e-5 never divides and gives silence.
TEST_F(tBgHomeOutVillageTest, DistanceMusicVolume) {
    struct CASE_T {
        float mDistance, mRadius, mExponent, mVolume;
    };
    const CASE_T cases[] = {{0, 100, 2, 1},   {50, 100, 2, 0.25f}, {50, 100, 1, 0.5f},
                            {150, 100, 1, 0}, {10, 0, 1, 0},       {10, 1e-6f, 1, 0},
                            {0, 0, 1, 0},     {10, -5, 1, 0},      {25, 100, 0, 1}};
    for (const CASE_T& c : cases) {
        EXPECT_FLOAT_EQ(tBgHomeOut::calcDistanceMusicVolume(c.mDistance, c.mRadius, c.mExponent), c.mVolume)
            << c.mDistance << " " << c.mRadius << " " << c.mExponent;
    }
    tBgHomeOut& village = loadVillage({}, {});
    village.setMusicPoint(1, 2, 3, 500, 2);
    village.setMusicPoint(9, 9, 9, 9, 9);
    ASSERT_NE(village.getMusicPoint(), nullptr);
    EXPECT_EQ(village.getMusicPoint()->mPosition, Vx::Vec3(1, 2, 3)) << "an existing point stays";
    village.clearMusicPoint();
    EXPECT_EQ(village.getMusicPoint(), nullptr);
}

// Plums sit on the plum trees by their number, raised 100; without a tree they are not shown;
// the kind 0x0E5C9899 is never shown here; other kinds stay where they were stored.
TEST_F(tBgHomeOutVillageTest, CatchablesOnThePlumTrees) {
    residentMeshModel(kPlumModel, {"Tree"});
    residentMeshModel(kPlainModel, {"Rock"});
    tBgHomeOut& village = loadVillage({kPlumModel, kPlainModel},
                                      {modelObject("Ume0", 0, "100,0,0"), modelObject("Rock", 1, "5,5,5"),
                                       modelObject("Ume1", 0, "200,0,0")});
    std::vector<std::unique_ptr<cRCNR_Data>> rows;
    std::vector<std::unique_ptr<cNaturalResource::_ZONE_DATA_T>> zones;
    const auto add = [&](uint32_t kind, uint8_t number, const Vx::Vec3& at) {
        rows.push_back(std::make_unique<cRCNR_Data>());
        rows.back()->mNameHash = kind;
        zones.push_back(std::make_unique<cNaturalResource::_ZONE_DATA_T>());
        zones.back()->mBgNameHash = Vx::hashString("Field");
        mSpec->getEvent()->getNaturalResources().push_back(std::make_unique<cNaturalResource>(
            number + 1u, rows.back().get(), zones.back().get(), number, at));
    };
    add(tBgHomeOut::kKindUme, 3, Vx::Vec3(0, 0, 0));
    add(tBgHomeOut::kKindHidden, 0, Vx::Vec3(0, 0, 0));
    add(Vx::hashString("Tonbo"), 0, Vx::Vec3(7, 8, 9));
    add(tBgHomeOut::kKindUme, 4, Vx::Vec3(0, 0, 0));
    village.createCatchables();
    std::vector<tCatchableObject*>& catchables = village.getCatchables();
    ASSERT_EQ(catchables.size(), 3u);
    EXPECT_EQ(catchables[0]->mPosition, Vx::Vec3(200, 100, 0)) << "3 mod 2 is the second tree";
    EXPECT_EQ(catchables[1]->mPosition, Vx::Vec3(7, 8, 9));
    EXPECT_EQ(catchables[2]->mPosition, Vx::Vec3(100, 100, 0));
}

TEST_F(tBgHomeOutVillageTest, PlumsWithoutATreeAreNotShown) {
    tBgHomeOut& village = loadVillage({}, {});
    cRCNR_Data row;
    row.mNameHash = tBgHomeOut::kKindUme;
    cNaturalResource::_ZONE_DATA_T zone;
    zone.mBgNameHash = Vx::hashString("Field");
    mSpec->getEvent()->getNaturalResources().push_back(
        std::make_unique<cNaturalResource>(1u, &row, &zone, 0, Vx::Vec3()));
    village.createCatchables();
    EXPECT_TRUE(village.getCatchables().empty());
    mSpec->getEvent()->getNaturalResources().clear();
}

// Entering winter kills the insects' effects of the village objects; leaving it starts them.
TEST_F(tBgHomeOutVillageTest, WinterInsects) {
    residentMeshModel(kPlainModel, {"Rock"});
    tBgHomeOut& village = loadVillage({kPlainModel}, {modelObject("Bush", 0), modelObject("Other", 0)});
    iBgObject& bush = *village.getObjects()[0];
    bush.mpEventObject = std::make_unique<cEventObject>(&bush, cEventObject::OWNER_BG);
    bush.mpEventObject->addComponent(
        std::make_unique<cEvComFx>(bush.mpEventObject.get(), tBgHomeOut::kHamushiEffect));
    iBgObject& other = *village.getObjects()[1];
    other.mpEventObject = std::make_unique<cEventObject>(&other, cEventObject::OWNER_BG);
    other.mpEventObject->addComponent(
        std::make_unique<cEvComFx>(other.mpEventObject.get(), tBgHomeOut::kWheelSplash));
    auto& insects = static_cast<cEvComFx&>(*bush.mpEventObject->findComponent(iEventComponent::TYPE_FX));
    auto& splash = static_cast<cEvComFx&>(*other.mpEventObject->findComponent(iEventComponent::TYPE_FX));
    insects.spawnEffect();
    splash.spawnEffect();
    ASSERT_TRUE(insects.hasLiveEffect());
    for (int8_t season : {2, 3}) {
        mDate->mDate.mMonth = season;
        village.createSeason();
    }
    EXPECT_FALSE(insects.hasLiveEffect()) << "winter came";
    EXPECT_TRUE(splash.hasLiveEffect()) << "other effects are left alone";
    mDate->mDate.mMonth = 0;
    village.createSeason();
    EXPECT_TRUE(insects.hasLiveEffect()) << "spring starts them again";
    EXPECT_EQ(insects.mGroupIds.size(), 1u);
    ASSERT_FALSE(village.getScene()->mSeasons.empty());
    EXPECT_NE(dynamic_cast<const cBgSeasonHomeOutSpring*>(village.getScene()->mSeasons.back().get()),
              nullptr);
}

// Kill: the paddy's tasks are killed, the wheel stops, the god rays go off, the resume
// callback is removed and the distance music stops.
TEST_F(tBgHomeOutVillageTest, StartAndKill) {
    tBgHomeOut& village = loadFullVillage(1);
    village.start();
    EXPECT_TRUE(mGodRay->isEnabled());
    tTanbo* rice = village.getTanbo();
    tWaterFlat* water = village.getWater();
    Vx::cAudioChannel* music = mSounds->front->play(1, tBgHomeOut::kDistanceMusic);
    ASSERT_NE(music, nullptr);
    const int32_t musicKey = music->getSerial();
    int resumed = 0;
    mAction->mResumeHooks.push_back([&resumed] { ++resumed; });
    village.kill();
    EXPECT_EQ(rice->getState(), Vx::Task::STATE_DYING);
    EXPECT_EQ(water->getState(), Vx::Task::STATE_DYING);
    EXPECT_EQ(village.getTanbo(), nullptr);
    EXPECT_FALSE(mGodRay->isEnabled());
    EXPECT_FALSE(village.hasResumeHook());
    for (const auto& hook : mAction->mResumeHooks) {
        if (hook) hook();
    }
    EXPECT_EQ(resumed, 1) << "only the others' callbacks are left";
    const Vx::cAudioChannel* stopped = mSounds->engine->findChannel(musicKey);
    EXPECT_TRUE(!stopped || !stopped->isLiveChannel()) << "the distance music stops with the village";
    EXPECT_EQ(village.getPaddyEvent(), nullptr);
}

// The village through the scheduler's frames for a stretch of a day: the water rises, a rack
// fills and the label comes and goes; after the kill nothing of the village is left in the
// task lists, the sound engine, the HUD or the effect manager.
TEST_F(tBgHomeOutVillageTest, AVillageDayLeavesNothingBehind) {
    learnSoilworkSkill(tBgHomeOut::kWaterInfoSkill);
    tBgHomeOut& village = loadFullVillage(2);
    village.getWaterWheel().mpObject->setState(iBgObject::STATE_ACTIVE);
    Vx::sTask& tasks = *Vx::sTask::get();
    const size_t widgetsBefore = mHud->getGroups(0).front()->getWidgetCount();
    ASSERT_TRUE(tasks.add(mHome.get(), tBg::kTaskList));
    village.start();
    paddy().mCurrentSoilwork = tBgHomeOut::kStepDrying;
    for (int frame = 0; frame < 600; ++frame) {
        paddy().getWater()->mVolume = static_cast<float>(frame) / 600.0f;
        paddy().getSoil()->HasaInataba[1] = frame < 300 ? 0 : 2;
        village.getGates()[0]->mbAtGate = frame >= 100 && frame < 200;
        tasks.updateFrame();
    }
    EXPECT_NEAR(village.getWater()->mPosition.y, 2019.0f + 50.0f * 599.0f / 600.0f, 1e-3f);
    const auto& rack = static_cast<const cBgObjectModel&>(*village.getRacks()[1].mpObject);
    EXPECT_EQ(rack.mMeshStates[static_cast<size_t>(tBgHomeOut::getRackMeshes()[2])].mFlags & 1u, 0u);
    EXPECT_EQ(village.getWaterInfoLabel(), 0u) << "she left the gate";
    EXPECT_EQ(countPlaying(974), 1u);

    village.kill();
    mHome.release();  // the scheduler owns the killed stage now
    for (int frame = 0; frame < 3; ++frame) {
        tasks.updateFrame();
        mSounds->engine->update();
    }
    // The stage, rice, soil, water and catchables are gone; the event manager's task stays.
    for (uint8_t list = 0; list < Vx::sTask::kListCount; ++list) {
        for (Vx::Task* task : tasks.getList(list)) {
            EXPECT_TRUE(!dynamic_cast<tBg*>(task) && !dynamic_cast<tTanbo*>(task) &&
                        !dynamic_cast<tSoil*>(task) && !dynamic_cast<iWater*>(task) &&
                        !dynamic_cast<tCatchableObject*>(task))
                << int(list);
            EXPECT_LT(task->getState(), Vx::Task::STATE_DYING) << int(list);
        }
    }
    EXPECT_EQ(countPlaying(974) + countPlaying(973), 0u);
    EXPECT_EQ(mHud->getGroups(0).front()->getWidgetCount(), widgetsBefore);
    for (const Vx::cEftGroup* group : mEffects->getGroups()) EXPECT_TRUE(group->isKilled());
}

// The flat water's quad, its counts and those of a bump grid; a touch axis along the water
// leaves the effect where it was.
TEST(tWaterFlatTest, QuadAndCounts) {
    tWaterFlat water(nullptr, {});
    water.setSize(Vx::Vec2(1000, 800));
    water.updateA();
    EXPECT_EQ(water.getVertices(),
              (std::vector<float>{-500, 400, 0, 0, 500, 400, 1, 0, -500, -400, 0, 1, 500, -400, 1, 1}));
    // Without a device no GPU buffer is made; the vertices follow each size change.
    EXPECT_EQ(water.getVertexBuffer(), nullptr);
    water.setSize(Vx::Vec2(10, 10));
    water.updateA();
    EXPECT_EQ(water.getVertices(),
              (std::vector<float>{-5, 5, 0, 0, 5, 5, 1, 0, -5, -5, 0, 1, 5, -5, 1, 1}));
    EXPECT_EQ(water.getVertexCount(), 4u);
    EXPECT_EQ(water.getIndexCount(), 6u);
    EXPECT_EQ(water.getTypeId(), Vx::hashString("iWater"));
    EXPECT_EQ(water.getKind(), 0);
    EXPECT_FALSE(water.isSphere());
    EXPECT_TRUE(water.isFlatOnly());
    struct BUMP : iWater {
        BUMP() : iWater(nullptr, {}) { mSegments = 64; }
        uint8_t getKind() const override { return 1; }
    } bump;
    EXPECT_EQ(bump.getVertexCount(), 4096u);
    EXPECT_EQ(bump.getIndexCount(), 23814u);
}

}  // namespace
}  // namespace yoha::test

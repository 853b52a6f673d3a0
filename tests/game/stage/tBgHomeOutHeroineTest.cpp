#include <gtest/gtest.h>

#include <memory>

#include "audio/cAudioChannel.h"
#include "framework/audio/AudioTestSupport.h"
#include "game/character/CharacterWorld.h"
#include "model/iModelOption.h"
#include "sound/sAudio.h"
#include "stage/cBgDatabase.h"
#include "stage/cBgObjectModel.h"
#include "stage/tBgHomeOut.h"

namespace yoha::test {
namespace {

// A model option of a given kind (0 is a light).
class KindOption : public Vx::iModelOption {
public:
    KindOption(Vx::iModelOptionOwner* owner, uint8_t type) : iModelOption(owner), mType(type) {}
    uint8_t getType() const override { return mType; }
    iModelOption* clone(Vx::iModelOptionOwner* owner) const override { return new KindOption(owner, mType); }
    uint8_t mType;
};

// What the village does by the heroine: the light stand's lamp by her ground height and the
// distance music by her distance from the music point.
class tBgHomeOutHeroineTest : public CharacterWorld {
protected:
    void SetUp() override {
        CharacterWorld::SetUp();
        mFront = std::make_unique<::sAudio>();
        Vx::cAudioPool& music = mFront->getPool(1);
        for (uint16_t id = 0; id <= tBgHomeOut::kDistanceMusic; ++id) {
            music.addEntry(std::make_unique<Vx::cAudioDatabase>());
            music.setDecoder(id, std::make_unique<PcmDecoder>(1, 480000));
        }
        mDatabase.mName = "Field";
        mDatabase.mFolder = "Param/Bg/Field";
        mVillage = std::make_unique<tBgHomeOut>(mDatabase);
    }
    void TearDown() override {
        if (mVillage->getState() < Vx::Task::STATE_DYING) mVillage->kill();
        mVillage.reset();
        mFront.reset();
        CharacterWorld::TearDown();
    }
    // A named model object added to the village before its load.
    cBgObjectModel& addObject(const char* name) {
        auto object = std::make_unique<cBgObjectModel>();
        object->setName(name);
        cBgObjectModel* added = object.get();
        mVillage->addObject(std::move(object));
        mVillage->registerObject(tBg::kRegistrationNamed, added);
        return *added;
    }

    std::unique_ptr<::sAudio> mFront;
    cBgDatabase mDatabase;
    std::unique_ptr<tBgHomeOut> mVillage;
};

// The first light among the stand's options is lit below ground height 1700; other options'
// bits are left alone, and a first light at option 32 or later is never switched.
TEST_F(tBgHomeOutHeroineTest, LampFollowsTheHeroinesGroundHeight) {
    tCharacter* heroine = player("Yorune");
    ASSERT_NE(heroine, nullptr);
    cBgObjectModel& stand = addObject("LightStand");
    stand.mOptions.emplace_back(new KindOption(&stand.mOptionOwner, 1));
    stand.mOptions.emplace_back(new KindOption(&stand.mOptionOwner, 0));
    stand.mOptions.emplace_back(new KindOption(&stand.mOptionOwner, 0));
    ASSERT_TRUE(mVillage->initialize());
    ASSERT_EQ(mVillage->getLightStand(), &stand);
    stand.mOptionMask = 0;
    heroine->mGroundHeight = 1699.0f;
    mVillage->updateLightStand();
    EXPECT_EQ(stand.mOptionMask, 0x2u);
    heroine->mGroundHeight = 1700.0f;
    stand.mOptionMask = 0xFFu;
    mVillage->updateLightStand();
    EXPECT_EQ(stand.mOptionMask, 0xFDu);

    stand.mOptions.erase(stand.mOptions.begin() + 1, stand.mOptions.end());
    for (int i = 0; i < 31; ++i) stand.mOptions.emplace_back(new KindOption(&stand.mOptionOwner, 2));
    stand.mOptions.emplace_back(new KindOption(&stand.mOptionOwner, 0));  // option 32
    stand.mOptionMask = 0;
    heroine->mGroundHeight = 0.0f;
    mVillage->updateLightStand();
    EXPECT_EQ(stand.mOptionMask, 0u);
}

// The music of entry 41 follows the heroine's distance from the point; a point of radius 0 is
// silent instead of dividing by it; kill stops the music.
TEST_F(tBgHomeOutHeroineTest, DistanceMusicFollowsTheHeroine) {
    tCharacter* heroine = player("Yorune");
    ASSERT_NE(heroine, nullptr);
    ASSERT_TRUE(mVillage->initialize());
    Vx::cAudioChannel* music = mFront->play(1, tBgHomeOut::kDistanceMusic);
    ASSERT_NE(music, nullptr);
    heroine->setPosition(Vx::Vec3(100, 0, 0));
    mVillage->setMusicPoint(150, 0, 0, 100, 2);
    mVillage->updateDistanceMusic();
    EXPECT_FLOAT_EQ(music->mVolume.mCurrent, 0.25f);
    EXPECT_FALSE(music->mVolume.isActive()) << "set at once";
    heroine->setPosition(Vx::Vec3(150, 0, 0));
    mVillage->updateDistanceMusic();
    EXPECT_FLOAT_EQ(music->mVolume.mCurrent, 1.0f);

    mVillage->clearMusicPoint();
    mVillage->setMusicPoint(150, 0, 0, 0, 1);
    mVillage->updateDistanceMusic();
    EXPECT_FLOAT_EQ(music->mVolume.mCurrent, 0.0f) << "a radius below 1e-5 gives silence";

    const int32_t key = music->getSerial();
    mVillage->kill();
    const Vx::cAudioChannel* after = mAudio->findChannel(key);
    EXPECT_TRUE(!after || !after->isLiveChannel()) << "stopped with the village";
}

}  // namespace
}  // namespace yoha::test

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/cAudioChannel.h"
#include "audio/sAudio.h"
#include "character/cChrTeam.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "farming/cSpecTanbo.h"
#include "farming/iSoilwork.h"
#include "file/cResourceJson.h"
#include "game/stage/VillageFixture.h"
#include "graphics/sCamera.h"
#include "graphics/sRenderer.h"
#include "graphics/tCamera.h"
#include "model/cAnimation.h"
#include "model/cModel.h"
#include "stage/cBgModel.h"
#include "stage/cBgObjectModel.h"
#include "stage/iBgObject.h"
#include "stage/tBgHomeFumoto.h"
#include "stage/tBgHomeOutMatsuri.h"
#include "stage/tBgHomeSuisha.h"
#include "stage/tBgTest.h"
#include "stage/tSea.h"
#include "support/ModelFixtures.h"
#include "system/Hash.h"
#include "system/sConfig.h"
#include "system/sTask.h"

namespace yoha::test {
namespace {

using tools::StageJson;

class FestivalStubStep : public iSoilwork {
public:
    FestivalStubStep(uint8_t type, cSpecTanboSoil* soil) : iSoilwork(soil), mType(type) {}
    uint8_t getType() const override { return mType; }
    uint8_t mType;
};

// The festival, the water wheel and the mountain foot as the stage loader builds them, with a
// configuration for the shadow quality and villagers standing where the tests put them.
class FestivalStagesTest : public VillageFixture {
protected:
    static constexpr const char* kLantern = "Model/Bg/Unique/Mura_Matsuri/Lantern_Cyl_R/Lantern_Cyl_R.zkmdl";
    static constexpr const char* kNotLantern =
        "Model/Bg/Unique/Mura_Matsuri/Lantern_Cyl_X/Lantern_Cyl_X.zkmdl";

    void SetUp() override {
        VillageFixture::SetUp();
        mConfig = std::make_unique<Vx::sConfig>();
        // Pool 0 up to the wheel's own sounds.
        Vx::cAudioPool& pool = mSounds->front->getPool(0);
        for (uint32_t id = pool.getEntryCount(); id <= tBgHomeSuisha::kWheelSound.mSound; ++id) {
            pool.addEntry(std::make_unique<Vx::cAudioDatabase>());
            pool.setDecoder(static_cast<uint16_t>(id), std::make_unique<PcmDecoder>(1, 4800));
        }
        tBgHomeOutMatsuri::getLanternMotion() = {};
        iSoilwork::setCreateHook([](uint8_t type, cSpecTanboSoil* soil) -> iSoilwork* {
            return new FestivalStubStep(type, soil);
        });
    }
    void TearDown() override {
        if (mHome && mHome->getState() < Vx::Task::STATE_DYING) mHome->kill();
        mHome.reset();
        if (mCharacters)
            for (size_t t = 0; t < sCharacter::kTeamCount; ++t) mCharacters->getTeam(t).clear();
        mVillagers.clear();
        mCharacters.reset();
        iSoilwork::setCreateHook(nullptr);
        tBgHomeOutMatsuri::getLanternMotion() = {};
        mConfig.reset();
        VillageFixture::TearDown();
    }

    static StageJson lanternBlock(const tools::StageKeys& keys) {
        return StageJson::list({tools::toObject(keys)});
    }
    // The festival with lanterns of both shapes, an object of a look-alike path and a rock.
    tBgHomeOutMatsuri& loadFestival(const std::vector<std::pair<std::string, StageJson>>& more = {}) {
        residentMeshModel(kLantern, {"Lantern"});
        residentMeshModel(kNotLantern, {"Lantern"});
        residentMeshModel(kPlainModel, {"Rock"});
        tBg& stage = loadHome("HomeOutMatsuri", {kLantern, kNotLantern, kPlainModel},
                              {modelObject("L0", 0, "0,500,0"), modelObject("L1", 0, "300,600,0"),
                               modelObject("Fake", 1, "0,500,300"), modelObject("Rock", 2, "0,500,600")},
                              more);
        auto* festival = dynamic_cast<tBgHomeOutMatsuri*>(&stage);
        EXPECT_NE(festival, nullptr);
        return *festival;
    }
    iSoilwork* openStep(uint8_t type, uint8_t tool) {
        iSoilwork* step = mSpec->getTanbo()->addSoilwork(type);
        EXPECT_NE(step, nullptr);
        if (step) {
            step->mState = iSoilwork::kStateRunning;
            step->mTool = tool;
        }
        return step;
    }
    // An animation file of the given length in player frames (30 per second in the file).
    void residentLongAnimation(const std::string& path, uint32_t playerFrames) {
        tools::ANM_DESC_T animation;
        animation.frameCount = playerFrames / 2;
        animation.tracks.push_back(
            track("Root:t", 3, std::vector<float>((animation.frameCount + 1) * 3, 0.0f)));
        const std::vector<uint8_t> bytes = tools::writeAnimation(animation);
        resident(path, std::string(bytes.begin(), bytes.end()));
    }
    tBgHomeSuisha& loadWheel(bool withWheel = true) {
        residentMeshModel(kWheelModel, {"Wheel"});
        for (const char* path : tBgHomeSuisha::kAnimations) residentLongAnimation(path, 600);
        std::vector<StageJson> objects;
        if (withWheel) objects.push_back(modelObject(tBgHomeSuisha::kWheelName, 0));
        auto* wheel = dynamic_cast<tBgHomeSuisha*>(&loadHome("HomeSuisha", {kWheelModel}, objects));
        EXPECT_NE(wheel, nullptr);
        return *wheel;
    }
    void frame(tBg& stage) {
        stage.updateA();
        stage.updateB();
        stage.updateC();
    }
    std::vector<const Vx::cAudioChannel*> liveOf(uint16_t sound) const {
        std::vector<const Vx::cAudioChannel*> found;
        for (const Vx::cAudioChannel* channel : mSounds->engine->getChannels())
            if (channel->isLiveChannel() && channel->getSoundId() == sound) found.push_back(channel);
        return found;
    }
    static Vx::Vec3 placeOf(const Vx::cAudioChannel& channel) {
        const auto* emitter = channel.getEmitter();
        return emitter ? emitter->mAttachment.getPosition() : Vx::Vec3(NAN, NAN, NAN);
    }
    // A villager of the name standing in the frame, in a team.
    tCharacter& villager(const char* name, const Vx::Matrix& at, size_t team = 0) {
        if (!mCharacters) mCharacters = std::make_unique<sCharacter>();
        mVillagers.push_back(std::make_unique<tCharacter>());
        tCharacter& made = *mVillagers.back();
        made.mNameHash = Vx::hashString(name);
        made.mMatrix = at;
        mCharacters->getTeam(team).add(&made);
        return made;
    }

    // Entries of the layer for the object at the seedlings' priority.
    size_t countEntries(uint8_t layer, const void* object) const {
        const Vx::cDrawList& list = mRenderer->getDrawList(layer);
        size_t n = 0;
        for (uint16_t i = 0; i < list.getCount(); ++i) {
            const auto& entry = list.getEntry(i);
            if (entry.mpObject == object && entry.mKey / 2048 == tBgHomeFumoto::kDrawPriority) ++n;
        }
        return n;
    }

    std::unique_ptr<Vx::sConfig> mConfig;
    std::unique_ptr<sCharacter> mCharacters;
    std::vector<std::unique_ptr<tCharacter>> mVillagers;
};

// --- the festival ---

// Lanterns are the objects of the ten lantern models only; each bobs by move length at a
// quarter of its move period and turns by sin(phase share) x 180 degrees.
TEST_F(FestivalStagesTest, LanternsAreFoundByPathAndBobAndTurn) {
    tBgHomeOutMatsuri& festival = loadFestival();
    auto& lanterns = festival.getLanterns();
    ASSERT_EQ(lanterns.size(), 2u);
    EXPECT_EQ(lanterns[0].mpObject->getName(), "L0");
    EXPECT_EQ(lanterns[1].mpObject->getName(), "L1");
    EXPECT_FLOAT_EQ(lanterns[1].mBaseHeight, 600.0f);
    for (const auto& lantern : lanterns) {
        EXPECT_GE(lantern.mPhase, 0.0f);
        EXPECT_LT(lantern.mPhase, 1200.0f);
    }
    for (const char* path : tBgHomeOutMatsuri::kLanternModels)
        EXPECT_TRUE(tBgHomeOutMatsuri::isLanternModel(Vx::hashPath(path))) << path;
    EXPECT_FALSE(tBgHomeOutMatsuri::isLanternModel(Vx::hashPath(kNotLantern)));

    festival.start();
    festival.setFrameDelta(1.0f);
    const float dt = festival.getDeltaTime();
    lanterns[0].mPhase = 120.0f - dt;
    festival.updateA();
    const iBgObject& moved = *lanterns[0].mpObject;
    EXPECT_NEAR(moved.mPosition.y, 500.0f + 100.0f, 1e-3f);
    EXPECT_NEAR(moved.mRotation.y, std::sin(6.2831855f / 1200.0f * 120.0f) * 180.0f, 1e-3f);
    EXPECT_NEAR(moved.mMatrix.r3.y, 600.0f, 1e-3f);
}

// A culled lantern moves only for the shadow pass: shadow quality above 1 and a lantern that
// casts shadows. Its phase runs on either way.
TEST_F(FestivalStagesTest, CulledLanternMovesOnlyForShadows) {
    tBgHomeOutMatsuri& festival = loadFestival();
    festival.start();
    festival.setFrameDelta(1.0f);
    auto& lantern = festival.getLanterns()[0];
    for (const uint8_t shadow : {0, 2}) {
        mConfig->mShadow = shadow;
        lantern.mpObject->mPosition.y = 500.0f;
        lantern.mpObject->setState(iBgObject::STATE_CULLED);
        lantern.mPhase = 119.0f;
        festival.updateA();
        EXPECT_NEAR(lantern.mPhase, 119.0f + festival.getDeltaTime(), 1e-4f);
        if (shadow == 0)
            EXPECT_FLOAT_EQ(lantern.mpObject->mPosition.y, 500.0f);
        else
            EXPECT_NE(lantern.mpObject->mPosition.y, 500.0f);
    }
}

// The "Lantern" block replaces the shared motion and stays for the next festival; a definition
// without it leaves the values alone.
TEST_F(FestivalStagesTest, LanternMotionIsKeptFromOneLoadToTheNext) {
    loadFestival({{"Lantern", lanternBlock({{"mMoveTime", "240"}, {"mMoveLength", "50"}})}});
    EXPECT_FLOAT_EQ(tBgHomeOutMatsuri::getLanternMotion().mMoveTime, 240.0f);
    EXPECT_FLOAT_EQ(tBgHomeOutMatsuri::getLanternMotion().mMoveLength, 50.0f);
    EXPECT_FLOAT_EQ(tBgHomeOutMatsuri::getLanternMotion().mRotateTime, 1200.0f);
    mHome->kill();
    mHome.reset();
    loadFestival();
    EXPECT_FLOAT_EQ(tBgHomeOutMatsuri::getLanternMotion().mMoveTime, 240.0f);
    EXPECT_FLOAT_EQ(tBgHomeOutMatsuri::getLanternMotion().mMoveLength, 50.0f);
    for (const auto& lantern : static_cast<tBgHomeOutMatsuri&>(*mHome).getLanterns())
        EXPECT_LT(lantern.mPhase, 1200.0f);
}

// Blocks of the wrong shape are logged with the file's name and change nothing; times below
// 1e-5 give no motion on their axis and no random range of zero width.
TEST_F(FestivalStagesTest, MotionMends) {
    const char* const shapes[] = {R"({"Lantern":{"mMoveTime":"1"}})", R"({"Lantern":["1"]})",
                                  R"({"Lantern":[]})", R"([{"Lantern":[{"mMoveTime":"1"}]}])"};
    for (const char* text : shapes) {
        Vx::cResourceJson json(nullptr, text, std::strlen(text));
        mark();
        tBgHomeOutMatsuri::readLanternBlock(json.getRoot(), "Param/Bg/Field/Define.json");
        EXPECT_TRUE(contains(logSinceMark(), "Param/Bg/Field/Define.json")) << text;
        EXPECT_FLOAT_EQ(tBgHomeOutMatsuri::getLanternMotion().mMoveTime, 480.0f) << text;
    }

    tBgHomeOutMatsuri& festival =
        loadFestival({{"Lantern", lanternBlock({{"mMoveTime", "0"}, {"mRotateTime", "0.000001"}})}});
    festival.start();
    festival.setFrameDelta(1.0f);
    for (const auto& lantern : festival.getLanterns()) EXPECT_EQ(lantern.mPhase, 0.0f);
    festival.updateA();
    const iBgObject& still = *festival.getLanterns()[1].mpObject;
    EXPECT_FLOAT_EQ(still.mPosition.y, 600.0f);
    EXPECT_FLOAT_EQ(still.mRotation.y, 0.0f);
}

// --- the water wheel ---

// Milling on the water-wheel mill: the milling animation, the wheel and mill sounds where they
// belong, a pestle sound for each mark passed and none for the loop back; kill stops both.
TEST_F(FestivalStagesTest, WheelMillsAndKnocksWhileHullingUsesTheMill) {
    openStep(tBgHomeSuisha::kHullingStep, tBgHomeSuisha::kMillTool);
    tBgHomeSuisha& wheel = loadWheel();
    ASSERT_NE(wheel.getWheelModel(), nullptr);
    wheel.start();
    Vx::cAnimation* animation = wheel.getWheelModel()->getModel()->getAnimation();
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->mId, tBgHomeSuisha::kMillAnimation);
    EXPECT_FLOAT_EQ(animation->mSpeed.mEnd, tBgHomeSuisha::kAnimationSpeed);

    const auto mills = liveOf(tBgHomeSuisha::kMillSound.mSound);
    ASSERT_EQ(mills.size(), 1u);
    EXPECT_EQ(placeOf(*mills[0]), Vx::Vec3(-180.0f, 116.0f, 0.0f));
    EXPECT_FLOAT_EQ(mills[0]->getEmitter()->mFullVolumeDistance, 800.0f);
    const auto wheels = liveOf(tBgHomeSuisha::kWheelSound.mSound);
    ASSERT_EQ(wheels.size(), 1u);
    EXPECT_EQ(placeOf(*wheels[0]), Vx::Vec3(82.0f, 24.0f, 89.0f));

    const auto pestles = [this] {
        std::vector<const Vx::cAudioChannel*> all;
        for (uint16_t id = 1330; id <= 1332; ++id)
            for (const Vx::cAudioChannel* channel : liveOf(id)) all.push_back(channel);
        return all;
    };
    // From just before the first mark of row 0 to past it: one knock at row 0's point. The
    // first frame after the jump counts the marks up to 110 (row 1's 38), so the knocks are
    // counted from after it.
    animation->mFrame = 110.0f;
    frame(wheel);
    std::vector<int32_t> earlier;
    for (const Vx::cAudioChannel* channel : pestles()) earlier.push_back(channel->getSerial());
    mSounds->forgetRecent();
    while (animation->mFrame < 118.0f) frame(wheel);
    std::vector<const Vx::cAudioChannel*> knocks;
    for (const Vx::cAudioChannel* channel : pestles())
        if (std::find(earlier.begin(), earlier.end(), channel->getSerial()) == earlier.end())
            knocks.push_back(channel);
    ASSERT_EQ(knocks.size(), 1u);
    EXPECT_EQ(placeOf(*knocks[0]), Vx::Vec3(-216.0f, 0.0f, 4.0f));

    // The loop back to the start passes no mark.
    mSounds->forgetRecent();
    const size_t before = mSounds->engine->getChannels().size();
    animation->mFrame = 599.5f;
    frame(wheel);
    frame(wheel);
    EXPECT_LT(animation->mFrame, 10.0f);
    EXPECT_EQ(mSounds->engine->getChannels().size(), before);

    const int32_t wheelKey = wheel.getWheelChannel();
    const int32_t millKey = wheel.getMillChannel();
    wheel.kill();
    EXPECT_EQ(wheel.getWheelChannel(), 0);
    EXPECT_EQ(wheel.getMillChannel(), 0);
    for (const int32_t key : {wheelKey, millKey}) {
        const Vx::cAudioChannel* channel = mSounds->engine->findChannel(key);
        EXPECT_TRUE(!channel || !channel->isLiveChannel() || channel->isFadingOut());
    }
}

// Not milling: the plain turn and no mill sound. Without the wheel object: no animation, but
// the wheel's ambient sound still starts.
TEST_F(FestivalStagesTest, WheelWithoutMillingOrWithoutItsObject) {
    openStep(tBgHomeSuisha::kHullingStep, 10);
    tBgHomeSuisha& plain = loadWheel();
    plain.start();
    EXPECT_EQ(plain.getWheelModel()->getModel()->getAnimation()->mId, 0);
    EXPECT_TRUE(liveOf(tBgHomeSuisha::kMillSound.mSound).empty());
    EXPECT_EQ(liveOf(tBgHomeSuisha::kWheelSound.mSound).size(), 1u);
    plain.kill();
    mHome.reset();

    mSpec->getTanbo()->getSoilwork(tBgHomeSuisha::kHullingStep)->mTool = tBgHomeSuisha::kMillTool;
    mSounds->forgetRecent();
    tBgHomeSuisha& bare = loadWheel(false);
    EXPECT_EQ(bare.getWheel(), nullptr);
    bare.start();
    for (int i = 0; i < 3; ++i) frame(bare);
    EXPECT_EQ(liveOf(tBgHomeSuisha::kWheelSound.mSound).size(), 1u);
    EXPECT_EQ(liveOf(tBgHomeSuisha::kMillSound.mSound).size(), 1u);
}

TEST_F(FestivalStagesTest, PestleMarksCountOnlyForwardPassing) {
    const tBgHomeSuisha::PESTLE_T& row = tBgHomeSuisha::kPestles[0];
    struct Case {
        float mFrom, mTo;
        bool mbPassed;
    };
    const Case cases[] = {{112.9f, 113.0f, true}, {113.0f, 113.5f, false}, {100.0f, 300.0f, true},
                          {563.0f, 0.5f, false},  {0.0f, 112.0f, false},   {561.0f, 562.0f, true}};
    for (const Case& c : cases)
        EXPECT_EQ(tBgHomeSuisha::passesMark(row, c.mFrom, c.mTo), c.mbPassed) << c.mFrom << " -> " << c.mTo;
}

// Both stages through 600 frames of updates and draws, then killed: nothing left playing.
TEST_F(FestivalStagesTest, FestivalAndMillingWheelRun600FramesAndEndSilent) {
    const auto anyLive = [this] {
        bool any = false;
        for (const Vx::cAudioChannel* channel : mSounds->engine->getChannels()) {
            // The stage's own sounds (pool 0): the pestles' knocks are one-shots that end by
            // themselves; every loop must be stopped or fading out. Music (pool 1) belongs to
            // the seasonal ambience and carries on to the next stage.
            const uint16_t id = channel->getSoundId();
            if (channel->getPool() != &mSounds->front->getPool(0) || (id >= 1330 && id <= 1332)) continue;
            if (channel->isLiveChannel() && channel->getState() < Vx::Task::STATE_DYING &&
                !channel->isFadingOut()) {
                ADD_FAILURE() << "still playing: sound " << channel->getSoundId();
                any = true;
            }
        }
        return any;
    };
    tBgHomeOutMatsuri& festival = loadFestival();
    festival.start();
    for (int i = 0; i < 600; ++i) {
        frame(festival);
        festival.draw();
    }
    for (const auto& lantern : festival.getLanterns())
        EXPECT_TRUE(std::isfinite(lantern.mpObject->mPosition.y));
    festival.kill();
    EXPECT_FALSE(anyLive());
    mHome.reset();

    openStep(tBgHomeSuisha::kHullingStep, tBgHomeSuisha::kMillTool);
    tBgHomeSuisha& wheel = loadWheel();
    wheel.start();
    size_t knocks = 0;
    for (int i = 0; i < 600; ++i) {
        frame(wheel);
        wheel.draw();
        for (uint16_t id = 1330; id <= 1332; ++id) knocks += liveOf(id).size();
        mSounds->forgetRecent();
    }
    // 600 frames at speed 0.6 cover 360 animation frames: the marks 38..332 of both rows.
    EXPECT_GT(knocks, 0u);
    wheel.kill();
    EXPECT_FALSE(anyLive());
}

// The three stages as the in-game process runs them: each is handed to the scheduler, which
// starts it, runs its updates and draws for 600 frames after the engine has forgotten the
// ended channels, and deletes it once killed; none leaves a loop of its own playing.
TEST_F(FestivalStagesTest, EachStageRunsSixHundredSchedulerFramesAndEndsSilent) {
    Vx::sTask tasks(1);
    // Sound channels are tasks too: whatever still runs goes, and the engine lets the killed
    // channels go, before the scheduler and then the sound manager are deleted.
    struct STOP_T {
        Vx::sTask& mTasks;
        ~STOP_T() {
            mTasks.killAll();
            if (Vx::sAudio* audio = Vx::sAudio::get()) audio->update();
            mTasks.updateFrame();
        }
    } stop{tasks};
    size_t knocks = 0;
    const auto frames = [&](int n, const std::function<void()>& check = nullptr) {
        for (int i = 0; i < n; ++i) {
            if (Vx::sAudio* audio = Vx::sAudio::get()) audio->update();
            tasks.updateFrame();
            tasks.draw();
            if (check) check();
            for (uint16_t id = 1330; id <= 1332; ++id) knocks += liveOf(id).size();
            mSounds->forgetRecent();
            for (uint8_t layer = 0; layer < Vx::sRenderer::kLayerCount; ++layer)
                mRenderer->getDrawList(layer).clear();
        }
    };
    // Pool 0 is the stage's own: the pestles' knocks are one-shots that end by themselves and
    // every other sound must be stopped or fading out. Music (pool 1) belongs to the seasonal
    // ambience and carries on to the next stage.
    const auto playing = [this] {
        std::vector<uint16_t> ids;
        for (const Vx::cAudioChannel* channel : mSounds->engine->getChannels()) {
            const uint16_t id = channel->getSoundId();
            if (channel->getPool() != &mSounds->front->getPool(0) || (id >= 1330 && id <= 1332)) continue;
            if (channel->isLiveChannel() && channel->getState() < Vx::Task::STATE_DYING &&
                !channel->isFadingOut())
                ids.push_back(id);
        }
        return ids;
    };
    // Hands the loaded stage to the scheduler, which owns it from then on.
    const auto run = [&](tBg& loaded) {
        tBg* stage = mHome.release();
        EXPECT_EQ(stage, &loaded);
        EXPECT_TRUE(tasks.add(stage, tBg::kTaskList));
        return stage;
    };
    const auto end = [&](tBg* stage, const char* name) {
        stage->kill();
        frames(2);
        EXPECT_EQ(playing(), std::vector<uint16_t>{}) << name;
    };

    // The festival: every lantern bobs.
    tBgHomeOutMatsuri& festival = loadFestival();
    ASSERT_FALSE(festival.getLanterns().empty());
    std::vector<float> low, high;
    for (const auto& lantern : festival.getLanterns()) {
        low.push_back(lantern.mpObject->mPosition.y);
        high.push_back(lantern.mpObject->mPosition.y);
    }
    run(festival);
    frames(600, [&] {
        for (size_t i = 0; i < festival.getLanterns().size(); ++i) {
            const float y = festival.getLanterns()[i].mpObject->mPosition.y;
            ASSERT_TRUE(std::isfinite(y));
            low[i] = std::min(low[i], y);
            high[i] = std::max(high[i], y);
        }
    });
    for (size_t i = 0; i < low.size(); ++i) EXPECT_GT(high[i] - low[i], 1.0f) << "lantern " << i;
    end(&festival, "festival");

    // The water wheel while the hulling step mills: the mill's loop plays throughout and the
    // pestles knock.
    openStep(tBgHomeSuisha::kHullingStep, tBgHomeSuisha::kMillTool);
    tBgHomeSuisha& wheel = loadWheel();
    ASSERT_NE(wheel.getWheelModel(), nullptr);
    run(wheel);
    int milling = 0;
    knocks = 0;
    frames(600, [&] {
        const Vx::cAnimation* animation = wheel.getWheelModel()->getModel()->getAnimation();
        if (animation && animation->mId == tBgHomeSuisha::kMillAnimation &&
            liveOf(tBgHomeSuisha::kMillSound.mSound).size() == 1)
            ++milling;
    });
    EXPECT_EQ(milling, 600);
    EXPECT_GT(knocks, 0u);
    end(&wheel, "water wheel");

    // The test stage: its sea is a task of its own, drawn every frame.
    tBgTest* test = dynamic_cast<tBgTest*>(&loadHome("Test"));
    ASSERT_NE(test, nullptr);
    tSea* sea = test->getSea();
    ASSERT_NE(sea, nullptr) << "the packed sea program was found";
    run(*test);
    int drawn = 0;
    frames(600, [&] {
        const Vx::cDrawList& list = mRenderer->getDrawList(tSea::kDrawLayer);
        for (uint16_t i = 0; i < list.getCount(); ++i) drawn += list.getEntry(i).mpObject == sea ? 1 : 0;
    });
    EXPECT_EQ(drawn, 600);
    EXPECT_GT(sea->mFlickerPhase, 0.0f);
    end(test, "test stage");
    EXPECT_TRUE(tasks.getList(tBg::kTaskList).empty()) << "the stages and the sea were deleted";
}

// --- the mountain foot ---

// Rows of three across, `spacing` apart, at each distance behind the planter's joint, for each
// present planter; an absent one plants nothing. Seedlings stand upright, turned at random.
TEST_F(FestivalStagesTest, PlantRowsBehindEachPresentVillager) {
    auto* foot = dynamic_cast<tBgHomeFumoto*>(&loadHome("HomeFumoto"));
    ASSERT_NE(foot, nullptr);
    Vx::Matrix at = Vx::Matrix::fromAxisAngle(Vx::Vec3(0, 1, 0), 1.5707964f);  // facing +X
    at.r3 = Vx::Vec4(1000.0f, 10.0f, 2000.0f, 1.0f);
    villager("Yohamon", at, 1);
    villager("Dud", Vx::Matrix::identity, 2);
    villager("Yohamon", Vx::Matrix::identity, 2);  // not the first of its name: ignored
    villager("Stranger", Vx::Matrix::identity);
    foot->plantRows(0.0f, 100.0f, 50.0f, 30.0f);
    const auto& planted = foot->getPlanted();
    ASSERT_EQ(planted.size(), 12u);
    // Yohamon plants first (planting order), behind her: -Z local is -X world.
    const Vx::Vec3 expected[6] = {{1000, 10, 2030}, {1000, 10, 2000}, {1000, 10, 1970},
                                  {950, 10, 2030},  {950, 10, 2000},  {950, 10, 1970}};
    for (size_t i = 0; i < 6; ++i) {
        const Vx::Vec3 p = planted[i].getTranslation();
        EXPECT_NEAR(p.x, expected[i].x, 1e-2f) << i;
        EXPECT_NEAR(p.y, expected[i].y, 1e-2f) << i;
        EXPECT_NEAR(p.z, expected[i].z, 1e-2f) << i;
        // Upright: the seedling's Y axis lies flat on the ground, turned about the vertical.
        EXPECT_NEAR(planted[i].r1.y, 0.0f, 1e-5f);
        EXPECT_NEAR(std::hypot(planted[i].r2.x, planted[i].r2.z), 0.0f, 1e-5f);
    }
    EXPECT_EQ(planted[6].getTranslation(), Vx::Vec3(-30, 0, 0));
    EXPECT_EQ(planted[11].getTranslation(), Vx::Vec3(30, 0, -50));
}

// Seedlings out of view are skipped, the rest drawn with one entry per pass: the shadow entry
// only with shadow quality above 1. Without the model nothing is drawn, planting still counts.
TEST_F(FestivalStagesTest, SeedlingsAreCulledAndDrawnPerPass) {
    residentMeshModel(tBgHomeFumoto::kSeedlingModel, {"TA_Nae_L_Stem", "TA_Nae_S_Stem"});
    auto* foot = dynamic_cast<tBgHomeFumoto*>(&loadHome("HomeFumoto"));
    ASSERT_NE(foot, nullptr);
    ASSERT_NE(foot->getSeedlingModel(), nullptr);
    EXPECT_EQ(foot->getSeedlingModel()->findMaterial("TA_Nae_L_Stem")->mFlags & 1u, 1u);
    EXPECT_EQ(foot->getSeedlingModel()->findMaterial("TA_Nae_S_Stem")->mFlags & 1u, 0u);
    addCamera(Vx::Vec3(0, 100, -1000), Vx::Vec3(0, 100, 0));
    foot->addSeedling(Vx::Vec3(0, 0, 0));
    foot->addSeedling(Vx::Vec3(0, 0, -5000));  // behind the camera
    foot->addSeedling(Vx::Vec3(50, 0, 200));
    for (const uint8_t shadow : {1, 2}) {
        mConfig->mShadow = shadow;
        for (uint8_t layer : {tBgHomeFumoto::kDrawLayer, tBgHomeFumoto::kShadowLayer})
            mRenderer->getDrawList(layer).clear();
        foot->draw();
        ASSERT_EQ(foot->getVisible().size(), 2u);
        EXPECT_EQ(foot->getVisibleMasks().size(), 2u);
        EXPECT_EQ(foot->getVisible()[1].getTranslation(), Vx::Vec3(50, 0, 200));
        EXPECT_EQ(countEntries(tBgHomeFumoto::kDrawLayer, foot), 1u);
        EXPECT_EQ(countEntries(tBgHomeFumoto::kShadowLayer, foot), shadow > 1 ? 1u : 0u);
    }
}

}  // namespace
}  // namespace yoha::test

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/stage/StageModelFixture.h"

#include "character/sCharacter.h"
#include "graphics/cRadialBlur.h"
#include "graphics/sRenderer.h"
#include "character/tCharacter.h"
#include "combat/cAttack.h"
#include "event/cEventObject.h"
#include "event/iEventComponent.h"
#include "math/Quaternion.h"
#include "quest/iRTTicketMessage.h"
#include "stage/cBgModelGimmick.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "system/Hash.h"

namespace yoha::test {
namespace {

using tools::StageJson;
using tools::toObject;
using Vx::Vec3;

constexpr const char* kKabuki = "Model/Bg/Kin/L05_GateKabuki/L05_GateKabuki_Door.zkmdl";
constexpr const char* kYagura = "Model/Bg/Kin/L05_GateYagura/L05_GateYagura_Door.zkmdl";
constexpr const char* kSpring = "Model/Object/Ornament/Gim_SpringMushroom/Gim_SpringMushroom.zkmdl";
constexpr const char* kSky = "Model/Bg/Common/Skydome/Skydome.zkmdl";
constexpr const char* kCannon = "Model/Object/Ornament/Gim_Cannon/Gim_Cannon.zkmdl";

struct TestCharacter : tCharacter {};

class cBgModelTest : public StageModelFixture {
protected:
    // A stage whose only object shows the model at the origin.
    cBgObjectModel& stageWith(const std::string& path) {
        loadStage({path}, {path}, {toObject({{"Type", "Model"}, {"ModelPath", "0"}})});
        return modelObject(0);
    }
    cBgModel& stageModel() const { return *mStage->getModels().front(); }
    // A character of id 7 at the point, in the first team.
    void placeCharacter(const Vec3& position) {
        mCharacters = std::make_unique<sCharacter>();
        mStriker.mId = 7;
        mStriker.setPosition(position);
        mCharacters->getTeam(0).add(&mStriker);
    }
    void TearDown() override {
        if (mCharacters) mCharacters->getTeam(0).remove(&mStriker);
        mCharacters.reset();
        StageModelFixture::TearDown();
    }

    TestCharacter mStriker;
    std::unique_ptr<sCharacter> mCharacters;
};

// Kinds come from hashString of the path exactly as given; one letter in another case is a
// plain model. Every stage model has its option switch off and a material backup.
TEST_F(cBgModelTest, KindsByExactPath) {
    const struct {
        const char* mPath;
        uint8_t mKind;
    } cases[] = {
        {kCannon, cBgModel::KIND_ANIMATION},
        {"Model/Bg/Miyako/L05_Flower_D/L05_Flower_D.zkmdl", cBgModel::KIND_ANIMATION},
        {kSky, cBgModel::KIND_SKYDOME},
        {kKabuki, cBgModel::KIND_GATE_KABUKI},
        {kYagura, cBgModel::KIND_GATE_YAGURA},
        {kSpring, cBgModel::KIND_GIM_SPRING},
        {"Model/Bg/Common/Skydome/skydome.zkmdl", cBgModel::KIND_NORMAL},
        {"model/Bg/Kin/L05_GateKabuki/L05_GateKabuki_Door.zkmdl", cBgModel::KIND_NORMAL},
        {"Model/Bg/Rock.zkmdl", cBgModel::KIND_NORMAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mPath);
        residentStageModel(c.mPath);
        std::shared_ptr<cBgModel> model = cBgModel::create(nullptr, c.mPath);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->getKind(), c.mKind);
        EXPECT_EQ(cBgModel::findKind(c.mPath), c.mKind);
        EXPECT_EQ(model->getModel()->mbOptionEnableDefault, 0);
        EXPECT_NE(model->getModel()->getMaterialOwSnapshot(), nullptr);
    }
    EXPECT_EQ(cBgModel::create(nullptr, "Model/Bg/NotLoaded.zkmdl"), nullptr);
    EXPECT_NE(dynamic_cast<iBgModelGate*>(cBgModel::create(nullptr, kYagura).get()), nullptr);
}

// A gate struck from the side its negative local X faces opens once: its sound, a camera
// shake, animation 0 and the door's collision off. From the back, and once open from either
// side, it only knocks at a pitch between 0.8 and 1.2.
TEST_F(cBgModelTest, GatesOpenFromTheFrontAndKnockOtherwise) {
    addCamera();
    for (const char* path : {kKabuki, kYagura}) {
        SCOPED_TRACE(path);
        const bool kabuki = path == kKabuki;
        residentStageModel(path);
        residentAnimation(kabuki ? cBgModelGateKabuki::kOpenAnimation : cBgModelGateYagura::kOpenAnimation);
        cBgObjectModel& door = stageWith(path);
        auto& gate = static_cast<iBgModelGate&>(stageModel());
        iBgObject::STRIKER_T striker;
        striker.mKind = iBgObject::STRIKER_T::KIND_CHARACTER;
        striker.mId = 7;
        const iBgObject::CONTACT_T contact{Vec3(0, 50, 0), Vec3(1, 0, 0)};

        placeCharacter(Vec3(300, 0, 0));
        door.onHit(&striker, &contact);
        EXPECT_EQ(gate.mLastSound, iBgModelGate::kKnockSound) << "struck from the back";
        EXPECT_GE(gate.mLastPitch, 0.8f);
        EXPECT_LE(gate.mLastPitch, 1.2f);
        EXPECT_FALSE(gate.isOpen());
        door.onHit(&striker, nullptr);
        EXPECT_FALSE(gate.isOpen()) << "no contact, nothing";
        iBgObject::STRIKER_T shot = striker;
        shot.mKind = 2;
        mStriker.setPosition(Vec3(-300, 0, 0));
        door.onHit(&shot, &contact);
        EXPECT_FALSE(gate.isOpen()) << "a striker that is no character knocks";

        door.onHit(&striker, &contact);
        EXPECT_TRUE(gate.isOpen());
        EXPECT_EQ(gate.mLastSound, kabuki ? 1343 : 1344);
        EXPECT_TRUE(mCamera->isShaking());
        ASSERT_NE(gate.getModel()->getAnimation(), nullptr);
        EXPECT_EQ(gate.getModel()->getAnimation()->mId, 0);
        EXPECT_TRUE(door.hasState(iBgObject::STATE_NO_COLLISION));

        door.onHit(&striker, &contact);
        EXPECT_EQ(gate.mLastSound, iBgModelGate::kKnockSound) << "an open gate only knocks";
        mCamera->stopShake();
        mCharacters->getTeam(0).remove(&mStriker);
        mStage.reset();
    }
}

// A component that takes every attack, standing for the event components that do.
class StrikeComponent : public iEventComponent {
public:
    using iEventComponent::iEventComponent;
    std::unique_ptr<iEventComponent> clone() const override { return nullptr; }
    uint8_t getType() const override { return TYPE_STRIKE; }
    bool needsCollisionBox() const override { return true; }
    bool acceptsHit(const cAttack& attack) override {
        (void)attack;
        return true;
    }
};

// An attack owned by a character reaches the gate through the stage's event hit test: the
// striker is that character and the contact is the attack's leading volume, so an attack
// from the back only knocks and one from the open side opens the gate.
TEST_F(cBgModelTest, GateOpensWhenAnAttackHitsItsEvent) {
    addCamera();
    residentStageModel(kKabuki);
    residentAnimation(cBgModelGateKabuki::kOpenAnimation);
    loadStage({kKabuki}, {kKabuki},
              {StageJson::object({{"Type", "Model"},
                                  {"ModelPath", "0"},
                                  {"Event", StageJson::list({toObject({{"mHash", "0x77"}})})}})});
    cBgObjectModel& door = modelObject(0);
    ASSERT_NE(door.mpEventObject, nullptr);
    door.mpEventObject->addComponent(std::make_unique<StrikeComponent>(door.mpEventObject.get()));
    door.mbDirty = true;
    door.updateTransform();
    auto& gate = static_cast<iBgModelGate&>(stageModel());

    const auto strike = [&](const Vec3& from) {
        placeCharacter(from);
        cAttack attack(cAttack::OWNER_CHARACTER, 7);
        attack.setFlags(cAttack::FLAG_ACTIVE);
        attack.addCollisionSphere(Vx::cAttachment(from * 0.2f + Vec3(0, 50, 0)), 60.0f);
        iBgObject::EVENT_HIT_T hit;
        const bool struck = door.hitTestEvent(attack, hit);
        mCharacters->getTeam(0).remove(&mStriker);
        return struck;
    };
    ASSERT_TRUE(strike(Vec3(300, 0, 0)));
    EXPECT_FALSE(gate.isOpen());
    EXPECT_EQ(gate.mLastSound, iBgModelGate::kKnockSound);
    ASSERT_TRUE(strike(Vec3(-300, 0, 0)));
    EXPECT_TRUE(gate.isOpen());
    EXPECT_EQ(gate.mLastSound, 1343);
    EXPECT_TRUE(door.hasState(iBgObject::STATE_NO_COLLISION));
    mCamera->stopShake();
}

// Struck straight down, the mushroom wobbles about (0, 0, 1) and is still after about 225
// updates; an event hit also sends the gimmick message, a plain hit does not.
TEST_F(cBgModelTest, SpringWobblesAndSettles) {
    STAGE_MODEL_T desc;
    desc.joints = {"Root", "Mush0", "Mush2"};
    residentStageModel(kSpring, desc);
    cBgObjectModel& mushroom = stageWith(kSpring);
    auto& spring = static_cast<cBgModelGimSpring&>(stageModel());
    cSpecEvent& events = *mSpec->getEvent();
    const uint32_t before = events.getDispatchCount(iRTTicketMessage::KIND_BG_GIMMICK);

    mushroom.onEventHit(Vec3(), Vec3(0, 100, 0), Vec3(0, -1, 0));
    EXPECT_EQ(events.getDispatchCount(iRTTicketMessage::KIND_BG_GIMMICK), before + 1);
    EXPECT_EQ(spring.mAxis, Vec3(0, 0, 1));
    EXPECT_FLOAT_EQ(spring.mAmplitude, 1.0f);
    spring.update(1.0f);
    spring.update(1.0f);
    ASSERT_NE(spring.mParts[0], nullptr);
    EXPECT_EQ(spring.mParts[1], nullptr) << "Mush1 is missing";
    ASSERT_NE(spring.mParts[2], nullptr);
    const float* rotation = spring.mParts[0]->local + 4;
    const Vx::Quaternion expected = Vx::Quaternion::fromAxisAngle(Vec3(0, 0, 1), std::sin(0.34906584f) * 0.95f);
    EXPECT_NEAR(rotation[2], expected.z, 1e-5f);
    EXPECT_NEAR(rotation[3], expected.w, 1e-5f);
    EXPECT_FLOAT_EQ(rotation[0], 0.0f);

    int updates = 2;
    while (spring.mAmplitude > 0.0f && updates < 1000) {
        spring.update(1.0f);
        ++updates;
    }
    EXPECT_GE(updates, 220);
    EXPECT_LE(updates, 230);
    EXPECT_EQ(spring.mPhase, 0.0f);

    mushroom.onHit(nullptr, nullptr);
    EXPECT_EQ(spring.mAmplitude, 0.0f) << "a hit without contact does nothing";
    const iBgObject::CONTACT_T side{Vec3(), Vec3(1, 0, 0)};
    mushroom.onHit(nullptr, &side);
    EXPECT_FLOAT_EQ(spring.mAmplitude, 1.0f);
    EXPECT_NEAR(spring.mAxis.z, -1.0f, 1e-6f) << "n = (-1, 0, 0): axis (-n.z, 0, n.x)";
    EXPECT_EQ(events.getDispatchCount(iRTTicketMessage::KIND_BG_GIMMICK), before + 1);
}

// The sky joint turns by (-23.4, stage sun angle, sun - 90) degrees; without wind the top
// clouds scroll at authored / 1e-5 and the horizon clouds keep their times; with wind both
// follow it. A model without the joint or the materials loses only those effects.
TEST_F(cBgModelTest, SkyDomeFollowsSunAndWind) {
    STAGE_MODEL_T desc;
    desc.joints = {"Root", "Rotate_Sky"};
    desc.materials = {{"Mat", 0.0f}, {"Cloud_Top_1_Mat", 2.0f}, {"Cld_Hrz_Seki_Mat", 4.0f}};
    residentStageModel(kSky, desc);
    stageWith(kSky);
    auto& sky = static_cast<cBgModelSkydome&>(stageModel());
    cSpecDate& date = *mSpec->getDate();
    date.mSunAngle = 180.0f;
    date.mWindCurrent = Vec3();
    ASSERT_GE(sky.mSkyOffsetId, 0);
    EXPECT_EQ(sky.mTopClouds[0].mIndex, 1);
    EXPECT_EQ(sky.mTopClouds[1].mIndex, -1);
    EXPECT_EQ(sky.mHorizonClouds[0].mIndex, 2);

    sky.update(1.0f);
    const Vx::cModel& model = *sky.getModel();
    const Vx::Quaternion q = Vx::Quaternion::fromEuler(Vec3(-23.4f, 0.0f, 90.0f) * cBgModel::kDegToRad);
    const auto& offsets = model.getTransformOffsets();
    ASSERT_EQ(offsets.size(), 1u);
    EXPECT_NEAR(offsets[0].mRot[0], q.x, 1e-5f);
    EXPECT_NEAR(offsets[0].mRot[2], q.z, 1e-5f);
    EXPECT_NEAR(offsets[0].mRot[3], q.w, 1e-5f);
    EXPECT_FLOAT_EQ(model.mMaterials[1].mParam.mScrollPeriods[0], 2.0f / 1e-5f);
    EXPECT_FLOAT_EQ(model.mMaterials[1].mParam.mScrollPeriods[1], 2.0f / 1e-5f);
    EXPECT_FLOAT_EQ(model.mMaterials[2].mParam.mScrollPeriods[0], 4.0f) << "no wind: horizon untouched";

    date.mWindCurrent = Vec3(3, 0, -4);
    sky.update(1.0f);
    EXPECT_FLOAT_EQ(model.mMaterials[1].mParam.mScrollPeriods[0], 2.0f / -3.0f);
    EXPECT_FLOAT_EQ(model.mMaterials[1].mParam.mScrollPeriods[1], 2.0f / 4.0f);
    EXPECT_FLOAT_EQ(model.mMaterials[2].mParam.mScrollPeriods[0], 4.0f / 5.0f) << "factor 1, target +1";

    // A sky model without the joint: no rotation and no light shaft, the rest runs.
    residentStageModel("Model/Bg/PlainSky.zkmdl");
    cBgModelSkydome bare(mStage.get(), kSky, Vx::cModel::createFromFile("Model/Bg/PlainSky.zkmdl"));
    EXPECT_EQ(bare.mSkyOffsetId, -1);
    bare.update(1.0f);
    bare.preDraw();
    EXPECT_TRUE(bare.getModel()->getTransformOffsets().empty());
}

// The light shaft sits on the sun the sky joint points at (its local Y axis, 100,000 away):
// looking straight at it gives the full strength and the screen centre in reference pixels;
// looking away gives none; with the sun under the horizon the shaft follows the mirrored
// direction; a disabled filter is left alone.
TEST_F(cBgModelTest, SkyDomeLightShaftFollowsTheSun) {
    STAGE_MODEL_T desc;
    desc.joints = {"Root", "Rotate_Sky"};
    residentStageModel(kSky, desc);
    stageWith(kSky);
    auto& sky = static_cast<cBgModelSkydome&>(stageModel());
    Vx::sRenderer renderer;
    Vx::cGodRay godRay;
    godRay.regist();
    cSpecDate& date = *mSpec->getDate();
    date.mFrameAdvance = 1.0;

    // The direction the shaft uses for a sun angle: the joint's Y axis, mirrored below ground.
    const auto sunFor = [&](float angle) {
        date.mSunAngle = angle;
        sky.update(1.0f);
        const auto& offsets = sky.getModel()->getTransformOffsets();
        EXPECT_EQ(offsets.size(), 1u);
        const auto& r = offsets[0].mRot;
        const Vx::Matrix m = Vx::Quaternion::toMatrix(Vx::Quaternion{r[0], r[1], r[2], r[3]});
        return Vec3(m.r1.x, m.r1.y, m.r1.z);
    };
    const auto lookAlong = [&](const Vec3& direction) {
        mCameras = std::make_unique<Vx::sCamera>(1280, 720);
        mCamera = std::make_unique<Vx::tCamera>(0);
        mCamera->mPosition = Vec3();
        mCamera->mTarget = direction * 1000.0f;
        mCamera->updateMatrices();
    };

    godRay.setEnabled(true);
    // The highest and the lowest sun of a day, in 15-degree steps.
    float high = 0.0f, low = 0.0f, highY = -2.0f, lowY = 2.0f;
    for (float angle = 0.0f; angle < 360.0f; angle += 15.0f) {
        const float y = sunFor(angle).y;
        if (y > highY) highY = y, high = angle;
        if (y < lowY) lowY = y, low = angle;
    }
    ASSERT_GT(highY, 0.05f);
    ASSERT_LT(lowY, -0.05f);
    const Vec3 noon = sunFor(high);
    lookAlong(noon);
    sky.preDraw();
    EXPECT_NEAR(godRay.mForce, 1.0f, 1e-4f);
    const float reference = static_cast<float>(mCameras->getReferenceHeight());
    const float scale = 720.0f / reference;
    EXPECT_NEAR(godRay.mCenter[0], 640.0f / scale, 0.5f);
    EXPECT_NEAR(godRay.mCenter[1], 360.0f / scale, 0.5f);

    lookAlong(-noon);
    sky.preDraw();
    EXPECT_EQ(godRay.mForce, 0.0f) << "the sun behind the camera";

    // Under the horizon the shaft takes -s.
    const float below = low;
    const Vec3 s = sunFor(below);
    lookAlong(-s);
    sky.preDraw();
    EXPECT_NEAR(godRay.mForce, 1.0f, 1e-4f) << "mirrored sun straight ahead";
    lookAlong(s);
    sky.preDraw();
    EXPECT_EQ(godRay.mForce, 0.0f);

    godRay.mForce = 0.25f;
    godRay.setEnabled(false);
    lookAlong(-s);
    sky.preDraw();
    EXPECT_EQ(godRay.mForce, 0.25f) << "a disabled filter is untouched";
    renderer.removeFilter(&godRay);
}

// Extra animations: the related resources ending exactly in "zkanm" that are loaded,
// registered under hashString of their stem; others skipped without a message.
TEST_F(cBgModelTest, AnimationModelsTakeTheirRelatedAnimations) {
    tools::StageDatabaseDesc database;
    database.mRelativeResources = {{kCannon,
                                    {"Anim/Cannon/Anm_Open.zkanm", "Anim/Cannon/Anm_Fire.ZKANM",
                                     "Anim/Cannon/Anm_Gone.zkanm", "Anim/Cannon/Sound.json"}}};
    writeDatabase(database);
    mBg->setup();
    residentStageModel(kCannon);
    residentAnimation("Anim/Cannon/Anm_Open.zkanm");
    residentAnimation("Anim/Cannon/Anm_Fire.ZKANM");
    mark();
    std::shared_ptr<cBgModel> cannon = cBgModel::create(nullptr, kCannon);
    ASSERT_NE(cannon, nullptr);
    const auto& table = cannon->getModel()->getAnimationTable();
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table.count(static_cast<int32_t>(Vx::hashString("Anm_Open"))), 1u);
    EXPECT_FALSE(contains(logSinceMark(), "addAnimationData"));
    ASSERT_NE(cannon->getModel()->getAnimation(), nullptr);
}

}  // namespace
}  // namespace yoha::test

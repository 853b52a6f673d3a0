#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "character/iChrCollision.h"
#include "character/iChrLife.h"
#include "character/tCharacter.h"
#include "framework/effect/EffectTestSupport.h"
#include "game/character/GroundWorld.h"
#include "game/character/PresetCharacter.h"
#include "heroine/cloth/cChrRizavodi.h"
#include "heroine/cloth/cRizavodiTop.h"
#include "heroine/cloth/cRizavodiTopEx.h"
#include "heroine/cloth/iRizavodiHit.h"
#include "heroine/cloth/tRizavodi.h"
#include "particle/sEffect.h"
#include "stage/sBg.h"
#include "stage/tBg.h"

namespace yoha::test {

inline void expectNear(const Vx::Vec3& actual, const Vx::Vec3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The preset world with stages, the game's effect list and a side-view camera looking down
// -z: a heroine-like Puppet (team 0) carries the cloth through the cloth component, its
// eleven anchors on the preset joints; creatures are Puppets of other teams with hit volumes
// and a main life.
class ClothWorld : public PresetWorld {
protected:
    // The eleven anchors: joint, stream, follow rate.
    struct ANCHOR_DESC_T {
        const char* mJoint;
        float mStream;
        float mFollowRate;
    };
    static constexpr ANCHOR_DESC_T kAnchors[11] = {
        {"R_Hand", 1.0f, 0.0f},   {"R_Collar", 1.0f, 0.5f}, {"Neck", 1.0f, 0.5f},    {"Magatama", 1.0f, 0.5f},
        {"Hip", 1.0f, 0.3f},      {"L_Foot", 1.0f, 0.3f},   {"R_Foot", 1.0f, 0.3f},  {"Hip", 1.0f, 0.3f},
        {"L_Collar", 1.0f, 0.5f}, {"L_Weapon", 1.0f, 0.5f}, {"Sword", 1.0f, 0.0f}};

    void SetUp() override {
        PresetWorld::SetUp();
        mStages = std::make_unique<sBg>();
        mGameEffects = std::make_unique<::sEffect>();
        addCamera(Vx::Vec3(0.0f, 100.0f, 1000.0f), Vx::Vec3(0.0f, 100.0f, 0.0f));
    }
    void TearDown() override {
        mComponents.clear();
        mStages->killTasks();
        PresetWorld::TearDown();
        mGameEffects.reset();
        mStages.reset();
        mGrids.clear();
        mStageDatabases.clear();
    }

    // A stage, current from now on, without collision until setShapes.
    tBg& addStage() {
        mStageDatabases.push_back(makeStageDatabase("Cloth" + std::to_string(mStageDatabases.size())));
        auto* stage = new tBg(*mStageDatabases.back());
        mStages->addTask(stage);
        return *stage;
    }
    void setShapes(tBg& stage, const GroundShapes& shapes) {
        mGrids.push_back(shapes.build());
        stage.setStaticGrid(mGrids.back().get());
    }
    // A stage object of the stage with the attributes, to stand as a collision owner.
    static iBgObject& addObject(tBg& stage, uint32_t attributes = 0) {
        auto object = std::make_unique<iBgObject>();
        object->mAttribute = attributes;
        return *stage.addObject(std::move(object));
    }

    // Puts the character at the position and poses its model there.
    static void place(tCharacter& character, const Vx::Vec3& position) {
        character.setPosition(position);
        character.updateMatrix();
        character.setFrameDelta(1.0f);
        character.updateModel(false);
    }
    tCharacter* puppetAt(const Vx::Vec3& position, uint8_t team) {
        tCharacter* puppet = makePuppet(0, 0, true, team);
        place(*puppet, position);
        return puppet;
    }

    static std::vector<RIZAVODI_ANCHOR_T> anchorsOf(const tCharacter& owner) {
        std::vector<RIZAVODI_ANCHOR_T> anchors;
        for (const ANCHOR_DESC_T& desc : kAnchors) {
            RIZAVODI_ANCHOR_T anchor;
            anchor.mAttachment = owner.createJointAttachment(desc.mJoint, Vx::Vec3());
            anchor.mDirection = Vx::Vec3(0.0f, 0.0f, 1.0f);
            anchor.mStream = desc.mStream;
            anchor.mFollowRate = desc.mFollowRate;
            anchors.push_back(anchor);
        }
        return anchors;
    }

    // The owner's cloth component with its ribbon made and started (the scheduler is not run:
    // the tests step the ribbon).
    cChrRizavodi& arm(tCharacter& owner, std::vector<RIZAVODI_ANCHOR_T> anchors = {}) {
        mComponents.push_back(std::make_unique<cChrRizavodi>(owner));
        cChrRizavodi& cloth = *mComponents.back();
        tRizavodi* ribbon = cloth.createRibbon(anchors.empty() ? anchorsOf(owner) : anchors);
        EXPECT_NE(ribbon, nullptr);
        if (ribbon) ribbon->start();
        return cloth;
    }
    cChrRizavodi& heroine(const Vx::Vec3& position = Vx::Vec3()) {
        tCharacter* owner = puppetAt(position, 0);
        return arm(*owner);
    }

public:
    // One frame of the ribbon with the delta.
    static void step(tRizavodi& ribbon, float dt = 1.0f) {
        ribbon.setFrameDelta(dt);
        ribbon.updateA();
        ribbon.updateB();
    }
    static void steps(tRizavodi& ribbon, int count, float dt = 1.0f) {
        for (int i = 0; i < count; ++i) step(ribbon, dt);
    }

protected:
    // Where the thrown cloth starts: the owner's right hand.
    static Vx::Vec3 handOf(const tRizavodi& ribbon) {
        const tCharacter* owner = ribbon.getOwnerCharacter();
        return owner ? owner->createJointAttachment("R_Hand", Vx::Vec3()).getPosition() : Vx::Vec3();
    }
    // Throws the cloth from the hand toward the hand plus the reach.
    static void throwBy(tRizavodi& ribbon, const Vx::Vec3& reach) { throwAt(ribbon, handOf(ribbon) + reach); }
    // Throws the cloth from the hand toward the target, as the component's throw does.
    static void throwAt(tRizavodi& ribbon, const Vx::Vec3& target) {
        cRizavodiTopEx& tip = *ribbon.mTip;
        const tCharacter* owner = ribbon.getOwnerCharacter();
        tip.mAnchorAttachment = owner ? owner->createJointAttachment("R_Hand", Vx::Vec3()) : Vx::cAttachment();
        const Vx::Vec3 from = tip.mAnchorAttachment.getPosition();
        tip.setTarget(target);
        tip.mLength = Vx::Vec3::distance(target, from);
        tip.mStretchDirection = Vx::Vec3::normalize(target - from);
        ribbon.setState(tRizavodi::STATE_OUT);
    }

    // A creature of the team at the position: a Puppet with a sphere hit volume of the radius
    // on the joint (offset 0) and a main life.
    tCharacter* creature(const Vx::Vec3& position, uint8_t team = 1, const char* joint = "Hip",
                         float radius = 20.0f) {
        tCharacter* puppet = puppetAt(position, team);
        addVolume(*puppet, joint, Vx::Vec3(), radius);
        return puppet;
    }
    // A sphere volume on the joint whose centre lies at the world point as the joint stands.
    static iChrCollision& addVolumeAt(tCharacter& character, const char* joint, const Vx::Vec3& point, float radius) {
        const Vx::Vec3 offset = Vx::Vec3::transform(point, Vx::inverseMatrix(character.getJointMatrix(joint)));
        return addVolume(character, joint, offset, radius);
    }
    static iChrCollision& addVolume(tCharacter& character, const char* joint, const Vx::Vec3& offset, float radius) {
        character.mHitList.push_back(
            std::make_unique<cChrCollisionSphere>(character.createJointAttachment(joint, offset), radius));
        return *character.mHitList.back();
    }

    // The effect of the path in the game's list, a plain ring.
    void addEffect(const char* path) {
        mGameEffects->addResource(Vx::hashString(path), makeEffect({{Vx::EFT_KIND_RING, 0, 2, 20, 2}}));
    }

    std::unique_ptr<sBg> mStages;
    std::unique_ptr<::sEffect> mGameEffects;
    std::vector<std::unique_ptr<Vx::cResourceCollisionGrid>> mGrids;
    std::vector<std::unique_ptr<cBgDatabase>> mStageDatabases;
    std::vector<std::unique_ptr<cChrRizavodi>> mComponents;
};

}  // namespace yoha::test

#pragma once
#include <gtest/gtest.h>

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include <memory>
#include <string>
#include <vector>

#include "collision/sPhysics.h"
#include "combat/cAttack.h"
#include "combat/cAttackData.h"
#include "event/cEvComCrash.h"
#include "event/cEventObject.h"
#include "event/iCrashObject.h"
#include "game/combat/HitTestSupport.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "stage/iBgObject.h"
#include "system/JsonGetters.h"

namespace yoha::test {

// A stage ("Field") with breakable objects in a real Bullet world without gravity, a camera
// at z -2000 looking at the origin, and a counting random source.
class CrashStageFixture : public HitFixture {
protected:
    void SetUp() override {
        HitFixture::SetUp();
        mPhysics = std::make_unique<Vx::sPhysics>();
        mPhysics->rebuildWorld();
        mPhysics->getWorld()->setGravity(btVector3(0.0f, 0.0f, 0.0f));
        mCameras = std::make_unique<Vx::sCamera>(1280, 720);
        mCamera = std::make_unique<Vx::tCamera>(0);
        mCameras->registCamera(mCamera.get());
        mCameras->setCurrent(0);
        lookFrom(Vx::Vec3(0.0f, 0.0f, -2000.0f));
        iCrashObject::setRandomSource([this] {
            mRandomState = mRandomState * 1664525u + 1013904223u;
            return mRandomState;
        });
        iCrashObject::clearDatabase();
    }
    void TearDown() override {
        iCrashObject::setRandomSource({});
        iCrashObject::clearDatabase();
        mStages.reset();
        mPhysics->update();
        mCameras->unlistCamera(mCamera.get());
        mCamera.reset();
        mCameras.reset();
        mPhysics.reset();
        HitHelperTearDown();
    }
    // HitFixture's own tear-down, after the stage objects (and their crash objects) are gone.
    void HitHelperTearDown() { HitFixture::TearDown(); }

    void lookFrom(const Vx::Vec3& eye) {
        mCamera->mPosition = eye;
        mCamera->mTarget = Vx::Vec3(0.0f, 0.0f, 0.0f);
        mCamera->updateMatrices();
    }

    // Records of "Model" -> "CrashObject" from the text of its elements.
    static void loadRecords(const std::string& elements) {
        const std::string text = "{\"Model\":{\"CrashObject\":[" + elements + "]}}";
        picojson::value root;
        std::string error;
        Vx::jsonParse(root, text.data(), text.data() + text.size(), &error);
        ASSERT_TRUE(error.empty()) << error;
        iCrashObject::loadDatabase(root, "test");
    }

    // A box stage object of the stage at the position, carrying an event with a crash
    // component read from the keys.
    iBgObject& breakable(const std::string& crashKeys, const Vx::Vec3& position = {}) {
        std::unique_ptr<iBgObject> made = iBgObject::create(*mStage, iBgObject::KIND_BOX);
        made->mPosition = position;
        made->updateTransform();
        iBgObject& object = *mStage->addObject(std::move(made));
        object.setState(iBgObject::STATE_ACTIVE);
        object.mpEventObject = std::make_unique<cEventObject>(&object, cEventObject::OWNER_BG);
        object.mpEventObject->bindToMatrix(&object.mMatrix);
        auto crash = std::make_unique<cEvComCrash>(object.mpEventObject.get());
        crash->readInternalChild(parse("{" + crashKeys + "}"));
        object.mpEventObject->addComponent(std::move(crash));
        return object;
    }
    static cEvComCrash& crashOf(const iBgObject& object) {
        return *static_cast<cEvComCrash*>(object.mpEventObject->findComponent(iEventComponent::TYPE_CRASH));
    }
    static picojson::object parse(const std::string& text) {
        picojson::value value;
        std::string error;
        Vx::jsonParse(value, text.data(), text.data() + text.size(), &error);
        EXPECT_TRUE(error.empty()) << error << "\n" << text;
        return value.is<picojson::object>() ? value.get<picojson::object>() : picojson::object{};
    }
    // Steps the world one frame the way the frame loop does: removals and pending bodies,
    // the step, then the post-step callbacks.
    void stepWorld(float seconds = 1.0f / 60.0f) {
        mPhysics->update();
        mPhysics->addPendingBodies();
        mPhysics->getWorld()->stepSimulation(seconds, 1, 1.0f / 60.0f);
        mPhysics->runDebris();
    }

    std::unique_ptr<Vx::sPhysics> mPhysics;
    std::unique_ptr<Vx::sCamera> mCameras;
    std::unique_ptr<Vx::tCamera> mCamera;
    uint32_t mRandomState = 12345u;
};

}  // namespace yoha::test

#pragma once
// A physics world with the game's physics manager, a scheduler, a seeded random pool and model
// files made by the model writer, for the physics object and physics task tests.
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <memory>
#include <string>
#include <vector>

#include "collision/PhysicsMatrix.h"
#include "combat/sPhysics.h"
#include "combat/tPhysicsObject.h"
#include "device/Model.h"
#include "framework/file/FileTestSupport.h"
#include "graphics/sRenderer.h"
#include "model/cModel.h"
#include "support/ModelFixtures.h"
#include "system/cRandomPool.h"
#include "system/sTask.h"

namespace yoha::test {

// A model that records its draws instead of drawing.
class RecordingModel : public Vx::cModel {
public:
    struct DRAW_T {
        uint8_t mLayer;
        uint32_t mCount;
        Vx::Vec3 mColorScale;
        std::vector<Vx::Matrix> mMatrices;
    };
    using Vx::cModel::cModel;
    void draw(const Vx::Matrix* matrices, uint32_t count, const uint8_t*) override {
        const Vx::sRenderer* renderer = Vx::sRenderer::get();
        mDraws.push_back({renderer ? renderer->getCurrentLayer() : Vx::sRenderer::kNoLayer, count,
                          mColorScale, std::vector<Vx::Matrix>(matrices, matrices + count)});
    }
    std::vector<DRAW_T> mDraws;
};

inline std::vector<uint8_t> pieceModelBytes() {
    const uint8_t white[4] = {255, 255, 255, 255};
    return tools::writeModel(meshModel({rectangle("Piece", -1, 1, 1, -1, white, true)}));
}

inline std::shared_ptr<RecordingModel> makeRecordingModel() {
    const std::vector<uint8_t> bytes = pieceModelBytes();
    return std::make_shared<RecordingModel>(std::make_shared<Zarnik::CModelData>(bytes.data(), bytes.size()),
                                            nullptr);
}

inline Vx::Matrix translation(float x, float y, float z) {
    Vx::Matrix m;
    m.r3 = Vx::Vec4(x, y, z, 1.0f);
    return m;
}

class PhysicsFixture : public FileFixture {
protected:
    void SetUp() override {
        FileFixture::SetUp();
        mPhysics = std::make_unique<::sPhysics>();
        mPhysics->rebuildWorld();
    }
    void TearDown() override {
        // The scheduler deletes the objects; the manager goes first, as at shutdown.
        if (mTasks) mTasks->killAll();
        mPhysics.reset();
        mTasks.reset();
        FileFixture::TearDown();
    }

    // Writes and loads a model file made by the model writer.
    void loadModel(const std::string& path) {
        const std::vector<uint8_t> bytes = pieceModelBytes();
        writeData(path, std::string(bytes.begin(), bytes.end()));
        mFile->read(path, sync());
        mFile->waitIdle();
    }

    // "Rock1" and "Rock2", no "Rock3".
    tPhysicsObject* rock() {
        loadModel("Model/Rock1.zkmdl");
        loadModel("Model/Rock2.zkmdl");
        return mPhysics->findOrCreateObject("Model/Rock");
    }

    // The object's models replaced by recording ones.
    std::vector<std::shared_ptr<RecordingModel>> record(tPhysicsObject* object) {
        std::vector<std::shared_ptr<RecordingModel>> models;
        for (auto& entry : object->mModels) {
            models.push_back(makeRecordingModel());
            entry.mpModel = models.back();
        }
        return models;
    }

    // One still piece at the position, with no scatter, impulse or spin.
    static tPhysicsObject::SPAWN_T still(float x, float y, float z, uint8_t count = 1) {
        tPhysicsObject::SPAWN_T r;
        r.mCount = count;
        r.mMatrix = translation(x, y, z);
        return r;
    }

    tPhysicsObject::PIECE_T* spawnOne(tPhysicsObject* object, const tPhysicsObject::SPAWN_T& request) {
        std::vector<tPhysicsObject::PIECE_T*> out;
        tPhysicsObject::PIECE_T::createRigidbody(object, request, &out);
        return out.empty() ? nullptr : out[0];
    }

    // One physics step of a frame and the post-step callbacks.
    void step() {
        mPhysics->getWorld()->stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
        mPhysics->runDebris();
    }

    int bodyCount() const {
        return mPhysics->getWorld() ? mPhysics->getWorld()->getNumCollisionObjects() : 0;
    }

    Vx::cRandomPool mRandom{1, 12345};
    std::unique_ptr<Vx::sTask> mTasks = std::make_unique<Vx::sTask>(1);
    std::unique_ptr<::sPhysics> mPhysics;
};

}  // namespace yoha::test

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <vector>

#include "EffectTestSupport.h"
#include "effect/tEftParticle.h"
#include "math/cAttachment.h"

namespace {

using yoha::test::EffectFixture;
using yoha::test::makeEffect;

const Vx::cAttachmentRot kHere(Vx::Vec3(0.0f, 0.0f, 0.0f), Vx::Vec3());
// The workers' groups sit on an owner's matrix, so detaching one rewrites its attachment while
// the emitter places that group's instance.
const Vx::Matrix kOwner = [] {
    Vx::Matrix m;
    m.r3 = Vx::Vec4(10.0f, 0.0f, 0.0f, 1.0f);
    return m;
}();
const Vx::cAttachmentRot kOnOwner(&kOwner, Vx::Vec3(0.0f, 1.0f, 0.0f), Vx::Vec3());

class EffectSpawnThreads : public EffectFixture {
protected:
    EffectSpawnThreads() : EffectFixture(8) {}
};

// One shared particle emitter: every spawn joins it as another instance.
struct SharedParticles {
    SharedParticles() {
        chain.setHeader();
        Vx::EftParamPtr record = Vx::createEftParam(Vx::EFT_KIND_PARTICLE);
        auto* param = static_cast<Vx::EFT_PARTICLE_T*>(record.get());
        param->mbInstancing = 1;
        param->mGenLife = -1;
        param->mGenInt[0] = 1;
        param->mGenInt[1] = 1;
        // Enough particles that their vertices are written by jobs.
        param->mPrimNum = 1024;
        param->mGenNum = 8;
        chain.addRecord(std::move(record));
    }
    Vx::cEftResChain chain;
};

// A task in the effects' own list, so it runs as a job beside the emitter it works on: each
// frame it spawns a group and ends one of its older ones, in turn killed, detached and faded,
// or found and killed.
class tGroupWorker : public Vx::tEftBase {
public:
    tGroupWorker(const Vx::EFT_ELEMENT_T* param, Vx::cEftGroup* group, const Vx::cEftResChain* effect, int seed,
                 std::atomic<int>* spawned)
        : tEftBase(param, group), mpEffect(effect), mTurn(seed), mpSpawned(spawned) {}

    void updateA() override {
        tEftBase::updateA();
        Vx::sEffect* manager = Vx::sEffect::get();
        if (Vx::cEftGroup* group = manager->spawn(mpEffect, kOnOwner)) {
            mpSpawned->fetch_add(1);
            mIds.push_back(group->mId);
        }
        if (mIds.size() < 3) return;
        const uint32_t id = mIds.front();
        mIds.pop_front();
        switch (mTurn++ % 3) {
        case 0:
            manager->killGroup(id);
            break;
        case 1:
            manager->fadeOutGroup(id, true);
            break;
        default:
            if (Vx::cEftGroup* found = manager->findGroup(id)) {
                found->detach();
                found->kill();
            }
            break;
        }
    }

    // The rest are killed at the end, from the main thread.
    std::deque<uint32_t> mIds;

private:
    const Vx::cEftResChain* mpEffect;
    int mTurn;
    std::atomic<int>* mpSpawned;
};

// The running particle emitter, found through the live groups.
Vx::tEftParticle* findEmitter(Vx::sEffect& manager) {
    for (Vx::cEftGroup* group : manager.getGroups()) {
        for (Vx::tEftBase* element : group->getElements()) {
            if (auto* particle = dynamic_cast<Vx::tEftParticle*>(element)) {
                if (particle->getState() < Vx::Task::STATE_DYING) return particle;
            }
        }
    }
    return nullptr;
}

TEST_F(EffectSpawnThreads, JobsSpawnKillAndDetachGroupsOfOneRunningEmitter) {
    const SharedParticles particles;
    const auto host = makeEffect({{.life = -1}});
    Vx::cEftGroup* hostGroup = mEffect->spawn(host.get(), kHere);
    ASSERT_NE(hostGroup, nullptr);
    std::atomic<int> spawned{0};
    std::vector<tGroupWorker*> workers;
    for (int i = 0; i < 8; ++i) {
        auto* worker = new tGroupWorker(host->getRecords()[0].get(), hostGroup, &particles.chain, i, &spawned);
        ASSERT_TRUE(mTasks->add(worker, mEffect->mTaskList));
        workers.push_back(worker);
    }

    int framesWithEmitter = 0;
    size_t mostWritten = 0;
    std::vector<Vx::nEffect::VTX_PARTICLETEXANM_T> vertices;
    std::vector<Vx::nEffect::VTX_PARTICLETEXANM_T> queued;
    for (int frameIndex = 0; frameIndex < 60; ++frameIndex) {
        frame();
        // Between frames nothing else runs: the emitter serves only groups still playing, and
        // the group it belongs to is one of them.
        Vx::tEftParticle* emitter = findEmitter(*mEffect);
        if (!emitter) continue;
        ++framesWithEmitter;
        // The vertex jobs of the draw, on the job threads: queued by the draw phase and run in
        // one batch, then written directly; nothing moved in between, so both agree.
        vertices.resize(emitter->getVertexCount());
        ASSERT_TRUE(emitter->queueVertices({}));
        queued.resize(vertices.size());
        uint32_t queuedCount = 0;
        ASSERT_TRUE(emitter->copyQueuedVertices(queued.data(), {}, queuedCount));
        // The record has no texture: plain 16-byte vertices, four to a quad.
        const uint32_t written =
            emitter->writeVertices(static_cast<void*>(vertices.data()), Vx::tEftParticle::PATH_PLAIN, {});
        mostWritten = std::max<size_t>(mostWritten, written);
        ASSERT_EQ(queuedCount, written);
        EXPECT_EQ(std::memcmp(queued.data(), vertices.data(), written * 4 * 16), 0);
        const Vx::cEftGroup* owner = emitter->getGroup();
        ASSERT_NE(owner, nullptr) << "frame " << frameIndex;
        EXPECT_FALSE(owner->isKilled()) << "frame " << frameIndex;
        const std::vector<Vx::cEftInsBase*> instances = emitter->getInstances();
        for (const Vx::cEftInsBase* instance : instances) {
            ASSERT_NE(instance->mpGroup, nullptr);
            EXPECT_FALSE(instance->mpGroup->isKilled()) << "frame " << frameIndex;
        }
        for (const Vx::cEftPrimBase* prim : emitter->getLivePrims()) {
            if (!prim->mpIns) continue;
            EXPECT_NE(std::find(instances.begin(), instances.end(), prim->mpIns), instances.end())
                << "a live particle of a dropped instance, frame " << frameIndex;
        }
    }
    EXPECT_EQ(spawned.load(), 8 * 60);
    EXPECT_GT(framesWithEmitter, 50);
    EXPECT_GT(mostWritten, 64u);

    // Everything still playing ends and drains; nothing is left behind.
    for (tGroupWorker* worker : workers) worker->kill();
    mEffect->killAll();
    frames(10);
    EXPECT_EQ(mEffect->getGroupCount(), 0u);
    EXPECT_TRUE(mTasks->getList(mEffect->mTaskList).empty());
}

}  // namespace

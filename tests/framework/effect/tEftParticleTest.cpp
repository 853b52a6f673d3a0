/*
 * Runs particle elements frame by frame and checks their emission, motion, sharing between groups
 * and written vertices as plain data, with no pixels read. A test edits a ParticleEffect's record,
 * spawns a group from its chain, finds the element with particleOf, advances it with frame or
 * frames, and then inspects live particles or the bytes of writeVertices. Vertices can also be
 * queued as jobs and copied out later, and those bytes are compared with a direct write. Tests
 * that spawn repeatedly kill each group and run a few frames before its local effect goes out of
 * scope.
 */
#include "effect/tEftParticle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "EffectTestSupport.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "math/cAttachment.h"
#include "math/cEasing.h"

namespace {

using yoha::test::EffectFixture;

using EffectParticles = EffectFixture;

// Unrotated and off the origin, with a different number on each axis so that swapped coordinates
// show. The quad corners expected further down are built on (1, 2, 3).
const Vx::cAttachmentRot kHere(Vx::Vec3(1.0f, 2.0f, 3.0f), Vx::Vec3());

// A loaded effect of one particle element, changed by the caller.
struct ParticleEffect {
    ParticleEffect() {
        chain.setHeader();
        Vx::EftParamPtr record = Vx::createEftParam(Vx::EFT_KIND_PARTICLE);
        // Taken before the move below: the chain becomes the owner, while this pointer goes on
        // reaching the same record for edits.
        param = static_cast<Vx::EFT_PARTICLE_T*>(record.get());
        chain.addRecord(std::move(record));
    }
    Vx::cEftResChain chain;
    // Not owned; it lives as long as chain does. The tests change the record before they spawn
    // from the chain.
    Vx::EFT_PARTICLE_T* param;
};

// Gives null for a null group and also when the first element is of another kind, so a test can
// assert on the result once.
Vx::tEftParticle* particleOf(Vx::cEftGroup* group) {
    return group ? dynamic_cast<Vx::tEftParticle*>(group->getElements().at(0)) : nullptr;
}

// A snapshot in the order of the element's live list. The element still owns the particles, so a
// pointer may be stale once a later frame has ended its particle. The cast is unchecked and relies
// on the element being a particle element.
std::vector<Vx::cEftParticlePrim*> live(Vx::tEftParticle* element) {
    std::vector<Vx::cEftParticlePrim*> out;
    for (Vx::cEftPrimBase* prim : element->getLivePrims()) out.push_back(static_cast<Vx::cEftParticlePrim*>(prim));
    return out;
}

// A local particle keeps mPos in its instance's space and needs the instance's matrix; for the
// others mPos is already in the world. Testing mbLocal on each call keeps this right across a
// detach, which clears it.
Vx::Vec3 worldPosition(const Vx::cEftParticlePrim* prim) {
    return prim->mbLocal ? Vx::Vec3::transform(prim->mPos, prim->mpIns->mMatrix) : prim->mPos;
}

TEST_F(EffectParticles, TheDefaultsEmitEveryFourFramesForSixtyAndEndAfterTheirDuration) {
    ParticleEffect effect;
    Vx::cEftGroup* group = mEffect->spawn(&effect.chain, kHere);
    Vx::tEftParticle* element = particleOf(group);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->getKind(), 1);
    EXPECT_TRUE(element->isEmitter());
    // The 120 frames are 60 of emission plus the 60 a particle lives, checked as mLength below.
    EXPECT_EQ(element->getMaxDuration(), 120);
    EXPECT_EQ(element->getVertexCount(), 64u);

    frame();
    std::vector<Vx::cEftParticlePrim*> first = live(element);
    ASSERT_EQ(first.size(), 1u);
    const Vx::cEftParticlePrim* p = first[0];
    EXPECT_EQ(p->mColor, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(p->mWidths[0], 20.0f);
    EXPECT_FLOAT_EQ(p->mWidths[1], 10.0f);
    EXPECT_FLOAT_EQ(p->mWidths[2], 2.0f);
    EXPECT_FLOAT_EQ(p->mHeight, p->mWidth);
    EXPECT_EQ(p->mLength, 60);
    EXPECT_NEAR(Vx::Vec3::lengthSq(p->mDir), 1.0f, 1e-3f);
    EXPECT_FLOAT_EQ(p->mSpeed.mStart, 8.0f);
    EXPECT_FLOAT_EQ(p->mSpeed.mEnd, 0.0f);

    // One more particle every 4 frames while the instance emits.
    std::vector<size_t> counts;
    std::vector<int> phases;
    // The first frame ran before this loop, so counts[k] belongs to frame k + 1: counts[3] is
    // frame 4, where the second particle appears, and counts[2] is the frame before it. The limit
    // of 130 ends the loop if the element never dies.
    for (int i = 1; i < 130 && element->getState() < Vx::Task::STATE_DYING; ++i) {
        frame();
        counts.push_back(element->getLiveCount());
        phases.push_back(element->getPhase());
    }
    EXPECT_EQ(counts[2], 1u);
    EXPECT_EQ(counts[3], 2u);
    EXPECT_EQ(counts[7], 3u);
    // Frames 0, 4 ... 56: fifteen particles, the first gone after its 60 frames.
    EXPECT_EQ(counts[55], 15u);
    // This is frame 59, the sixtieth one. The particle of frame 0 is gone and emission has
    // stopped, so nothing replaces it.
    EXPECT_EQ(counts[58], 14u);
    EXPECT_LT(counts[70], 15u);
    EXPECT_EQ(phases[10], Vx::tEftBase::PHASE_LOOP);
    EXPECT_EQ(phases.back(), Vx::tEftBase::PHASE_END);
    // A range and not an exact number: the element ends close to its 120 frames, and the frame run
    // before the loop is not counted here.
    EXPECT_GE(counts.size(), 118u);
    EXPECT_LE(counts.size(), 125u);
    frames(3);
    EXPECT_EQ(mEffect->getGroupCount(), 0u);
}

TEST_F(EffectParticles, EmissionTimingDelayPoolAndZeroInterval) {
    struct Case {
        const char* name;
        // The three generation fields go into the record as they are, so the zero interval reaches
        // the element as 0 and has to be dealt with there.
        int16_t genDelay;
        uint8_t genNum;
        uint8_t genInt;
        int16_t primNum;
        std::vector<size_t> counts;  // live particles after each frame
    } cases[] = {
        {"interval 4 emits at 0, 4, 8", 0, 1, 4, 16, {1, 1, 1, 1, 2, 2, 2, 2, 3}},
        {"more per generation than the pool holds", 0, 20, 4, 16, {16, 16, 16, 16, 16}},
        {"a zero interval counts as 1", 0, 1, 0, 16, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleEffect effect;
        effect.param->mGenDelay = c.genDelay;
        effect.param->mGenNum = c.genNum;
        effect.param->mGenInt[0] = effect.param->mGenInt[1] = c.genInt;
        effect.param->mPrimNum = c.primNum;
        Vx::cEftGroup* group = mEffect->spawn(&effect.chain, kHere);
        Vx::tEftParticle* element = particleOf(group);
        std::vector<size_t> counts;
        // The expected list also sets how many frames run. Comparing whole lists afterwards shows
        // the full history when a case fails, not just its first wrong frame.
        for (size_t i = 0; i < c.counts.size(); ++i) {
            frame();
            counts.push_back(element->getLiveCount());
        }
        EXPECT_EQ(counts, c.counts);
        // The effect is local to this pass, so its group is ended and given frames to leave before
        // the chain it came from is destroyed.
        group->kill();
        frames(3);
    }

    // A delay of 30: nothing for 29 frames, the first generation in the 30th, the element live.
    ParticleEffect delayed;
    delayed.param->mGenDelay = 30;
    Vx::tEftParticle* element = particleOf(mEffect->spawn(&delayed.chain, kHere));
    frames(29);
    EXPECT_EQ(element->getLiveCount(), 0u);
    // Waiting out the delay is already part of the loop phase, so an element without particles
    // must not be taken for one that is starting or ending.
    EXPECT_EQ(element->getPhase(), Vx::tEftBase::PHASE_LOOP);
    frame();
    EXPECT_EQ(element->getLiveCount(), 1u);
}

TEST_F(EffectParticles, EndlessEmissionAndTheClipTest) {
    ParticleEffect effect;
    effect.param->mGenLife = -1;
    effect.param->mClipDistance = 100.0f;
    effect.chain.getHeader();
    // setHeader takes a complete header, so the present one is copied, changed in one field and
    // written back. The other fields keep their defaults.
    Vx::EFT_GROUP_T header = *effect.chain.getHeader();
    header.mCameraF = 4;
    effect.chain.setHeader(&header);
    // The replacement below captures nothing, so these statics are how it hands back its arguments
    // and receives its answer.
    static uint32_t seenMask;
    static float seenRadius;
    static bool culled;
    Vx::tEftEmitBase::isSphereCulled = [](uint32_t mask, const Vx::Vec3&, float radius) {
        seenMask = mask;
        seenRadius = radius;
        return culled;
    };
    // Set before the spawn, so that the very first generation is refused as well.
    culled = true;
    Vx::tEftParticle* element = particleOf(mEffect->spawn(&effect.chain, kHere));
    EXPECT_EQ(element->getMaxDuration(), -1);
    frames(10);
    EXPECT_EQ(element->getLiveCount(), 0u);
    EXPECT_EQ(seenMask, 4u);
    EXPECT_FLOAT_EQ(seenRadius, 100.0f);
    culled = false;
    frames(200);
    // Still emitting long after a finite life would have ended.
    EXPECT_EQ(element->getLiveCount(), 15u);
    EXPECT_EQ(element->getInstanceCount(), 1u);
    // The hook is shared by the whole class, so it has to be put back or later tests would go on
    // calling the lambda. Checks between the replacement and this line should stay EXPECT: a
    // failing ASSERT returns early and would skip it.
    Vx::tEftEmitBase::isSphereCulled = &Vx::tEftEmitBase::cullByCamera;
}

// A camera at the origin looking at a target, square view of 90 degrees.
void aim(Vx::tCamera& camera, const Vx::Vec3& target) {
    camera.mPosition = {0.0f, 0.0f, 0.0f};
    camera.mTarget = target;
    camera.mFov = 90.0f;
    Vx::cViewport viewport;
    // Equal sides make the 90 degrees hold across as well as up and down.
    viewport.mWidth = 720;
    viewport.mHeight = 720;
    camera.setViewport(viewport);
    // Comes last because the matrices are worked out from the position, target, angle and viewport
    // set above.
    camera.updateMatrices();
}

TEST_F(EffectParticles, TheClipTestAndCameraFacingUseTheFrameworkCameras) {
    // Declared before the cameras, so it is destroyed after them.
    Vx::sCamera cameras(1280, 720);
    Vx::tCamera current(0);
    // Index 2 is what mask 4 selects, since 1 << 2 = 4. Mask 8 would be camera 3, which is never
    // made here, and mask 0 falls back to the current camera.
    Vx::tCamera second(2);
    aim(current, {0.0f, 0.0f, 100.0f});
    aim(second, {0.0f, 0.0f, -100.0f});

    struct Case {
        const char* name;
        uint32_t cameraMask;
        float z;
        bool emits;
    };
    // The clip radius is 100. At z = -50 the sphere spans -150 to 50 and so reaches in front of
    // the camera, while at -500 it spans -600 to -400 and stays wholly behind.
    const Case cases[] = {
        {"ahead of the current camera", 0, 500.0f, true},
        {"behind the current camera", 0, -500.0f, false},
        {"behind, but the sphere reaches into the view", 0, -50.0f, true},
        {"behind camera 2", 4, 500.0f, false},
        {"ahead of camera 2", 4, -500.0f, true},
        {"a camera that does not exist culls nothing", 8, -500.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleEffect effect;
        effect.param->mClipDistance = 100.0f;
        Vx::EFT_GROUP_T header = *effect.chain.getHeader();
        header.mCameraF = c.cameraMask;
        effect.chain.setHeader(&header);
        Vx::cEftGroup* group = mEffect->spawn(&effect.chain, Vx::cAttachmentRot(Vx::Vec3(0.0f, 0.0f, c.z), Vx::Vec3()));
        Vx::tEftParticle* element = particleOf(group);
        frames(9);
        // Nine frames at the default interval of 4 hold the generations of frames 0, 4 and 8,
        // hence three particles or none.
        EXPECT_EQ(element->getLiveCount(), c.emits ? 3u : 0u);
        group->kill();
        frames(3);
    }

    // mFlag bit 1: the instance takes the axes of the camera that draws its group.
    for (const uint32_t mask : {0u, 4u}) {
        SCOPED_TRACE(mask);
        ParticleEffect effect;
        effect.param->mFlag = Vx::EFT_PARTICLE_F_FACE_CAMERA;
        Vx::EFT_GROUP_T header = *effect.chain.getHeader();
        header.mCameraF = mask;
        effect.chain.setHeader(&header);
        Vx::cEftGroup* group = mEffect->spawn(&effect.chain, Vx::cAttachmentRot(Vx::Vec3(5.0f, 0.0f, 0.0f), Vx::Vec3()));
        Vx::tEftParticle* element = particleOf(group);
        frame();
        // The eye is picked by the same rule as in the clip test: mask 0 is the current camera,
        // mask 4 camera 2. The two look in opposite directions, so taking the wrong one fails.
        const Vx::Matrix& eye = (mask == 0 ? current : second).getWorldMatrix();
        const Vx::Matrix& m = element->getInstances().at(0)->mMatrix;
        for (const auto& [row, expected] : {std::pair{m.r0, eye.r0}, std::pair{m.r1, eye.r1}, std::pair{m.r2, eye.r2}}) {
            EXPECT_NEAR(row.x, expected.x, 1e-5f);
            EXPECT_NEAR(row.y, expected.y, 1e-5f);
            EXPECT_NEAR(row.z, expected.z, 1e-5f);
        }
        // Only the three axis rows come from the camera; the fourth row keeps the place the group
        // was spawned at.
        EXPECT_NEAR(m.r3.x, 5.0f, 1e-5f);
        group->kill();
        frames(3);
    }
}

TEST_F(EffectParticles, InstancingSharesOneTaskBetweenGroups) {
    ParticleEffect effect;
    // With this set, a second spawn of the same chain joins the running element as another
    // instance instead of making its own.
    effect.param->mbInstancing = 1;
    effect.param->mGenLife = -1;
    Vx::cEftGroup* first = mEffect->spawn(&effect.chain, kHere);
    // The first group gets a frame of its own, so the second one joins an element that is already
    // running.
    frame();
    Vx::cEftGroup* second = mEffect->spawn(&effect.chain, Vx::cAttachmentRot(Vx::Vec3(50.0f, 0.0f, 0.0f), Vx::Vec3()));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    Vx::tEftParticle* element = particleOf(first);
    EXPECT_EQ(particleOf(second), element);
    EXPECT_EQ(second->getHost(), first);
    EXPECT_EQ(element->getInstanceCount(), 2u);
    frames(8);

    // Killing the first group keeps the second one's particles and hands it the element.
    size_t secondsParticles = 0;
    // Counts by owner: each comparison adds 0 or 1. The instance's group is what ties a particle
    // to one of the two sharers.
    for (const Vx::cEftParticlePrim* prim : live(element)) secondsParticles += prim->mpIns->mpGroup == second;
    EXPECT_GT(secondsParticles, 0u);
    // Kept to show at the end that the survivor is still found under its own id after taking over
    // the element.
    const uint32_t secondId = second->mId;
    // Ended between phase A and phase B (from a job, or a task of an earlier list): this phase
    // B already drops the ended group's particles and recounts the instance left.
    mEffect->updateGroups();
    mTasks->updateA();
    mTasks->applyAdds();
    first->kill();
    mTasks->updateB();
    for (const Vx::cEftParticlePrim* prim : live(element)) {
        ASSERT_NE(prim->mpIns, nullptr);
        EXPECT_EQ(prim->mpIns->mpGroup, second);
    }
    ASSERT_EQ(element->getInstances().size(), 1u);
    // With a single instance left, its own count must equal the element's whole live list. A count
    // that still included the dropped particles would differ.
    EXPECT_EQ(static_cast<size_t>(element->getInstances()[0]->mLiveCount.load()), element->getLiveCount());
    mTasks->applyAdds();
    mTasks->updateC();
    EXPECT_EQ(element->getInstanceCount(), 1u);
    EXPECT_EQ(element->getGroup(), second);
    EXPECT_LT(element->getState(), Vx::Task::STATE_DYING);
    // At least as many as before: the second group goes on emitting, and its particles are only
    // some ten frames into their 60.
    EXPECT_GE(element->getLiveCount(), secondsParticles);
    frames(2);
    ASSERT_EQ(mEffect->findGroup(secondId), second);

    second->kill();
    // With the last group gone nothing holds the element, and it starts dying at once, without
    // waiting for a frame.
    EXPECT_GE(element->getState(), Vx::Task::STATE_DYING);
    frames(3);
    EXPECT_EQ(mEffect->getGroupCount(), 0u);
}

// A particle's speed and turn move exactly as an easing played at its spawn and updated with it
// would, for every curve kind, lives short and long, and a paused frame in between.
TEST_F(EffectParticles, SpeedAndTurnFollowTheirEasingsOverTheLife) {
    struct Case {
        uint8_t kind;
        uint8_t param;
    };
    const Case cases[] = {{0, 63}, {1, 40}, {2, 40},  {3, 5},  {3, 200},
                          {4, 90}, {5, 20}, {5, 200}, {6, 90}, {7, 0}};
    for (const Case& c : cases) {
        // Fade-in and life: the passes last their sum, or end at once when that is not above 0
        // (an endless life counts -1); an endless particle lives on past its passes' end.
        const int16_t lives[][2] = {{0, 2}, {0, 7}, {0, 30}, {0, -1}, {6, -1}};
        for (const auto& [fadeIn, life] : lives) {
            SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " param " << int(c.param)
                                            << " fade-in " << fadeIn << " life " << life);
            // The same rule as for the particle's passes: 0 and 30 give 30, 6 and -1 give 5, and 0
            // and -1 would give -1, which is raised to 0 so that the easing ends at once.
            const float length = static_cast<float>(std::max(fadeIn + life, 0));
            ParticleEffect effect;
            Vx::EFT_PARTICLE_T::PARTICLE_T& q = effect.param->mParticle;
            // One particle: the next generation is 255 frames away.
            effect.param->mGenLife = -1;
            effect.param->mGenInt[0] = effect.param->mGenInt[1] = 255;
            effect.param->mGenNum = 1;
            q.mFadeIn[0] = q.mFadeIn[1] = fadeIn;
            q.mFadeOut[0] = q.mFadeOut[1] = 0;
            q.mLife[0] = q.mLife[1] = life;
            // Speed and turn share one curve kind and parameter, and both change sign on the way,
            // so an error in the start, the end or the curve shows in either.
            q.mSpd = {12.0f, -4.0f, 0.0f, c.kind, c.param};
            q.mRot[2] = {-30, 60, c.kind, c.param};
            Vx::cEftGroup* group = mEffect->spawn(&effect.chain, kHere);
            Vx::tEftParticle* element = particleOf(group);
            frame();
            ASSERT_EQ(element->getLiveCount(), 1u);
            const Vx::cEftParticlePrim* prim = live(element).at(0);
            // The references are played with the decoded curve parameter and the same start and
            // end values as the record holds, standing in for what the particle should compute.
            Vx::cEasing<float> speed;
            speed.play(Vx::iEasing::Normal, length, c.kind, Vx::decodeCurveParam(c.param, c.kind), 12.0f,
                       -4.0f, false);
            Vx::cEasing<float> turn;
            turn.play(Vx::iEasing::Normal, length, c.kind, Vx::decodeCurveParam(c.param, c.kind), -30.0f,
                      60.0f, false);
            // The frame that spawned the particle has already moved it once, so each reference
            // takes that one step before the first comparison.
            speed.update(element->getFrameDelta());
            turn.update(element->getFrameDelta());
            // The live count is tested before each pass because prim may not be read once the
            // particle has ended; the life of 2 leaves this loop long before 40.
            for (int i = 0; i < 40 && element->getLiveCount() == 1; ++i) {
                // Compared exactly, not within a tolerance: the particle has to arrive at the very
                // same float as the easing.
                EXPECT_EQ(prim->mSpeed.mCurrent, speed.mCurrent) << "frame " << i;
                EXPECT_EQ(prim->mRot[2].mCurrent, turn.mCurrent) << "frame " << i;
                // The third pass runs a paused frame. The references step by the delta the element
                // reports after that frame, so they stay in line with the particle whether it
                // moved or not.
                frame(i == 2);
                speed.update(element->getFrameDelta());
                turn.update(element->getFrameDelta());
            }
            group->kill();
            frames(2);
        }
    }
}

TEST_F(EffectParticles, ColourLoopSquareParticlesTailsAndInvisibleOnes) {
    // A colour cycle of 20 frames: red, green, blue, green, red.
    ParticleEffect loop;
    // The keys are stored as first, second, third: red, blue, green. Going round, the third is
    // passed on the way to the second and again on the way back, so blue is reached at half of the
    // 20 frames and green at 5 and 15.
    loop.param->mParticle.mRgba = {0xFFFF0000u, 0xFF0000FFu, 0xFF00FF00u, 0, 63};
    loop.param->mParticle.mRgbaLoop = 20;
    // Longer than the cycle, so the same particle is still alive when its colour comes round to
    // red again.
    loop.param->mParticle.mLife[0] = loop.param->mParticle.mLife[1] = 100;
    loop.param->mGenLife = 1;
    loop.param->mFlag = Vx::EFT_PARTICLE_F_SQUARE;
    // These height keys would hold the height at 5. The square flag must override them, which is
    // why height is compared with width in each frame.
    loop.param->mParticle.mHeight = {5.0f, 5.0f, 5.0f, 0, 63};
    Vx::tEftParticle* element = particleOf(mEffect->spawn(&loop.chain, kHere));
    std::vector<uint32_t> colours;
    // Twenty-one frames, since the return to the first colour shows at index 20.
    for (int i = 0; i <= 20; ++i) {
        frame();
        colours.push_back(live(element).at(0)->mColor);
        EXPECT_FLOAT_EQ(live(element).at(0)->mHeight, live(element).at(0)->mWidth);
    }
    EXPECT_EQ(colours[0], 0xFFFF0000u);
    EXPECT_EQ(colours[5], 0xFF00FF00u);
    EXPECT_EQ(colours[10], 0xFF0000FFu);
    EXPECT_EQ(colours[15], 0xFF00FF00u);
    EXPECT_EQ(colours[20], 0xFFFF0000u);

    // Lines with a transparent tail: the first vertex clear, the second coloured.
    ParticleEffect lines;
    lines.param->mParticle.mPrimPolygon = 1;
    lines.param->mFlag = Vx::EFT_PARTICLE_F_CLEAR_TAIL;
    lines.param->mParticle.mRgba = {0xFF204060u, 0xFF204060u, 0xFF204060u, 2, 63};
    Vx::tEftParticle* lineElement = particleOf(mEffect->spawn(&lines.chain, kHere));
    // A line takes two vertices where a quad takes four, so the same 16 places need 32 vertices
    // instead of 64.
    EXPECT_EQ(lineElement->getVertexCount(), 32u);
    frame();
    std::vector<Vx::nEffect::VTX_PARTICLETEXANM_T> vertices(lineElement->getVertexCount());
    // The result counts the particles written, not their vertices: one line gives 1 although two
    // vertices are filled.
    ASSERT_EQ(lineElement->writeVertices(vertices.data(), {}), 1u);
    EXPECT_EQ(vertices[0].mColor[3], 0);
    EXPECT_EQ(vertices[1].mColor[3], 255);
    // The record's colour has alpha in its top byte, but the vertex stores red, green, blue,
    // alpha. 0xFF204060 therefore becomes 0x20, 0x40, 0x60, 0xFF.
    EXPECT_EQ(vertices[1].mColor[0], 0x20);
    EXPECT_EQ(vertices[1].mColor[2], 0x60);

    // A particle whose alpha is 0 costs no vertices; a primitive type above 3 draws nothing.
    ParticleEffect clear;
    clear.param->mParticle.mRgba = {0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu, 2, 63};
    Vx::tEftParticle* clearElement = particleOf(mEffect->spawn(&clear.chain, kHere));
    frame();
    std::vector<Vx::nEffect::VTX_PARTICLETEXANM_T> quads(clearElement->getVertexCount());
    // The invisible particle still counts as live and holds its place in the pool; only the writer
    // passes over it.
    EXPECT_EQ(clearElement->getLiveCount(), 1u);
    EXPECT_EQ(clearElement->writeVertices(quads.data(), {}), 0u);
    ParticleEffect odd;
    odd.param->mParticle.mPrimPolygon = 4;
    Vx::tEftParticle* oddElement = particleOf(mEffect->spawn(&odd.chain, kHere));
    EXPECT_EQ(oddElement->getVertexCount(), 0u);
}

TEST_F(EffectParticles, ADefaultQuadFacesTheViewAroundTheParticle) {
    ParticleEffect effect;
    // Without speed the particle is still at its spawn point after the frame, so the corners can
    // be given as plain numbers.
    effect.param->mParticle.mSpd = {0.0f, 0.0f, 0.0f, 2, 63};
    Vx::tEftParticle* element = particleOf(mEffect->spawn(&effect.chain, kHere));
    frame();
    std::vector<Vx::nEffect::VTX_PARTICLETEXANM_T> v(element->getVertexCount());
    ASSERT_EQ(element->writeVertices(v.data(), {}), 1u);
    // The width is half the quad's extent: the corners lie one full width to each side of the
    // centre.
    const float w = live(element).at(0)->mWidth;
    // Top-left, top-right, bottom-right, bottom-left around (1, 2, 3), white.
    const float expected[4][2] = {{1.0f - w, 2.0f + w}, {1.0f + w, 2.0f + w}, {1.0f + w, 2.0f - w}, {1.0f - w, 2.0f - w}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(v[i].mPos[0], expected[i][0], 1e-3f) << i;
        EXPECT_NEAR(v[i].mPos[1], expected[i][1], 1e-3f) << i;
        EXPECT_NEAR(v[i].mPos[2], 3.0f, 1e-3f) << i;
        EXPECT_EQ(v[i].mColor[0], 255);
        EXPECT_EQ(v[i].mColor[3], 255);
    }
    // The texture corners go with the positions: vertex 0 is at the left edge of the image, and
    // vertex 2, diagonally opposite, at (1, 1).
    EXPECT_FLOAT_EQ(v[0].mUv[0], 0.0f);
    EXPECT_FLOAT_EQ(v[2].mUv[0], 1.0f);
    EXPECT_FLOAT_EQ(v[2].mUv[1], 1.0f);
}

// The draw phase queues each element's vertex jobs for the camera that will draw it; the
// first element drawn runs every queued job in one batch, and each element's draw copies its
// own vertices, the same bytes a direct write gives, for that view only and only until the
// particles next move.
TEST_F(EffectParticles, QueuedVerticesRunInOneBatchAndServeOnlyTheirViewUntilTheNextUpdate) {
    struct Case {
        const char* name;
        uint32_t base;     // base texture: 0 plain, else textured
        uint8_t primType;  // 5 has no geometry
        uint8_t particles;
    };
    const Case cases[] = {{"plain", 0, 3, 200}, {"textured lines", 9, 1, 100}, {"no geometry", 0, 5, 10}};
    // Given its full size here and never grown, because each spawn below is handed the address of
    // a chain inside this vector.
    std::vector<ParticleEffect> effects(std::size(cases));
    std::vector<Vx::tEftParticle*> elements;
    for (size_t i = 0; i < std::size(cases); ++i) {
        Vx::EFT_PARTICLE_T& p = *effects[i].param;
        p.mPrimNum = cases[i].particles;
        // One generation fills the whole pool, so each element has a known number of particles
        // from its first frame on.
        p.mGenNum = cases[i].particles;
        p.mTexBase.mHash = cases[i].base;
        p.mParticle.mPrimPolygon = cases[i].primType;
        p.mParticle.mHueRange = 40;
        elements.push_back(particleOf(mEffect->spawn(&effects[i].chain, kHere)));
    }
    frames(2);
    // Differs from the default view that {} stands for, so vertices made for one view cannot pass
    // for those of the other.
    Vx::tEftParticle::VIEW_T turned;
    turned.mRight = {0.0f, 0.0f, 1.0f};
    turned.mDirection = {-1.0f, 0.0f, 0.0f};

    for (size_t i = 0; i < std::size(cases); ++i) {
        // An element without geometry refuses to queue and adds no job, which is why two jobs are
        // expected for three elements.
        EXPECT_EQ(elements[i]->queueVertices(turned), cases[i].primType <= 3) << cases[i].name;
    }
    EXPECT_EQ(mTasks->getJobCount(), 2u) << "queued, not run";
    std::vector<std::vector<uint8_t>> copies;
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].name);
        Vx::tEftParticle* element = elements[i];
        const Vx::tEftParticle::EPath path = Vx::tEftParticle::choosePath(*effects[i].param);
        const size_t bytes =
            static_cast<size_t>(element->getVertexCount()) * Vx::tEftParticle::vertexBytes(path);
        // This buffer and the direct one start with the same filler, so bytes that neither write
        // touches compare equal and a byte written by just one of them shows.
        std::vector<uint8_t> copy(bytes, 0xAB);
        uint32_t copied = 0;
        ASSERT_TRUE(element->copyQueuedVertices(copy.data(), turned, copied));
        EXPECT_EQ(mTasks->getJobCount(), 0u) << "the first copy runs every queued job";
        std::vector<uint8_t> direct(bytes, 0xAB);
        ASSERT_EQ(element->writeVertices(direct.data(), path, turned), cases[i].particles);
        EXPECT_EQ(copied, cases[i].particles);
        EXPECT_EQ(copy, direct);
        // Another view gets nothing and its buffer stays as it was.
        std::vector<uint8_t> other(bytes, 0xCD);
        // Starts at 7 so that the 0 checked below proves the refused copy resets the count.
        uint32_t none = 7;
        EXPECT_FALSE(element->copyQueuedVertices(other.data(), {}, none));
        EXPECT_EQ(none, 0u);
        EXPECT_TRUE(std::all_of(other.begin(), other.end(), [](uint8_t b) { return b == 0xCD; }));
        // Kept as scratch space of the right size for the checks after the loop; the old contents
        // no longer matter there.
        copies.push_back(std::move(copy));
    }
    uint32_t count = 0;
    // Refused when it was queued, so there is nothing to copy and the buffer of another element is
    // left alone.
    EXPECT_FALSE(elements[2]->copyQueuedVertices(copies[0].data(), turned, count));

    // The particles move on: what was queued no longer stands, and the direct write serves.
    frame();
    EXPECT_FALSE(elements[0]->copyQueuedVertices(copies[0].data(), turned, count));
    // A queue whose jobs never ran is taken over by the direct write of the same element.
    ASSERT_TRUE(elements[0]->queueVertices(turned));
    // The direct write is for another view, yet it clears the pending jobs. What had been queued
    // is still usable afterwards: the copy for the turned view below finds its 200 particles.
    EXPECT_EQ(elements[0]->writeVertices(copies[0].data(), Vx::tEftParticle::PATH_PLAIN, {}), 200u);
    EXPECT_EQ(mTasks->getJobCount(), 0u);
    std::vector<uint8_t> again(copies[0].size());
    ASSERT_TRUE(elements[0]->copyQueuedVertices(again.data(), turned, count));
    EXPECT_EQ(count, 200u);
}

class EffectParticlesOnJobThreads : public EffectFixture {
protected:
    // The 4 is what the run size rests on: 300 live particles cut four ways make runs of 75.
    EffectParticlesOnJobThreads() : EffectFixture(4) {}
};

// On job threads the live list is cut into runs written side by side (four runs of 75 here);
// the drawn particles still come out packed in live order, whichever runs hold gaps: a
// particle of no size, every third one transparent, and a whole run transparent.
TEST_F(EffectParticlesOnJobThreads, VerticesOfRunsWithGapsComeOutPackedInLiveOrder) {
    ParticleEffect effect;
    effect.param->mPrimNum = 300;
    effect.param->mGenNum = 150;
    // A generation of 150 in each frame fills the pool of 300 in two frames, and the endless life
    // set below keeps every one of them alive.
    effect.param->mGenInt[0] = effect.param->mGenInt[1] = 1;
    effect.param->mParticle.mLife[0] = effect.param->mParticle.mLife[1] = -1;
    Vx::tEftParticle* element = particleOf(mEffect->spawn(&effect.chain, kHere));
    frames(2);
    const std::vector<Vx::cEftParticlePrim*> prims = live(element);
    ASSERT_EQ(prims.size(), 300u);
    std::vector<uint32_t> drawn;
    for (uint32_t i = 0; i < prims.size(); ++i) {
        // The range 150 to 224 is the third run of 75, left with nothing to draw; the other runs
        // lose every third particle. With particle 0 also gone, 149 of the 300 remain.
        const bool clear = i % 3 == 1 || (i >= 150 && i < 225);
        // The index travels in the low 16 bits of the colour, so each vertex written tells which
        // particle it came from. One byte would not do, as the indices go up to 299.
        prims[i]->mColor = (clear ? 0u : 0xFF000000u) | i;
        if (i == 0) prims[i]->mWidth = prims[i]->mHeight = 0.0f;
        if (!clear && i != 0) drawn.push_back(i);
    }
    // Colours and sizes were edited after the update, so the element is told to read the particles
    // again instead of what it kept.
    element->touchPrims();
    // Plain vertices: 16 bytes, the colour's blue and green bytes at 14 and 13 hold the index.
    auto indices = [](const std::vector<uint8_t>& bytes, uint32_t count) {
        std::vector<uint32_t> out;
        for (uint32_t k = 0; k < count; ++k) {
            // Each particle is 4 vertices of 16 bytes, with the colour after 12 bytes of position.
            // For index 299, or 0x012B, green holds 1 and blue 0x2B, and 1 << 8 | 0x2B gives 299
            // again.
            const uint8_t* colour = &bytes[static_cast<size_t>(k) * 4 * 16 + 12];
            out.push_back(static_cast<uint32_t>(colour[1]) << 8 | colour[2]);
        }
        return out;
    };
    const size_t bytes = static_cast<size_t>(element->getVertexCount()) * 16;
    std::vector<uint8_t> direct(bytes, 0xAB);
    const uint32_t written = element->writeVertices(direct.data(), Vx::tEftParticle::PATH_PLAIN, {});
    ASSERT_EQ(written, drawn.size());
    // Comparing the indices, not only their number, catches runs joined in the wrong order and
    // gaps closed with the wrong particle.
    EXPECT_EQ(indices(direct, written), drawn);

    ASSERT_TRUE(element->queueVertices({}));
    std::vector<uint8_t> copied(bytes, 0xCD);
    uint32_t count = 0;
    ASSERT_TRUE(element->copyQueuedVertices(copied.data(), {}, count));
    ASSERT_EQ(count, drawn.size());
    // 64 is one quad, 4 * 16 bytes, so just the packed part is compared; the two buffers hold
    // different filler beyond it.
    EXPECT_TRUE(std::equal(copied.begin(), copied.begin() + count * 64, direct.begin()));
    // Past the packed vertices the target is left as it was.
    EXPECT_TRUE(std::all_of(copied.begin() + count * 64, copied.end(), [](uint8_t b) { return b == 0xCD; }));
}

// The vertex writers read what each particle's update kept of it; whatever changes particles
// after their update (an ended group, a detach, an edit) is written as the particles now are.
TEST_F(EffectParticles, VerticesAfterTheUpdateFollowEndsDetachesAndEdits) {
    struct Case {
        const char* name;
        uint32_t flag;
        uint8_t polygon;  // prim type in the low bits, facing in the high ones
        int16_t rotEnd;
        int16_t hue;
    };
    const Case cases[] = {{"camera-facing", 0, 3, 0, 0},
                          {"turning, along the direction", 0, 0x13, 90, 0},
                          {"local, on its side", Vx::EFT_PARTICLE_F_LOCAL, 0x33, 45, 30},
                          {"lines", Vx::EFT_PARTICLE_F_LOCAL, 0x01, 0, 0}};
    Vx::tEftParticle::VIEW_T view;
    view.mRight = {0.0f, 0.0f, 1.0f};
    view.mDirection = {-1.0f, 0.0f, 0.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleEffect effect;
        effect.param->mFlag = c.flag;
        effect.param->mParticle.mPrimPolygon = c.polygon;
        effect.param->mParticle.mRot[2].mEnd = c.rotEnd;
        effect.param->mParticle.mHueRange = c.hue;
        effect.param->mPrimNum = 64;
        effect.param->mGenNum = 8;
        // Eight particles a frame for five frames make 40, and the extra frame below makes 48.
        // Both stay under the pool of 64, so the writer also handles a partly filled one.
        effect.param->mGenInt[0] = effect.param->mGenInt[1] = 1;
        // Turned and moved, so that a local particle's own coordinates differ clearly from its
        // place in the world. The group is bound to this matrix by address, so the matrix has to
        // outlive it.
        Vx::Matrix owner = Vx::Matrix::fromEulerDegrees(Vx::Vec3(0.0f, 30.0f, 0.0f));
        owner.r3 = Vx::Vec4(10.0f, 0.0f, -4.0f, 1.0f);
        Vx::cEftGroup* group =
            mEffect->spawn(&effect.chain, Vx::cAttachmentRot(&owner, Vx::Vec3(), Vx::Vec3()));
        Vx::tEftParticle* element = particleOf(group);
        frames(5);
        const Vx::tEftParticle::EPath path = Vx::tEftParticle::choosePath(*effect.param);
        const size_t bytes =
            static_cast<size_t>(element->getVertexCount()) * Vx::tEftParticle::vertexBytes(path);
        std::vector<uint8_t> kept(bytes, 0);
        // Written from what the update kept. The second write, after touchPrims, reads the
        // particles themselves, and both must give the same bytes.
        const uint32_t count = element->writeVertices(kept.data(), path, view);
        ASSERT_EQ(count, element->getLiveCount());
        std::vector<uint8_t> read(bytes, 0);
        element->touchPrims();
        ASSERT_EQ(element->writeVertices(read.data(), path, view), count);
        EXPECT_EQ(read, kept) << "what the update kept is the particles' own state";
        // Detached: the particles leave the owner's space where they stand.
        frame();
        // Taken again after a further frame, so that the picture before the detach belongs to a
        // fresh update and not to particles already marked as touched.
        ASSERT_EQ(element->writeVertices(kept.data(), path, view), element->getLiveCount());
        group->detach();
        // No frame runs between the detach and this write, so it must already see the converted
        // particles.
        ASSERT_EQ(element->writeVertices(read.data(), path, view), element->getLiveCount());
        EXPECT_EQ(read, kept) << "detached where they stood";
        group->kill();
        frames(3);
    }

    // Instancing: a group ended after the update loses its particles at once.
    ParticleEffect effect;
    effect.param->mbInstancing = 1;
    effect.param->mGenLife = -1;
    Vx::cEftGroup* first = mEffect->spawn(&effect.chain, kHere);
    Vx::cEftGroup* second =
        mEffect->spawn(&effect.chain, Vx::cAttachmentRot(Vx::Vec3(50.0f, 0.0f, 0.0f), Vx::Vec3()));
    Vx::tEftParticle* element = particleOf(first);
    frames(9);
    size_t secondsParticles = 0;
    for (const Vx::cEftParticlePrim* prim : live(element)) secondsParticles += prim->mpIns->mpGroup == second;
    ASSERT_GT(secondsParticles, 0u);
    // Makes sure the first group owns some particles too; otherwise losing them could not be told
    // from losing nothing.
    ASSERT_LT(secondsParticles, element->getLiveCount());
    std::vector<Vx::nEffect::VTX_PARTICLETEXANM_T> vertices(element->getVertexCount());
    first->kill();
    // Written straight after the kill with no frame in between, so the ended group's particles
    // must be left out although the last update had kept them.
    EXPECT_EQ(element->writeVertices(vertices.data(), view), secondsParticles);
    second->kill();
    frames(3);
}

TEST_F(EffectParticles, LocalParticlesFollowTheOwnerUntilDetached) {
    ParticleEffect effect;
    effect.param->mFlag = Vx::EFT_PARTICLE_F_LOCAL;
    effect.param->mParticle.mSpd = {0.0f, 0.0f, 0.0f, 2, 63};
    // A single generation, so the first live particle is the same one throughout the test.
    effect.param->mGenLife = 1;
    Vx::Matrix owner;
    Vx::cEftGroup* group = mEffect->spawn(&effect.chain, Vx::cAttachmentRot(&owner, Vx::Vec3(), Vx::Vec3()));
    Vx::tEftParticle* element = particleOf(group);
    frame();
    // The attachment holds the matrix by address, so moving the owner here reaches the group in
    // the next frame without another call.
    owner.r3 = Vx::Vec4(100.0f, 0.0f, 0.0f, 1.0f);
    frame();
    const Vx::cEftParticlePrim* prim = live(element).at(0);
    EXPECT_NEAR(worldPosition(prim).x, 100.0f, 1e-3f);
    group->detach();
    // Moved once more after the detach: the particle has to stay at 100, while one still bound
    // would end at 200.
    owner.r3 = Vx::Vec4(200.0f, 0.0f, 0.0f, 1.0f);
    frames(2);
    // The detach turns the position into world coordinates and clears the flag, so worldPosition
    // below returns mPos untransformed.
    EXPECT_FALSE(prim->mbLocal);
    EXPECT_NEAR(worldPosition(prim).x, 100.0f, 1e-3f);
}

TEST_F(EffectParticles, TheInstanceTravelsAtItsSpeedBoundOrNot) {
    Vx::Matrix owner;
    for (const bool bound : {true, false}) {
        SCOPED_TRACE(bound ? "bound" : "unbound");
        ParticleEffect effect;
        // Start and end speed are equal, so the instance covers 5 units along its z in each frame:
        // 5, 10, 15 and 20 over the four frames.
        effect.param->mEmitter.mSpd = {5.0f, 5.0f, 0, 63};
        Vx::cEftGroup* group = mEffect->spawn(
            &effect.chain, bound ? Vx::cAttachmentRot(&owner, Vx::Vec3(), Vx::Vec3()) : Vx::cAttachmentRot(Vx::Vec3(), Vx::Vec3()));
        Vx::tEftParticle* element = particleOf(group);
        for (int i = 1; i <= 4; ++i) {
            frame();
            const Vx::cEftInsBase* instance = element->getInstances().at(0);
            EXPECT_NEAR(instance->getPosition().z, 5.0f * static_cast<float>(i), 1e-3f) << "frame " << i;
        }
        group->kill();
        frames(3);
    }
}

TEST_F(EffectParticles, RotationSpreadAndThePointsWarnings) {
    ParticleEffect effect;
    effect.param->mEmitter.mRot.mStart[1] = 90.0f;
    effect.param->mEmitter.mRot.mEnd[1] = 90.0f;
    // The range is a fraction of the start angle: 90 plus or minus 0.5 * 90 gives 45 to 135. Just
    // the start is spread, so the end angle must be exactly 90.
    effect.param->mEmitter.mRotRange[0] = 0.5f;
    Vx::cEftGroup* group = mEffect->spawn(&effect.chain, kHere);
    Vx::tEftParticle* element = particleOf(group);
    float low = 1000.0f;
    float high = -1000.0f;
    for (int i = 0; i < 200; ++i) {
        auto* instance = static_cast<Vx::cEftParticleIns*>(element->createInstance(group));
        const float y = instance->mRotation.mStart.y;
        EXPECT_GE(y, 45.0f);
        EXPECT_LE(y, 135.0f);
        EXPECT_FLOAT_EQ(instance->mRotation.mEnd.y, 90.0f);
        low = std::min(low, y);
        high = std::max(high, y);
        // This instance was created by hand outside the element's list, so the test deletes it
        // itself and first unties it from the group, which lives on.
        instance->mpGroup = nullptr;
        delete instance;
    }
    // If the starts are evenly spread, a sixth of them fall below 60 and a sixth above 120, so 200
    // samples practically cannot miss either end.
    EXPECT_LT(low, 60.0f);
    EXPECT_GT(high, 120.0f);

    // Inward and outward from a point: warned, and the instance's Z is used.
    ParticleEffect points[2];
    for (int i = 0; i < 2; ++i) {
        // The way sits in the high four bits and the shape in the low ones. Low bits of 0 are the
        // point, giving 0x40 for inward and 0x70 for outward.
        points[i].param->mEmitter.mGeomWay = static_cast<uint8_t>((i == 0 ? 4 : 7) << 4);
        Vx::tEftParticle* pointElement = particleOf(mEffect->spawn(&points[i].chain, kHere));
        frame();
        const Vx::cEftParticlePrim* prim = live(pointElement).at(0);
        EXPECT_FLOAT_EQ(prim->mDir.z, 1.0f);
    }
    const std::string text = log();
    // The messages are matched literally, so a change to their wording has to be made here as
    // well.
    EXPECT_NE(text.find("cVxEftPGeometryPoint::getParticleWay: 点エミッターで内側は使えない"), std::string::npos);
    EXPECT_NE(text.find("cVxEftPGeometryPoint::getParticleWay: 点エミッターで外側は使えない"), std::string::npos);
}

TEST_F(EffectParticles, ParticleKeysReadFromJsonAndTheGetKindFlag) {
    // Numbers are given as strings, lists as comma-separated ones, and members of nested
    // structures by dotted names. Keys that are left out keep the record's defaults.
    const std::string text = R"({"Group":[{"mScale":"1"}],"Effects":[{"mEftKind":"particle","mFlag":"0x118",
        "mEmitter.mWay":"7","mEmitter.mSpd":"5,2,1,63","mParticle.mLife":"10,20",
        "mParticle.mRgba":"0xFFFF0000,0xFF00FF00,0xFF0000FF,2,63","mParticle.mWidth":"4,5,6,2,63",
        "mParticle.mPrimType":"1","mParticle.mPolygon":"2","mParticle.mRot[2]":"0,90,0,63"}],"Textures":[]})";
    Vx::cEftResChain chain;
    ASSERT_TRUE(chain.readBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    ASSERT_EQ(chain.getRecords().size(), 1u);
    const auto& p = static_cast<const Vx::EFT_PARTICLE_T&>(*chain.getRecords()[0]);
    EXPECT_EQ(p.mFlag, 0x118u);
    // The file gives the way alone as 7, and the reader puts it in the high four bits: 0x70.
    EXPECT_EQ(p.mEmitter.mGeomWay, 0x70);
    EXPECT_FLOAT_EQ(p.mEmitter.mSpd.mStart, 5.0f);
    EXPECT_FLOAT_EQ(p.mEmitter.mSpd.mEnd, 2.0f);
    EXPECT_EQ(p.mParticle.mLife[0], 10);
    EXPECT_EQ(p.mParticle.mLife[1], 20);
    EXPECT_EQ(p.mParticle.mRgba.mFirst, 0xFFFF0000u);
    EXPECT_EQ(p.mParticle.mRgba.mSecond, 0xFF00FF00u);
    EXPECT_EQ(p.mParticle.mRgba.mThird, 0xFF0000FFu);
    EXPECT_FLOAT_EQ(p.mParticle.mWidth.mFirst, 4.0f);
    EXPECT_FLOAT_EQ(p.mParticle.mWidth.mSecond, 5.0f);
    EXPECT_FLOAT_EQ(p.mParticle.mWidth.mThird, 6.0f);
    // Two separate keys share this byte, type 1 in the low bits and polygon 2 in the high ones, so
    // reading one must not wipe out the other.
    EXPECT_EQ(p.mParticle.mPrimPolygon, 0x21);
    EXPECT_EQ(p.mParticle.mRot[2].mEnd, 90);
    Vx::tEftParticle* element = particleOf(mEffect->spawn(&chain, kHere));
    EXPECT_TRUE(element->getKindFlag());
}

}  // namespace

namespace {

TEST_F(EffectParticles, EveryPathWritesTheSameCornersInItsOwnLayout) {
    ParticleEffect effect;
    effect.param->mParticle.mSpd = {0.0f, 0.0f, 0.0f, 2, 63};
    // Only the first colour key is set, which is enough because the vertices are written in the
    // first frame.
    effect.param->mParticle.mRgba.mFirst = 0xFF204060u;
    Vx::tEftParticle* element = particleOf(mEffect->spawn(&effect.chain, kHere));
    frame();
    const uint32_t count = element->getVertexCount();
    // The frame-blend layout serves as the reference; the other three are compared with its
    // positions, colours and texture corners.
    std::vector<Vx::nEffect::VTX_PARTICLETEXANM_T> blend(count);
    ASSERT_EQ(element->writeVertices(blend.data(), {}), 1u);
    const Vx::cEftParticlePrim* prim = live(element).at(0);
    struct Layout {
        Vx::tEftParticle::EPath path;
        uint32_t stride;
        uint32_t uvAt;  // the base UV's offset; 0 for none
    };
    // Position and colour take 12 + 4 = 16 bytes in each layout, so the base texture corner, where
    // there is one, starts at 16.
    const Layout layouts[] = {{Vx::tEftParticle::PATH_PLAIN, 16, 0},
                              {Vx::tEftParticle::PATH_TEXTURED, 24, 16},
                              {Vx::tEftParticle::PATH_MASK_FLOW, 44, 16}};
    for (const Layout& l : layouts) {
        SCOPED_TRACE(static_cast<int>(l.path));
        EXPECT_EQ(Vx::tEftParticle::vertexBytes(l.path), l.stride);
        std::vector<uint8_t> bytes(static_cast<size_t>(count) * l.stride);
        ASSERT_EQ(element->writeVertices(bytes.data(), l.path, {}), 1u);
        for (uint32_t i = 0; i < 4; ++i) {
            const uint8_t* at = bytes.data() + i * l.stride;
            EXPECT_EQ(std::memcmp(at, blend[i].mPos, 12), 0) << i;
            EXPECT_EQ(std::memcmp(at + 12, blend[i].mColor, 4), 0) << i;
            // Offset 0 can stand for no texture corner because the position always begins there.
            if (l.uvAt) {
                EXPECT_EQ(std::memcmp(at + l.uvAt, blend[i].mUv, 8), 0) << i;
            }
        }
        if (l.path == Vx::tEftParticle::PATH_MASK_FLOW) {
            Vx::nGraphics::VtxMaskVertexFlow v;
            // Copied out because the bytes have no vertex type of their own. Index 2 is the
            // bottom-right corner, where both texture coordinates are 1.
            std::memcpy(&v, bytes.data() + 2 * l.stride, sizeof(v));
            EXPECT_FLOAT_EQ(v.mTex1[2], prim->mTexAnim[1].mMaskOffset.mCurrent);
            EXPECT_FLOAT_EQ(v.mTex1[0], 1.0f);  // bottom-right corner of the mask's rectangle
            EXPECT_FLOAT_EQ(v.mTex2[1], 1.0f);
        }
    }
    EXPECT_EQ(blend[0].mColor[0], 0x20);
    EXPECT_EQ(blend[0].mColor[2], 0x60);

    // The path by the textures.
    struct Choice {
        uint32_t base, mask, flow;
        uint8_t anmType, anmBlend;
        Vx::tEftParticle::EPath path;
    };
    // A mask or a flow texture decides first, even over frame animation and even without a base
    // texture. Frame blending needs a base, an animation type and the blend switch together; with
    // any of these off, the base is simply textured.
    const Choice choices[] = {
        {0, 0, 0, 0, 1, Vx::tEftParticle::PATH_PLAIN},
        {9, 0, 0, 0, 1, Vx::tEftParticle::PATH_TEXTURED},
        {9, 0, 0, 2, 0, Vx::tEftParticle::PATH_TEXTURED},
        {9, 0, 0, 2, 1, Vx::tEftParticle::PATH_FRAME_BLEND},
        {9, 0, 7, 2, 1, Vx::tEftParticle::PATH_MASK_FLOW},
        {0, 7, 0, 0, 1, Vx::tEftParticle::PATH_MASK_FLOW},
    };
    for (const Choice& c : choices) {
        Vx::EftParamPtr record = Vx::createEftParam(Vx::EFT_KIND_PARTICLE);
        record->mTexBase.mHash = c.base;
        record->mTexMask.mHash = c.mask;
        record->mTexFlow.mHash = c.flow;
        record->mTexBase.mAnmType = c.anmType;
        record->mTexBase.mbAnmBlend = c.anmBlend;
        EXPECT_EQ(Vx::tEftParticle::choosePath(*record), c.path) << c.base << " " << c.mask << " " << c.flow;
    }
}

TEST_F(EffectParticles, BillboardParametersFromTheRecordAndTheGroup) {
    for (const bool own : {false, true}) {
        SCOPED_TRACE(own ? "mEftF bit 7" : "times the group's intensity");
        ParticleEffect effect;
        Vx::EFT_GROUP_T header = *effect.chain.getHeader();
        // The group's factors are 2, 0.5 and 1, so the record's 0.5, 4 and 3 become 1, 2 and 3.
        // With the flag set, the record's values come through unchanged.
        header.mIntensity[0] = 2.0f;
        header.mIntensity[1] = 0.5f;
        header.mIntensity[2] = 1.0f;
        effect.chain.setHeader(&header);
        Vx::EFT_PARTICLE_T& p = *effect.param;
        p.mEftF = own ? Vx::EFT_F_NO_GROUP_INTENSITY : 0;
        p.mIntensity[0] = 0.5f;
        p.mIntensity[1] = 4.0f;
        p.mIntensity[2] = 3.0f;
        p.mContrast = 1.5f;
        p.mTexMask.mMaskFade = 51;
        p.mTexFlow.mDistortion = 0.25f;
        p.mTexBase.mRot = 10;
        p.mTexMask.mRot = 20;
        p.mTexFlow.mRot = -30;
        Vx::cEftGroup* group = mEffect->spawn(&effect.chain, kHere);
        const Vx::sGraphics::PARAM_T values = particleOf(group)->getBillboardParams();
        EXPECT_FLOAT_EQ(values[0], own ? 0.5f : 1.0f);
        EXPECT_FLOAT_EQ(values[1], own ? 4.0f : 2.0f);
        // The same in both passes, since the group's third factor is 1.
        EXPECT_FLOAT_EQ(values[2], 3.0f);
        EXPECT_FLOAT_EQ(values[3], 1.5f);
        EXPECT_FLOAT_EQ(values[5], 0.1f);
        EXPECT_FLOAT_EQ(values[6], 0.25f);
        EXPECT_FLOAT_EQ(values[7], 10.0f);
        // The three rotations are handed on as the record's own numbers, sign included, with no
        // conversion to radians.
        EXPECT_FLOAT_EQ(values[8], 20.0f);
        EXPECT_FLOAT_EQ(values[9], -30.0f);
        group->kill();
        frames(3);
    }
}

}  // namespace

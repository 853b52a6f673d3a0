/*
 * Drives the band trail one frame at a time on the CPU and checks its counts, index list, point
 * history, colours and refusals. A local helper owns the resource record and a matrix; it spawns
 * the group, finds the trail element and hands it sources attached to that matrix. Each test edits
 * the record before spawning, moves the matrix, runs frames and reads the history back, where
 * point 0 is the newest. Sources must be handed over before the first frame, and the helper must
 * stay alive and in place while the trail runs, because the sources point at its matrix.
 */
#include "effect/tEftZanplu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EffectTestSupport.h"
#include "math/cAttachment.h"

namespace {

using yoha::test::EffectFixture;

using EffectTrails = EffectFixture;

// The group itself is placed with no matrix and stays at the origin, so the movement seen in the
// history comes from the sources alone.
const Vx::cAttachmentRot kOrigin{Vx::Vec3(), Vx::Vec3()};

// A blade whose base and tip (10 units up) the trail follows; tests move it frame by frame.
struct Blade {
    // The record moves into the chain, which then owns it; param still points at the same object,
    // so a test can change its fields until it spawns the effect.
    Blade() {
        chain.setHeader();
        Vx::EftParamPtr record = Vx::createEftParam(Vx::EFT_KIND_ZANPLU);
        param = static_cast<Vx::EFT_ZANPLU_T*>(record.get());
        chain.addRecord(std::move(record));
    }
    // Spawns the effect and hands the trail its points, as an owner does.
    Vx::tEftZanplu* spawn(Vx::sEffect& effect, int trails = 2) {
        group = effect.spawn(&chain, kOrigin);
        if (!group) return nullptr;
        Vx::tEftZanplu* found = nullptr;
        for (Vx::tEftBase* element : group->getElements()) {
            if (element->getKind() == Vx::EFT_KIND_ZANPLU) found = static_cast<Vx::tEftZanplu*>(element);
        }
        if (found) found->createPrims(sources(trails));
        return found;
    }
    // Source i sits 10 * i above the matrix. Its colours differ from the record's defaults on
    // purpose, so a test can tell which of the two a trail took.
    std::vector<Vx::cEftZanpluPrim> sources(int trails) const {
        std::vector<Vx::cEftZanpluPrim> out;
        for (int i = 0; i < trails; ++i) {
            const Vx::Vec3 offset(0.0f, 10.0f * static_cast<float>(i), 0.0f);
            out.emplace_back(Vx::cAttachment(&matrix, offset), offset, 0xFF123456u, 0x00123456u);
        }
        return out;
    }
    // Replaces only the translation row, so the blade keeps its upright orientation and slides
    // along x.
    void moveTo(float x) { matrix.r3 = Vx::Vec4(x, 0.0f, 0.0f, 1.0f); }

    Vx::cEftResChain chain;
    // Not owned: valid as long as chain holds the record.
    Vx::EFT_ZANPLU_T* param;
    Vx::cEftGroup* group = nullptr;
    // The sources keep this address, so a Blade must not be copied or moved once it has spawned a
    // trail.
    Vx::Matrix matrix;
};

// t picks the trail and i the point, counted from the newest. The at() calls make a trail that was
// never created fail the test instead of reading out of bounds.
const Vx::Vec3& point(const Vx::tEftZanplu* trail, size_t t, size_t i) {
    return trail->getTrails().at(t)->mPoints.at(i);
}

// The counts follow from 17 points and 2 trails: 2 * 17 = 34 vertices, and 16 gaps of two
// triangles give 16 * 6 = 96 indices. Vertex 2 * i + t is point i of trail t.
TEST_F(EffectTrails, TheDefaultTrailOfTwoPointsDrawsAFullWidthBand) {
    Blade blade;
    Vx::tEftZanplu* trail = blade.spawn(*mEffect);
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->getKind(), 13);
    EXPECT_EQ(trail->getPointCount(), 17);
    EXPECT_EQ(trail->getVertexCount(), 34);
    EXPECT_EQ(trail->getIndexCount(), 96);
    const std::vector<uint16_t>& indices = trail->getIndices();
    ASSERT_EQ(indices.size(), 96u);
    // Each gap joins vertices 2i to 2i + 3 by two triangles that share the edge from 2i + 1 to 2i
    // + 2. The last gap, i = 15, therefore starts at vertex 30 and ends at 33.
    EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.begin() + 12),
              (std::vector<uint16_t>{0, 2, 1, 2, 3, 1, 2, 4, 3, 4, 5, 3}));
    EXPECT_EQ(std::vector<uint16_t>(indices.end() - 6, indices.end()), (std::vector<uint16_t>{30, 32, 31, 32, 33, 31}));
    // The first four trails take the record's colours.
    EXPECT_EQ(trail->getTrails()[0]->mColor[0], 0xFFFFFFFFu);
    EXPECT_EQ(trail->getTrails()[1]->mColor[0], 0x00FFFFFFu);

    // Thirty frames are more than the 16 updates needed to fill the history, so no point still
    // repeats the start. The blade ends at 29 * 5 = 145, which puts point 16 at 145 - 16 * 5 = 65.
    for (int i = 0; i < 30; ++i) {
        blade.moveTo(static_cast<float>(i) * 5.0f);
        frame();
    }
    // The band's second edge stays on its own trail along the whole length.
    for (uint32_t i = 0; i < 17; ++i) {
        const Vx::Vec3 v = trail->vertexPosition(i, 1);
        EXPECT_FLOAT_EQ(v.y, point(trail, 1, i).y) << i;
        EXPECT_FLOAT_EQ(v.y, 10.0f) << i;
    }
    // The history trails the blade: one frame's move (5) per point.
    EXPECT_FLOAT_EQ(point(trail, 0, 0).x, 145.0f);
    EXPECT_FLOAT_EQ(point(trail, 0, 1).x, 140.0f);
    EXPECT_FLOAT_EQ(point(trail, 0, 16).x, 65.0f);

    std::vector<Vx::nEffect::VTX_ZANPLU_T> v(34);
    // The return value is a size in bytes: 34 vertices of 16 bytes each.
    EXPECT_EQ(trail->writeVertices(v.data(), Vx::tEftZanplu::VERTEX_PLAIN, {}), 34u * 16u);
    EXPECT_FLOAT_EQ(v[3].mPos[0], 140.0f);  // point 1 of trail 1
    EXPECT_FLOAT_EQ(v[3].mPos[1], 10.0f);
    // By the record's colours trail 0 is opaque white and trail 1 clear: the band fades
    // across its width.
    EXPECT_EQ(v[0].mColor[3], 255);
    EXPECT_EQ(v[32].mColor[3], 255);
    EXPECT_EQ(v[1].mColor[3], 0);
    EXPECT_EQ(v[33].mColor[0], 255);
}

TEST_F(EffectTrails, AZeroWidthNarrowsToTheFirstTrailAtTheLastValidPoint) {
    Blade blade;
    blade.param->mWidth = 0.0f;
    Vx::tEftZanplu* trail = blade.spawn(*mEffect);
    for (int i = 0; i < 5; ++i) {
        blade.moveTo(static_cast<float>(i));
        frame();
    }
    // Five updates: six valid points; the factor grows linearly to 1 at point 5 and stays.
    ASSERT_EQ(trail->getValidPoints(), 6u);
    // The second edge lies at 10 * (1 - min(i / 5, 1)): point 1 gives 8, point 4 gives 2, and
    // point 12, past the valid ones, is held at 0 rather than crossing to the other side.
    const struct {
        uint32_t point;
        float y;
    } cases[] = {{0, 10.0f}, {1, 8.0f}, {4, 2.0f}, {5, 0.0f}, {12, 0.0f}};
    for (const auto& c : cases) EXPECT_NEAR(trail->vertexPosition(c.point, 1).y, c.y, 1e-4f) << c.point;
}

// The first update makes 1 + 3 points valid and each later one adds mSegment more, up to the point
// count: 1 + 3 * 15 = 46, then 49, where it stays.
TEST_F(EffectTrails, ValidPointsGrowWithTheUpdates) {
    Blade blade;
    blade.param->mSegment = 3;
    Vx::tEftZanplu* trail = blade.spawn(*mEffect);
    EXPECT_EQ(trail->getPointCount(), 49);
    std::vector<uint32_t> valid;
    for (int i = 0; i < 18; ++i) {
        frame();
        valid.push_back(trail->getValidPoints());
    }
    EXPECT_EQ(valid[0], 4u);
    EXPECT_EQ(valid[1], 7u);
    EXPECT_EQ(valid[14], 46u);
    EXPECT_EQ(valid[15], 49u);
    EXPECT_EQ(valid[17], 49u);
}

// The limit is inclusive: a step of 1900 stretches the band, while one of exactly 2000 restarts
// it.
TEST_F(EffectTrails, ABladeThatJumpsFartherThanTheResetDistanceStartsAgain) {
    mEffect->mTrailResetDistance = 2000.0f;
    Blade blade;
    Vx::tEftZanplu* trail = blade.spawn(*mEffect);
    for (int i = 0; i < 10; ++i) {
        blade.moveTo(static_cast<float>(i) * 100.0f);
        frame();
    }
    EXPECT_FLOAT_EQ(point(trail, 0, 1).x, 800.0f);
    // 1900 is a fast swing: the band stretches across it.
    blade.moveTo(2800.0f);
    frame();
    EXPECT_FLOAT_EQ(point(trail, 0, 0).x, 2800.0f);
    EXPECT_FLOAT_EQ(point(trail, 0, 1).x, 900.0f);
    // 2000 is a jump: every point starts again at the head.
    blade.moveTo(4800.0f);
    frame();
    for (uint32_t i = 0; i < 17; ++i) EXPECT_FLOAT_EQ(point(trail, 0, i).x, 4800.0f) << i;
    // The remembered older heads restart too, on the second trail as well as the first, so nothing
    // of the place before the jump is left in them.
    EXPECT_FLOAT_EQ(trail->getTrails()[1]->mHead2.x, 4800.0f);
}

TEST_F(EffectTrails, ALongFrameRunsInSubStepsWithTheHeadPartWay) {
    Blade blade;
    Vx::tEftZanplu* trail = blade.spawn(*mEffect);
    // Three frames at rest first, so that the long frame starts from a head at x = 0.
    frames(3);
    blade.group->mTimeScale = 2.5f;
    blade.moveTo(30.0f);
    frame();
    // A frame of 2.5 is cut into whole steps and a remainder. The weights are even by step count,
    // not by time: thirds, where time would give 0.4 and 0.8. The head of step n is thus 30 * n /
    // 3.
    EXPECT_EQ(trail->getLastSteps(), (std::vector<float>{1.0f, 1.0f, 0.5f}));
    const std::vector<float>& w = trail->getLastWeights();
    ASSERT_EQ(w.size(), 3u);
    EXPECT_FLOAT_EQ(w[0], 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(w[1], 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(w[2], 1.0f);
    // The heads of the three steps: 10, 20, 30; the history shows them.
    EXPECT_FLOAT_EQ(point(trail, 0, 0).x, 30.0f);
    EXPECT_FLOAT_EQ(trail->getTrails()[0]->mPrevHead.x, 20.0f);
    EXPECT_FLOAT_EQ(trail->getTrails()[0]->mHead2.x, 10.0f);
}

// The flag clears only point 0, and only its alpha; the red, green and blue stay white. The other
// points keep the normal fade over 16 gaps, so point 1 has 255 * 15 / 16, about 239. The 25 frames
// fill the history first, since the fade runs over the valid points.
TEST_F(EffectTrails, TheNewestPointCanBeClear) {
    Blade blade;
    blade.param->mFlag = Vx::EFT_ZANPLU_F_CLEAR_HEAD;
    blade.param->mColor[0][1] = 0x00FFFFFFu;
    Vx::tEftZanplu* trail = blade.spawn(*mEffect);
    frames(25);
    EXPECT_EQ(trail->vertexColor(0, 0).a(), 0);
    EXPECT_NEAR(trail->vertexColor(1, 0).a(), 239, 1);  // 1/16 of the way to clear
    EXPECT_EQ(trail->vertexColor(16, 0).a(), 0);
    EXPECT_EQ(trail->vertexColor(0, 0).value & 0xFFFFFFu, 0xFFFFFFu);
}

TEST_F(EffectTrails, InTheFadeTheTrailCanStopFollowingOrStandStill) {
    const struct {
        uint32_t flags;
        bool headFollows;
        bool historySlides;
    } cases[] = {
        {0, true, true},
        {Vx::EFT_ZANPLU_F_FADE_UNFOLLOW, false, true},
        {Vx::EFT_ZANPLU_F_FADE_FREEZE, false, false},
    };
    for (const auto& c : cases) {
        Blade blade;
        blade.param->mFlag = c.flags;
        Vx::tEftZanplu* trail = blade.spawn(*mEffect);
        // Long enough for the default record to reach its fade, which the assertion below
        // confirms; outside the fade these flags would not be what is tested.
        for (int i = 0; i < 41; ++i) {
            blade.moveTo(static_cast<float>(i) * 10.0f);
            frame();
        }
        ASSERT_EQ(trail->getPhase(), Vx::tEftBase::PHASE_FADE);
        const float head = point(trail, 0, 0).x;
        const float older = point(trail, 0, 5).x;
        blade.moveTo(1000.0f);
        frame();
        // Point 0 shows whether the head still takes the blade's position; point 5 shows whether
        // the history still shifts. With unfollow the head is held while older points keep moving
        // up towards it.
        EXPECT_EQ(point(trail, 0, 0).x != head, c.headFollows) << c.flags;
        EXPECT_EQ(point(trail, 0, 5).x != older, c.historySlides) << c.flags;
        // Ends this effect while its Blade is still in scope, since the next round builds a new
        // one.
        mEffect->killAll();
        frame();
    }
}

TEST_F(EffectTrails, SlideOutwardAndDriftAwayFromTheHead) {
    Blade blade;
    blade.param->mCentri = 2.0f;
    Vx::tEftZanplu* trail = blade.spawn(*mEffect);
    frames(5);
    // The blade stands still: every frame each older point moves 2 along trail 0 - trail 1
    // (straight down); the head stays.
    EXPECT_FLOAT_EQ(point(trail, 0, 0).y, 0.0f);
    EXPECT_FLOAT_EQ(point(trail, 1, 0).y, 10.0f);
    EXPECT_LT(point(trail, 0, 1).y, 0.0f);
    EXPECT_LT(point(trail, 1, 1).y, 10.0f);
    mEffect->killAll();
    frame();

    Blade drift;
    drift.param->mMove = 3.0f;
    trail = drift.spawn(*mEffect);
    // Without mMove points 1 and 2 would lie at 40 and 30. The drift builds up as a point ages, so
    // the gap between them also grows beyond one frame's move of 10.
    for (int i = 0; i < 6; ++i) {
        drift.moveTo(static_cast<float>(i) * 10.0f);
        frame();
    }
    // Each older point moves a further 3 away from its newer neighbour.
    EXPECT_FLOAT_EQ(point(trail, 0, 0).x, 50.0f);
    EXPECT_LT(point(trail, 0, 1).x, 40.0f);
    EXPECT_GT(point(trail, 0, 1).x - point(trail, 0, 2).x, 10.0f);
}

TEST_F(EffectTrails, TheWindHookBlowsTheOlderPoints) {
    float seenTime = -1.0f;
    mEffect->addParticleForce = [&seenTime](Vx::Vec3& out, const Vx::tEftBase*, float time) {
        out = Vx::Vec3(0.0f, 0.0f, 4.0f);
        seenTime = time;
    };
    Blade blade;
    // Two points a frame give 16 * 2 + 1 = 33 points, so index 32 below is the oldest. Points 1
    // and 2 are this frame's span and point 3 belongs to the one before.
    blade.param->mSegment = 2;
    Vx::tEftZanplu* trail = blade.spawn(*mEffect);
    frames(4);
    EXPECT_FLOAT_EQ(seenTime, 4.0f);  // the element's total time
    EXPECT_FLOAT_EQ(point(trail, 0, 0).z, 0.0f);
    // wind / mSegment^2 = 1 a frame on every older point: the span made this frame has 1, the
    // older history 2 and 3 (the first two updates start the trail again at the head).
    EXPECT_FLOAT_EQ(point(trail, 0, 1).z, 1.0f);
    EXPECT_FLOAT_EQ(point(trail, 0, 3).z, 2.0f);
    EXPECT_FLOAT_EQ(point(trail, 1, 32).z, 3.0f);
}

TEST_F(EffectTrails, ATimeScaleOfZeroHidesAndFreezesTheTrail) {
    Blade blade;
    Vx::tEftZanplu* trail = blade.spawn(*mEffect);
    for (int i = 0; i < 5; ++i) {
        blade.moveTo(static_cast<float>(i) * 10.0f);
        frame();
    }
    mEffect->setTimeScale(0.0f);
    const Vx::Vec3 before = point(trail, 0, 2);
    // The blade moves while time stands still, to show that the head does not follow until the
    // scale is back at 1; the first running frame then takes the new position at once.
    blade.moveTo(500.0f);
    frames(3);
    EXPECT_TRUE(trail->isHidden());
    EXPECT_FLOAT_EQ(point(trail, 0, 0).x, 40.0f);
    EXPECT_FLOAT_EQ(point(trail, 0, 2).x, before.x);
    mEffect->setTimeScale(1.0f);
    frame();
    EXPECT_FLOAT_EQ(point(trail, 0, 0).x, 500.0f);
}

// The simulation runs for two to four trails only. Outside that range the blade's move to 50
// leaves the points at 0, even though five trails still get their full vertex and index counts: 5
// * 17 = 85 vertices and 4 bands of 16 * 6 indices.
TEST_F(EffectTrails, TrailCountsOutsideTwoToFour) {
    // One trail: nothing to draw between, nothing simulated.
    Blade one;
    Vx::tEftZanplu* trail = one.spawn(*mEffect, 1);
    EXPECT_EQ(trail->getIndexCount(), 0);
    one.moveTo(50.0f);
    frames(3);
    EXPECT_FLOAT_EQ(point(trail, 0, 0).x, 0.0f);
    mEffect->killAll();
    frame();
    // Five: the band keeps its last state.
    Blade five;
    trail = five.spawn(*mEffect, 5);
    EXPECT_EQ(trail->getVertexCount(), 85);
    EXPECT_EQ(trail->getIndexCount(), 24 * 16);
    EXPECT_EQ(trail->getTrails()[4]->mColor[0], 0xFF123456u);  // past four, the source's colours
    five.moveTo(50.0f);
    frames(3);
    EXPECT_FLOAT_EQ(point(trail, 0, 0).x, 0.0f);
}

// Vertices are interleaved by trail, so a third trail changes the stride from 2 to 3 and the old
// index list is wrong even for the first band. The new counts are 3 * 17 = 51 and 2 * 16 * 6 =
// 192. The appended trail takes the record's third colour pair by its position in the whole list.
TEST_F(EffectTrails, ASecondCreatePrimsAppendsTrailsAndRebuildsTheIndices) {
    Blade blade;
    Vx::tEftZanplu* trail = blade.spawn(*mEffect);
    const std::vector<uint16_t> two = trail->getIndices();
    trail->createPrims(blade.sources(1));
    EXPECT_EQ(trail->getTrails().size(), 3u);
    EXPECT_EQ(trail->getVertexCount(), 51);
    EXPECT_EQ(trail->getIndexCount(), 192);
    EXPECT_EQ(trail->getIndices(), Vx::tEftZanplu::makeIndices(3, 17));
    EXPECT_NE(trail->getIndices(), two);
    EXPECT_EQ(trail->getTrails()[2]->mColor[0], 0x00FFFFFFu);
}

// Both the vertex and the index count must fit in 16 bits, and either one alone is enough for
// refusal. With p = mLocus * mSegment + 1 points and n trails they are n * p and 6 * (n - 1) * (p
// - 1).
TEST_F(EffectTrails, TrailsPastSixteenBitCountsAreRefused) {
    const struct {
        uint8_t locus, segment;
        int trails;
        bool refused;
    } cases[] = {
        {255, 255, 2, true},   // 65026 points x 2 vertices
        {128, 128, 4, true},   // 16385 points x 4 = 65540 vertices
        {255, 128, 2, true},   // 65282 vertices fit, 6 x 32640 indices do not
        {100, 110, 2, true},   // 66000 indices
        {100, 100, 2, false},  // 20002 vertices, 60000 indices
        {50, 50, 3, false},    // 7503 vertices, 30000 indices
    };
    for (const auto& c : cases) {
        Blade blade;
        blade.param->mLocus = c.locus;
        blade.param->mSegment = c.segment;
        Vx::tEftZanplu* trail = blade.spawn(*mEffect, c.trails);
        ASSERT_NE(trail, nullptr);
        EXPECT_EQ(trail->isRefused(), c.refused) << int(c.locus) << " " << int(c.segment);
        if (c.refused) {
            EXPECT_TRUE(trail->getTrails().empty());
            EXPECT_EQ(trail->getIndexCount(), 0);
        }
        // A refused trail stays in its group with no trails, so frames must still run through it.
        frames(2);
        mEffect->killAll();
        frame();
    }
    EXPECT_NE(log().find("tEftZanplu::createPrims: 2 trails of 65026 points need 130052 vertices"), std::string::npos)
        << log();
}

// Numbers arrive as quoted strings, in decimal or hex, and a colour key holds its two values
// separated by a comma. The index in the key picks the pair: setting pair 2 leaves pair 0 at its
// default.
TEST_F(EffectTrails, JsonKeysOfTheRecord) {
    const std::string json =
        R"({"Group":[{}],"Effects":[{"mEftKind":"zanplu","mFlag":"0x21","mLocus":"8","mSegment":"4","mWidth":"0.5",)"
        R"("mCentri":"-1.5","mMove":"2","mColor[2]":"0xFF00FF00,0x0000FF00"}],"Textures":[]})";
    Vx::cEftResChain chain;
    ASSERT_TRUE(chain.readBytes(reinterpret_cast<const uint8_t*>(json.data()), json.size()));
    const auto& p = static_cast<const Vx::EFT_ZANPLU_T&>(*chain.getRecords().at(0));
    EXPECT_EQ(p.mFlag, 0x21u);
    EXPECT_EQ(p.mLocus, 8);
    EXPECT_EQ(p.mSegment, 4);
    EXPECT_FLOAT_EQ(p.mWidth, 0.5f);
    EXPECT_FLOAT_EQ(p.mCentri, -1.5f);
    EXPECT_FLOAT_EQ(p.mMove, 2.0f);
    EXPECT_EQ(p.mColor[2][0], 0xFF00FF00u);
    EXPECT_EQ(p.mColor[2][1], 0x0000FF00u);
    EXPECT_EQ(p.mColor[0][0], 0xFFFFFFFFu);
}

}  // namespace

// The billboard slash trail without a GPU: its counts and index list, the trail update with
// its sub-steps, B-spline, fade-out rules, slide, drift and reset, and the ribbon's vertices.
#include "effect/tEftZanbbd.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EffectTestSupport.h"
#include "math/cAttachment.h"

namespace {

using Vx::Vec3;
using yoha::test::EffectFixture;

// An owner whose point the trail follows; tests move it frame by frame.
struct TrailOwner {
    Vx::Matrix matrix;
    void moveTo(const Vec3& p) { matrix.r3 = Vx::Vec4(p.x, p.y, p.z, 1.0f); }
};

class ZanbbdElementTest : public EffectFixture {
protected:
    void TearDown() override {
        mTasks.reset();
        EffectFixture::TearDown();
    }
    Vx::tEftZanbbd* spawn(TrailOwner& owner, const std::function<void(Vx::EFT_ZANBBD_T&)>& shape) {
        auto& chain = *mChains.emplace_back(std::make_unique<Vx::cEftResChain>());
        chain.setHeader();
        Vx::EftParamPtr record = Vx::createEftParam(Vx::EFT_KIND_ZANBBD);
        auto& p = static_cast<Vx::EFT_ZANBBD_T&>(*record);
        p.mFadeIn = 0;
        p.mLife = -1;
        p.mFadeOut = 10;
        shape(p);
        chain.addRecord(std::move(record));
        Vx::cEftGroup* group = mEffect->spawn(&chain, Vx::cAttachmentRot(&owner.matrix, Vec3(), Vec3()));
        if (!group) return nullptr;
        mGroups.push_back(group);
        return dynamic_cast<Vx::tEftZanbbd*>(group->getElements().at(0));
    }
    // Frames with the owner moved to x before each.
    void runTo(TrailOwner& owner, std::initializer_list<float> xs) {
        for (float x : xs) {
            owner.moveTo(Vec3(x, 0.0f, 0.0f));
            frame();
        }
    }

    std::vector<std::unique_ptr<Vx::cEftResChain>> mChains;
    std::vector<Vx::cEftGroup*> mGroups;
};

// A camera looking along +z across a 100 x 100 screen.
Vx::tEftShine::VIEW_T flatView() {
    Vx::tEftShine::VIEW_T view;
    view.mWidth = 100.0f;
    view.mHeight = 100.0f;
    return view;
}

TEST(ZanbbdIndices, SegmentsThenTheCapFan) {
    const std::vector<uint16_t> plain = Vx::tEftZanbbd::makeIndices(17, false);
    ASSERT_EQ(plain.size(), 12u * 17u - 12u);
    EXPECT_EQ(
        std::vector<uint16_t>(plain.begin(), plain.begin() + 24),
        (std::vector<uint16_t>{0, 3, 1, 3, 4, 1, 2, 5, 0, 5, 3, 0, 3, 6, 4, 6, 7, 4, 5, 8, 3, 8, 6, 3}));
    const std::vector<uint16_t> capped = Vx::tEftZanbbd::makeIndices(17, true);
    ASSERT_EQ(capped.size(), 12u * 17u - 12u + 45u);
    EXPECT_EQ(std::vector<uint16_t>(capped.begin(), capped.begin() + 192), plain);
    EXPECT_EQ(std::vector<uint16_t>(capped.begin() + 192, capped.begin() + 198),
              (std::vector<uint16_t>{51, 52, 53, 51, 53, 54}));
    EXPECT_EQ(std::vector<uint16_t>(capped.end() - 3, capped.end()), (std::vector<uint16_t>{51, 66, 67}));
}

TEST_F(ZanbbdElementTest, CountsTheCapAndThePointLimit) {
    TrailOwner owner;
    const struct {
        const char* what;
        uint8_t locus;
        uint8_t segment;
        uint32_t flag;
        uint32_t baseId;
        uint32_t points;
        bool cap;
    } cases[] = {
        {"the default", 16, 1, 0, 0, 17, false},
        {"three points a frame", 16, 3, 0, 0, 49, false},
        {"a cap on an untextured trail", 16, 3, Vx::EFT_ZANBBD_F_CAP, 0, 49, true},
        {"a cap on the frame buffer texture", 4, 1, Vx::EFT_ZANBBD_F_CAP, 1, 5, true},
        {"no cap on the scene copy", 4, 1, Vx::EFT_ZANBBD_F_CAP, 2, 5, false},
        {"no cap on a texture", 4, 1, Vx::EFT_ZANBBD_F_CAP, 9, 5, false},
        {"no segments: one point, nothing to join", 16, 0, 0, 0, 1, false},
        {"too long: limited", 255, 255, 0, 0, 4085, false},
        {"too long with a cap: limited further", 255, 255, Vx::EFT_ZANBBD_F_CAP, 0, 4081, true},
    };
    for (const auto& c : cases) {
        Vx::tEftZanbbd* trail = spawn(owner, [&](Vx::EFT_ZANBBD_T& p) {
            p.mLocus = c.locus;
            p.mSegment = c.segment;
            p.mFlag = c.flag;
            p.mTexBase.mHash = c.baseId;
        });
        ASSERT_NE(trail, nullptr) << c.what;
        frame();  // start
        EXPECT_EQ(trail->getPointCount(), c.points) << c.what;
        EXPECT_EQ(trail->hasCap(), c.cap) << c.what;
        EXPECT_EQ(trail->getVertexCount(), 3 * c.points + (c.cap ? 17u : 0u)) << c.what;
        EXPECT_EQ(trail->getIndexCount(), 12 * c.points - 12 + (c.cap ? 45u : 0u)) << c.what;
        EXPECT_EQ(trail->getIndices().size(), trail->getIndexCount()) << c.what;
        EXPECT_LE(trail->getIndexCount(), Vx::tEftZanbbd::kMaxIndices) << c.what;
    }
    const std::string text = log();
    EXPECT_NE(
        text.find("tEftZanbbd: mLocus 255 x mSegment 255 + 1 points need more than 49008 indices, drawn "
                  "with 4085 points"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("drawn with 4081 points"), std::string::npos) << text;
}

TEST_F(ZanbbdElementTest, ALongFrameInsertsInterpolatedHeads) {
    TrailOwner owner;
    Vx::tEftZanbbd* trail = spawn(owner, [](Vx::EFT_ZANBBD_T&) {});
    runTo(owner, {0.0f, 10.0f});
    EXPECT_EQ(trail->getLastHeads().size(), 1u);
    // A frame three frames long: heads a quarter and half way, then the owner's point.
    mGroups[0]->mTimeScale = 3.0f;
    runTo(owner, {50.0f});
    ASSERT_EQ(trail->getLastHeads().size(), 3u);
    EXPECT_FLOAT_EQ(trail->getLastHeads()[0].x, 20.0f);
    EXPECT_FLOAT_EQ(trail->getLastHeads()[1].x, 30.0f);
    EXPECT_FLOAT_EQ(trail->getLastHeads()[2].x, 50.0f);
    // Each sub-step shifted the history once: the newest points are those heads.
    const std::vector<Vec3>& pts = trail->getPoints();
    EXPECT_FLOAT_EQ(pts[0].x, 50.0f);
    EXPECT_FLOAT_EQ(pts[1].x, 30.0f);
    EXPECT_FLOAT_EQ(pts[2].x, 20.0f);
    EXPECT_FLOAT_EQ(pts[3].x, 10.0f);
    // A frame and a half: a whole step to the target, then a half step.
    mGroups[0]->mTimeScale = 1.5f;
    runTo(owner, {80.0f});
    ASSERT_EQ(trail->getLastHeads().size(), 2u);
    EXPECT_FLOAT_EQ(trail->getLastHeads()[0].x, 65.0f);
    EXPECT_FLOAT_EQ(trail->getLastHeads()[1].x, 80.0f);
}

TEST_F(ZanbbdElementTest, TheNewestSpanLiesOnTheBSplineOfTheLastThreeHeads) {
    TrailOwner owner;
    Vx::tEftZanbbd* trail = spawn(owner, [](Vx::EFT_ZANBBD_T& p) { p.mSegment = 3; });
    runTo(owner, {0.0f, 10.0f, 30.0f});
    // Heads 30, 10 and 0: point i + 1 = 0.5 (1 - t)^2 x 30 + ((1 - t) t + 0.5) x 10 + 0.5 t^2 x 0.
    const std::vector<Vec3>& pts = trail->getPoints();
    EXPECT_FLOAT_EQ(pts[0].x, 30.0f);
    EXPECT_NEAR(pts[1].x, 20.0f, 1e-4f);
    EXPECT_NEAR(pts[2].x, 0.5f * 4.0f / 9.0f * 30.0f + (2.0f / 9.0f + 0.5f) * 10.0f, 1e-4f);
    EXPECT_NEAR(pts[3].x, 0.5f / 9.0f * 30.0f + (2.0f / 9.0f + 0.5f) * 10.0f, 1e-4f);
    // The older points were shifted three times a frame: the last frame's spline moved on.
    EXPECT_NEAR(pts[4].x, 5.0f, 1e-4f);
    EXPECT_EQ(trail->getVisiblePoints(), 10u);
}

TEST_F(ZanbbdElementTest, FadeOutRulesForTheHeadAndTheTrail) {
    // The owner runs along x at 5 a frame, then, while the trail fades, climbs in y instead.
    const struct {
        const char* what;
        uint32_t flag;
        float headX;
        float headY;
        bool trailMoves;
    } cases[] = {
        {"no bits: the head follows the owner", 0x00, 45.0f, 15.0f, true},
        {"bit 4: the head stops, the trail runs into it", 0x10, 45.0f, 0.0f, true},
        {"bit 5: the whole trail stops", 0x20, 45.0f, 0.0f, false},
        {"bit 6: the head flies on", 0x40, 60.0f, 0.0f, true},
        {"bits 4 and 6: flying wins", 0x50, 60.0f, 0.0f, true},
    };
    for (const auto& c : cases) {
        TrailOwner owner;
        Vx::tEftZanbbd* trail = spawn(owner, [&](Vx::EFT_ZANBBD_T& p) {
            p.mFlag = c.flag;
            p.mLife = 11;
        });
        runTo(owner, {0.0f, 5.0f, 10.0f, 15.0f, 20.0f, 25.0f, 30.0f, 35.0f, 40.0f, 45.0f});
        ASSERT_EQ(trail->getPhase(), Vx::tEftBase::PHASE_LOOP) << c.what;
        const std::vector<Vec3> before = trail->getPoints();
        for (int i = 1; i <= 3; ++i) {
            owner.moveTo(Vec3(45.0f, 5.0f * static_cast<float>(i), 0.0f));
            frame();
            ASSERT_EQ(trail->getPhase(), Vx::tEftBase::PHASE_FADE) << c.what;
        }
        EXPECT_FLOAT_EQ(trail->getHead().x, c.headX) << c.what;
        EXPECT_FLOAT_EQ(trail->getHead().y, c.headY) << c.what;
        EXPECT_EQ(trail->getPoints()[5].x != before[5].x, c.trailMoves) << c.what;
    }
}

TEST_F(ZanbbdElementTest, PointsSlideDriftAndCollapseOnATeleport) {
    TrailOwner still;
    TrailOwner sliding;
    Vx::tEftZanbbd* base = spawn(still, [](Vx::EFT_ZANBBD_T&) {});
    Vx::tEftZanbbd* moving = spawn(sliding, [](Vx::EFT_ZANBBD_T& p) { p.mMove = 2.0f; });
    for (int i = 0; i < 8; ++i) {
        still.moveTo(Vec3(10.0f * static_cast<float>(i), 0.0f, 0.0f));
        sliding.moveTo(Vec3(10.0f * static_cast<float>(i), 0.0f, 0.0f));
        frame();
    }
    // Every frame each point moves mMove / mSegment away from the head, and carries what it
    // had as it shifts along: point j lies 2j further back.
    for (int j = 1; j <= 5; ++j) {
        EXPECT_NEAR(moving->getPoints()[j].x, base->getPoints()[j].x - 2.0f * static_cast<float>(j), 1e-3f)
            << j;
    }
    EXPECT_FLOAT_EQ(moving->getPoints()[0].x, 70.0f);

    // The manager's position hook drifts every point but the head by its vector / mSegment^2.
    mEffect->addParticleForce = [](Vec3& out, const Vx::tEftBase*, float) { out = Vec3(0.0f, 4.0f, 0.0f); };
    const std::vector<Vec3> before = base->getPoints();
    still.moveTo(Vec3(80.0f, 0.0f, 0.0f));
    frame();
    mEffect->addParticleForce = nullptr;
    EXPECT_FLOAT_EQ(base->getPoints()[0].y, 0.0f);
    EXPECT_FLOAT_EQ(base->getPoints()[2].y, 4.0f);
    EXPECT_FLOAT_EQ(base->getPoints()[2].x, before[1].x);

    // A teleport beyond the reset distance leaves no streak: every point at the new head.
    mEffect->mTrailResetDistance = 500.0f;
    still.moveTo(Vec3(120.0f, 0.0f, 0.0f));
    frame();
    EXPECT_FLOAT_EQ(base->getPoints()[3].x, 60.0f);  // a step shorter than the distance draws on
    still.moveTo(Vec3(5000.0f, 0.0f, 0.0f));
    frame();
    for (const Vec3& p : base->getPoints()) EXPECT_FLOAT_EQ(p.x, 5000.0f);
}

TEST_F(ZanbbdElementTest, RibbonVerticesWidthsColoursAndTheUnfilledTail) {
    TrailOwner owner;
    Vx::tEftZanbbd* trail = spawn(owner, [](Vx::EFT_ZANBBD_T& p) {
        p.mWidth[0] = 30.0f;
        p.mWidth[1] = 0.0f;
        p.mColorI[1] = 0x00FFFFFFu;
    });
    runTo(owner, {0.0f, 10.0f, 20.0f, 30.0f});
    // Four updates: five visible points; the tail repeats the last of them.
    ASSERT_EQ(trail->getVisiblePoints(), 5u);
    std::vector<Vx::nEffect::VTX_ZANPLU_T> v(trail->getVertexCount());
    ASSERT_EQ(trail->writeVertices(v.data(), Vx::tEftZanbbd::VERTEX_PLAIN, flatView()), 51u * 16u);
    EXPECT_FLOAT_EQ(v[0].mPos[0], 30.0f);
    EXPECT_FLOAT_EQ(v[12].mPos[0], 0.0f);
    for (uint32_t j = 5; j < 17; ++j) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(v[3 * j + i].mPos[0], v[12 + i].mPos[0]) << j;
            EXPECT_FLOAT_EQ(v[3 * j + i].mPos[1], v[12 + i].mPos[1]) << j;
        }
    }
    // The sides lie across the trail and the view: half-widths 30 at the head, 0 at the last
    // visible point, linear between.
    EXPECT_FLOAT_EQ(v[1].mPos[1], -30.0f);
    EXPECT_FLOAT_EQ(v[2].mPos[1], 30.0f);
    EXPECT_FLOAT_EQ(v[7].mPos[1], -15.0f);
    EXPECT_FLOAT_EQ(v[13].mPos[1], 0.0f);
    // Centre colours from opaque to clear along the visible points; edges clear.
    EXPECT_EQ(v[0].mColor[3], 255);
    EXPECT_NEAR(v[6].mColor[3], 127, 1);
    EXPECT_EQ(v[12].mColor[3], 0);
    EXPECT_EQ(v[1].mColor[3], 0);

    // Bit 3 tapers both ends over integer halves; bit 0 clears the head.
    TrailOwner other;
    Vx::tEftZanbbd* tapered = spawn(other, [](Vx::EFT_ZANBBD_T& p) {
        p.mFlag = Vx::EFT_ZANBBD_F_TAPER | Vx::EFT_ZANBBD_F_CLEAR_HEAD;
        p.mWidth[0] = p.mWidth[1] = 10.0f;
    });
    frames(20);
    const struct {
        uint32_t k;
        float width;
    } widths[] = {{0, 0.0f}, {4, 5.0f}, {8, 10.0f}, {9, 10.0f}, {12, 6.25f}, {16, 1.25f}};
    for (const auto& w : widths) EXPECT_FLOAT_EQ(tapered->halfWidth(w.k, 17), w.width) << w.k;
    EXPECT_EQ(tapered->centreColor(0, 17).a(), 0);
    EXPECT_EQ(tapered->centreColor(1, 17).a(), 255);
}

// Colours written frame after frame follow every input they come from: more visible points,
// the record's colours (an editor changes them in place), the group's hue shift and the fade.
TEST_F(ZanbbdElementTest, WrittenColoursFollowTheirInputsBetweenWrites) {
    TrailOwner owner;
    Vx::EFT_ZANBBD_T* record = nullptr;
    Vx::tEftZanbbd* trail = spawn(owner, [&record](Vx::EFT_ZANBBD_T& p) {
        p.mColorI[0] = 0xFFFF0000u;
        p.mColorI[1] = 0x00FF0000u;
        record = &p;
    });
    ASSERT_NE(trail, nullptr);
    std::vector<Vx::nEffect::VTX_ZANPLU_T> v;
    // The centre vertex of point k, as written, against the colour the element answers.
    auto expectCentres = [&](const char* what) {
        v.resize(trail->getVertexCount());
        trail->writeVertices(v.data(), Vx::tEftZanbbd::VERTEX_PLAIN, flatView());
        const uint32_t visible = trail->getVisiblePoints();
        for (uint32_t k = 0; k < visible; ++k) {
            const Vx::Color c = trail->centreColor(k, visible);
            const uint8_t expected[4] = {c.r(), c.g(), c.b(), c.a()};
            EXPECT_EQ(std::vector<uint8_t>(v[3 * k].mColor, v[3 * k].mColor + 4),
                      std::vector<uint8_t>(expected, expected + 4))
                << what << ", point " << k;
        }
    };
    runTo(owner, {0.0f, 10.0f});
    expectCentres("three points");
    runTo(owner, {20.0f, 30.0f});
    expectCentres("seven points");
    const uint8_t before = v[0].mColor[0];
    record->mColorI[0] = 0xFF0000FFu;
    expectCentres("the record's colour changed");
    EXPECT_NE(v[0].mColor[0], before);
    mGroups.back()->mHeader.mHueOfs = 40;
    expectCentres("hue shifted");
    mEffect->fadeOutGroup(mGroups.back()->mId, false);
    runTo(owner, {40.0f, 50.0f});
    expectCentres("fading");
    EXPECT_LT(v[3].mColor[3], 255);
}

TEST_F(ZanbbdElementTest, TheCapRoundsTheHead) {
    TrailOwner owner;
    Vx::tEftZanbbd* trail = spawn(owner, [](Vx::EFT_ZANBBD_T& p) {
        p.mFlag = Vx::EFT_ZANBBD_F_CAP;
        p.mLocus = 4;
        p.mColorO[0] = 0x80FF0000u;
    });
    runTo(owner, {0.0f, 10.0f, 20.0f});
    ASSERT_EQ(trail->getVertexCount(), 15u + 17u);
    std::vector<Vx::nEffect::VTX_ZANPLU_T> v(trail->getVertexCount());
    trail->writeVertices(v.data(), Vx::tEftZanbbd::VERTEX_PLAIN, flatView());
    // The centre at the head; the rim a half circle of radius mWidth ahead of it, from one side
    // (-90 degrees) round the front (-180) to the other (-270).
    const auto& centre = v[15];
    EXPECT_FLOAT_EQ(centre.mPos[0], 20.0f);
    EXPECT_EQ(centre.mColor[3], 255);
    EXPECT_NEAR(v[16].mPos[0], 20.0f, 1e-4f);
    EXPECT_NEAR(v[16].mPos[1], 30.0f, 1e-4f);
    EXPECT_NEAR(v[31].mPos[0], 20.0f, 1e-4f);
    EXPECT_NEAR(v[31].mPos[1], -30.0f, 1e-4f);
    float ahead = 0.0f;
    for (int i = 16; i < 32; ++i) ahead = std::max(ahead, v[i].mPos[0] - 20.0f);
    EXPECT_NEAR(ahead, 30.0f * std::cos(6.0f * 0.017453292f), 1e-3f);
    EXPECT_EQ((std::vector<uint8_t>(v[20].mColor, v[20].mColor + 4)),
              (std::vector<uint8_t>{0xFF, 0, 0, 0x80}));
}

}  // namespace

/*
 * Checks an effect element that draws jagged bolts with branches, from its stored record up to the
 * vertices it writes. The first tests need no running system: they pin the record's byte layout,
 * its defaults, its JSON keys and the shared index pattern. The fixture tests set up a record,
 * spawn it, advance at least one frame and then read the live bolts directly. Life ranges are
 * mostly given equal ends, so a bolt is still alive when it is inspected although its shape is
 * drawn at random.
 */
#include "effect/tEftElect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <set>
#include <vector>

#include "EftTrailTestSupport.h"

namespace {

using Vx::cEftElectPrim;
using Vx::EFT_ELECT_T;
using Vx::tEftElect;
using yoha::test::offsetIn;
using yoha::test::TrailKindEffect;
using yoha::test::vecNear;

using ElectEffect = TrailKindEffect<EFT_ELECT_T, tEftElect>;
using ElectBolts = yoha::test::TrailKindFixture;

// Neighbouring offsets also fix the field sizes: mDistGoal starts at 268 and holds two floats, so
// mRoll must follow at 276. A field inserted in the middle shows up as a run of shifted offsets,
// each reported under its key.
TEST(ElectRecord, FieldsLieWhereTheFileFormatPutsThem) {
    const EFT_ELECT_T r{};
    const struct {
        size_t offset;
        size_t expected;
        const char* key;
    } fields[] = {
        {offsetIn(r, r.mFadeInRange), 248, "mFadeInRange"},
        {offsetIn(r, r.mLifeRange), 252, "mLifeRange"},
        {offsetIn(r, r.mFadeOutRange), 256, "mFadeOutRange"},
        {offsetIn(r, r.mRadius), 260, "mRadius"},
        {offsetIn(r, r.mDeg), 264, "mDeg"},
        {offsetIn(r, r.mDistGoal), 268, "mDistGoal"},
        {offsetIn(r, r.mRoll), 276, "mRoll"},
        {offsetIn(r, r.mWidthR), 280, "mWidthR"},
        {offsetIn(r, r.mWidthT), 288, "mWidthT"},
        {offsetIn(r, r.mRgbaR), 296, "mRgbaR"},
        {offsetIn(r, r.mRgbaT), 304, "mRgbaT"},
    };
    for (const auto& f : fields) EXPECT_EQ(f.offset, f.expected) << f.key;
    EXPECT_EQ(Vx::eftParamSize(Vx::EFT_KIND_ELECT), sizeof(EFT_ELECT_T));

    // The factory returns a pointer to the base record, and the downcast is valid because the kind
    // asked for is the one that EFT_ELECT_T belongs to.
    Vx::EftParamPtr made = Vx::createEftParam(Vx::EFT_KIND_ELECT);
    const auto& p = static_cast<const EFT_ELECT_T&>(*made);
    EXPECT_EQ(p.mPrimNum, 2);
    EXPECT_EQ(p.mGenLife, 60);
    EXPECT_EQ(p.mLife, 0);
    EXPECT_EQ(p.mLifeRange[0], 1);
    EXPECT_EQ(p.mFadeOutRange[1], 2);
    EXPECT_EQ(p.mDeg, 180);
    EXPECT_FLOAT_EQ(p.mDistGoal[1], 300.0f);
    EXPECT_FLOAT_EQ(p.mRoll, 45.0f);
    EXPECT_FLOAT_EQ(p.mWidthR[1], 10.0f);
    EXPECT_FLOAT_EQ(p.mWidthT[1], 5.0f);
    EXPECT_EQ(p.mRgbaR[0], 0xFFFFFFFFu);
    EXPECT_EQ(p.mRgbaT[1], 0x00FFFFFFu);
}

TEST(ElectRecord, KeysReadAfterTheEmitterKeysAndASingleValueStandsForBothEnds) {
    // The values differ from the defaults checked above (mDeg -30 against 180, mRoll 10 against
    // 45), so a key that was silently skipped would fail here.
    const std::string json =
        R"({"Group":[{}],"Effects":[{"mEftKind":"ELECT","mPrimNum":"5","mFadeInRange":"1,3","mLifeRange":"4",)"
        R"("mFadeOutRange":"0,9","mRadius":"12.5","mDeg":"-30","mDistGoal":"40,80","mRoll":"10",)"
        R"("mWidthR":"2","mWidthT":"0.5,1.5","mRgbaR":"0xFF102030,0x80405060","mRgbaT":"0x11223344"}],"Textures":[]})";
    Vx::cEftResChain chain;
    // A failed read has to stop the test, since the next line takes the first record out of the
    // chain.
    ASSERT_TRUE(chain.readBytes(reinterpret_cast<const uint8_t*>(json.data()), json.size()));
    const auto& p = static_cast<const EFT_ELECT_T&>(*chain.getRecords().at(0));
    EXPECT_EQ(p.mPrimNum, 5);
    EXPECT_EQ(p.mFadeInRange[1], 3);
    EXPECT_EQ(p.mLifeRange[0], 4);
    EXPECT_EQ(p.mLifeRange[1], 4);
    EXPECT_EQ(p.mFadeOutRange[1], 9);
    EXPECT_FLOAT_EQ(p.mRadius, 12.5f);
    EXPECT_EQ(p.mDeg, -30);
    EXPECT_FLOAT_EQ(p.mDistGoal[1], 80.0f);
    EXPECT_FLOAT_EQ(p.mRoll, 10.0f);
    EXPECT_FLOAT_EQ(p.mWidthR[1], 2.0f);
    EXPECT_FLOAT_EQ(p.mWidthT[0], 0.5f);
    EXPECT_EQ(p.mRgbaR[1], 0x80405060u);
    EXPECT_EQ(p.mRgbaT[1], 0x11223344u);
}

TEST(ElectIndices, SixtyFourBoltsOfFifteenQuads) {
    const std::vector<uint16_t> indices = Vx::sEffect::makeElectIndices();
    // 64 bolts of 15 quads with 6 indices each make 5760.
    ASSERT_EQ(indices.size(), 5760u);
    const struct { uint32_t bolt, quad; } quads[] = {{0, 0}, {0, 14}, {1, 0}, {37, 6}, {63, 14}};
    for (const auto& q : quads) {
        // For bolt 37, quad 6 the position is (37 * 15 + 6) * 6 = 3366 and the first corner is 32
        // * 37 + 12 = 1196. Positions advance by 15 quads a bolt but vertices by 32, because 16
        // points with two vertices each enclose 15 quads.
        const size_t at = (q.bolt * 15 + q.quad) * 6;
        const uint16_t c = static_cast<uint16_t>(32 * q.bolt + 2 * q.quad);
        EXPECT_EQ(std::vector<uint16_t>(indices.begin() + at, indices.begin() + at + 6),
                  (std::vector<uint16_t>{c, static_cast<uint16_t>(c + 2), static_cast<uint16_t>(c + 1),
                                         static_cast<uint16_t>(c + 1), static_cast<uint16_t>(c + 2),
                                         static_cast<uint16_t>(c + 3)}))
            << q.bolt << "/" << q.quad;
    }
    // The last quad of the last bolt ends at 32 * 63 + 2 * 14 + 3 = 2047, the last of 64 * 32
    // vertices.
    EXPECT_EQ(*std::max_element(indices.begin(), indices.end()), 2047);
}

TEST(ElectIndices, DirectionsTurnAtSevenPoints) {
    std::vector<uint32_t> turns;
    // The gaps between turns are uneven (3, 2, 2, 2, 3, 2), so the whole list is compared, not
    // just its length.
    for (uint32_t n = 0; n < 16; ++n) {
        if (cEftElectPrim::turnsAt(n)) turns.push_back(n);
    }
    EXPECT_EQ(turns, (std::vector<uint32_t>{0, 3, 5, 7, 9, 12, 14}));
}

TEST_F(ElectBolts, ABoltGrowsFromItsStartAndOnlyItsRootEndIsClear) {
    ElectEffect effect(Vx::EFT_KIND_ELECT);
    effect.record->mPrimNum = 1;
    effect.record->mLifeRange[0] = effect.record->mLifeRange[1] = 30;
    tEftElect* elect = effect.spawn(*mEffect, Vx::cAttachmentRot(Vx::Vec3(10.0f, 20.0f, 30.0f), Vx::Vec3()));
    ASSERT_NE(elect, nullptr);
    EXPECT_EQ(elect->getKind(), 6);
    // 128 is four ribbons of 32 vertices: the bolt itself and one for each of its three possible
    // branch points.
    EXPECT_EQ(elect->getVertexBudget(), 128u);
    frame();
    auto bolts = yoha::test::livePrims<cEftElectPrim>(*elect);
    ASSERT_EQ(bolts.size(), 1u);
    cEftElectPrim& bolt = *bolts[0];
    EXPECT_TRUE(vecNear(bolt.worldPoint(0), Vx::Vec3(10.0f, 20.0f, 30.0f)));
    // 16 steps of a 300-unit length: the tip lies 281.25 away at most.
    const float reach = Vx::Vec3::distance(bolt.worldPoint(15), bolt.worldPoint(0));
    // Fifteen steps of 300 / 16 = 18.75 give 281.25 if the bolt runs straight. Turns shorten the
    // direct distance by a random amount, hence the loose lower bound.
    EXPECT_GT(reach, 100.0f);
    EXPECT_LE(reach, 281.25f + 0.01f);

    std::vector<Vx::nEftTrail::VTX_PCT_T> v(32);
    ASSERT_TRUE(bolt.writeRibbon(v.data(), {}, 0));
    // By the ramp alone the root would have alpha 255; both vertices of point 0 are cleared
    // instead, so the ramp first shows at point 1.
    EXPECT_EQ(v[0].mColor[3], 0);
    EXPECT_EQ(v[1].mColor[3], 0);
    // Alpha runs from the root's 255 towards the tip's 0 in sixteenths: the tip has 1/16 left.
    EXPECT_NEAR(v[2].mColor[3], 239, 1);
    EXPECT_NEAR(v[30].mColor[3], 15, 1);
    // The two vertices of a point straddle it.
    for (int i = 0; i < 16; ++i) {
        const Vx::Vec3 mid((v[2 * i].mPos[0] + v[2 * i + 1].mPos[0]) * 0.5f,
                           (v[2 * i].mPos[1] + v[2 * i + 1].mPos[1]) * 0.5f,
                           (v[2 * i].mPos[2] + v[2 * i + 1].mPos[2]) * 0.5f);
        EXPECT_TRUE(vecNear(mid, bolt.worldPoint(static_cast<uint32_t>(i)), 0.01f)) << i;
    }
    // Branches have opaque roots (their colour starts part-way along the root bolt).
    for (const auto& branch : bolt.mBranches) {
        std::vector<Vx::nEftTrail::VTX_PCT_T> b(32);
        ASSERT_TRUE(branch->writeRibbon(b.data(), {}, 0));
        // Branch positions are fifteenths, so this covers points up to 13 (0.867). Points 14 and
        // 15 are left out because the colour taken over from the bolt is almost clear there.
        if (branch->mBranchPos < 0.9f) {
            EXPECT_GT(b[0].mColor[3], 0);
        }
    }
}

TEST_F(ElectBolts, BranchesComeFromTheFirstFifteenPointsOnceEach) {
    ElectEffect effect(Vx::EFT_KIND_ELECT);
    effect.record->mPrimNum = 1;
    effect.record->mRadius = 25.0f;
    effect.record->mLifeRange[0] = effect.record->mLifeRange[1] = 30;
    tEftElect* elect = effect.spawn(*mEffect);
    frame();
    cEftElectPrim* bolt = static_cast<cEftElectPrim*>(elect->getPrim(0));
    ASSERT_TRUE(bolt->isAlive());
    // Kept so that the same bolt can be spawned again by hand below, without going through the
    // element.
    Vx::cEftInsBase* instance = bolt->mpIns;
    bool sawEqualPoints = false;
    bool sawNoBranch = false;
    bool sawEndBranch = false;
    // Each pass draws new random points, and the three flags need their rare cases to turn up.
    // Were the draw even over 1 to 24, all three points would lie above 15 in (9 / 24)^3, about 5%
    // of passes.
    for (int spawn = 0; spawn < 300; ++spawn) {
        bolt->mPhase = Vx::tEftBase::PHASE_END;
        ASSERT_TRUE(bolt->spawn(instance));
        // The start lies on the circle of mRadius in the frame's xy plane.
        EXPECT_NEAR(std::hypot(bolt->mStartOffset.x, bolt->mStartOffset.y), 25.0f, 1e-3f);
        EXPECT_EQ(bolt->mStartOffset.z, 0.0f);
        // A set, because equal points share one branch and points from 16 up make none: 4, 4 and
        // 20 leave just {4}.
        std::set<int32_t> expected;
        for (const int32_t point : bolt->mBranchPoints) {
            ASSERT_GE(point, 1);
            ASSERT_LE(point, 24);
            if (point <= 15) expected.insert(point);
        }
        sawEqualPoints |= bolt->mBranchPoints[0] == bolt->mBranchPoints[1] ||
                          bolt->mBranchPoints[1] == bolt->mBranchPoints[2] ||
                          bolt->mBranchPoints[0] == bolt->mBranchPoints[2];
        sawNoBranch |= expected.empty();
        std::set<int32_t> made;
        for (const auto& branch : bolt->mBranches) {
            // mBranchPos is the point divided by 15; rounding after multiplying back absorbs the
            // float error.
            made.insert(static_cast<int32_t>(std::lround(branch->mBranchPos * 15.0f)));
            EXPECT_FALSE(branch->isRoot());
            // Branching stops after one level.
            EXPECT_TRUE(branch->mBranches.empty());
            if (branch->mBranchPos == 1.0f) {
                // A branch at the last point has no length and draws a ribbon of no width.
                sawEndBranch = true;
                for (const Vx::Vec3& p : branch->mPoints) EXPECT_TRUE(vecNear(p, Vx::Vec3()));
                std::vector<Vx::nEftTrail::VTX_PCT_T> v(32);
                branch->writeRibbon(v.data(), {}, 0);
                // Vertices 10 and 11 are the two sides of point 5, so equal coordinates mean the
                // width has collapsed.
                EXPECT_EQ(v[10].mPos[0], v[11].mPos[0]);
                EXPECT_EQ(v[10].mPos[1], v[11].mPos[1]);
            }
        }
        EXPECT_EQ(made, expected) << spawn;
        // The sets above would hide two branches made at the same point; comparing the counts
        // catches that.
        EXPECT_EQ(bolt->mBranches.size(), expected.size());
    }
    EXPECT_TRUE(sawEqualPoints);
    EXPECT_TRUE(sawNoBranch);
    EXPECT_TRUE(sawEndBranch);
}

TEST_F(ElectBolts, TheInstanceLifeAddsTheLongestPhases) {
    ElectEffect effect(Vx::EFT_KIND_ELECT);
    EFT_ELECT_T& p = *effect.record;
    // The larger fade-in comes first here, so the duration must take the greater of both ends and
    // not simply the second.
    p.mFadeInRange[0] = 3;
    p.mFadeInRange[1] = 1;
    p.mLifeRange[0] = 2;
    p.mLifeRange[1] = 5;
    p.mFadeOutRange[0] = p.mFadeOutRange[1] = 2;
    tEftElect* elect = effect.spawn(*mEffect);
    EXPECT_EQ(elect->getMaxDuration(), 60 + 3 + 5 + 2);
    // The record is changed after the spawn and the answer follows, so the element reads it at the
    // call. A negative generation life means there is no end to report.
    p.mGenLife = -1;
    EXPECT_EQ(elect->getMaxDuration(), -1);
}

TEST_F(ElectBolts, ColoursRunOverTheLifeAndEqualEndsStayPut) {
    const struct {
        uint32_t root[2];
        uint32_t tip[2];
        bool changes;
    } cases[] = {
        {{0xFF102030u, 0xFF102030u}, {0x80405060u, 0x80405060u}, false},
        {{0xFF000000u, 0xFFFFFFFFu}, {0x80405060u, 0x80405060u}, true},
    };
    for (const auto& c : cases) {
        ElectEffect effect(Vx::EFT_KIND_ELECT);
        EFT_ELECT_T& p = *effect.record;
        p.mPrimNum = 1;
        p.mLifeRange[0] = p.mLifeRange[1] = 20;
        std::copy(std::begin(c.root), std::end(c.root), p.mRgbaR);
        std::copy(std::begin(c.tip), std::end(c.tip), p.mRgbaT);
        tEftElect* elect = effect.spawn(*mEffect);
        frame();
        auto* bolt = static_cast<cEftElectPrim*>(elect->getPrim(0));
        const Vx::Color first = bolt->mRootColor;
        EXPECT_EQ(bolt->mTipColor.value, c.tip[0]);
        frames(10);
        EXPECT_EQ(bolt->mRootColor != first, c.changes) << std::hex << c.root[1];
        EXPECT_EQ(bolt->mTipColor.value, c.tip[0]);
        if (!c.changes) {
            // The starting colour can be compared exactly only when both ends are equal; otherwise
            // the easing may already have moved it in the first frame.
            EXPECT_EQ(first.value, c.root[0]);
        }
        // The group is ended and given two frames before the effect that holds its record goes out
        // of scope.
        effect.group->kill();
        frames(2);
    }
}

TEST_F(ElectBolts, BoundBoltsFollowTheirOwnerAndFreeOnesStay) {
    for (const bool bound : {true, false}) {
        // The bound attachment holds a pointer to this matrix, so it has to outlive the element
        // that follows it.
        Vx::Matrix owner;
        owner.r3 = Vx::Vec4(0.0f, 0.0f, 100.0f, 1.0f);
        ElectEffect effect(Vx::EFT_KIND_ELECT);
        effect.record->mPrimNum = 1;
        effect.record->mLifeRange[0] = effect.record->mLifeRange[1] = 30;
        // Both cases start at (0, 0, 100), which leaves the binding as the only difference between
        // them.
        const Vx::cAttachmentRot at = bound ? Vx::cAttachmentRot(&owner, Vx::Vec3(), Vx::Vec3())
                                            : Vx::cAttachmentRot(Vx::Vec3(0.0f, 0.0f, 100.0f), Vx::Vec3());
        tEftElect* elect = effect.spawn(*mEffect, at);
        frame();
        auto* bolt = static_cast<cEftElectPrim*>(elect->getPrim(0));
        const Vx::Vec3 tip = bolt->worldPoint(15);
        std::vector<Vx::Vec3> branchTips;
        for (const auto& branch : bolt->mBranches) branchTips.push_back(branch->worldPoint(15));
        owner.r3 = Vx::Vec4(50.0f, 0.0f, 100.0f, 1.0f);
        frame();
        // The bolt's own shape stays fixed between the two frames, so any movement of its tip
        // comes from the owner's 50 units along x.
        const Vx::Vec3 shift = bound ? Vx::Vec3(50.0f, 0.0f, 0.0f) : Vx::Vec3();
        EXPECT_TRUE(vecNear(bolt->worldPoint(15), tip + shift)) << bound;
        for (size_t i = 0; i < branchTips.size() && i < bolt->mBranches.size(); ++i) {
            EXPECT_TRUE(vecNear(bolt->mBranches[i]->worldPoint(15), branchTips[i] + shift)) << bound;
        }
        effect.group->kill();
        frames(2);
    }
}

}  // namespace

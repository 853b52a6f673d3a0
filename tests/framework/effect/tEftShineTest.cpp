/*
 * Spawns shine elements through the fixture's effect manager and checks the numbers they give
 * back, without drawing them. A ShineEffect holds one editable record inside its chain; a test
 * changes that record, spawns it, steps frames and then compares the element's radius, colours,
 * ring points, screen coordinates or shader constants with values worked out by hand. The record
 * is shared with the spawned element, so some edits made after spawning take effect as well.
 * Further tests pin the record's byte layout, its defaults and its text form.
 */
#include "effect/tEftShine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "EffectTestSupport.h"
#include "math/cAttachment.h"
#include "system/cRandomPool.h"

namespace {

using Vx::Vec3;
using yoha::test::EffectFixture;
using VTX_T = Vx::tEftShine::VTX_T;
using VTX_UV_T = Vx::tEftShine::VTX_UV_T;

// At this angle the ring's sine is 1 and its cosine about 0, so ringOffset(kHalfPi) shows the sine
// direction alone, as ringOffset(0) shows the cosine direction.
constexpr float kHalfPi = 1.5707963f;

// A loaded effect of one shine element, changed by the caller before spawning.
struct ShineEffect {
    // Builds a chain with a default header and one default shine record. The default header is
    // copied, given the scale and set again, so that its other fields keep their defaults.
    explicit ShineEffect(float scale = 1.0f) {
        chain.setHeader();
        Vx::EFT_GROUP_T header = *chain.getHeader();
        header.mScale = scale;
        chain.setHeader(&header);
        Vx::EftParamPtr record = Vx::createEftParam(Vx::EFT_KIND_SHINE);
        // Taken before the move below hands the record over to the chain; the object itself stays
        // where it is, so tests can go on editing it through this pointer.
        param = static_cast<Vx::EFT_SHINE_T*>(record.get());
        chain.addRecord(std::move(record));
    }
    // Opaque from the first frame, live for a life of frames.
    void liveAtOnce(int16_t life) {
        // Without this the default fade-in of 20 frames would still be lowering the alpha in the
        // first frames. A life of -1 is endless, which also keeps the width at its start value.
        param->mFadeIn = 0;
        param->mLife = life;
        param->mFadeOut = 0;
    }
    Vx::cEftResChain chain;
    // Not owned: it points at the record inside chain and is valid only as long as that record is.
    Vx::EFT_SHINE_T* param;
};

// The effects stay until the fixture's tasks are gone: their elements read them each frame.
class EffectShines : public EffectFixture {
protected:
    // The reference stays good when more effects are added, because a deque does not move its
    // elements on emplace_back. The blinking test relies on this with two effects at once.
    ShineEffect& add(float scale = 1.0f) { return mShines.emplace_back(scale); }
    // Returns the group's first element, or null when no group was spawned or that element is not
    // a shine, so callers assert on the result before using it.
    Vx::tEftShine* spawn(const ShineEffect& effect, const Vx::cAttachmentRot& at = kOrigin) {
        Vx::cEftGroup* group = mEffect->spawn(&effect.chain, at);
        return group ? dynamic_cast<Vx::tEftShine*>(group->getElements().at(0)) : nullptr;
    }
    static inline const Vx::cAttachmentRot kOrigin{Vec3(), Vec3()};
    std::deque<ShineEffect> mShines;
    Vx::cRandomPool mPool{1, 4242u};
};

// The tolerance is absolute and applies to each component by itself; what is printed on failure,
// to tell apart the cases of a loop.
void expectVec(const Vec3& actual, const Vec3& expected, const std::string& what, float eps = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, eps) << what;
    EXPECT_NEAR(actual.y, expected.y, eps) << what;
    EXPECT_NEAR(actual.z, expected.z, eps) << what;
}

Vec3 posOf(const VTX_T& v) {
    return {v.mPos[0], v.mPos[1], v.mPos[2]};
}

// Packs the vertex's bytes, stored red, green, blue, alpha, into the 0xAARRGGBB form the records
// use: bytes 11 22 33 44 in hex become 0x44112233.
uint32_t colorOf(const uint8_t (&c)[4]) {
    return (uint32_t(c[3]) << 24) | (uint32_t(c[0]) << 16) | (uint32_t(c[1]) << 8) | c[2];
}

// A camera at the origin looking along +z with a 90 degree view onto a 64 x 64 screen.
Vx::tEftShine::VIEW_T frontView() {
    Vx::tEftShine::VIEW_T view;
    view.mView = Vx::Matrix::identity;
    const float n = 1.0f;
    const float f = 1000.0f;
    // The identity's x and y scales of 1 are what make the view 90 degrees wide and high: a point
    // with x equal to z lands on the screen's edge.
    view.mProjection = Vx::Matrix::identity;
    // Vectors are rows here, so the w of 1 in this row copies z into w for the divide. Depth
    // becomes (z - n) * f / ((f - n) * z): 0 at z = 1 and 1 at z = 1000.
    view.mProjection.r2 = Vx::Vec4(0.0f, 0.0f, f / (f - n), 1.0f);
    view.mProjection.r3 = Vx::Vec4(0.0f, 0.0f, -n * f / (f - n), 0.0f);
    // The view matrix is the identity, so its product with the projection is the projection
    // itself.
    view.mViewProj = view.mProjection;
    view.mWidth = 64.0f;
    view.mHeight = 64.0f;
    return view;
}

// Pins the record in three steps: the byte offset of its fields, the defaults of a newly made
// record, and the values read from a JSON text that sets them all to something else.
TEST_F(EffectShines, RecordOffsetsDefaultsAndJsonKeys) {
    ShineEffect& effect = add();
    const Vx::EFT_SHINE_T& d = *effect.param;
    // Gives a field's distance in bytes from the start of the record, measured by address on a
    // real object.
    auto at = [&d](const void* field) {
        return static_cast<size_t>(static_cast<const char*>(field) - reinterpret_cast<const char*>(&d));
    };
    // The offsets include alignment gaps: mSegment is one byte at 237, yet mWidth starts at 240
    // because its floats need a multiple of four. Inserting or reordering a field shifts the ones
    // after it and fails here.
    const std::pair<size_t, size_t> offsets[] = {
        {at(&d.mFlag), 232},
        {at(&d.mAxis), 236},
        {at(&d.mSegment), 237},
        {at(&d.mWidth), 240},
        {at(&d.mOvalU), 248},
        {at(&d.mOvalV), 260},
        {at(&d.mRgbaI), 272},
        {at(&d.mRgbaO), 280},
        {at(&d.mRgbaCurve), 288},
        {at(&d.mRgbaPower), 289},
        {at(&d.mBlink), 290},
        {at(&d.mBlinkTime), 291},
        {at(&d.mBlinkRate), 292},
        {at(&d.mDepthFadeDistance), 294},
        {at(&d.mDepthFadeContrast), 296},
    };
    for (const auto& [actual, expected] : offsets) EXPECT_EQ(actual, expected);
    EXPECT_EQ(d.mSize, 300);
    EXPECT_EQ(d.mFlag, 0u);
    EXPECT_EQ(d.mAxis, 0);
    EXPECT_EQ(d.mSegment, 16);
    EXPECT_FLOAT_EQ(d.mWidth[0], 100.0f);
    EXPECT_FLOAT_EQ(d.mWidth[1], 100.0f);
    for (const Vx::EFT_EASE_T* oval : {&d.mOvalU, &d.mOvalV}) {
        EXPECT_FLOAT_EQ(oval->mStart, 1.0f);
        EXPECT_FLOAT_EQ(oval->mEnd, 1.0f);
        EXPECT_EQ(oval->mMode, 0);
        EXPECT_EQ(oval->mKind, 95);
    }
    EXPECT_EQ(d.mRgbaI[0], 0xFFFFFFFFu);
    EXPECT_EQ(d.mRgbaI[1], 0xFFFFFFFFu);
    // The rim is clear but still white, so between centre and rim only the alpha changes and the
    // colour does not darken.
    EXPECT_EQ(d.mRgbaO[0], 0x00FFFFFFu);
    EXPECT_EQ(d.mRgbaO[1], 0x00FFFFFFu);
    EXPECT_EQ(d.mRgbaCurve, 0);
    EXPECT_EQ(d.mRgbaPower, 95);
    EXPECT_EQ(d.mBlink, 0);
    EXPECT_EQ(d.mBlinkTime, 30);
    EXPECT_EQ(d.mBlinkRate, 100);
    EXPECT_EQ(d.mDepthFadeDistance, 0);
    EXPECT_EQ(d.mDepthFadeContrast, 10);

    // Values are written as strings, in decimal or hex, with commas between the parts of a field.
    // An easing lists start, end, mode and kind, so "1,2,3,40" must give an end of 2, a mode of 3
    // and a kind of 40.
    const std::string json =
        R"({"Group":[{}],"Effects":[{"mEftKind":"SHINE","mFlag":"0x5","mAxis":"-3","mSegment":"24",)"
        R"("mWidth":"10,250","mOvalU":"1,2,3,40","mOvalV":"0.5","mRgbaI":"0x80FF0000,0xFF00FF00",)"
        R"("mRgbaO":"0x000000FF","mRgbaCurve":"2","mRgbaPower":"9","mBlink":"2","mBlinkTime":"12",)"
        R"("mBlinkRate":"40","mDepthFadeDistance":"0x10032","mDepthFadeContrast":"25"}],"Textures":[]})";
    Vx::cEftResChain chain;
    ASSERT_TRUE(chain.readBytes(reinterpret_cast<const uint8_t*>(json.data()), json.size()));
    ASSERT_EQ(chain.getRecords().size(), 1u);
    // The cast is unchecked and rests on mEftKind being SHINE in the text above.
    const auto& p = static_cast<const Vx::EFT_SHINE_T&>(*chain.getRecords()[0]);
    EXPECT_EQ(p.mFlag, 5u);
    EXPECT_EQ(p.mAxis, -3);
    EXPECT_EQ(p.mSegment, 24);
    EXPECT_FLOAT_EQ(p.mWidth[0], 10.0f);
    EXPECT_FLOAT_EQ(p.mWidth[1], 250.0f);
    EXPECT_FLOAT_EQ(p.mOvalU.mEnd, 2.0f);
    EXPECT_EQ(p.mOvalU.mMode, 3);
    EXPECT_EQ(p.mOvalU.mKind, 40);
    EXPECT_FLOAT_EQ(p.mOvalV.mStart, 0.5f);
    EXPECT_EQ(p.mRgbaI[0], 0x80FF0000u);
    EXPECT_EQ(p.mRgbaI[1], 0xFF00FF00u);
    EXPECT_EQ(p.mRgbaO[1], 0x000000FFu);  // one colour is both ends
    EXPECT_EQ(p.mRgbaCurve, 2);
    EXPECT_EQ(p.mRgbaPower, 9);
    EXPECT_EQ(p.mBlink, 2);
    EXPECT_EQ(p.mBlinkTime, 12);
    EXPECT_EQ(p.mBlinkRate, 40);
    EXPECT_EQ(p.mDepthFadeDistance, 0x32);  // the field's 16 bits
    EXPECT_EQ(p.mDepthFadeContrast, 25);
}

TEST_F(EffectShines, TheDefaultsGiveAWhiteCameraFacingDiscFadingToItsRim) {
    ShineEffect& effect = add(2.0f);
    Vx::tEftShine* shine = spawn(effect, Vx::cAttachmentRot(Vec3(5.0f, 6.0f, 7.0f), Vec3()));
    ASSERT_NE(shine, nullptr);
    EXPECT_EQ(shine->getKind(), Vx::EFT_KIND_SHINE);
    EXPECT_FALSE(shine->usesDepth());
    EXPECT_EQ(shine->getSegments(), 16);
    // Two indices are counted for each of the 16 segments, one pair per ring vertex.
    EXPECT_EQ(shine->getIndexCount(), 32);
    frames(25);  // past the 20 frames of fade-in
    EXPECT_FLOAT_EQ(shine->getPhaseRate(), 1.0f);
    // The group's scale of 2 times the default width of 100, which is the same at both ends and so
    // does not depend on the frame.
    EXPECT_FLOAT_EQ(shine->radius(), 200.0f);

    // A camera looking down -x: its right is +z, its up +y.
    Vx::tEftShine::VIEW_T view;
    // Axis 0 spans the disc by mRight and mUp, so with these two directions every ring offset must
    // have an x of 0.
    view.mRight = {0.0f, 0.0f, 1.0f};
    view.mUp = {0.0f, 1.0f, 0.0f};
    view.mForward = {-1.0f, 0.0f, 0.0f};
    // One centre vertex and 16 ring vertices. The ring's first and last share a place, so the 16
    // of them make 15 steps of 24 degrees.
    std::vector<VTX_T> v(17);
    ASSERT_EQ(shine->writeVertices(v.data(), false, view), 17u);
    const Vec3 centre(5.0f, 6.0f, 7.0f);
    expectVec(posOf(v[0]), centre, "centre");
    EXPECT_EQ(colorOf(v[0].mColor), 0xFFFFFFFFu);
    for (int i = 1; i <= 16; ++i) {
        const Vec3 offset = posOf(v[i]) - centre;
        EXPECT_NEAR(Vec3::length(offset), 200.0f, 1e-2f) << i;
        EXPECT_NEAR(offset.x, 0.0f, 1e-3f) << i;  // across the view
        EXPECT_EQ(colorOf(v[i].mColor), 0x00FFFFFFu) << i;
    }
    // Angle 0 is up, a quarter of the fifteen steps later right; the last vertex closes the ring.
    expectVec(posOf(v[1]), centre + Vec3(0.0f, 200.0f, 0.0f), "first");
    expectVec(posOf(v[16]), posOf(v[1]), "last");
}

// The radius runs from 0 to 200 by the share of fade-in, life and fade-out that has passed. In the
// fourth case the total is 20 + 60 + 20 = 100 frames, so 50 frames give a radius of 100.
TEST_F(EffectShines, WidthGrowsOverAFiniteLifeOnly) {
    const struct {
        int16_t fadeIn, life, fadeOut;
        int frames;
        float radius;
    } cases[] = {
        {0, -1, 0, 50, 0.0f},                               // endless: stays at the start width
        {0, 100, 0, 25, 50.0f},                             // a quarter of the way
        {0, 100, 0, 50, 100.0f}, {20, 60, 20, 50, 100.0f},  // over fade-in, life and fade-out together
        {0, 0, 0, 1, 0.0f},  // no duration to divide by: the start width (mend)
    };
    for (const auto& c : cases) {
        ShineEffect& effect = add();
        effect.param->mWidth[0] = 0.0f;
        effect.param->mWidth[1] = 200.0f;
        effect.param->mFadeIn = c.fadeIn;
        effect.param->mLife = c.life;
        effect.param->mFadeOut = c.fadeOut;
        Vx::tEftShine* shine = spawn(effect);
        ASSERT_NE(shine, nullptr);
        frames(c.frames);
        EXPECT_NEAR(shine->radius(), c.radius, 1e-3f) << c.life << " after " << c.frames;
        // The last case has a total of 0 frames. Dividing by it would give infinity or NaN, which
        // would then spread into every ring vertex.
        EXPECT_FALSE(std::isnan(shine->radius()));
    }
}

TEST_F(EffectShines, BlinkingScalesTheRadius) {
    // Random every frame between half and full size.
    ShineEffect& random = add();
    // Endless life and equal default widths of 100 leave blinking as the one thing that can change
    // the radius. A rate of 50 sets the lower bound to half of it.
    random.liveAtOnce(-1);
    random.param->mBlink = 3;
    random.param->mBlinkRate = 50;
    Vx::tEftShine* flicker = spawn(random);
    // Ping-pong from half to full over 10 frames and back.
    ShineEffect& pingPong = add();
    pingPong.liveAtOnce(-1);
    pingPong.param->mBlink = 1;
    pingPong.param->mBlinkRate = 50;
    pingPong.param->mBlinkTime = 10;
    Vx::tEftShine* pulse = spawn(pingPong);
    ASSERT_TRUE(flicker && pulse);

    std::vector<float> flickers;
    std::vector<float> pulses;
    for (int i = 0; i < 40; ++i) {
        frame();
        flickers.push_back(flicker->radius());
        pulses.push_back(pulse->radius());
    }
    for (float r : flickers) {
        EXPECT_GE(r, 50.0f);
        EXPECT_LE(r, 100.0f);
    }
    // The two limits are the lowest and the highest fifth of the range from 50 to 100, so 40 draws
    // must reach close to both ends and not merely stay inside them.
    EXPECT_LT(*std::min_element(flickers.begin(), flickers.end()), 60.0f);
    EXPECT_GT(*std::max_element(flickers.begin(), flickers.end()), 90.0f);
    // Counts how many of the other 39 samples differ from the first, which catches a random size
    // that is drawn once and then held.
    EXPECT_GT(std::count_if(flickers.begin() + 1, flickers.end(), [&](float r) { return r != flickers[0]; }),
              30);

    // Up from half, then down again, then up: every value inside the range.
    EXPECT_FLOAT_EQ(pulses[0], 50.0f);
    // The peak is at sample 10 but the next low at 21, not 20: the way back takes one sample more
    // than the way up.
    EXPECT_FLOAT_EQ(pulses[10], 100.0f);
    EXPECT_LT(pulses[15], pulses[10]);
    EXPECT_GT(pulses[15], pulses[16]);  // on the way back down, not starting over
    EXPECT_FLOAT_EQ(pulses[21], 50.0f);
    EXPECT_GT(pulses[25], pulses[21]);
    for (float r : pulses) {
        EXPECT_GE(r, 50.0f - 1e-3f);
        EXPECT_LE(r, 100.0f + 1e-3f);
    }
}

TEST_F(EffectShines, AxesPlaceTheDiscInAPlaneOfTheElementOrAcrossTheView) {
    // Where angle pi/2 (the sine, times mOvalU 2) and angle 0 (the cosine, times mOvalV 3) go
    // for a radius of 1 in the element's own axes; 0 and values outside 0-6 face the camera.
    const Vec3 X(1.0f, 0.0f, 0.0f), Y(0.0f, 1.0f, 0.0f), Z(0.0f, 0.0f, 1.0f);
    // These directions are picked so that no numbered plane gives the same pair: mRight is -z,
    // which none of the cases 1 to 6 uses. Mixing up camera and element axes therefore fails.
    Vx::tEftShine::VIEW_T view;
    view.mRight = {0.0f, 0.0f, -1.0f};
    view.mUp = {1.0f, 0.0f, 0.0f};
    view.mForward = {0.0f, -1.0f, 0.0f};
    const struct {
        int8_t axis;
        Vec3 sine, cosine;
    } cases[] = {{0, view.mRight, view.mUp},
                 {1, X, Y},
                 {2, X, Z},
                 {3, Y, X},
                 {4, Y, Z},
                 {5, Z, X},
                 {6, Z, Y},
                 {7, view.mRight, view.mUp},
                 {-1, view.mRight, view.mUp}};
    for (const auto& c : cases) {
        ShineEffect& effect = add();
        effect.liveAtOnce(-1);
        effect.param->mAxis = c.axis;
        effect.param->mWidth[0] = effect.param->mWidth[1] = 1.0f;
        // Start and end are equal, so the stretch does not depend on time. Using 2 here and 3 for
        // mOvalV makes a swap of sine and cosine show in the length as well as the direction.
        effect.param->mOvalU = {2.0f, 2.0f, 0, 95};
        effect.param->mOvalV = {3.0f, 3.0f, 0, 95};
        Vx::tEftShine* shine = spawn(effect);
        ASSERT_NE(shine, nullptr);
        frame();
        const std::string what = "axis " + std::to_string(c.axis);
        // An axis outside 0 to 6 is read back as 0, not as the value in the record, so 7 and -1
        // both report 0.
        EXPECT_EQ(shine->getAxis(), c.axis >= 0 && c.axis <= 6 ? c.axis : 0) << what;
        expectVec(shine->ringOffset(kHalfPi, view), c.sine * 2.0f, what + " sine");
        expectVec(shine->ringOffset(0.0f, view), c.cosine * 3.0f, what + " cosine");
    }
}

TEST_F(EffectShines, ADiscInTheXzPlaneTurnsWithItsOwner) {
    ShineEffect& effect = add();
    effect.liveAtOnce(-1);
    effect.param->mAxis = 2;
    Vx::Matrix owner = Vx::Matrix::identity;
    owner.r3 = Vx::Vec4(10.0f, 0.0f, 0.0f, 1.0f);
    // The owner's matrix is passed by address, so the changes made to it further down reach the
    // shine without a new spawn.
    Vx::tEftShine* shine = spawn(effect, Vx::cAttachmentRot(&owner, Vec3(), Vec3()));
    ASSERT_NE(shine, nullptr);
    frame();
    // A default view is enough, because a disc of axis 2 takes its directions from the element and
    // not from the camera.
    const Vx::tEftShine::VIEW_T view;
    std::vector<VTX_T> v(17);
    shine->writeVertices(v.data(), false, view);
    for (int i = 1; i <= 16; ++i) EXPECT_NEAR(v[i].mPos[1], 0.0f, 1e-3f) << i;

    // The owner rolls a quarter turn about z: its x axis is now world y, and the disc stands.
    owner.r0 = Vx::Vec4(0.0f, 1.0f, 0.0f, 0.0f);
    owner.r1 = Vx::Vec4(-1.0f, 0.0f, 0.0f, 0.0f);
    // The shine needs a frame to take up the changed matrix before its vertices are written again.
    frame();
    shine->writeVertices(v.data(), false, view);
    expectVec(posOf(v[0]), Vec3(10.0f, 0.0f, 0.0f), "centre");
    // The disc's local x now runs along world y and its z is unchanged, so nothing in the ring
    // moves it away from the owner's x of 10.
    for (int i = 1; i <= 16; ++i) EXPECT_NEAR(v[i].mPos[0], 10.0f, 1e-3f) << i;
    expectVec(shine->ringOffset(kHalfPi, view), Vec3(0.0f, 100.0f, 0.0f), "sine along the owner's x");
}

TEST_F(EffectShines, ColoursAndEllipseEaseOverTheWholeDuration) {
    ShineEffect& effect = add();
    effect.param->mFadeIn = 10;
    effect.param->mLife = 20;
    effect.param->mFadeOut = 10;
    effect.param->mOvalU = {1.0f, 3.0f, 0, 95};
    effect.param->mRgbaI[0] = 0xFF000000u;
    effect.param->mRgbaI[1] = 0xFFC80000u;
    Vx::tEftShine* shine = spawn(effect);
    ASSERT_NE(shine, nullptr);
    // One frame more than the easings have advanced, unlike the width, which is a quarter of the
    // way after 25 of 100 frames. At 20 of 40, mOvalU is halfway from 1 to 3 and red halfway from
    // 0 to 200.
    frames(21);  // 20 frames into the 40 of the easings
    EXPECT_NEAR(shine->getOvalU().mCurrent, 2.0f, 1e-4f);
    EXPECT_FLOAT_EQ(shine->getOvalV().mCurrent, 1.0f);  // equal ends stay put
    EXPECT_NEAR(shine->innerColor().r(), 100, 1);
    const Vx::tEftShine::VIEW_T view;
    // The default radius of 100 times the eased 2.0 of mOvalU; the cosine direction below keeps
    // 100.
    EXPECT_NEAR(Vec3::length(shine->ringOffset(kHalfPi, view)), 200.0f, 1e-2f);
    EXPECT_NEAR(Vec3::length(shine->ringOffset(0.0f, view)), 100.0f, 1e-2f);

    // The group's hue offset turns both colours; the phase rate fades their alpha.
    ShineEffect& hued = add();
    hued.param->mRgbaI[0] = hued.param->mRgbaI[1] = 0xFFFF0000u;
    // The rim's default alpha is 0, so it is made opaque here; otherwise the fade could not be
    // seen in outerColor.
    hued.param->mRgbaO[0] = hued.param->mRgbaO[1] = 0xFFFF0000u;
    // Spawned without the helper, which returns the element alone, because the hue offset has to
    // be set on the group's own header.
    Vx::cEftGroup* group = mEffect->spawn(&hued.chain, kOrigin);
    ASSERT_NE(group, nullptr);
    group->mHeader.mHueOfs = 85;  // a third of a turn: red to green
    auto* green = dynamic_cast<Vx::tEftShine*>(group->getElements().at(0));
    frames(10);  // half the default 20-frame fade-in
    for (const Vx::Color c : {green->innerColor(), green->outerColor()}) {
        EXPECT_LT(c.r(), 20);
        EXPECT_GT(c.g(), 230);
        // Half of 255 is 127.5, so a tolerance of 1 allows for either way of rounding.
        EXPECT_NEAR(c.a(), 127, 1);
    }
}

TEST_F(EffectShines, DepthFadeAsksForDepthAndFillsItsConstants) {
    ShineEffect& effect = add();
    effect.param->mDepthFadeDistance = 50;
    effect.param->mIntensity[0] = 2.0f;
    effect.param->mContrast = 1.5f;
    Vx::cEftGroup* group = mEffect->spawn(&effect.chain, kOrigin);
    ASSERT_NE(group, nullptr);
    group->mHeader.mIntensity[0] = 3.0f;
    auto* shine = dynamic_cast<Vx::tEftShine*>(group->getElements().at(0));
    EXPECT_TRUE(shine->usesDepth());

    const Vx::tEftShine::VIEW_T view = frontView();
    Vx::cbDepthFade cb;
    // No frame has run since the spawn: these constants come from the record, the group's header
    // and the view.
    shine->fillConstants(cb, view);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&cb);
    // Reads by byte offset instead of by member name, so that a member moved within the buffer is
    // noticed. The copy through memcpy avoids reading bytes through a float pointer.
    auto floatAt = [bytes](size_t offset) {
        float value;
        std::memcpy(&value, bytes + offset, sizeof(value));
        return value;
    };
    // The reciprocal of the distance, 1 / 50.
    EXPECT_FLOAT_EQ(floatAt(88), 0.02f);
    EXPECT_FLOAT_EQ(floatAt(92), 1.0f);  // the default contrast 10, x 0.1
    const float m22 = view.mProjection.r2.z;
    const float m32 = view.mProjection.r3.z;
    // A stored depth is d = m22 + m32 / z, so 1 / z = d * (1 / m32) - m22 / m32. This constant is
    // the factor and the next one the term added to it.
    EXPECT_FLOAT_EQ(floatAt(80), 1.0f / m32);
    EXPECT_FLOAT_EQ(floatAt(84), -m22 / m32);
    // A depth stored for a point 250 units ahead turns back into 1/250.
    const float d = m22 + m32 / 250.0f;
    EXPECT_NEAR(d * floatAt(80) + floatAt(84), 1.0f / 250.0f, 1e-6f);
    EXPECT_FLOAT_EQ(floatAt(64), 6.0f);  // times the group's intensity
    EXPECT_FLOAT_EQ(floatAt(76), 1.5f);
    // Byte 44 is the fourth float of the third row, which is 1 here. A transposed matrix would
    // hold r3.z in that place, about -1.001.
    EXPECT_FLOAT_EQ(floatAt(8 * 4 + 3 * 4), view.mViewProj.r2.w);

    // Bit 7 keeps the group's intensity out; distance 0 asks for no depth.
    effect.param->mEftF |= Vx::EFT_F_NO_GROUP_INTENSITY;
    shine->fillConstants(cb, view);
    EXPECT_FLOAT_EQ(cb.mIntensity[0], 2.0f);
    ShineEffect& plain = add();
    EXPECT_FALSE(spawn(plain)->usesDepth());
}

// A scale of 0.5 must put the texture coordinates 1.5 times as far from the disc's centre as the
// vertices are on the screen, not twice as far. Reading farther out makes the scene look smaller
// inside the disc.
TEST_F(EffectShines, ALensDiscReadsTheSceneFartherOut) {
    ShineEffect& effect = add();
    effect.liveAtOnce(-1);
    effect.param->mTexBase.mHash = 2;
    effect.param->mTexBase.mFBScale[0] = effect.param->mTexBase.mFBScale[1] = 0.5f;
    effect.param->mWidth[0] = effect.param->mWidth[1] = 20.0f;
    Vx::tEftShine* shine = spawn(effect, Vx::cAttachmentRot(Vec3(10.0f, 0.0f, 100.0f), Vec3()));
    ASSERT_NE(shine, nullptr);
    frame();
    const Vx::tEftShine::VIEW_T view = frontView();
    std::vector<VTX_UV_T> v(17);
    // The flag has to match the buffer: true writes VTX_UV_T with screen coordinates, false the
    // VTX_T of the other tests.
    ASSERT_EQ(shine->writeVertices(v.data(), true, view), 17u);
    const Vx::Vec2 centre = Vx::tEftBase::projectToScreen(Vec3(10.0f, 0.0f, 100.0f), view.mView,
                                                          view.mProjection, view.mWidth, view.mHeight);
    // 10 units right at distance 100 with a 90 degree view: 0.05 of the screen right of centre.
    EXPECT_NEAR(centre.x, 0.55f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.5f, 1e-5f);
    EXPECT_NEAR(v[0].mUv[0], centre.x, 1e-5f);
    EXPECT_NEAR(v[0].mUv[1], centre.y, 1e-5f);
    for (int i = 1; i <= 16; ++i) {
        const Vx::Vec2 s =
            Vx::tEftBase::projectToScreen(Vec3(v[i].mPos[0], v[i].mPos[1], v[i].mPos[2]), view.mView,
                                          view.mProjection, view.mWidth, view.mHeight);
        // The stretch is measured from the projected centre at x 0.55, not from the middle of the
        // screen, so a disc off to one side still shows what lies behind its own centre.
        EXPECT_NEAR(v[i].mUv[0] - centre.x, 1.5f * (s.x - centre.x), 1e-5f) << i;
        EXPECT_NEAR(v[i].mUv[1] - centre.y, 1.5f * (s.y - centre.y), 1e-5f) << i;
    }
    // The disc's top vertex is 20 units up, 0.1 of the screen above the centre.
    EXPECT_NEAR(v[1].mUv[1], 0.5f - 0.15f, 1e-5f);
}

TEST_F(EffectShines, SegmentCountsAreHeldToThePairBuffer) {
    const struct {
        uint8_t segment;
        uint8_t drawn;
        bool warned;
    } cases[] = {{40, 32, true}, {32, 32, false}, {3, 3, false}, {2, 0, false}, {1, 0, false}, {0, 0, false}};
    for (const auto& c : cases) {
        ShineEffect& effect = add();
        effect.param->mSegment = c.segment;
        Vx::tEftShine* shine = spawn(effect);
        ASSERT_NE(shine, nullptr);
        // Printed as an int, since a uint8_t would be streamed as a character.
        EXPECT_EQ(shine->getSegments(), c.drawn) << int(c.segment);
        EXPECT_EQ(shine->getIndexCount(), 2 * c.drawn) << int(c.segment);
        frame();
        std::vector<VTX_T> v(40);
        // A drawn disc writes its centre and one vertex per segment, so 32 segments give 33; with
        // fewer than 3 nothing is written.
        EXPECT_EQ(shine->writeVertices(v.data(), false, Vx::tEftShine::VIEW_T()),
                  c.drawn ? c.drawn + 1u : 0u);
    }
    // The log holds the messages of all the cases together. The second search must miss, as
    // exactly 32 is within the limit and the warning for 40 has no "mSegment 32" in it.
    const std::string text = log();
    EXPECT_NE(text.find("tEftShine: mSegment 40 above 32, drawn with 32"), std::string::npos) << text;
    EXPECT_EQ(text.find("tEftShine: mSegment 32"), std::string::npos) << text;
}

}  // namespace

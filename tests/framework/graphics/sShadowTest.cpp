/*
 * Fits shadow cascades to hand-built cameras and reads the results back out of the cascade
 * matrices, then checks the shadow targets, the active state and the settings reader. The fitting
 * tests share a fixture that creates the targets first, because the cascades come with them and a
 * zero-sized request leaves none. A test then writes settings on mShadow, calls fit with a view
 * and a projection, and reads mCascades; a setting stays in force until the test overwrites it.
 * The last two tests build their own sShadow, since they look at it before targets exist or at its
 * defaults.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <picojson.h>

#include "device/RenderTarget.h"
#include "graphics/sShadow.h"
#include "support/TempDir.h"
#include "system/sConfig.h"
#include "system/sLogger.h"

namespace {

using Vx::Matrix;
using Vx::Vec3;

// A 40-degree square perspective camera at the eye looking along the direction.
struct View {
    Matrix view;
    Matrix projection;
};

// Vectors are rows here, so view z becomes (q * z - q * nearZ) / z: depth 0 at nearZ and 1 at
// farZ. The up vector switches to +z for a nearly vertical direction, because lookAt cannot build
// a frame from an up parallel to the view.
View camera(const Vec3& eye, const Vec3& direction, float nearZ, float farZ) {
    const float c = 1.0f / std::tan(20.0f * 3.14159265f / 180.0f);
    const float q = farZ / (farZ - nearZ);
    const Vec3 up = std::fabs(direction.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    return {Matrix::lookAt(eye, Vec3::normalize(direction), up),
            Matrix{{c, 0, 0, 0}, {0, c, 0, 0}, {0, 0, q, 1}, {0, 0, -q * nearZ, 0}}};
}

// A column of the upper 3 x 3 part: the light frame's axis times the projection's scale.
Vec3 column(const Matrix& m, int c) {
    // An index other than 0 or 1 reads z, so callers pass 0 to 2.
    const auto pick = [c](const Vx::Vec4& r) { return c == 0 ? r.x : c == 1 ? r.y : r.z; };
    return {pick(m.r0), pick(m.r1), pick(m.r2)};
}

class ShadowFit : public ::testing::Test {
protected:
    ShadowFit() { mShadow.createTargets(1024, 1024); }

    void fit(const View& v) { mShadow.fit(v.view, v.projection); }
    // The last cascade ends at the end of the range, which is no split, so its far value is
    // dropped: four cascades give three splits. Calling pop_back needs at least one cascade, which
    // the constructor's createTargets provides.
    std::vector<float> splits() const {
        std::vector<float> out;
        for (const auto& c : mShadow.mCascades) out.push_back(c.mFar);
        out.pop_back();
        return out;
    }

    Vx::sShadow mShadow;
    // This range equals the default shadow range of 100 to 10000, so fitting it narrows nothing
    // and the expected splits can be worked out by hand.
    View mForward = camera(Vec3(0, 0, 0), Vec3(0, 0, 1), 100, 10000);
};

TEST_F(ShadowFit, TheViewRangeSplitsIntoOverlappingCascades) {
    // With lambda 0 split i is 100 * (10000 / 100)^(i / 4), so the first is 316.23; with lambda 1
    // it is 100 + 9900 * i / 4, so the first is 2575. A later cascade starts before the split by
    // interpolate times the length from the previous split: 1000 - 0.1 * (1000 - 316.23) = 931.6.
    struct Case {
        const char* name;
        float lambda;
        float interpolate;
        std::vector<float> splits;
        std::vector<float> nears;
    } const cases[] = {
        {"logarithmic", 0, 0.1f, {316.23f, 1000, 3162.28f}, {100, 294.6f, 931.6f, 2946.05f}},
        {"even", 1, 0.1f, {2575, 5050, 7525}, {100, 2327.5f, 4802.5f, 7277.5f}},
        {"no overlap", 0, 0, {316.23f, 1000, 3162.28f}, {100, 316.23f, 1000, 3162.28f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mShadow.mDivisionLambda = c.lambda;
        mShadow.mInterpolate = c.interpolate;
        fit(mForward);
        const std::vector<float> got = splits();
        ASSERT_EQ(got.size(), 3u);
        for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i], c.splits[i], 0.05f) << i;
        for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(mShadow.mCascades[i].mNear, c.nears[i], 0.05f) << i;
        EXPECT_FLOAT_EQ(mShadow.mCascades[3].mFar, 10000.0f);
    }
    // The camera's own range is narrowed to the shadow range.
    fit(camera(Vec3(0, 0, 0), Vec3(0, 0, 1), 30, 20000));
    // The range 30 to 20000 reaches fit only inside the projection matrix, so these two checks
    // also cover reading near and far back out of it.
    EXPECT_NEAR(mShadow.mCascades[0].mNear, 100.0f, 0.01f);
    EXPECT_NEAR(mShadow.mCascades[3].mFar, 10000.0f, 0.5f);
}

TEST_F(ShadowFit, BoundsSnapToWholeTexelsAndCarryTheDepthBias) {
    mShadow.mLightDirection = Vec3(0.3f, -1.0f, 0.2f);
    const View v = camera(Vec3(13.7f, 250.3f, -41.9f), Vec3(0.4f, -0.3f, 1.0f), 30, 20000);
    // The bias may move depth but not the x and y bounds, so the texel check has to hold for each
    // value.
    for (const float bias : {0.0f, 1.0f, 40.0f}) {
        mShadow.mDepthBias = bias;
        fit(v);
        for (const auto& cascade : mShadow.mCascades) {
            SCOPED_TRACE(int{cascade.mIndex});
            const Matrix& m = cascade.mLightViewProjection;
            // Clip x = a (p . x) + c with a = 2 / (right - left), c = -(left + right) / (right - left).
            for (int axis = 0; axis < 2; ++axis) {
                // Worked example: a = 0.001 and c = 0 give a width of 2000, a left edge of -1000
                // and a texel of 1.953125, so the edge lies at texel -512. An edge between texels
                // would make shadow borders crawl as the camera moves.
                const float a = column(m, axis).length();
                const float c = axis == 0 ? m.r3.x : m.r3.y;
                const double width = 2.0 / a;
                const double left = -(c + 1.0) / a;
                const double texel = width / 1024.0;
                const double whole = left / texel;
                EXPECT_NEAR(whole, std::round(whole), 0.02) << axis;
            }
        }
    }
    // The bias moves the light-space depth by bias units: row 3 gains the z scale times it.
    mShadow.mDepthBias = 0.0f;
    fit(v);
    // This has to be a copy: the next fit rewrites the cascade, and a reference would compare the
    // new matrix with itself.
    const Matrix without = mShadow.mCascades[2].mLightViewProjection;
    mShadow.mDepthBias = 2.5f;
    fit(v);
    const Matrix& with = mShadow.mCascades[2].mLightViewProjection;
    const float zScale = column(with, 2).length();
    EXPECT_NEAR(with.r3.z - without.r3.z, zScale * 2.5f, 1e-6f);
    EXPECT_EQ(with.r0, without.r0);
    // The texture matrix follows the light view-projection into u, v.
    const Matrix& t = mShadow.mCascades[2].mShadowTexture;
    // Clip -1..1 becomes 0..1, and y is negated because v runs downwards: clip (-1, 1) lands on u,
    // v (0, 0).
    EXPECT_NEAR(t.r3.x, with.r3.x * 0.5f + 0.5f, 1e-5f);
    EXPECT_NEAR(t.r3.y, with.r3.y * -0.5f + 0.5f, 1e-5f);
}

// Snapping to texels steadies shadows only while the texel size stays the same, so with stable
// rotation the width must not depend on the yaw. The allowance is relative, one part in 10000 of
// the first width.
TEST_F(ShadowFit, StableBoundsKeepTheirSizeWhileTheCameraTurns) {
    mShadow.mbStableRotation = true;
    mShadow.mLightDirection = Vec3(0.5f, -1.0f, 0.3f);
    std::vector<float> widths;
    for (const float yaw : {0.0f, 0.4f, 1.1f, 2.5f}) {
        fit(camera(Vec3(100, 50, 0), Vec3(std::sin(yaw), -0.2f, std::cos(yaw)), 30, 20000));
        widths.push_back(2.0f / column(mShadow.mCascades[1].mLightViewProjection, 0).length());
    }
    for (float w : widths) EXPECT_NEAR(w, widths[0], widths[0] * 1e-4f);
}

TEST_F(ShadowFit, ALightAlongTheReferenceAxisTakesTheOtherAxis) {
    // The frame comes from a cross product with a reference axis, which is zero when the light
    // runs along that axis, so another one must step in. The inputs are chosen so that u is +z in
    // each of the four cases, for example (0, -1, 0) x (1, 0, 0) = (0, 0, 1).
    struct Case {
        const char* name;
        bool stable;
        Vec3 light;
        Vec3 u;  // the light frame's second axis
    } const cases[] = {
        // The camera looks along +z with +y up, so its right axis is +x.
        {"along the camera's right: its up", false, Vec3(1, 0, 0),
         Vec3::normalize(Vec3::cross(Vec3(1, 0, 0), Vec3(0, 1, 0)))},
        {"across the camera's right", false, Vec3(0, -1, 0),
         Vec3::normalize(Vec3::cross(Vec3(0, -1, 0), Vec3(1, 0, 0)))},
        {"stable along x: y", true, Vec3(1, 0, 0), Vec3(0, 0, 1)},
        {"stable down: x", true, Vec3(0, -1, 0), Vec3(0, 0, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mShadow.mbStableRotation = c.stable;
        mShadow.mLightDirection = c.light;
        fit(mForward);
        const Matrix& m = mShadow.mCascades[0].mLightViewProjection;
        // Normalising strips the projection scale and leaves the axis itself. A dot product of 1
        // also pins the sign, so a flipped axis fails.
        const Vec3 u = Vec3::normalize(column(m, 1));
        const Vec3 d = Vec3::normalize(column(m, 2));
        EXPECT_NEAR(Vec3::dot(u, c.u), 1.0f, 1e-5f) << u.x << "," << u.y << "," << u.z;
        EXPECT_NEAR(Vec3::dot(d, Vec3::normalize(c.light)), 1.0f, 1e-5f);
    }
}

TEST_F(ShadowFit, BlendVectorsOffsetsAndTheDepthColumn) {
    fit(mForward);
    for (int i = 0; i < 3; ++i) {
        const float far = mShadow.mCascades[i].mFar;
        const float next = mShadow.mCascades[i + 1].mNear;
        // z * depth + w equals (depth - next) / (far - next), the share that goes to the next
        // cascade. For the first pair, 294.6 and 316.23, that is 0 at 294.6, about a half at 305.4
        // and 1 at 316.23.
        const Vx::Vec4& b = mShadow.mCascades[i].mBlend;
        EXPECT_FLOAT_EQ(b.x, far);
        EXPECT_FLOAT_EQ(b.y, next);
        EXPECT_FLOAT_EQ(b.z, 1.0f / (far - next));
        EXPECT_FLOAT_EQ(b.w, -next / (far - next));
        // Full weight of this cascade at the next one's near, none at its own far.
        EXPECT_NEAR(b.z * next + b.w, 0.0f, 1e-5f);
        EXPECT_NEAR(b.z * far + b.w, 1.0f, 1e-5f);
    }
    // The last cascade has no successor to blend into, so its vector stays zero.
    EXPECT_EQ(mShadow.mCascades[3].mBlend, Vx::Vec4{});
    // Cascades that meet without overlap divide by 0.00001 instead of 0.
    mShadow.mInterpolate = 0.0f;
    fit(mForward);
    EXPECT_TRUE(std::isfinite(mShadow.mCascades[0].mBlend.z));
    EXPECT_FLOAT_EQ(mShadow.mCascades[0].mBlend.z, 1.0f / 0.00001f);

    constexpr float s = 1024.0f;
    // Half a texel to either side of the sample point, with x changing fastest. The 3 x 3 set
    // below steps by whole texels in row order, so its entry 4 is the centre.
    const Vx::Vec2 twoByTwo[4] = {
        {-0.5f / s, -0.5f / s}, {0.5f / s, -0.5f / s}, {-0.5f / s, 0.5f / s}, {0.5f / s, 0.5f / s}};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(mShadow.mOffsets2x2[i], twoByTwo[i]) << i;
    for (int j = 0; j < 3; ++j) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(mShadow.mOffsets3x3[j * 3 + k], Vx::Vec2((k - 1) / s, (j - 1) / s)) << j << k;
        }
    }
    const View turned = camera(Vec3(5, 6, 7), Vec3(1, -1, 2), 30, 20000);
    fit(turned);
    // A position with w = 1 dotted with this column gives its view-space depth, the value that the
    // splits and blend vectors are measured in.
    EXPECT_EQ(mShadow.mDepthColumn,
              (Vx::Vec4{turned.view.r0.z, turned.view.r1.z, turned.view.r2.z, turned.view.r3.z}));
}

TEST_F(ShadowFit, BoxesFindTheCascadesTheyReach) {
    fit(mForward);
    // Bit i of the mask stands for cascade i. Depths 300 to 310 lie before the end of cascade 0 at
    // 316.23 and after the start of cascade 1 at 294.6, hence 0x3. At depth 5000 the view reaches
    // only about 1820 up, so the box at 2500 is out of sight but must be kept, as its shadow can
    // fall into view.
    struct Case {
        const char* name;
        Vec3 low;
        Vec3 high;
        uint8_t mask;
    } const cases[] = {
        {"behind every near plane (towards the light)", Vec3(-5, 50000, 500), Vec3(5, 50010, 510), 0},
        {"past the far end", Vec3(-5, -5, 30000), Vec3(5, 5, 30010), 0},
        {"where cascades 0 and 1 overlap", Vec3(-2, -2, 300), Vec3(2, 2, 310), 0x3},
        {"inside cascade 2 only", Vec3(-2, -2, 2000), Vec3(2, 2, 2010), 0x4},
        {"a caster above the slice within the light's reach", Vec3(-2, 2500, 5000), Vec3(2, 2600, 5010), 0x8},
        {"long enough to reach them all", Vec3(-2, -2, 150), Vec3(2, 2, 9000), 0xF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(int{mShadow.cullBox(c.low, c.high)}, int{c.mask}) << c.name;
    }
}

TEST(Shadow, TargetsFollowTheSizeAndActiveNeedsTheConfiguration) {
    Vx::sShadow shadow;
    EXPECT_FALSE(shadow.isActive());
    shadow.createTargets(512, 256);
    ASSERT_EQ(shadow.getCascadeCount(), 4u);
    for (uint8_t i = 0; i < 4; ++i) {
        EXPECT_EQ(shadow.getCascade(i).mIndex, i);
        // The cascades do not own separate textures: each depth target is one slice of the same
        // array, so they share its data.
        EXPECT_EQ(shadow.getCascade(i).mpDepth->getSlice(), i);
        EXPECT_EQ(shadow.getCascade(i).mpDepth->getData(), shadow.getDepthArray().get());
    }
    EXPECT_EQ(shadow.getDepthArray()->getArraySize(), 4u);
    EXPECT_EQ(shadow.getShadowMap()->getSlice(), -1);
    EXPECT_EQ(shadow.getShadowMap()->getSamplerIndex(0), 16);
    EXPECT_EQ(shadow.getWidth(), 512u);
    EXPECT_EQ(shadow.getHeight(), 256u);
    EXPECT_FALSE(shadow.isActive());  // no configuration
    // Constructing the configuration is enough for isActive to find it; it is not handed to the
    // shadow.
    Vx::sConfig config;
    config.mShadow = 0;
    EXPECT_FALSE(shadow.isActive());
    config.mShadow = 2;
    EXPECT_TRUE(shadow.isActive());
    shadow.mbEnable = false;
    EXPECT_FALSE(shadow.isActive());
    shadow.mbEnable = true;
    // One zero side is enough to drop the cascades and the map, and isActive turns false although
    // both switches are still on.
    shadow.createTargets(0, 512);
    EXPECT_EQ(shadow.getCascadeCount(), 0u);
    EXPECT_EQ(shadow.getShadowMap(), nullptr);
    EXPECT_EQ(shadow.getWidth(), 0u);
    EXPECT_FALSE(shadow.isActive());
}

// Settings from a scene's parameter file: keys read one by one, wrong shapes logged.
TEST(Shadow, ReadsTheShadowMemberAndKeepsEverythingOnAWrongShape) {
    // Declared before the logger, so it is destroyed after it and the directory outlives the log
    // written into it.
    yoha::test::TempDir dir(true);
    Vx::sLogger logger("ShadowTest");
    // picojson::parse returns an error text, empty on success. The lambda returns the object by
    // value, so the result outlives the local it was read from.
    const auto parse = [](const std::string& text) {
        picojson::value value;
        EXPECT_EQ(picojson::parse(value, text), "") << text;
        return value.get<picojson::object>();
    };
    // The settings are numbers and flags written as strings. The quoted type mismatch text is the
    // condition picojson puts into its exception, so the match depends on picojson's wording. A
    // null logged means that the log is not looked at.
    struct Case {
        const char* json;
        float nearZ;
        float lambda;
        bool stable;
        const char* logged;
    } const cases[] = {
        {R"({"Shadow":[{"mNear":"250"}]})", 250, 0, false, nullptr},
        {R"({"Shadow":[{"mDivisionLambda":"0.5","mbStableRotation":"1","mNear":"80","mFar":"9000"}]})", 80,
         0.5f, true, nullptr},
        {R"({"Other":[{"mNear":"250"}]})", 100, 0, false, nullptr},
        {R"({"Shadow":{"mNear":"250"}})", 100, 0, false,
         "\"Shadow\": \"type mismatch! call is<type>() before get<type>()\" && is<array>()"},
        {R"({"Shadow":["250"]})", 100, 0, false,
         "\"Shadow\": \"type mismatch! call is<type>() before get<type>()\" && is<object>()"},
        {R"({"Shadow":[]})", 100, 0, false, "\"Shadow\" holds no object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // A fresh object per case keeps one case's values from passing as the defaults of the
        // next. The log is shared, but the three expected messages differ, so an earlier line
        // cannot satisfy a later case.
        Vx::sShadow shadow;
        shadow.readJson(parse(c.json));
        EXPECT_FLOAT_EQ(shadow.mNear, c.nearZ);
        EXPECT_FLOAT_EQ(shadow.mDivisionLambda, c.lambda);
        EXPECT_EQ(shadow.mbStableRotation, c.stable);
        // None of the inputs names these four settings, so they must keep their defaults even when
        // other keys are read.
        EXPECT_FLOAT_EQ(shadow.mLightBackward, 3000.0f);
        EXPECT_FLOAT_EQ(shadow.mInterpolate, 0.1f);
        EXPECT_FLOAT_EQ(shadow.mSlopeScaledDepthBias, 1.5f);
        EXPECT_FLOAT_EQ(shadow.mDepthBias, 1.0f);
        if (c.logged) {
            const std::string log = yoha::test::TempDir::read(dir / "ShadowTest.log");
            EXPECT_NE(log.find(std::string("sShadow::readJson: ") + c.logged), std::string::npos) << log;
        }
    }
}

}  // namespace

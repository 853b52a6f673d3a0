/*
 * Checks the scene constants that sShader::fillScene computes from the active camera, the lights,
 * the fogs and the shadow cascades. Lights and fogs arrive through SCENE_T, while the camera is
 * taken from mCameras and the cascades from mShadow, so the tests set those up first and withdraw
 * the camera at the end. Buffers start out full of marker bytes, which makes a field that was not
 * written distinguishable from one written as zero. One test also reads the uniform buffer back
 * after setupScene, and the last compares results from kept factors with fresh ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "ModelShaderGpuFixture.h"
#include "graphics/tCamera.h"
#include "render/ModelShaderBuffers.h"

namespace {

using Vx::cbScene;

class SceneBinderGpu : public yoha::test::ModelShaderGpuFixture {
protected:
    // A buffer of marker bytes, so what the binder leaves shows.
    static cbScene marked() {
        cbScene scene;
        // Zero would not do as a marker, because black lights and zero counts are real results.
        // Four 0xCD bytes read as a float give about -4.3e8, so a field left unwritten fails its
        // float comparison.
        std::memset(&scene, 0xCD, sizeof(scene));
        return scene;
    }
    // Compares bytes rather than floats, so it works for a gap of any type and can span several
    // neighbouring fields in one call.
    static bool untouched(const void* at, size_t bytes) {
        const auto* p = static_cast<const uint8_t*>(at);
        for (size_t i = 0; i < bytes; ++i) {
            if (p[i] != 0xCD) return false;
        }
        return true;
    }
    // Checks as many leading floats as the list holds. Three values given for a field of four
    // leave the fourth unchecked.
    static void expectFloats(const float* seen, std::initializer_list<float> expected, const char* what) {
        size_t i = 0;
        for (float e : expected) {
            EXPECT_FLOAT_EQ(seen[i], e) << what << " [" << i << "]";
            ++i;
        }
    }
};

TEST_F(SceneBinderGpu, CameraLightsAndGapsWithoutFogOrShadows) {
    // No camera: the identity, and no eye.
    Vx::sShader::SCENE_T none;
    cbScene out = marked();
    sShader::fillScene(none, out);
    EXPECT_EQ(std::memcmp(out.mViewProjection, &Vx::Matrix::identity, 64), 0);
    // No light group (mend): no lights, all black, whatever the buffer held before.
    EXPECT_EQ(out.mDirectionalCount, 0);
    EXPECT_EQ(out.mPointCount, 0);
    expectFloats(out.mAmbientSky, {0, 0, 0}, "sky");
    expectFloats(out.mAmbientGround, {0, 0, 0}, "ground");
    expectFloats(out.mDirectionalColor[0], {0, 0, 0, 0}, "directional colour");
    // The last of the four point light slots: colours are cleared in the slots beyond the count
    // too.
    expectFloats(out.mPointColor[3], {0, 0, 0, 0}, "point colour");
    expectFloats(out.mRimColor, {0, 0, 0, 0}, "rim colour");
    expectFloats(out.mCameraLightColor, {0, 0, 0, 0}, "camera light");
    // No fog group: factors that keep every colour.
    expectFloats(out.mDistanceFogFactor, {1, 0, 1, 0}, "distance factors");
    expectFloats(out.mDistanceFogColor[0], {1, 1, 1, 1}, "fog 0");
    expectFloats(out.mDistanceFogColor[1], {1, 1, 1, 1}, "fog 1");
    expectFloats(out.mHeightFogColor, {1, 1, 1, 1}, "height fog");
    expectFloats(out.mHeightFogFactor, {1, 0}, "height factors");
    EXPECT_EQ(out.mShadowMapSize, 0.0f);
    // The gaps.
    EXPECT_TRUE(untouched(out.mUnused88, 8));
    EXPECT_TRUE(untouched(&out.mUnused140, 4));
    EXPECT_TRUE(untouched(out.mUnused424, 8));
    EXPECT_TRUE(untouched(&out.mUnused444, 4));
    EXPECT_TRUE(untouched(&out.mUnused536, 4));

    // A camera at the origin looking along +x: its rotation rows are right, up and forward.
    Vx::tCamera camera(0);
    camera.mPosition = Vx::Vec3(0, 0, 0);
    camera.mTarget = Vx::Vec3(1, 0, 0);
    camera.mNear = 2.0f;
    camera.mFar = 900.0f;
    // Called after the position, target and planes are set, so that the matrices read below belong
    // to these values.
    camera.updateMatrices();
    mCameras->setActiveCamera(&camera, 0);
    auto group = std::make_unique<Vx::cLightGroup>();
    group->mAmbientMode = Vx::cLightGroup::AMBIENT_FLAT;
    group->mAmbient.mColor = Vx::ColorF(0.5f, 1.0f, 0.25f, 0.5f);
    // Relative to the camera: x along its right, y along its up and z along its forward axis. The
    // binder turns it into world space and negates it.
    group->mRim.mDirection = Vx::Vec3(0.0f, 0.5f, 1.0f);
    group->mRim.mColor = Vx::ColorF(0.1f, 0.2f, 0.3f, 0.4f);
    group->mCameraLight.mColor = Vx::ColorF(0.4f, 0.3f, 0.2f, 0.1f);
    group->mCameraLight.mThreshold = Vx::cRangeValue<float>(0.7f, 0.9f);
    // One light more than the buffer has slots for. The index goes into the red channel and the z
    // direction, so the check can tell which light landed where.
    for (int i = 0; i < 3; ++i) {
        auto light = std::make_unique<Vx::cDirectionalLight>();
        light->mColor = Vx::ColorF(float(i), 1, 1, 1);
        light->mDirection = Vx::Vec3(0, -1, float(i));
        group->mDirectionalLights.push_back(std::move(light));
    }
    Vx::sShader::SCENE_T scene;
    scene.mpLightGroup = group.get();
    out = marked();
    sShader::fillScene(scene, out);
    const Vx::Matrix vp = camera.getViewProjectionMatrix();
    EXPECT_EQ(std::memcmp(out.mViewProjection, &vp, 64), 0);
    expectFloats(out.mEye, {0, 0, 0, 0}, "eye");
    EXPECT_EQ(out.mNear, 2.0f);
    EXPECT_EQ(out.mFar, 900.0f);
    // Colour times alpha: 0.5, 1 and 0.25 by 0.5. Flat mode writes the same value to sky and
    // ground, so the result does not depend on the axis.
    expectFloats(out.mAmbientSky, {0.25f, 0.5f, 0.125f}, "flat sky");
    expectFloats(out.mHemisphereAxis, {0, -1, 0}, "flat axis");
    expectFloats(out.mAmbientGround, {0.25f, 0.5f, 0.125f}, "flat ground");
    // Three directional lights (mend): the first two and the count 2.
    EXPECT_EQ(out.mDirectionalCount, 2);
    expectFloats(out.mDirectionalColor[1], {1, 1, 1, 1}, "second colour");
    expectFloats(out.mDirectionalDirection[1], {0, -1, 1, 1}, "second direction");
    // The rim direction: -(y up + z forward) = -(0, 0.5, 0) - (1, 0, 0).
    expectFloats(out.mRimDirection, {-1.0f, -0.5f, 0.0f}, "rim");
    expectFloats(out.mRimColor, {0.1f, 0.2f, 0.3f, 0.4f}, "rim colour");
    expectFloats(out.mCameraLightColor, {0.4f, 0.3f, 0.2f, 0.1f}, "camera light");
    EXPECT_FLOAT_EQ(out.mCameraLightMin, 0.7f);
    EXPECT_FLOAT_EQ(out.mCameraLightMax, 0.9f);
    EXPECT_TRUE(untouched(&out.mUnused140, 4));
    EXPECT_TRUE(untouched(out.mUnused424, 8));

    // Hemisphere, then a mode the binder does not know (the three fields stay).
    group->mAmbientMode = Vx::cLightGroup::AMBIENT_HEMISPHERE;
    group->mHemisphere.mColor = Vx::ColorF(1, 0.5f, 0, 0.5f);
    group->mHemisphere.mColorSky = Vx::ColorF(0, 0.5f, 1, 2);
    group->mHemisphere.mDirection = Vx::Vec3(0.0f, -0.5f, 0.25f);
    sShader::fillScene(scene, out);
    // The sky is mColorSky times its alpha, (0, 0.5, 1) by 2, and the ground is mColor times its
    // alpha, (1, 0.5, 0) by 0.5. The axis is the light direction negated.
    expectFloats(out.mAmbientSky, {0, 1, 2}, "hemisphere sky");
    expectFloats(out.mHemisphereAxis, {0, 0.5f, -0.25f}, "hemisphere axis");
    expectFloats(out.mAmbientGround, {0.5f, 0.25f, 0}, "hemisphere ground");
    group->mAmbientMode = 7;
    // Marked afresh, as the buffer still holds the hemisphere values from the call before.
    out = marked();
    sShader::fillScene(scene, out);
    // 36 bytes are nine floats: sky, axis and ground with three each, which must lie next to one
    // another for this single check to cover them.
    EXPECT_TRUE(untouched(out.mAmbientSky, 36));
    // The camera is a local of this test, so the pointer is withdrawn before the object goes away.
    mCameras->setActiveCamera(nullptr, 0);
}

TEST_F(SceneBinderGpu, PointLightsAreTheFirstFourEligibleWithFiniteAttenuation) {
    Vx::cLightGroup group;
    std::vector<std::unique_ptr<Vx::cPointLight>> lights;
    // x doubles as the light's identity: it becomes both the position's x and the red channel, so
    // a slot shows which light filled it.
    const auto add = [&](float x, bool enable, float alpha, float rangeMin, float rangeMax) {
        auto light = std::make_unique<Vx::cPointLight>();
        light->mPos = Vx::Vec3(x, 2, 3);
        light->mbEnable = enable;
        light->mColor = Vx::ColorF(x, 0.5f, 0.25f, alpha);
        light->mRangeMin = rangeMin;
        light->mRangeMax = rangeMax;
        lights.push_back(std::move(light));
    };
    add(1, false, 1, 0, 10);     // disabled
    add(2, true, 0, 0, 10);      // invisible
    add(3, true, 1, 100, 300);   // 300 / 200, -1 / 200
    add(4, true, 0.5f, 50, 50);  // equal distances (mend)
    add(5, true, 1, 0, 10);
    add(6, true, 1, 0, 20);
    add(7, true, 1, 0, 40);  // the fifth eligible one
    Vx::sShader::SCENE_T scene;
    scene.mpLightGroup = &group;
    // The scene borrows raw pointers; the lights vector owns the objects and has to outlive the
    // fill.
    for (auto& light : lights) scene.mPointLights.push_back(light.get());
    cbScene out = marked();
    sShader::fillScene(scene, out);
    // Lights 3, 4, 5 and 6. The disabled and the invisible light take up no slot, and light 7
    // finds none left.
    EXPECT_EQ(out.mPointCount, 4);
    expectFloats(out.mPointPosition[0], {3, 2, 3, 0}, "first position");
    expectFloats(out.mPointColor[0], {3, 0.5f, 0.25f, 1}, "first colour");
    expectFloats(out.mPointAttenuation[0], {1.5f, -0.005f, 1, 0}, "attenuation");
    // With both distances at 50 the difference is 0, so 0.00001 stands in as the divisor. The
    // factors become large, 5000000 and -100000, but stay finite.
    expectFloats(out.mPointAttenuation[1], {50.0f / 0.00001f, -1.0f / 0.00001f, 1, 0}, "equal distances");
    EXPECT_TRUE(std::isfinite(out.mPointAttenuation[1][0]) && std::isfinite(out.mPointAttenuation[1][1]));
    expectFloats(out.mPointPosition[3], {6, 2, 3, 0}, "fourth position");
}

TEST_F(SceneBinderGpu, FogAndShadowCascades) {
    Vx::tCamera camera(0);
    camera.mPosition = Vx::Vec3(0, 10, 0);
    camera.mTarget = Vx::Vec3(0, 10, 5);
    camera.updateMatrices();
    mCameras->setActiveCamera(&camera, 0);
    Vx::cFogGroup fog;
    fog.mDistance[0].mNear = 10;
    fog.mDistance[0].mFar = 110;
    fog.mDistance[0].mColor = Vx::ColorF(0.1f, 0.2f, 0.3f, 0.4f);
    fog.mDistance[1].mNear = 0;
    fog.mDistance[1].mFar = 50;
    fog.mHeight.mHigh = 5;
    fog.mHeight.mLow = -5;
    // Relative bounds are shifted by the eye height, here 10. With the factors expected below,
    // -0.5 + 0.1 * height is 0 at height 5 and 1 at height 15.
    fog.mHeight.mbRelative = true;
    fog.mHeight.mColor = Vx::ColorF(0.5f, 0.5f, 0.5f, 1);
    mConfig->mShadow = 2;
    mShadow->createTargets(64, 64);
    // An ASSERT, because the loop below writes to cascades 0 to 3.
    ASSERT_EQ(mShadow->getCascadeCount(), 4u);
    mShadow->mDepthColumn = Vx::Vec4{0.25f, 0.5f, 0.75f, 1.0f};
    for (uint8_t k = 0; k < 4; ++k) {
        // The cascades are filled by hand, without a shadow render. Values that change with k
        // reveal a cascade copied to the wrong place.
        Vx::sShadow::CASCADE_T& cascade = mShadow->mCascades[k];
        cascade.mShadowTexture = Vx::Matrix::identity;
        cascade.mShadowTexture.r3 = Vx::Vec4{float(k), 1, 2, 1};
        cascade.mBlend = Vx::Vec4{100.0f * (k + 1), 90.0f * (k + 1), 0.1f, -9.0f};
    }
    for (int i = 0; i < 4; ++i) mShadow->mOffsets2x2[i] = Vx::Vec2(float(i), -float(i));
    for (int i = 0; i < 9; ++i) mShadow->mOffsets3x3[i] = Vx::Vec2(0.5f * i, 1.0f);

    Vx::sShader::SCENE_T scene;
    scene.mpFogGroup = &fog;
    cbScene out = marked();
    sShader::fillScene(scene, out);
    expectFloats(out.mDistanceFogColor[0], {0.1f, 0.2f, 0.3f, 0.4f}, "fog 0 colour");
    // Each pair is far / (far - near) and -1 / (far - near): 110 / 100 and -1 / 100, then 50 / 50
    // and -1 / 50. Offset plus slope times distance is thus 1 at the near distance and 0 at the
    // far one.
    expectFloats(out.mDistanceFogFactor, {1.1f, -0.01f, 1.0f, -0.02f}, "distance factors");
    // Relative height fog: low -5 + 10 = 5, high 5 + 10 = 15: (5 / -10, -1 / -10).
    expectFloats(out.mHeightFogFactor, {-0.5f, 0.1f}, "height factors");
    expectFloats(out.mHeightFogColor, {0.5f, 0.5f, 0.5f, 1}, "height colour");
    EXPECT_EQ(out.mShadowMapSize, 64.0f);
    expectFloats(out.mShadowDepthColumn, {0.25f, 0.5f, 0.75f, 1.0f}, "depth column");
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        // The matrix is 16 floats in a row, so row 3 starts at 12.
        expectFloats(out.mCascades[k].mTextureMatrix + 12, {float(k), 1, 2, 1}, "texture matrix row 3");
        expectFloats(out.mCascades[k].mBlend, {100.0f * (k + 1), 90.0f * (k + 1), 0.1f, -9.0f}, "blend");
    }
    // Each two-float offset takes up four floats in the buffer, as std140 spaces array elements 16
    // bytes apart, and the last two are written as 0.
    expectFloats(out.mOffsets2x2[3], {3, -3, 0, 0}, "2 x 2");
    expectFloats(out.mOffsets3x3[8], {4, 1, 0, 0}, "3 x 3");
    EXPECT_TRUE(untouched(&out.mUnused536, 4));

    // The binder writes the same through the buffer at slot 0, the gaps as they were.
    mGame->setupScene(scene);
    std::vector<uint8_t> seen = boundBytes(0, sizeof(cbScene));
    cbScene expected;
    // Starts from the bytes read back, so the gaps match by construction. fillScene then
    // overwrites the fields it knows, and a difference means that the uploaded value was not the
    // one it computes.
    std::memcpy(&expected, seen.data(), sizeof(expected));
    sShader::fillScene(scene, expected);
    EXPECT_EQ(std::memcmp(&expected, seen.data(), sizeof(expected)), 0);
    mCameras->setActiveCamera(nullptr, 0);
}

// The binder keeps its factor pairs from call to call: after every change they must be the
// ones a fresh computation gives.
TEST_F(SceneBinderGpu, KeptFactorsFollowTheLightsAndFogsTheyCameFrom) {
    Vx::tCamera camera(0);
    camera.mPosition = Vx::Vec3(0, 10, 0);
    camera.mTarget = Vx::Vec3(0, 10, 5);
    camera.updateMatrices();
    mCameras->setActiveCamera(&camera, 0);
    Vx::cLightGroup group;
    Vx::cPointLight light;
    light.mRangeMin = 0;
    light.mRangeMax = 10;
    Vx::cPointLight other;
    other.mRangeMin = 1;
    other.mRangeMax = 2;
    Vx::cFogGroup fog;
    fog.mHeight.mHigh = 5;
    fog.mHeight.mLow = -5;
    Vx::sShader::SCENE_T scene;
    scene.mpLightGroup = &group;
    scene.mPointLights.push_back(&light);
    scene.mpFogGroup = &fog;

    // Steps build on one another: each change is made on top of those before it, so their order
    // matters.
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"first call", [] {}},
        {"nothing changed", [] {}},
        {"point light range", [&] { light.mRangeMax = 30; }},
        {"point light ranges meet", [&] { light.mRangeMin = 30; }},
        {"first distance fog", [&] { fog.mDistance[0].mFar = 60; }},
        {"second distance fog", [&] { fog.mDistance[1].mNear = 5; }},
        {"height fog made relative", [&] { fog.mHeight.mbRelative = true; }},
        {"eye moved under a relative fog",
         [&] {
             // Eye and target rise together, which keeps the view direction. No fog field changes,
             // yet the relative bounds move from 5 and 15 to 15 and 25, so kept factors must
             // depend on the eye height as well.
             camera.mPosition.y = 20;
             camera.mTarget.y = 20;
             camera.updateMatrices();
         }},
        {"height fog absolute again", [&] { fog.mHeight.mbRelative = false; }},
        {"another light in the same place", [&] { scene.mPointLights[0] = &other; }},
    };
    // Declared outside the loop, so that factors from one step are still there in the next; that
    // is what could go stale.
    sShader::FACTOR_CACHE_T factors;
    for (const Step& step : steps) {
        step.change();
        // Both buffers get the same marker bytes, so the gaps compare equal and memcmp can cover
        // the whole struct.
        cbScene kept = marked();
        cbScene fresh = marked();
        sShader::fillScene(scene, kept, factors);
        // The call without a cache argument gives the reference result for the same scene.
        sShader::fillScene(scene, fresh);
        EXPECT_EQ(std::memcmp(&kept, &fresh, sizeof(cbScene)), 0) << step.what;
    }
    mCameras->setActiveCamera(nullptr, 0);
}

}  // namespace

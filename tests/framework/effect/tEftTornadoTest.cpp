/*
 * Checks the tornado effect: its record, the mesh built from it, and the constant buffer that
 * shapes the mesh when drawn. makeMesh is called directly on a record to inspect vertices and
 * indices, while the other tests spawn an element through the fixture, step frames and read it
 * back. The split between the two outputs is the main theme: radius, height and scale go to the
 * constants, so easing them needs no new mesh, and texture scroll since the last build travels as
 * a delta. Tests that spawn repeatedly kill the effects and step three frames before the next case
 * begins.
 */
#include "effect/tEftTornado.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "EffectTestSupport.h"
#include "math/cAttachment.h"

namespace {

using Vx::tEftTornado;
using yoha::test::EffectFixture;

using EffectTornados = EffectFixture;

constexpr float kPi = 3.14159265f;

// A loaded effect of one tornado element, changed by the caller before spawning: live from the
// first frame for 60 frames.
struct TornadoEffect {
    TornadoEffect() {
        chain.setHeader();
        Vx::EftParamPtr record = Vx::createEftParam(Vx::EFT_KIND_TORNADO);
        // Taken before the record is moved into the chain, which then owns it. The raw pointer
        // stays valid as long as the chain does and lets a test edit the record both before and
        // after spawning.
        param = static_cast<Vx::EFT_TORNADO_T*>(record.get());
        param->mFadeIn = 0;
        param->mLife = 60;
        param->mFadeOut = 0;
        chain.addRecord(std::move(record));
    }
    Vx::cEftResChain chain;
    Vx::EFT_TORNADO_T* param;
};

const Vx::cAttachmentRot kOrigin{Vx::Vec3(), Vx::Vec3()};

// Gives null both when the spawn returned no group and when the first element is of another type,
// so one null check in the caller covers both.
tEftTornado* tornadoOf(Vx::cEftGroup* group) {
    return group ? dynamic_cast<tEftTornado*>(group->getElements().at(0)) : nullptr;
}

// Widening the bytes to int makes a failed comparison print numbers instead of characters.
std::vector<int> bytesOf(const uint8_t (&c)[4]) {
    return {c[0], c[1], c[2], c[3]};
}

// Measures the distance in bytes from the start of the record, so the field passed in has to be a
// member of that same record.
template <class T>
size_t offsetIn(const Vx::EFT_TORNADO_T& record, const T& field) {
    return static_cast<size_t>(reinterpret_cast<const uint8_t*>(&field) -
                               reinterpret_cast<const uint8_t*>(&record));
}

// One u and v offset for each of the three texture layers, all zero, for meshes whose texture
// coordinates are not under test.
const float kNoScroll[3][2] = {};

TEST_F(EffectTornados, TheRecordHasItsLayoutDefaultsAndKeys) {
    Vx::EftParamPtr made = Vx::createEftParam(Vx::EFT_KIND_TORNADO);
    ASSERT_NE(made, nullptr);
    const auto& d = static_cast<const Vx::EFT_TORNADO_T&>(*made);
    EXPECT_EQ(d.mSize, 328);
    const struct {
        const char* name;
        size_t at;
        size_t want;
        float value;  // the default (NaN: not a float)
    } fields[] = {
        {"mFlag", offsetIn(d, d.mFlag), 232, NAN},
        {"mSegmentCircle", offsetIn(d, d.mSegmentCircle), 236, NAN},
        {"mSegmentHeight", offsetIn(d, d.mSegmentHeight), 237, NAN},
        {"mRadius", offsetIn(d, d.mRadius), 240, 300.0f},
        {"mRadiusTop", offsetIn(d, d.mRadiusTop), 244, 1.0f},
        {"mHeight", offsetIn(d, d.mHeight), 248, 300.0f},
        {"mConstrictScale", offsetIn(d, d.mConstrictScale), 252, 0.25f},
        {"mConstrictPower", offsetIn(d, d.mConstrictPower), 256, 4.0f},
        {"mScaleU", offsetIn(d, d.mScaleU), 260, 1.0f},
        {"mScaleV", offsetIn(d, d.mScaleV), 272, 1.0f},
        {"mFlickerSpeed", offsetIn(d, d.mFlickerSpeed), 284, 1.0f},
        {"mFlickerAmplitude", offsetIn(d, d.mFlickerAmplitude), 288, 1.0f},
        {"mFlickerCycle", offsetIn(d, d.mFlickerCycle), 292, 1.0f},
        {"mRollSpeed", offsetIn(d, d.mRollSpeed), 296, 1.0f},
        {"mRollRadius", offsetIn(d, d.mRollRadius), 300, 0.0f},
        {"mRollCycle", offsetIn(d, d.mRollCycle), 304, 1.0f},
        {"mRgbaTop", offsetIn(d, d.mRgbaTop), 308, NAN},
        {"mRgbaCenter", offsetIn(d, d.mRgbaCenter), 312, NAN},
        {"mRgbaBottom", offsetIn(d, d.mRgbaBottom), 316, NAN},
        {"mFresnelAlpha", offsetIn(d, d.mFresnelAlpha), 320, 0.0f},
        {"mFresnelPower", offsetIn(d, d.mFresnelPower), 324, 1.0f},
    };
    const auto* bytes = reinterpret_cast<const uint8_t*>(&d);
    for (const auto& f : fields) {
        EXPECT_EQ(f.at, f.want) << f.name;
        // NaN marks the rows whose field is an integer or a colour; reading those as floats would
        // be meaningless, and their defaults are compared separately below.
        if (std::isnan(f.value)) continue;
        float value;
        // Reads from the expected offset rather than through the member, tying each default to its
        // place in the bytes. For the two scale ranges this picks up the first float, the start
        // value.
        std::memcpy(&value, bytes + f.want, sizeof(value));
        EXPECT_EQ(value, f.value) << f.name;
    }
    EXPECT_EQ(d.mSegmentCircle, 24);
    EXPECT_EQ(d.mSegmentHeight, 24);
    EXPECT_EQ(d.mScaleU.mEnd, 1.0f);
    EXPECT_EQ(d.mScaleU.mKind, 63);
    EXPECT_EQ(d.mScaleV.mKind, 63);
    // The AND keeps all bits set only if each of the three colours has them set, so one comparison
    // covers them.
    EXPECT_EQ(d.mRgbaTop & d.mRgbaCenter & d.mRgbaBottom, 0xFFFFFFFFu);

    // The kind is written in lower case and is still recognised. "0x778899" has only six digits,
    // which leaves the top byte of that colour zero, and the single "0.5" for mScaleV has to fill
    // both start and end.
    const std::string json =
        R"({"Group":[{}],"Effects":[{"mEftKind":"tornado","mFlag":"0x3","mSegmentCircle":"12","mSegmentHeight":"6",)"
        R"("mRadius":"50","mRadiusTop":"2","mHeight":"80","mConstrictScale":"0.5","mConstrictPower":"3",)"
        R"("mScaleU":"1,2,3,40","mScaleV":"0.5","mFlickerSpeed":"2","mFlickerAmplitude":"0.5","mFlickerCycle":"3",)"
        R"("mRollSpeed":"4","mRollRadius":"6","mRollCycle":"7","mRgbaTop":"0xFF112233","mRgbaCenter":"0x80445566",)"
        R"("mRgbaBottom":"0x778899","mFresnelAlpha":"-0.5","mFresnelPower":"2.5"}],"Textures":[]})";
    Vx::cEftResChain chain;
    ASSERT_TRUE(chain.readBytes(reinterpret_cast<const uint8_t*>(json.data()), json.size()));
    const auto& r = static_cast<const Vx::EFT_TORNADO_T&>(*chain.getRecords().at(0));
    EXPECT_EQ(r.mSize, 328);
    EXPECT_EQ(r.mFlag, 3u);
    EXPECT_EQ(r.mSegmentCircle, 12);
    EXPECT_EQ(r.mSegmentHeight, 6);
    EXPECT_EQ(r.mRadius, 50.0f);
    EXPECT_EQ(r.mRadiusTop, 2.0f);
    EXPECT_EQ(r.mHeight, 80.0f);
    EXPECT_EQ(r.mConstrictScale, 0.5f);
    EXPECT_EQ(r.mConstrictPower, 3.0f);
    EXPECT_EQ(r.mScaleU.mEnd, 2.0f);
    EXPECT_EQ(r.mScaleU.mMode, 3);
    EXPECT_EQ(r.mScaleU.mKind, 40);
    EXPECT_EQ(r.mScaleV.mStart, 0.5f);
    EXPECT_EQ(r.mScaleV.mEnd, 0.5f);
    EXPECT_EQ(r.mFlickerSpeed, 2.0f);
    EXPECT_EQ(r.mFlickerAmplitude, 0.5f);
    EXPECT_EQ(r.mFlickerCycle, 3.0f);
    EXPECT_EQ(r.mRollSpeed, 4.0f);
    EXPECT_EQ(r.mRollRadius, 6.0f);
    EXPECT_EQ(r.mRollCycle, 7.0f);
    EXPECT_EQ(r.mRgbaTop, 0xFF112233u);
    EXPECT_EQ(r.mRgbaCenter, 0x80445566u);
    EXPECT_EQ(r.mRgbaBottom, 0x778899u);
    EXPECT_EQ(r.mFresnelAlpha, -0.5f);
    EXPECT_EQ(r.mFresnelPower, 2.5f);
}

// A mesh has (circle + 1) x height vertices, as the closing column is stored twice, and circle x
// (height - 1) x 6 indices. At 255 x 255 that is 65280 vertices, still reachable with 16-bit
// indices, but 388620 indices. Fewer than two rows, or no columns, gives an empty mesh.
TEST_F(EffectTornados, MeshCountsAndMeshesThatCannotBeBuilt) {
    const struct {
        const char* what;
        uint8_t circle, height;
        uint32_t vertices, indices;
    } cases[] = {
        {"the default 24 x 24", 24, 24, 25 * 24, 23 * 24 * 6},
        {"255 x 255, past 16 bits of count", 255, 255, 256 * 255, 388620},
        {"one row", 24, 1, 0, 0},
        {"no rows", 24, 0, 0, 0},
        {"no columns", 0, 24, 0, 0},
        {"one quad", 1, 2, 4, 6},
    };
    for (const auto& c : cases) {
        TornadoEffect effect;
        effect.param->mSegmentCircle = c.circle;
        effect.param->mSegmentHeight = c.height;
        std::vector<tEftTornado::VTX_T> vertices;
        std::vector<uint16_t> indices;
        tEftTornado::makeMesh(*effect.param, kNoScroll, vertices, indices);
        EXPECT_EQ(vertices.size(), c.vertices) << c.what;
        EXPECT_EQ(indices.size(), c.indices) << c.what;
        if (!indices.empty()) {
            // The highest index must be exactly the last vertex: larger would read past the
            // buffer, smaller would leave vertices unused.
            EXPECT_EQ(*std::max_element(indices.begin(), indices.end()), c.vertices - 1) << c.what;
        }
        tEftTornado* tornado = tornadoOf(mEffect->spawn(&effect.chain, kOrigin));
        // An empty mesh must not prevent the spawn: the element exists with zero counts and still
        // has to get through the frames stepped below.
        ASSERT_NE(tornado, nullptr) << c.what;
        EXPECT_EQ(tornado->getVertexCount(), c.vertices) << c.what;
        EXPECT_EQ(tornado->getIndexCount(), c.indices) << c.what;
        frames(2);
        mEffect->killAll();
        frames(3);
    }

    TornadoEffect effect;
    effect.param->mSegmentCircle = 2;
    effect.param->mSegmentHeight = 3;
    std::vector<tEftTornado::VTX_T> vertices;
    std::vector<uint16_t> indices;
    tEftTornado::makeMesh(*effect.param, kNoScroll, vertices, indices);
    // a, a + 1, g, g, a + 1, g + 1 with a = l + 3k and g the vertex below a.
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1, 3, 3, 1, 4, 1, 2, 4, 4, 2, 5,  //
                                              3, 4, 6, 6, 4, 7, 4, 5, 7, 7, 5, 8}));
}

TEST_F(EffectTornados, TheMeshCarriesProfileAnglesGradientAndLayerCoordinates) {
    TornadoEffect effect;
    Vx::EFT_TORNADO_T& p = *effect.param;
    p.mSegmentCircle = 4;
    p.mSegmentHeight = 5;
    p.mConstrictPower = 2.0f;
    // The three opaque colours are pure red, green and blue, so the bytes reveal both the order
    // and the blend: 0xFFFF0000 is stored as 255, 0, 0 followed by alpha.
    p.mRgbaTop = 0xFFFF0000u;
    p.mRgbaCenter = 0xFF00FF00u;
    p.mRgbaBottom = 0xFF0000FFu;
    p.mTexBase.mSize[0] = 2.0f;
    p.mTexBase.mSize[1] = 3.0f;
    const float scroll[3][2] = {{0.5f, 0.25f}, {0.0f, 0.0f}, {1.0f, 2.0f}};
    std::vector<tEftTornado::VTX_T> v;
    std::vector<uint16_t> indices;
    tEftTornado::makeMesh(p, scroll, v, indices);
    ASSERT_EQ(v.size(), 25u);
    // Rows from the top: height fraction 1 down to 0, the profile (|e - 0.5| x 2)^2, and the
    // gradient bottom - centre - top by 2e with clear rims.
    const struct {
        // At e = 0.75 the profile is (0.25 x 2)^2 = 0.25, and 2e = 1.5 lies halfway from centre to
        // top, so red and green are 127.5 each, cut to 127. Alpha is 0 in the first and last row
        // although the record's colours are opaque.
        float e, f;
        std::vector<int> color;
    } rows[] = {{1.0f, 1.0f, {255, 0, 0, 0}},
                {0.75f, 0.25f, {127, 127, 0, 255}},
                {0.5f, 0.0f, {0, 255, 0, 255}},
                {0.25f, 0.25f, {0, 127, 127, 255}},
                {0.0f, 1.0f, {0, 0, 255, 0}}};
    for (int row = 0; row < 5; ++row) {
        for (int k = 0; k <= 4; ++k) {
            const tEftTornado::VTX_T& vertex = v[5 * row + k];
            EXPECT_FLOAT_EQ(vertex.mParam[0], rows[row].f) << row;
            // Column 4 sits at a full turn, 2 pi, in the same place as column 0. It is kept apart
            // so that u can run on to its end value instead of jumping back.
            EXPECT_NEAR(vertex.mParam[1], kPi * 0.5f * static_cast<float>(k), 1e-5f) << row << " " << k;
            EXPECT_FLOAT_EQ(vertex.mParam[2], rows[row].e) << row;
            EXPECT_EQ(bytesOf(vertex.mColor), rows[row].color) << row << " " << k;
        }
    }
    // Row 1, column 1: u = k / N x size + scroll u, v = scroll v - e x size.
    const tEftTornado::VTX_T& vertex = v[6];
    EXPECT_FLOAT_EQ(vertex.mUv[0][0], 0.25f * 2.0f + 0.5f);
    EXPECT_FLOAT_EQ(vertex.mUv[0][1], 0.25f - 0.75f * 3.0f);
    // The size of 2 x 3 was set on the base layer alone; the other two scale by 1. Layer 2 gets
    // 0.25 + 1 = 1.25 for u and 2 - 0.75 = 1.25 for v.
    EXPECT_FLOAT_EQ(vertex.mUv[1][0], 0.25f);
    EXPECT_FLOAT_EQ(vertex.mUv[1][1], -0.75f);
    EXPECT_FLOAT_EQ(vertex.mUv[2][0], 1.25f);
    EXPECT_FLOAT_EQ(vertex.mUv[2][1], 1.25f);
}

TEST_F(EffectTornados, ScalesEaseOrHoldAndScrollingLayersDoNotRebuildTheMesh) {
    const struct {
        Vx::EFT_EASE_T u, v;
        bool eases;
        // Both cases arrive at the same numbers by different ways. The first holds 2 and 0.5
        // throughout; the second is halfway, 1 to 3 giving 2 and 1 to 0 giving 0.5. With defaults
        // of 300, the radius is 600 and the height 150.
        float radius, height;  // at frame 31 of 60
    } cases[] = {
        {{2.0f, 2.0f, 0, 63}, {0.5f, 0.5f, 0, 63}, false, 600.0f, 150.0f},
        {{1.0f, 3.0f, 0, 63}, {1.0f, 0.0f, 0, 63}, true, 600.0f, 150.0f},
    };
    for (const auto& c : cases) {
        TornadoEffect effect;
        effect.param->mScaleU = c.u;
        effect.param->mScaleV = c.v;
        effect.param->mTexBase.mHash = 0x77;  // layers with a texture scroll
        effect.param->mTexBase.mSpeed[0] = 0.01f;
        tEftTornado* tornado = tornadoOf(mEffect->spawn(&effect.chain, kOrigin));
        frame();
        frames(30);
        EXPECT_EQ(tornado->getScaleU().isActive(), c.eases);
        EXPECT_EQ(tornado->getScaleV().isActive(), c.eases);
        Vx::cbTornado constants;
        tornado->fillConstants(constants, {});
        EXPECT_FLOAT_EQ(constants.mRadius, c.radius);
        // The waist follows the eased radius through the default constriction scale of 0.25, so it
        // widens along with it.
        EXPECT_FLOAT_EQ(constants.mWaist, c.radius * 0.25f);
        EXPECT_FLOAT_EQ(constants.mHeight, c.height);
        // The base layer scrolled; the buffer carries it, the mesh stays as built.
        EXPECT_EQ(tornado->getBuildCount(), 1);
        // At 0.01 a frame, some 30 frames add up to about 0.3, well over the limit. The mask layer
        // was given no speed and stays at zero.
        EXPECT_GT(constants.mBaseDelta[0], 0.2f);
        EXPECT_FLOAT_EQ(constants.mMaskDelta[0], 0.0f);
        tornado->requestRebuild();
        frame();
        EXPECT_EQ(tornado->getBuildCount(), 2);
        tornado->fillConstants(constants, {});
        // The rebuild puts the scroll reached so far into the mesh and the delta starts again from
        // there. Were it not reset, the scroll would count twice, once in the vertices and once in
        // the constants.
        EXPECT_LT(constants.mBaseDelta[0], 0.02f);
        mEffect->killAll();
        frames(3);
    }
}

TEST_F(EffectTornados, TheConstantBufferHoldsEachValueAtItsOffset) {
    TornadoEffect effect;
    Vx::EFT_TORNADO_T& p = *effect.param;
    p.mRadius = 100.0f;
    p.mRadiusTop = 1.5f;
    p.mHeight = 200.0f;
    p.mConstrictScale = 0.2f;
    p.mScaleU = {2.0f, 2.0f, 0, 63};
    p.mScaleV = {0.5f, 0.5f, 0, 63};
    p.mFlickerSpeed = 2.0f;
    p.mFlickerAmplitude = 4.0f;
    p.mFlickerCycle = 0.3f;
    p.mRollSpeed = 3.0f;
    p.mRollRadius = 7.0f;
    p.mRollCycle = 0.4f;
    p.mFresnelAlpha = 0.25f;
    p.mFresnelPower = 3.0f;
    p.mIntensity[0] = 0.5f;
    p.mIntensity[1] = 0.75f;
    p.mContrast = 1.5f;
    p.mTexMask.mMaskFade = 51;
    p.mTexFlow.mDistortion = 0.3f;
    p.mTexFlow.mHash = 0x99;
    // A scroll along v only makes one delta non-zero among the six, so a swapped layer or axis
    // would show.
    p.mTexFlow.mSpeed[1] = 0.02f;
    tEftTornado* tornado =
        tornadoOf(mEffect->spawn(&effect.chain, Vx::cAttachmentRot(Vx::Vec3(1.0f, 2.0f, 3.0f), Vx::Vec3())));
    frames(10);
    const float time = tornado->getTotalTime();
    // Several expected values are products with the running time; at zero they would match
    // whatever the factor was.
    ASSERT_GT(time, 5.0f);

    tEftTornado::VIEW_T view;
    // The non-zero entries sit in the first and last rows of the matrix, which show up at offsets
    // 64 and 112 onwards: the 9 is the third float of the last row, 112 + 8 = 120.
    view.mCamera.r0 = Vx::Vec4(2.0f, 0.0f, 0.0f, 0.0f);
    view.mCamera.r3 = Vx::Vec4(0.0f, 0.0f, 9.0f, 1.0f);
    view.mEye = Vx::Vec3(4.0f, 5.0f, 6.0f);
    Vx::cbTornado constants;
    tornado->fillConstants(constants, view);
    // 64 floats cover the first 256 bytes, so the struct must be at least that large for the copy
    // to stay inside it.
    float f[64];
    std::memcpy(f, &constants, sizeof(f));
    // Subtracting the record's start position leaves only what has scrolled since the mesh was
    // built.
    const float flowDelta = tornado->getTexAnim(2).mUv[1] - p.mTexFlow.mPos[1];
    ASSERT_GT(flowDelta, 0.1f);
    // Sizes arrive already scaled: radius 100 x 2 = 200 at offset 216, waist 200 x 0.2 = 40 at
    // 212, and height 200 x 0.5 = 100 at 224. The spawn position sits in the last row of the first
    // matrix, from offset 48.
    const struct {
        uint32_t offset;
        float value;
    } expected[] = {
        {0, 1.0f},    {20, 1.0f},          {40, 1.0f},   {48, 1.0f},    {52, 2.0f},         {56, 3.0f},
        {60, 1.0f},   {64, 2.0f},          {120, 9.0f},  {124, 1.0f},   {128, 4.0f},        {132, 5.0f},
        {136, 6.0f},  {144, 0.5f},         {148, 0.75f}, {152, 1.0f},   {156, 1.5f},        {160, 0.0f},
        {164, 0.0f},  {168, 0.0f},         {172, 0.0f},  {176, 0.0f},   {180, flowDelta},   {184, 0.0f},
        {188, 0.1f},  {192, 0.3f},         {196, 1.0f},  {200, 0.75f},  {204, 1.0f},        {208, 3.0f},
        {212, 40.0f}, {216, 200.0f},       {220, 1.5f},  {224, 100.0f}, {228, time * 0.2f}, {232, 3.0f},
        {236, 0.75f}, {240, time * 0.15f}, {244, 2.0f},  {248, 7.0f},
    };
    for (const auto& e : expected) EXPECT_FLOAT_EQ(f[e.offset / 4], e.value) << "offset " << e.offset;

    // A negative Fresnel alpha fades the edge instead of the face.
    p.mFresnelAlpha = -0.5f;
    // No frame is stepped in between: fillConstants reads the record on each call, so the new
    // alpha counts at once. The edge term becomes 1 - 0.5 = 0.5 and the facing term stays at 1.
    tornado->fillConstants(constants, view);
    EXPECT_FLOAT_EQ(constants.mFresnelFacing, 1.0f);
    EXPECT_FLOAT_EQ(constants.mFresnelEdge, 0.5f);
}

}  // namespace

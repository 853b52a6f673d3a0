/*
 * Checks how a polygon sensor area is drawn, without a device: the style settings as JSON, the
 * bytes filled in for shader constants and vertices, the culling test and the entry queued for the
 * renderer. The styles live in a table held by the class itself, so the fixture makes it before a
 * test and releases it after, and tests change styles through references into it. An outline of
 * centre and rim points becomes a fan with the centre as vertex 0. The culling test needs no style
 * and runs outside the fixture.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "event/cEvComSG_Polygon.h"
#include "event/cEvComSensor.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sRenderer.h"
#include "graphics/tCamera.h"
#include "math/Matrix.h"
#include "stage/iBgObject.h"
#include "support/TempDir.h"
#include "system/sLogger.h"
#include "system/sTimer.h"

namespace yoha::test {
namespace {

using Vx::Vec2;
using Vx::Vec3;
using Vx::Vec4;
using Polygon = cEvComSG_Polygon;

picojson::value parse(const std::string& text) {
    picojson::value value;
    const std::string error = picojson::parse(value, text);
    EXPECT_TRUE(error.empty()) << error << "\n" << text;
    return value;
}

// The settings file as the styles write it.
const char* const kSettings =
    "{\n"
    "\t\"Polygon\":{\n"
    "\t\t\"Kekkai\":[{\n"
    "\t\t\t\"mDepthOffset\"\t: \"-2.5\",\n"
    "\t\t\t\"mColor\"\t: \"0.5,0.25,1,0.75\",\n"
    "\t\t\t\"mEdgeFadePower\"\t: \"3\",\n"
    "\t\t\t\"mUvd_TexturePath\"\t: \"Effect/Distort.zktex\",\n"
    "\t\t\t\"mUvd_UvSpeed\"\t: \"2,3\",\n"
    "\t\t\t\"mUvd_UvRepeat\"\t: \"4,5\",\n"
    "\t\t\t\"mUvd_Power\"\t: \"0.01,0.02\"\n"
    "\t\t}],\n"
    "\t\t\"PoisonSmoke\":[{\n"
    "\t\t\t\"mDepthOffset\"\t: \"1\",\n"
    "\t\t\t\"mColor\"\t: \"0.2,0.8,0.1,0.5\",\n"
    "\t\t\t\"mEdgeFadePower\"\t: \"2\",\n"
    "\t\t\t\"mDepthFadeDistance\"\t: \"40\",\n"
    "\t\t\t\"mDepthFadePower\"\t: \"1.5\",\n"
    "\t\t\t\"mBase_TexturePath\"\t: \"Effect/Smoke.zktex\",\n"
    "\t\t\t\"mBase_UvSpeed\"\t: \"6,7\",\n"
    "\t\t\t\"mBase_UvRepeat\"\t: \"8,9\",\n"
    "\t\t\t\"mUvd_TexturePath\"\t: \"Effect/SmokeDistort.zktex\",\n"
    "\t\t\t\"mUvd_UvSpeed\"\t: \"10,11\",\n"
    "\t\t\t\"mUvd_UvRepeat\"\t: \"12,13\",\n"
    "\t\t\t\"mUvd_Power\"\t: \"14,15\"\n"
    "\t\t}]\n"
    "\t}\n"
    "}\n";

// The two styles made afresh (no shader files, no device) for each test.
class SensorDrawTest : public testing::Test {
protected:
    void SetUp() override { Polygon::setupDrawData(); }
    void TearDown() override { Polygon::releaseDrawData(); }
    // The cast is unchecked and holds because this slot of the table is filled with a Kekkai
    // style. The reference ends with the table, at releaseDrawData().
    static Polygon::cDrawData_Kekkai& kekkai() {
        return *static_cast<Polygon::cDrawData_Kekkai*>(Polygon::getDrawData(Polygon::DRAW_KEKKAI));
    }
    static Polygon::cDrawData_PoisonSmoke& smoke() {
        return *static_cast<Polygon::cDrawData_PoisonSmoke*>(
            Polygon::getDrawData(Polygon::DRAW_POISON_SMOKE));
    }
};

TEST_F(SensorDrawTest, StyleTableHoldsTheTwoStyles) {
    EXPECT_EQ(Polygon::getDrawData(Polygon::DRAW_NONE), nullptr);
    EXPECT_NE(Polygon::getDrawData(Polygon::DRAW_KEKKAI), nullptr);
    EXPECT_NE(Polygon::getDrawData(Polygon::DRAW_POISON_SMOKE), nullptr);
    EXPECT_EQ(Polygon::getDrawData(Polygon::kDrawUnknown), nullptr);
    // Settings start at zero.
    EXPECT_EQ(kekkai().mDepthOffset, 0.0f);
    EXPECT_EQ(smoke().mDepthFadeDistance, 0.0f);
}

// Every key read; written back in the file's own shape (tabs, commas, order) and read again.
TEST_F(SensorDrawTest, SettingsReadAndWrittenInTheirShape) {
    Polygon::readDrawSettings(parse(kSettings), Polygon::kSettingsPath);
    const Polygon::cDrawData_Kekkai& k = kekkai();
    EXPECT_EQ(k.mDepthOffset, -2.5f);
    EXPECT_EQ(k.mColor.x, 0.5f);
    EXPECT_EQ(k.mColor.w, 0.75f);
    EXPECT_EQ(k.mEdgeFadePower, 3.0f);
    EXPECT_EQ(k.mUvd_TexturePath, "Effect/Distort.zktex");
    EXPECT_EQ(k.mUvd_UvSpeed.y, 3.0f);
    EXPECT_EQ(k.mUvd_UvRepeat.x, 4.0f);
    EXPECT_EQ(k.mUvd_Power.y, 0.02f);
    const Polygon::cDrawData_PoisonSmoke& s = smoke();
    EXPECT_EQ(s.mDepthFadeDistance, 40.0f);
    EXPECT_EQ(s.mDepthFadePower, 1.5f);
    EXPECT_EQ(s.mBase_TexturePath, "Effect/Smoke.zktex");
    EXPECT_EQ(s.mBase_UvRepeat.y, 9.0f);
    EXPECT_EQ(s.mUvd_Power.x, 14.0f);

    const std::string written = Polygon::writeDrawSettings();
    // Compares the whole text, so key order, tabs, commas and the short form of numbers, such as 3
    // and not 3.0, are all fixed.
    EXPECT_EQ(written, kSettings);
    // Starts the table over so that the second round trip gets its values from the written text
    // and not from the first read.
    Polygon::setupDrawData();
    Polygon::readDrawSettings(parse(written), Polygon::kSettingsPath);
    EXPECT_EQ(Polygon::writeDrawSettings(), written);
}

TEST_F(SensorDrawTest, MissingKeysKeepTheirValues) {
    // Non-zero values tell a kept setting from one reset to the starting 0. The smoke style has no
    // block in the text at all.
    kekkai().mEdgeFadePower = 7.0f;
    smoke().mDepthFadePower = 9.0f;
    Polygon::readDrawSettings(parse(R"({"Polygon":{"Kekkai":[{"mDepthOffset":"4"}]}})"),
                              Polygon::kSettingsPath);
    EXPECT_EQ(kekkai().mDepthOffset, 4.0f);
    EXPECT_EQ(kekkai().mEdgeFadePower, 7.0f);
    EXPECT_EQ(smoke().mDepthFadePower, 9.0f);
}

// A wrong shape is logged with the file's name and changes nothing.
TEST_F(SensorDrawTest, WrongShapesAreLoggedAndKeepTheSettings) {
    const char* const cases[] = {
        R"([1, 2])",
        R"({"Polygon":[{"Kekkai":[{"mDepthOffset":"4"}]}]})",
        R"({"Polygon":"Kekkai"})",
        R"({"Polygon":{"Kekkai":{"mDepthOffset":"4"}}})",
        R"({"Polygon":{"Kekkai":[]}})",
        R"({"Polygon":{"Kekkai":["mDepthOffset"]}})",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        // A new directory for each case, so a log line left by an earlier one cannot satisfy the
        // check.
        TempDir dir{true};
        std::string logged;
        {
            // The inner scope ends the logger before its file is read below.
            Vx::sLogger logger{"SensorDraw"};
            // Differs from the 4 in the texts, so a value taken in spite of the wrong shape would
            // show.
            kekkai().mDepthOffset = 1.0f;
            Polygon::readDrawSettings(parse(text), Polygon::kSettingsPath);
            EXPECT_EQ(kekkai().mDepthOffset, 1.0f);
        }
        logged = TempDir::read(dir / "SensorDraw.log");
        EXPECT_NE(logged.find(Polygon::kSettingsPath), std::string::npos) << logged;
    }
}

// Sixteen different numbers, written by walking on from r0.x, which relies on the four rows lying
// end to end. A transposed or shifted matrix then shows in the buffer.
Vx::Matrix numbered(float first) {
    Vx::Matrix m;
    float* f = &m.r0.x;
    for (int i = 0; i < 16; ++i) f[i] = first + static_cast<float>(i);
    return m;
}

std::vector<float> floats(const void* bytes, size_t count) {
    std::vector<float> out(count);
    std::memcpy(out.data(), bytes, count * sizeof(float));
    return out;
}

TEST_F(SensorDrawTest, KekkaiConstantBuffer) {
    Polygon::cDrawData_Kekkai& k = kekkai();
    k.mColor = Vec4(0.1f, 0.2f, 0.3f, 0.4f);
    k.mUvd_Power = Vec2(5.0f, 6.0f);
    k.mEdgeFadePower = 7.0f;
    uint8_t bytes[Polygon::cDrawData_Kekkai::kConstantBytes];
    // Filled with a non-zero pattern, so the closing 0 must have been written by fillConstants().
    std::memset(bytes, 0xCD, sizeof(bytes));
    k.fillConstants(bytes, numbered(100.0f));
    // 24 floats are 96 bytes: 16 floats of matrix, 4 of colour, 2 of mUvd_Power, then
    // mEdgeFadePower and a zero that completes the last group of four.
    const std::vector<float> f = floats(bytes, 24);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(f[i], 100.0f + static_cast<float>(i)) << i;
    const std::vector<float> tail(f.begin() + 16, f.end());
    EXPECT_EQ(tail, (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 5.0f, 6.0f, 7.0f, 0.0f}));
}

TEST_F(SensorDrawTest, PoisonSmokeConstantBufferGoesYBeforeX) {
    Polygon::cDrawData_PoisonSmoke& s = smoke();
    Polygon::readDrawSettings(parse(kSettings), Polygon::kSettingsPath);
    Vx::Matrix projection;
    // With 3 and 2 here the first two depth terms are expected as 1 / 2 = 0.5 and -3 / 2 = -1.5;
    // the third is 1 / 40, the reciprocal of mDepthFadeDistance.
    projection.r2.z = 3.0f;
    projection.r3.z = 2.0f;
    uint8_t bytes[Polygon::cDrawData_PoisonSmoke::kConstantBytes];
    std::memset(bytes, 0xCD, sizeof(bytes));
    // At time 0.5 the base scroll is 0.5 * 7 = 3.5 and 0.5 * 6 = 3, and the distortion scroll is
    // 0.5 * 11 = 5.5 and 0.5 * 10 = 5.
    s.fillConstants(bytes, numbered(0.0f), projection, 0.5f);
    const std::vector<float> f = floats(bytes, 36);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(f[i], static_cast<float>(i)) << i;
    const std::vector<float> tail(f.begin() + 16, f.end());
    EXPECT_EQ(tail, (std::vector<float>{0.2f,  0.8f,  0.1f,         0.5f,   // colour
                                        0.5f,  -1.5f, 1.0f / 40.0f, 1.5f,   // depth terms
                                        3.5f,  3.0f,  9.0f,         8.0f,   // base: t x speed, repeat
                                        5.5f,  5.0f,  13.0f,        12.0f,  // distortion
                                        15.0f, 14.0f, 2.0f,         0.0f}));

    // A fade distance of 0 fades nothing instead of writing an infinity.
    s.mDepthFadeDistance = 0.0f;
    s.fillConstants(bytes, numbered(0.0f), projection, 0.5f);
    // Float 22 is the 16 of the matrix plus 6: the slot for the reciprocal of the fade distance.
    EXPECT_EQ(floats(bytes, 36)[22], 0.0f);
}

// The time term and the camera matrix as the render callback takes them.
TEST_F(SensorDrawTest, ViewTakesTimeAndFallbackMatrix) {
    Vx::sTimer timer(Vx::sTimer::stoppedClock());
    timer.mTotalTime = 1500.0f;
    Vx::sCamera cameras(1280, 720);
    Polygon::VIEW_T view = Polygon::currentView();
    EXPECT_FLOAT_EQ(view.mTime, 1.5f);
    // No camera: the identity.
    EXPECT_EQ(std::memcmp(&view.mMatrix, &Vx::Matrix::identity, sizeof(Vx::Matrix)), 0);

    Vx::tCamera camera(0);
    camera.mPosition = Vec3(0, 0, -500);
    camera.mTarget = Vec3(0, 0, 0);
    camera.updateMatrices();
    view = Polygon::currentView();
    const Vx::Matrix expected = camera.getViewProjectionMatrix();
    EXPECT_EQ(std::memcmp(&view.mMatrix, &expected, sizeof(Vx::Matrix)), 0);
}

Polygon outline(const Vec2& centre, std::initializer_list<Vec2> points) {
    Polygon polygon;
    polygon.mCenter = centre;
    uint16_t id = 0;
    for (const Vec2& p : points) polygon.mVertices.push_back({id++, p});
    return polygon;
}

// Centre opaque, rim clear; UVs by direction and distance / 500 with the repeat's y on u and
// x on v; a rim vertex on the centre takes the scroll alone.
TEST_F(SensorDrawTest, FanVertices) {
    Polygon::cDrawData_Kekkai& k = kekkai();
    k.mDepthOffset = 3.0f;
    // At time 0.5 the scroll is a = 2 * 0.5 = 1 and b = 4 * 0.5 = 2; the centre vertex takes b on
    // u and a on v.
    k.mUvd_UvSpeed = Vec2(2.0f, 4.0f);
    k.mUvd_UvRepeat = Vec2(10.0f, 20.0f);
    // The rim points lie 500 along x, 250 along y and right on the centre, so distance / 500 is 1,
    // 0.5 and 0. The first gives v = 1 + 1 * 10 = 11 and the second u = 2 + 0.5 * 20 = 12. The
    // third has no direction to take, hence its own expectation.
    const Polygon polygon = outline({1, 1}, {{501, 1}, {1, 251}, {1, 1}});
    Polygon::VIEW_T view;  // identity matrices: x and y map straight to the viewport
    view.mViewportWidth = 200.0f;
    view.mViewportHeight = 100.0f;
    view.mRenderWidth = 400.0f;
    view.mRenderHeight = 200.0f;
    view.mTime = 0.5f;  // a = 1, b = 2
    Polygon::KEKKAI_VERTEX_T v[4];
    k.fillVertices(v, polygon, view);
    struct EXPECT_T {
        float x, y;
        uint32_t color;
        float u, v;
    };
    const EXPECT_T expected[4] = {
        {1, 1, 0xFFFFFFFFu, 2.0f, 1.0f},
        {501, 1, 0x00FFFFFFu, 2.0f, 1.0f + 10.0f},         // angle 0: sin 0, cos 1
        {1, 251, 0x00FFFFFFu, 2.0f + 0.5f * 20.0f, 1.0f},  // angle 90
        {1, 1, 0x00FFFFFFu, 2.0f, 1.0f},                   // on the centre: (b, a)
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(v[i].x, expected[i].x);
        EXPECT_EQ(v[i].y, expected[i].y);
        EXPECT_EQ(v[i].z, 3.0f);
        EXPECT_EQ(v[i].mColor, expected[i].color);
        EXPECT_NEAR(v[i].u, expected[i].u, 1e-5f);
        EXPECT_NEAR(v[i].v, expected[i].v, 1e-5f);
        // Projected to the 200 x 100 viewport, over the 400 x 200 render size.
        EXPECT_NEAR(v[i].mScreenU, (expected[i].x * 100.0f + 100.0f) / 400.0f, 1e-3f);
        // y is flipped because clip space points up and the screen down: y = 1 gives (-50 + 50) /
        // 200 = 0.
        EXPECT_NEAR(v[i].mScreenV, (-expected[i].y * 50.0f + 50.0f) / 200.0f, 1e-3f);
    }

    Polygon::cDrawData_PoisonSmoke& s = smoke();
    s.mDepthOffset = -1.0f;
    Polygon::SMOKE_VERTEX_T p[4];
    // No view is passed: this style sends scroll and repeat through its constants, so u and v here
    // are just the direction times distance / 500.
    s.fillVertices(p, polygon);
    EXPECT_EQ(p[0].mColor, 0xFFFFFFFFu);
    EXPECT_EQ(p[0].u, 0.0f);
    EXPECT_EQ(p[1].mColor, 0x00FFFFFFu);
    EXPECT_NEAR(p[1].u, 0.0f, 1e-6f);
    EXPECT_NEAR(p[1].v, 1.0f, 1e-6f);
    EXPECT_NEAR(p[2].u, 0.5f, 1e-6f);
    EXPECT_NEAR(p[2].v, 0.0f, 1e-6f);
    EXPECT_EQ(p[3].u, 0.0f);
    EXPECT_EQ(p[3].v, 0.0f);
    EXPECT_EQ(p[3].z, -1.0f);

    // The strip over the fan: 0, 1, 0, 2, ..., 0, n, 0, 1.
    uint16_t indices[8];
    // Two indices per vertex, 2 * 4 = 8: a pair for each of the three rim points, then 0, 1 again
    // to close the fan.
    EXPECT_EQ(Vx::sGraphics::writeLineFanIndices(indices, 4), 8u);
    EXPECT_EQ(std::vector<uint16_t>(indices, indices + 8), (std::vector<uint16_t>{0, 1, 0, 2, 0, 3, 0, 1}));
}

// The side planes of the box 0 <= x, y <= 10.
const Vec4 kBoxPlanes[4] = {{1, 0, 0, 0}, {-1, 0, 0, 10}, {0, 1, 0, 0}, {0, -1, 0, 10}};

// Owners first, then edges, then spokes against the four side planes.
TEST(SensorCullTest, OwnersThenEdgesThenSpokes) {
    std::vector<std::unique_ptr<iBgObject>> objects;
    for (int16_t i = 0; i < 3; ++i) {
        objects.push_back(std::make_unique<iBgObject>("Marker"));
        // The objects sit at slots 0 to 2 but carry indices 20 to 22, so a vertex id has to be
        // matched with mIndex and not with the slot.
        objects.back()->mIndex = static_cast<int16_t>(i + 20);
        objects.back()->setState(iBgObject::STATE_CULLED);
    }
    const auto make = [](Vec2 centre, std::initializer_list<Vec2> points) {
        Polygon polygon;
        polygon.mCenter = centre;
        uint16_t id = 20;
        for (const Vec2& p : points) polygon.mVertices.push_back({id++, p});
        return polygon;
    };
    // Far away, all owners culled.
    const Polygon far = make({100, 100}, {{90, 90}, {110, 90}, {100, 110}});
    // A point is inside a plane when the sum is not negative: for {-1, 0, 0, 10}, x = 90 gives 10
    // - 90 = -80, and the other points fail it too.
    EXPECT_TRUE(far.isCulled(objects, kBoxPlanes));
    // With no planes given, the culled owners decide alone.
    EXPECT_TRUE(far.isCulled(objects, nullptr));
    // One owner in view is enough.
    objects[1]->clearState(iBgObject::STATE_CULLED);
    // The planes would still reject this area, so the owner check has to come first and settle the
    // answer.
    EXPECT_FALSE(far.isCulled(objects, kBoxPlanes));
    // Put back, since an owner in view would hide what the geometry cases below decide.
    objects[1]->setState(iBgObject::STATE_CULLED);
    // An edge through the box.
    EXPECT_FALSE(make({5, -20}, {{-20, 5}, {30, 5}, {5, -40}}).isCulled(objects, kBoxPlanes));
    // Edges all outside (the box lies between two spokes, inside the triangle but away from
    // every edge): a spoke crosses it.
    const Polygon around = make({5, 5}, {{-100, -100}, {100, -100}, {5, 100}});
    // The centre (5, 5) is itself in the box, so every spoke starts inside; at y = 5 the slanted
    // edges pass at about x = 50 and x = -45.
    EXPECT_FALSE(around.isCulled(objects, kBoxPlanes));
    // Owners unknown to the stage count as out of view.
    EXPECT_TRUE(far.isCulled({}, kBoxPlanes));
}

// A drawn style, 3 or more vertices and a view: one entry on layer 3 at 4150 for the current
// camera; otherwise none.
TEST_F(SensorDrawTest, DrawQueuesOnlyVisibleStyledPolygons) {
    Vx::sRenderer renderer;
    Vx::sCamera cameras(1280, 720);
    Vx::tCamera camera(0);
    camera.mPosition = Vec3(0, 0, -500);
    camera.mTarget = Vec3(0, 0, 0);
    camera.updateMatrices();
    cEvComSensor sensor(nullptr);
    struct CASE_T {
        const char* name;
        uint8_t type;
        size_t vertices;
        Vec2 offset;
        bool queued;
    };
    const CASE_T cases[] = {
        {"barrier in view", Polygon::DRAW_KEKKAI, 3, {0, 0}, true},
        {"cloud in view", Polygon::DRAW_POISON_SMOKE, 4, {0, 0}, true},
        {"no style", Polygon::DRAW_NONE, 3, {0, 0}, false},
        {"unknown style", Polygon::kDrawUnknown, 3, {0, 0}, false},
        {"two vertices", Polygon::DRAW_KEKKAI, 2, {0, 0}, false},
        {"out of view", Polygon::DRAW_KEKKAI, 3, {100000, 0}, false},
    };
    const Vec2 corners[4] = {{-50, -50}, {50, -50}, {50, 50}, {-50, 50}};
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.name);
        Polygon polygon;
        polygon.mDrawType = c.type;
        polygon.mCenter = c.offset;
        for (size_t i = 0; i < c.vertices; ++i)
            polygon.mVertices.push_back(
                {static_cast<uint16_t>(i), Vec2(corners[i].x + c.offset.x, corners[i].y + c.offset.y)});
        Vx::cDrawList& list = renderer.getDrawList(Polygon::kDrawLayer);
        // The list outlives a case and keeps its entries until cleared, so a count of 1 is this
        // case's own.
        list.clear();
        polygon.draw(sensor);
        ASSERT_EQ(list.getCount(), c.queued ? 1u : 0u);
        if (!c.queued) continue;
        const Vx::cDrawList::ENTRY_T& entry = list.getEntry(0);
        // The key holds the priority times kCapacity plus a smaller part, which the integer
        // division drops.
        EXPECT_EQ(entry.mKey / Vx::cDrawList::kCapacity, Polygon::kDrawPriority);
        EXPECT_EQ(entry.mCameraMask, cameras.getCameraMask());
        // The entry keeps a plain pointer to this pass's polygon, which is gone when the pass
        // ends, so the list must not be rendered after that.
        EXPECT_EQ(entry.mpObject, &polygon);
        EXPECT_EQ(entry.mpCallback, &Polygon::render);
    }
}

}  // namespace
}  // namespace yoha::test

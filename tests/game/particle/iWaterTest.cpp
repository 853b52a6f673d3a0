// Water surfaces without a GPU: meshes, seed ripples, the frame's wave steps, hit acceptance,
// the settings block, clones and the choice of the surface program.
#include "particle/iWater.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "graphics/sRenderer.h"
#include "particle/tWaterBump.h"
#include "particle/tWaterSphere.h"
#include "stage/tWaterFlat.h"
#include "system/sLogger.h"

namespace {

using Vx::Vec2;
using Vx::Vec3;

// A bump surface whose frame delta the test sets.
class WaterTestBump : public tWaterBump {
public:
    // No owner and an empty filter, so neither has a say in whether a hit is accepted.
    WaterTestBump() : tWaterBump(nullptr, HitFilter()) {}
    // Replaces the real clock, which makes the number of wave steps in a frame predictable: 1
    // stands for one normal frame and 0 for a stopped clock.
    float getDeltaTime() override { return mDt; }
    float mDt = 1.0f;
};

// Reports a kind outside 0 to 2, the values of the flat, bump and sphere surfaces, to reach the
// branch of clone that has nothing to build.
class WaterTestOddKind : public tWaterBump {
public:
    WaterTestOddKind() : tWaterBump(nullptr, HitFilter()) {}
    uint8_t getKind() const override { return 3; }
};

// Reads three floats from one interleaved sphere vertex. The offsets used here are 0 for the
// position, 3 for the normal and 9 for the binormal; 12 and 13 hold the texture coordinates. The
// caller keeps the vertex below the vertex count, as the index is not checked.
Vec3 vec3At(const std::vector<float>& v, uint32_t vertex, uint32_t floatOffset) {
    const size_t at = size_t{vertex} * iWater::kSphereVertexFloats + floatOffset;
    return Vec3(v[at], v[at + 1], v[at + 2]);
}

float length(const Vec3& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// The translation goes into the fourth row, the place getTranslation and the surface block are
// checked against below.
Vx::Matrix moved(const Vec3& at) {
    Vx::Matrix m;
    m.r3 = Vx::Vec4(at.x, at.y, at.z, 1.0f);
    return m;
}

// A parse error is recorded as a test failure but does not stop the test: the caller goes on with
// an empty object, as it also does when the text is valid but not an object.
picojson::object parse(const std::string& text) {
    picojson::value value;
    const std::string error = picojson::parse(value, text);
    EXPECT_TRUE(error.empty()) << error << "\n" << text;
    return value.is<picojson::object>() ? value.get<picojson::object>() : picojson::object();
}

TEST(WaterMeshTest, CountsOfTheGridAndTheSphere) {
    tWaterBump bump(nullptr, iWater::HitFilter());
    bump.start();
    // The default grid has 64 vertices a side: 64 * 64 = 4096, and 63 * 63 cells of two triangles
    // give 3969 * 6 = 23814 indices.
    EXPECT_EQ(bump.getStoredVertexCount(), 4096u);
    EXPECT_EQ(bump.getStoredIndexCount(), 23814u);
    EXPECT_EQ(bump.getIndices().size(), 23814u);
    // The counts and indices are there after start; the vertex floats are checked only once this
    // call has built them.
    bump.buildVertices();
    EXPECT_EQ(bump.getVertices().size(), 4096u * iWater::kGridVertexFloats);

    tWaterSphere sphere(nullptr, iWater::HitFilter());
    sphere.mSegments = 32;
    sphere.start();
    // 30 rings of 32 vertices between two single poles: 32 * 30 + 2 = 962. The 29 bands of 31
    // quads take 29 * 31 * 6 = 5394 indices and the two caps of 31 triangles 186, together 5580.
    EXPECT_EQ(sphere.getStoredVertexCount(), 962u);
    EXPECT_EQ(sphere.getStoredIndexCount(), 5580u);
    ASSERT_EQ(sphere.getIndices().size(), 5580u);
    // An index of 962 or more would read past the vertex buffer when drawn.
    for (uint16_t index : sphere.getIndices()) ASSERT_LT(index, 962u);
    sphere.buildVertices();
    EXPECT_EQ(sphere.getVertices().size(), 962u * iWater::kSphereVertexFloats);
}

TEST(WaterMeshTest, GridCornersAndTheFlatQuad) {
    tWaterBump bump(nullptr, iWater::HitFilter());
    // Three vertices a side, not three cells, so vertex 4 is the exact middle and rows start at 0,
    // 3 and 6.
    bump.mSegments = 3;
    bump.setSize(Vec2(200.0f, 100.0f));
    bump.start();
    bump.buildVertices();
    const std::vector<float>& v = bump.getVertices();
    // A grid vertex is four floats: x, z, u and v. Rows run from +z to -z while v grows from 0 to
    // 1.
    const auto corner = [&](uint32_t i) {
        return std::vector<float>(v.begin() + i * 4, v.begin() + i * 4 + 4);
    };
    EXPECT_EQ(corner(0), (std::vector<float>{-100.0f, 50.0f, 0.0f, 0.0f})) << "far left";
    EXPECT_EQ(corner(2), (std::vector<float>{100.0f, 50.0f, 1.0f, 0.0f})) << "far right";
    EXPECT_EQ(corner(4), (std::vector<float>{0.0f, 0.0f, 0.5f, 0.5f})) << "middle";
    EXPECT_EQ(corner(6), (std::vector<float>{-100.0f, -50.0f, 0.0f, 1.0f})) << "near left";
    EXPECT_EQ(corner(8), (std::vector<float>{100.0f, -50.0f, 1.0f, 1.0f})) << "near right";
    // The first cell is split along the diagonal from vertex 1 to vertex 3, and both triangles
    // wind the same way.
    EXPECT_EQ(std::vector<uint16_t>(bump.getIndices().begin(), bump.getIndices().begin() + 6),
              (std::vector<uint16_t>{0, 1, 3, 1, 4, 3}));

    // The flat quad is the grid of two with its one cell.
    tWaterFlat flat(nullptr, iWater::HitFilter());
    flat.setSize(Vec2(200.0f, 100.0f));
    flat.start();
    flat.buildVertices();
    EXPECT_EQ(flat.getVertices(),
              (std::vector<float>{-100, 50, 0, 0, 100, 50, 1, 0, -100, -50, 0, 1, 100, -50, 1, 1}));
    EXPECT_EQ(flat.getIndices(), (std::vector<uint16_t>{0, 1, 2, 1, 3, 2}));
    EXPECT_TRUE(flat.isFlatOnly());
    // The height drawn is 0 whatever wave height is set, since a flat quad has no inner vertices
    // to displace.
    EXPECT_EQ(flat.getDrawnWaveHeight(), 0.0f);
}

TEST(WaterMeshTest, SpherePolesRingsAndAveragedNormals) {
    constexpr float kPi = 3.14159265358979f;
    tWaterSphere sphere(nullptr, iWater::HitFilter());
    sphere.mSegments = 5;
    sphere.setSize(Vec2(100.0f, 60.0f));
    sphere.start();
    sphere.buildVertices();
    const std::vector<float>& v = sphere.getVertices();
    const uint32_t n = 5;
    // Each pole is one vertex and only the rings between them have n columns: 5 * 3 + 2 = 17.
    const uint32_t count = n * (n - 2) + 2;
    ASSERT_EQ(v.size(), size_t{count} * iWater::kSphereVertexFloats);
    // The poles use half the second extent, 60 / 2 = 30, and the equator below uses half the
    // first, 100 / 2 = 50.
    EXPECT_EQ(vec3At(v, 0, 0), Vec3(0.0f, 30.0f, 0.0f));
    EXPECT_EQ(v[12], 0.5f);
    EXPECT_EQ(v[13], 0.0f);
    EXPECT_EQ(vec3At(v, count - 1, 0), Vec3(0.0f, -30.0f, 0.0f));
    EXPECT_EQ(v[(count - 1) * iWater::kSphereVertexFloats + 13], 1.0f);

    // Ring 2 (the equator of five rings), column 1: phi = pi / 2, theta = pi / 2 + pi.
    const uint32_t at = 1 + (2 - 1) * n + 1;
    // The vertex index is 1 + 5 + 1 = 7. Five columns span four intervals, so column 1 has u = 1 /
    // 4, and ring 2 has v = 2 / 4.
    const Vec3 p = vec3At(v, at, 0);
    EXPECT_NEAR(p.x, -50.0f, 1e-3f);
    EXPECT_NEAR(p.y, 0.0f, 1e-3f);
    EXPECT_NEAR(p.z, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(v[at * iWater::kSphereVertexFloats + 12], 0.25f);
    EXPECT_FLOAT_EQ(v[at * iWater::kSphereVertexFloats + 13], 0.5f);
    (void)kPi;

    // Rings 1 to n - 2 only; the poles have no columns and are checked after the loop.
    for (uint32_t ring = 1; ring + 1 < n; ++ring) {
        // The top pole takes index 0, so ring 1 starts at 1, ring 2 at 6 and ring 3 at 11.
        const uint32_t first = 1 + (ring - 1) * n;
        // The seam: the last column lies on the first and copies its frame.
        EXPECT_NEAR(length(vec3At(v, first + n - 1, 0) - vec3At(v, first, 0)), 0.0f, 1e-3f);
        // Compared exactly because the normal is copied, whereas the positions above come from
        // different angles and agree only within rounding.
        EXPECT_EQ(vec3At(v, first + n - 1, 3), vec3At(v, first, 3));
        // Leaves out the last column, whose frame is the copy checked above.
        for (uint32_t c = 0; c + 1 < n; ++c) {
            const Vec3 pos = vec3At(v, first + c, 0);
            const Vec3 normal = vec3At(v, first + c, 3);
            // Outward, and an average of four unit normals: not renormalised, so below 1.
            EXPECT_GT(normal.x * pos.x + normal.y * pos.y + normal.z * pos.z, 0.0f);
            // Normalising the averaged normals would change the lighting and fail here; the lower
            // bound catches normals that cancel each other out.
            EXPECT_LT(length(normal), 1.0f - 1e-4f);
            EXPECT_GT(length(normal), 0.5f);
            EXPECT_NEAR(length(vec3At(v, first + c, 9)), 1.0f, 1e-4f) << "the binormal is normalised";
        }
    }
    EXPECT_GT(vec3At(v, 0, 3).y, 0.0f) << "the top pole faces up";
    EXPECT_LT(vec3At(v, count - 1, 3).y, 0.0f) << "the bottom pole faces down";
}

TEST(WaterMeshTest, TangentOfATriangle) {
    using C = tWaterSphere::CORNER_T;
    // Filled through the reference parameter; the return value tells whether the triangle yields a
    // usable tangent.
    Vec3 t;
    // u runs along +x.
    ASSERT_TRUE(tWaterSphere::computeTangent(C{Vec3(0, 0, 0), 0, 0}, C{Vec3(1, 0, 0), 1, 0},
                                             C{Vec3(0, 0, 1), 0, 1}, t));
    EXPECT_NEAR(t.x, 1.0f, 1e-6f);
    EXPECT_NEAR(t.y, 0.0f, 1e-6f);
    EXPECT_NEAR(t.z, 0.0f, 1e-6f);
    // One texture coordinate for all three corners gives none: the sphere uses (1, 0, 0).
    EXPECT_FALSE(tWaterSphere::computeTangent(C{Vec3(0, 0, 0), 0.5f, 0}, C{Vec3(1, 0, 0), 0.5f, 0},
                                              C{Vec3(0, 0, 1), 0.5f, 0}, t));
    // Positions that do not change along any axis give a zero tangent: also none.
    EXPECT_FALSE(tWaterSphere::computeTangent(C{Vec3(1, 1, 1), 0, 0}, C{Vec3(1, 1, 1), 1, 0},
                                              C{Vec3(1, 1, 1), 0, 1}, t));
}

TEST(WaterUpdateTest, SeedRipplesAtTheFirstUpdate) {
    const struct {
        Vec2 mSize;
        uint8_t mEnabled;
        // One ripple for each full 500 of width: 1000 gives 2, 1500 gives 3 and 499 gives none.
        // The second extent does not count, and a disabled surface is seeded too.
        size_t mSeeds;
    } cases[] = {{Vec2(1000, 10), 1, 2}, {Vec2(499, 5000), 1, 0}, {Vec2(1500, 10), 0, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mSize.x << " enabled " << int(c.mEnabled));
        WaterTestBump water;
        water.setSize(c.mSize);
        water.mbEnabled = c.mEnabled;
        // Keeps the timed ripples away, so that the seeds are the only hits in the list.
        water.mRippleTimer = 1000.0f;
        water.start();
        water.updateA();
        // Taking the hits empties the list, which lets the count after the second update show that
        // nothing was seeded again.
        const std::vector<RECEIVED_HIT_T> hits = water.takeHits();
        ASSERT_EQ(hits.size(), c.mSeeds);
        for (const RECEIVED_HIT_T& hit : hits) {
            EXPECT_EQ(hit.mKind, 2u);
            // The radius is relative to the surface, so it is the same for all three sizes.
            EXPECT_NEAR(hit.mRadius, 0.04f, 1e-6f);
        }
        water.updateA();
        EXPECT_EQ(water.getHitCount(), 0u) << "seeded once";
    }
}

TEST(WaterUpdateTest, StepsPerFrame) {
    const struct {
        const char* mWhat;
        uint8_t mStep;
        float mDt;
        // The step setting times the frame delta, held at 16: 2 * 4 = 8, but 4 * 8 = 32 becomes
        // 16.
        uint8_t mSteps;
    } cases[] = {
        {"one step per frame", 1, 1.0f, 1},   {"two steps per frame", 2, 1.0f, 2},
        {"quarter rate, step 2", 2, 4.0f, 8}, {"never more than 16", 4, 8.0f, 16},
        {"the clock stands", 2, 0.0f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        WaterTestBump water;
        water.mWaveStep = c.mStep;
        water.mDt = c.mDt;
        water.mRippleTimer = 1e9f;
        // Many frames in a row show that rounding never adds or loses a step. Nothing simulates in
        // between, so the count must be set anew by each update and not added up.
        for (int frame = 0; frame < 120; ++frame) {
            water.updateA();
            ASSERT_EQ(water.getStepsThisFrame(), c.mSteps) << "frame " << frame;
        }
    }
}

TEST(WaterUpdateTest, ADisabledSurfaceNeitherAdvancesNorDraws) {
    Vx::sLogger logger("T");
    // The surface is never handed this object, yet its draws land in the lists here, so the
    // renderer has to exist before draw is called.
    Vx::sRenderer renderer;
    WaterTestBump water;
    // Wide enough for two seed ripples, which are counted further down.
    water.setSize(Vec2(1000.0f, 1000.0f));
    water.mbEnabled = 0;
    water.updateA();
    EXPECT_EQ(water.getStepsThisFrame(), 0);
    // The surface's own clock must stand still as well, or the waves would jump when it is enabled
    // again.
    EXPECT_EQ(water.mWholeSeconds, 0u);
    EXPECT_EQ(water.mSecondFraction, 0.0);
    water.draw();
    EXPECT_EQ(renderer.getDrawList(water.mDrawLayer).getCount(), 0u);
    EXPECT_EQ(water.getHitCount(), 2u) << "the seed ripples are kept";

    // Enabling is enough to resume: the next update gives a step and the next draw one entry,
    // without another start.
    water.mbEnabled = 1;
    water.updateA();
    EXPECT_EQ(water.getStepsThisFrame(), 1);
    water.draw();
    EXPECT_EQ(renderer.getDrawList(water.mDrawLayer).getCount(), 1u);
}

TEST(WaterHitTest, AcceptanceAndKinds) {
    const struct {
        const char* mWhat;
        uint8_t mEnabled;
        uint8_t mCulled;
        // The limit itself still accepts; only an alpha below 0.00001 counts as transparent.
        float mAlpha;
        Vec2 mSize;
        int mFilter;  // -1 none, 0 refuses, 1 lets through
        bool mAccepts;
    } cases[] = {
        {"all set", 1, 0, 1.0f, Vec2(500, 500), -1, true},
        {"disabled", 0, 0, 1.0f, Vec2(500, 500), -1, false},
        {"culled", 1, 1, 1.0f, Vec2(500, 500), -1, false},
        {"transparent", 1, 0, 0.000009f, Vec2(500, 500), -1, false},
        {"alpha at the limit", 1, 0, 0.00001f, Vec2(500, 500), -1, true},
        {"no extent", 1, 0, 1.0f, Vec2(0.001f, 0.002f), -1, false},
        {"filter refuses", 1, 0, 1.0f, Vec2(500, 500), 0, false},
        {"filter lets through", 1, 0, 1.0f, Vec2(500, 500), 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // Left empty for -1, which means that no filter is asked; calling an empty std::function
        // would throw.
        iWater::HitFilter filter;
        // The answer is copied into the lambda, so the filter does not depend on the table row
        // after this line.
        if (c.mFilter >= 0) filter = [answer = c.mFilter == 1] { return answer; };
        tWaterBump water(nullptr, filter);
        water.mbEnabled = c.mEnabled;
        water.mbCulled = c.mCulled;
        water.mAlpha = c.mAlpha;
        water.setSize(c.mSize);
        EXPECT_EQ(water.acceptsHit(EFFECT_HIT_T()), c.mAccepts);
        EFFECT_HIT_T hit;
        hit.mKind = 2;
        hit.mSize = 10.0f;
        hit.mStrength = 1.0f;
        // An ordinary hit meets the same conditions through receiveLocal. Its coordinates are well
        // inside the range, so only acceptance can refuse it.
        EXPECT_EQ(water.receiveLocal(hit, 0.5f, -0.5f), c.mAccepts);
        // Force passes every refusal in the table, including the filter's.
        hit.mForce = 1;
        EXPECT_TRUE(water.receiveLocal(hit, 0.5f, -0.5f)) << "a forced hit is always stored";
    }

    tWaterBump water(nullptr, iWater::HitFilter());
    // The id is the hash of the base class name, so it does not tell the kinds of surface apart.
    EXPECT_EQ(water.getTypeId(), Vx::hashString("iWater"));
    for (uint32_t kind : {0u, 1u, 2u, 3u, 4u, iWater::kTypeId})
        EXPECT_EQ(water.getKindFactor(kind), 1.0f) << kind;
    // Kinds without an entry get the factor 0, which is how a surface ignores hits not meant for
    // it.
    for (uint32_t kind : {5u, 6u, 0x1234u}) EXPECT_EQ(water.getKindFactor(kind), 0.0f) << kind;
}

TEST(WaterJsonTest, WrittenAndReadBack) {
    tWaterBump water(nullptr, iWater::HitFilter());
    // Each value set here differs from its default, because a value equal to the default would not
    // appear in the text.
    water.mQuality = 2;
    water.mWaveResolution = 256;
    water.mWaveSpeed = 0.25f;
    water.mAlpha = 0.5f;
    water.mTextureIds[iWater::TEXTURE_MASK] = 0x12345678u;
    water.mMaterial.mAmbient = 0.5f;
    water.setSize(Vec2(300.0f, 200.0f));
    std::string text;
    water.writeJson(text, "WaterBump");
    // Position 0 means that the text begins with the block's name, with nothing written before it.
    EXPECT_EQ(text.find("\t\t\t\"WaterBump\":[{\n"), 0u) << text;
    const size_t material = text.find("\"Material\"");
    const size_t quality = text.find("\"mQuality\"");
    const size_t mask = text.find("TEXTUREHASH_MASK");
    const size_t size = text.find("\"mSize\"");
    // A key that is not found gives npos, the largest value, so a missing one on the left of a
    // comparison fails it.
    EXPECT_LT(material, quality);
    EXPECT_LT(quality, mask);
    EXPECT_LT(mask, size);
    EXPECT_EQ(text.find("mWaveHeight"), std::string::npos) << "defaults are omitted";
    EXPECT_EQ(text.find("mWaveDecay"), std::string::npos);
    // The closing line is seven characters long: three tabs, two brackets, a comma and the line
    // break.
    EXPECT_EQ(text.substr(text.size() - 7), "\t\t\t}],\n") << text;
    EXPECT_NE(text.find("\t\t\t\t\"mSize\"\t: \"300,200\"\n"), std::string::npos) << text;

    // The block ends in a comma and a line break for use inside a larger list. Dropping these two
    // characters and adding braces makes a complete JSON object of it.
    const picojson::object parent = parse("{" + text.substr(0, text.size() - 2) + "}");
    tWaterBump back(nullptr, iWater::HitFilter());
    // With a name the block is looked up in its parent; the overload without one reads the object
    // it is given.
    back.readJson(parent, "WaterBump");
    EXPECT_EQ(back.mQuality, 2);
    EXPECT_EQ(back.mWaveResolution, 256);
    EXPECT_EQ(back.mWaveSpeed, 0.25f);
    // The key was omitted, so the reader must leave the constructed value in place.
    EXPECT_EQ(back.mWaveHeight, 1.0f);
    EXPECT_EQ(back.mAlpha, 0.5f);
    EXPECT_EQ(back.mTextureIds, water.mTextureIds);
    EXPECT_EQ(back.mMaterial.mAmbient, 0.5f);
    EXPECT_EQ(back.getSize(), Vec2(300.0f, 200.0f));
    EXPECT_EQ(back.mSegments, 64);
    std::string again;
    // Writing the copy again and comparing the whole text also covers the settings not checked one
    // by one.
    back.writeJson(again, "WaterBump");
    EXPECT_EQ(again, text);
}

TEST(WaterJsonTest, MendsOfTheBlock) {
    Vx::sLogger logger("T");
    const struct {
        const char* mWhat;
        bool mbSphere;
        const char* mBlock;
        uint16_t mResolution;
        uint8_t mSegments;
    } cases[] = {
        {"resolution 0 is refused", false, R"({"mWaveResolution": "0"})", 64, 64},
        {"resolution above the largest side", false, R"({"mWaveResolution": "40000"})", 16384, 64},
        {"one segment raised to 2", false, R"({"mSegment": "1"})", 64, 2},
        {"no segments raised to 3 on a sphere", true, R"({"mSegment": "0"})", 64, 3},
        {"two segments raised to 3 on a sphere", true, R"({"mSegment": "2"})", 64, 3},
        {"a plain value", false, R"({"mSegment": "9", "mWaveResolution": "32"})", 32, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        std::unique_ptr<iWater> water;
        if (c.mbSphere)
            water = std::make_unique<tWaterSphere>(nullptr, iWater::HitFilter());
        else
            water = std::make_unique<tWaterBump>(nullptr, iWater::HitFilter());
        // Set beforehand so that a refused value shows as unchanged: resolution 0 leaves the 64
        // standing, while 40000 is accepted but lowered to 16384.
        water->mSegments = 64;
        water->mWaveResolution = 64;
        water->readJson(parse(c.mBlock));
        EXPECT_EQ(water->mWaveResolution, c.mResolution);
        // The minimum depends on the kind. A grid needs two vertices a side for one cell, and a
        // sphere needs three rings, the two poles and one between them.
        EXPECT_EQ(water->mSegments, c.mSegments);
    }
}

TEST(WaterJsonTest, ClonesKeepTheSettings) {
    tWaterBump source(nullptr, iWater::HitFilter());
    source.mQuality = 2;
    source.mDrawLayer = 4;
    source.mWaveStep = 3;
    source.mTextureIds[iWater::TEXTURE_ENV] = 77u;
    source.mMaterial.mRimPower = 4.0f;
    source.setSize(Vec2(123.0f, 45.0f));
    source.setWorldMatrix(moved(Vec3(1.0f, 2.0f, 3.0f)));
    // Differs from the constructed state, to show below that this flag is not among the settings
    // passed on.
    source.mbEnabled = 0;
    for (uint8_t kind : {0, 1, 2}) {
        SCOPED_TRACE(int(kind));
        std::unique_ptr<iWater> from;
        // Each kind can be built from a surface of another kind, so the settings pass through this
        // constructor first and then through clone.
        if (kind == 0) from = std::make_unique<tWaterFlat>(source, iWater::HitFilter());
        if (kind == 1) from = std::make_unique<tWaterBump>(source, iWater::HitFilter());
        if (kind == 2) from = std::make_unique<tWaterSphere>(source, iWater::HitFilter());
        const std::unique_ptr<iWater> copy = from->clone();
        // Fatal, since the checks below go through the pointer.
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->getKind(), kind);
        EXPECT_EQ(copy->mpOwner, nullptr);
        EXPECT_EQ(copy->mQuality, 2);
        EXPECT_EQ(copy->mDrawLayer, 4);
        EXPECT_EQ(copy->mWaveStep, 3);
        EXPECT_EQ(copy->mTextureIds[iWater::TEXTURE_ENV], 77u);
        EXPECT_EQ(copy->mMaterial.mRimPower, 4.0f);
        EXPECT_EQ(copy->getSize(), Vec2(123.0f, 45.0f));
        EXPECT_EQ(copy->mWorld.getTranslation(), Vec3(1.0f, 2.0f, 3.0f));
        EXPECT_EQ(copy->mbEnabled, 1) << "the rest as constructed";
        EXPECT_EQ(copy->isSphere(), kind == 2);
        // These two belong to the sphere itself and must not be overwritten by the bump surface's
        // values when settings are copied.
        if (kind == 2) {
            EXPECT_EQ(copy->mShape, iEffectReceiver::SHAPE_ROUND);
            EXPECT_EQ(copy->mDrawPriority, iWater::kSpherePriority);
        }
    }
    WaterTestOddKind odd;
    // An unknown kind gives null, so callers of clone have to check the result.
    EXPECT_EQ(odd.clone(), nullptr);
}

TEST(WaterDrawChoiceTest, FeatureWordToProgram) {
    const struct {
        const char* mWhat;
        bool mbSphere;
        uint8_t mQuality;
        iWater::FEATURES_T mFeatures;
        // Matters only with a second environment: below 1e-5 it is left out, at 1 it takes the
        // place of the first, and in between both are used.
        float mBlend;
        // At -1 the alga is switched off even though its mask is set; -0.99999 is just enough to
        // keep it.
        float mAlgaOffset;
        const char* mPath;  // null: not drawn
        // Tells the caller to bind the second environment in place of the first. The program is
        // then the plain one, so the path alone would not show it.
        bool mbReplaces;
    } cases[] = {
        {"plain", false, 1, {}, 0.5f, 0.0f, "Shader/Other/Obj_Water.zkshd", false},
        {"quality 2 with a point light",
         false,
         2,
         {.mbPointLight = true},
         0.5f,
         0.0f,
         "Shader/Other/Obj_Water_Shadow_PointLight.zkshd",
         false},
        {"and a mask: no program",
         false,
         2,
         {.mbMask = true, .mbPointLight = true},
         0.5f,
         0.0f,
         nullptr,
         false},
        {"second environment",
         false,
         1,
         {.mbEnv2 = true},
         0.5f,
         0.0f,
         "Shader/Other/Obj_Water_DualEnv.zkshd",
         false},
        {"second environment equal to the first",
         false,
         1,
         {.mbEnv2 = true, .mbEnv2SameAsEnv = true},
         0.5f,
         0.0f,
         "Shader/Other/Obj_Water.zkshd",
         false},
        {"blend below 1e-5",
         false,
         1,
         {.mbEnv2 = true},
         0.000009f,
         0.0f,
         "Shader/Other/Obj_Water.zkshd",
         false},
        {"blend of 1 replaces the first",
         false,
         1,
         {.mbEnv2 = true},
         1.0f,
         0.0f,
         "Shader/Other/Obj_Water.zkshd",
         true},
        {"alga",
         false,
         2,
         {.mbAlgaMask = true},
         0.5f,
         -0.99999f,
         "Shader/Other/Obj_Water_Alga_Shadow.zkshd",
         false},
        {"alga switched off",
         false,
         1,
         {.mbAlgaMask = true},
         0.5f,
         -1.0f,
         "Shader/Other/Obj_Water.zkshd",
         false},
        {"alga with a mask: no program",
         false,
         1,
         {.mbMask = true, .mbAlgaMask = true},
         0.5f,
         0.0f,
         nullptr,
         false},
        {"sphere with a point light",
         true,
         1,
         {.mbPointLight = true},
         0.5f,
         0.0f,
         "Shader/Other/Obj_WaterSphere_PointLight.zkshd",
         false},
        {"shadowed sphere: no program", true, 2, {}, 0.5f, 0.0f, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        std::unique_ptr<iWater> water;
        if (c.mbSphere)
            water = std::make_unique<tWaterSphere>(nullptr, iWater::HitFilter());
        else
            water = std::make_unique<tWaterBump>(nullptr, iWater::HitFilter());
        // Quality 2 asks for the shadowed program, which exists for the grid but not for the
        // sphere.
        water->mQuality = c.mQuality;
        water->mMaterial.mEnvBlend = c.mBlend;
        water->mMaterial.mAlgaMaskOffset = c.mAlgaOffset;
        bool replaces = false;
        // The features and settings become one flag word, and the search needs an entry for that
        // exact combination. A mask with a point light has none and gives -1; the mask is not
        // dropped to find a near match.
        const int32_t index = iWater::findSurfaceProgram(water->computeFlags(c.mFeatures, &replaces));
        if (c.mPath) {
            // Fatal, because -1 would index before the start of the table.
            ASSERT_GE(index, 0);
            EXPECT_STREQ(iWater::kSurfacePrograms[index].mPath, c.mPath);
        } else {
            EXPECT_EQ(index, -1);
        }
        EXPECT_EQ(replaces, c.mbReplaces);
    }
    // No surface asks for reflections in screen space: those entries are never chosen.
    for (uint32_t i = 14; i < 28; ++i) EXPECT_NE(iWater::kSurfacePrograms[i].mFlags & iWater::FLAG_SSR, 0u);
}

TEST(WaterDrawChoiceTest, BlocksOfTheSurfaceAndTheWave) {
    tWaterBump water(nullptr, iWater::HitFilter());
    water.mWaveResolution = 128;
    water.setSize(Vec2(256.0f, 64.0f));
    float wave[iWater::kWaveBlockBytes / 4] = {};
    // A marker in a slot the fill must leave alone; the surface block below uses 7 in the same
    // way.
    wave[11] = 42.0f;
    water.fillWaveBlock(wave);
    // Offsets of one texel, 1 / 128, to the four neighbours that a wave step samples.
    EXPECT_FLOAT_EQ(wave[0], -1.0f / 128.0f);
    EXPECT_FLOAT_EQ(wave[2], 1.0f / 128.0f);
    EXPECT_FLOAT_EQ(wave[5], -1.0f / 128.0f);
    EXPECT_FLOAT_EQ(wave[7], 1.0f / 128.0f);
    // The first factor is the second plus 1, here and for the decay of 1 below. Both stay under 2
    // and 1, so a wave always loses a little height.
    EXPECT_FLOAT_EQ(wave[8], 1.9979f);
    EXPECT_FLOAT_EQ(wave[9], 0.9979f);
    EXPECT_FLOAT_EQ(wave[10], 0.4f);
    EXPECT_EQ(wave[11], 42.0f) << "not written";
    // The extent covered by one texel: 256 / 128 = 2 along the first axis and 64 / 128 = 0.5 along
    // the second.
    EXPECT_FLOAT_EQ(wave[12], 2.0f);
    EXPECT_FLOAT_EQ(wave[14], 0.5f);
    water.mWaveDecay = 1.0f;
    water.fillWaveBlock(wave);
    EXPECT_FLOAT_EQ(wave[8], 1.9999f);
    EXPECT_FLOAT_EQ(wave[9], 0.9999f);

    float block[iWater::kWaterBlockBytes / 4] = {};
    block[50] = 7.0f;
    water.mWaveHeight = 3.0f;
    water.mAlpha = 0.25f;
    water.setWorldMatrix(moved(Vec3(5.0f, 6.0f, 7.0f)));
    Vx::Matrix projection;
    // One scaled axis makes the two matrices easy to tell apart: 2 in the projection at float 0
    // becomes 0.5 in the inverse at float 16.
    projection.r0.x = 2.0f;
    water.fillWaterBlock(block, projection);
    EXPECT_EQ(block[0], 2.0f);
    EXPECT_EQ(block[16], 0.5f) << "the inverse";
    // The world matrix starts at float 32 and its translation row 12 floats later.
    EXPECT_EQ(block[32 + 12], 5.0f);
    EXPECT_EQ(block[32 + 14], 7.0f);
    EXPECT_EQ(block[48], 3.0f);
    EXPECT_EQ(block[49], 0.25f);
    EXPECT_EQ(block[50], 7.0f);
    tWaterFlat flat(nullptr, iWater::HitFilter());
    flat.mWaveHeight = 3.0f;
    // Fills the same array, where float 48 still holds 3 from the bump surface, so the 0 must have
    // been written.
    flat.fillWaterBlock(block, projection);
    EXPECT_EQ(block[48], 0.0f) << "a flat-only surface";
}

}  // namespace

/*
 * Checks how a path object turns a few control points into a triangle strip, and what it derives
 * from them: end point, bounds, ray hits, forces and JSON text. Most tests describe a path as JSON
 * members and let the fixture parse it, update its transform and hand it to a loaded stage, then
 * inspect the object or a freshly built strip. One test instead fills a path by hand and compares
 * its strip byte for byte with a slower reference written from the general curve functions. The
 * event and timer objects are created before the stage and outlive it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/stage/StageLoadFixture.h"

#include "event/sEvent.h"
#include "math/Color.h"
#include "math/Matrix.h"
#include "particle/iEffectReceiver.h"
#include "particle/sEffect.h"
#include "stage/cBgObjectPath.h"
#include "system/JsonGetters.h"
#include "system/sTimer.h"

namespace yoha::test {
namespace {

using tools::StageJson;
using tools::toObject;
using Vx::Vec3;
using RayResult = Vx::cResourceCollisionGrid::RAY_RESULT_T;
using Vertex = cBgObjectPath::VERTEX_T;

// Takes every hit of any kind near its plane at height 0.
class PathForceReceiver : public iEffectReceiver {
public:
    uint32_t getTypeId() const override { return 7; }
    // Only the path's own force kind gets a factor above zero, so hits of other kinds have no
    // weight here.
    float getKindFactor(uint32_t kind) const override {
        return kind == cBgObjectPath::kForceKind ? 1.0f : 0.0f;
    }
    // The receiver's plane is far larger than the test paths. Hit coordinates are relative to its
    // half size of 50000, which is why a point 300 units out lands at u 0.006.
    Vx::Vec2 getSize() const override { return {100000.0f, 100000.0f}; }
};

class cBgObjectPathTest : public StageLoadFixture {
protected:
    void SetUp() override {
        StageLoadFixture::SetUp();
        mEvents = std::make_unique<sEvent>();
        mTimer = std::make_unique<Vx::sTimer>();
        writeBgObjects(StageJson::object({}), {});
        mStage = loaded(makeStage());
    }
    void TearDown() override {
        // Released in the reverse order of SetUp, so the stage goes while the timer and the events
        // still exist, and before the base fixture is torn down.
        mStage.reset();
        mTimer.reset();
        mEvents.reset();
        StageLoadFixture::TearDown();
    }
    // Takes the inside of a JSON object, without its braces, and returns a path whose transform,
    // bounds and buffer are already up to date. The stage owns the object, so the reference must
    // not be used after TearDown.
    cBgObjectPath& path(const std::string& members) {
        auto made = iBgObject::create(*mStage, iBgObject::KIND_PATH);
        picojson::value value;
        const std::string text = "{" + members + "}";
        std::string error;
        Vx::jsonParse(value, text.data(), text.data() + text.size(), &error);
        EXPECT_TRUE(error.empty()) << error;
        made->readJson(value.get<picojson::object>(), {}, "Path.json");
        made->updateTransform();
        return static_cast<cBgObjectPath&>(*mStage->addObject(std::move(made)));
    }
    // Builds the "Point" member from "x,y,z" strings, leaving the other fields of each point at
    // their defaults. It adds no comma before or after itself, so callers that join it to other
    // members must supply one.
    static std::string points(const std::vector<std::string>& positions) {
        std::string text = "\"Point\":[";
        for (size_t i = 0; i < positions.size(); ++i)
            text += (i ? "," : "") + std::string("{\"mPosition\":\"") + positions[i] + "\"}";
        return text + "]";
    }
    static std::vector<Vertex> strip(const cBgObjectPath& p) {
        std::vector<Vertex> out;
        p.buildStrip(out);
        return out;
    }

    std::unique_ptr<sEvent> mEvents;
    std::unique_ptr<Vx::sTimer> mTimer;
    std::unique_ptr<tBg> mStage;
};

// The count is 2 * ((points - 1) * (segment - 1) + 1): 16 segments and 3 points give 2 * 31 = 62.
// One segment leaves just the first pair, however many points there are. With 2185 points the
// result is 65522, while 2186 would need 65552, more than 16 bits hold, and gives 0 with a
// warning. A single point gives 0 too, but silently, since it is not an error.
TEST_F(cBgObjectPathTest, VertexCountsAndTheirLimits) {
    struct Case {
        int32_t mSegment;
        size_t mPoints;
        uint32_t mCount;
        bool mWarns;
    };
    const Case cases[] = {
        {16, 2, 32, false},  {16, 3, 62, false},  {2, 2, 4, false}, {1, 5, 2, false},
        {16, 1, 0, false},   {0, 2, 0, true},     {-3, 2, 0, true}, {16, 2185, 65522, false},
        {16, 2186, 0, true}, {127, 300, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "segment " << c.mSegment << ", points " << c.mPoints);
        // Moves the start of the log window, so a warning from an earlier case cannot satisfy this
        // one.
        mark();
        EXPECT_EQ(cBgObjectPath::stripVertexCount(c.mSegment, c.mPoints), c.mCount);
        EXPECT_EQ(logSinceMark().find("out of range") != std::string::npos, c.mWarns);
    }
    // The default path, and what an object does with counts out of range: no strip, no buffer.
    cBgObjectPath& plain = path("");
    EXPECT_EQ(plain.getVertexCount(), 32u);
    EXPECT_NE(plain.getVertexBuffer(), nullptr);
    cBgObjectPath& zero = path(R"("mSegment":"0")");
    EXPECT_EQ(zero.getVertexCount(), 0u);
    EXPECT_EQ(zero.getVertexBuffer(), nullptr);
    EXPECT_EQ(path(R"("mSegment":"16",)" + points({"0,0,0", "0,0,-100", "0,0,-200"})).getVertexCount(), 62u);
}

TEST_F(cBgObjectPathTest, StripEndsFadeAndUSpansFollowTheWidth) {
    // Each point's width multiplies the path's default width of 100, giving 200 units. Colours are
    // written as ARGB, while the vertices store bytes in RGBA order, so 0x80 is expected in byte 3
    // and 0xFF in byte 0.
    const std::string twoWide =
        R"("mUvOffset":"0.5,0","mUvRepeat":"3,1","Point":[{"mWidth":"2","mColor":"0x80FF0000","mPosition":"0,0,0"},)"
        R"({"mWidth":"2","mColor":"0x80FF0000","mPosition":"0,0,-100"},)"
        R"({"mWidth":"2","mColor":"0x80FF0000","mPosition":"0,0,-200"}])";
    const std::vector<Vertex> plain = strip(path(twoWide));
    ASSERT_EQ(plain.size(), 62u);
    for (size_t i = 0; i < plain.size(); ++i) {
        // Each cross-section is a pair of vertices, so the first two and the last two form the
        // faded ends; their alpha is 0 while red and green stay as given.
        const bool end = i < 2 || i + 2 >= plain.size();
        EXPECT_EQ(plain[i].mColor[3], end ? 0 : 0x80) << "vertex " << i;
        EXPECT_EQ(plain[i].mColor[0], 0xFF);
        EXPECT_EQ(plain[i].mColor[1], 0);
        // Width 200: u spans the offset plus and minus the whole repeat.
        EXPECT_FLOAT_EQ(plain[i].mU, i % 2 == 0 ? 0.5f - 3.0f : 0.5f + 3.0f) << "vertex " << i;
    }
    // With the flag set, u spans half the repeat to each side whatever the width: 3 * 0.5 = 1.5,
    // against 3 * 100 * 0.01 = 3 without it.
    const std::vector<Vertex> fixed = strip(path(R"("PathFlag":"UvUFix,",)" + twoWide));
    for (size_t i = 0; i < fixed.size(); ++i)
        EXPECT_FLOAT_EQ(fixed[i].mU, i % 2 == 0 ? 0.5f - 1.5f : 0.5f + 1.5f) << "vertex " << i;
    // v runs with the length along the curve.
    EXPECT_FLOAT_EQ(plain.front().mV, 0.0f);
    // 200 units at 0.01 per unit give 2. The tolerance covers the rounding of a length summed from
    // many short steps.
    EXPECT_NEAR(plain.back().mV, 2.0f, 0.05f);
}

// The 60-byte records a small strip leaves in its array, field by field.
TEST_F(cBgObjectPathTest, VertexLayoutOfASmallStrip) {
    // Two segments and two points leave one step, hence two pairs. The half width is 25 and the
    // path sits at x 10, so the edges fall at -15 and 35.
    cBgObjectPath& p =
        path(R"("mSegment":"2","mWidth":"50","mPos":"10,0,0",)"
             R"("Point":[{"mColor":"0xFF102030","mPosition":"0,0,0"},{"mPosition":"0,0,-100"}])");
    const std::vector<Vertex> vertices = strip(p);
    ASSERT_EQ(vertices.size(), 4u);
    const auto* bytes = reinterpret_cast<const uint8_t*>(vertices.data());
    // Reads a float by byte offset, so the test pins the memory layout rather than the member
    // names: position at 0, normal at 12, side at 24, cross at 36, colour at 48, u at 52 and v at
    // 56. Copying with memcpy avoids reading bytes through a float pointer.
    auto f = [&](size_t vertex, size_t offset) {
        float v;
        std::memcpy(&v, bytes + vertex * 60 + offset, 4);
        return v;
    };
    // Pair 0 at the first point: a on the -side (x 10 - 25), b on the +side; side along +x.
    EXPECT_FLOAT_EQ(f(0, 0), -15.0f);
    EXPECT_FLOAT_EQ(f(1, 0), 35.0f);
    EXPECT_FLOAT_EQ(f(2, 8), -100.0f);
    EXPECT_FLOAT_EQ(f(0, 16), 1.0f) << "normal y";
    EXPECT_FLOAT_EQ(f(0, 24), 1.0f) << "side x";
    EXPECT_FLOAT_EQ(f(0, 44), 1.0f) << "side x normal = +z";
    EXPECT_EQ(bytes[48], 0x10);
    EXPECT_EQ(bytes[49], 0x20);
    EXPECT_EQ(bytes[50], 0x30);
    EXPECT_EQ(bytes[51], 0) << "first pair fades";
    EXPECT_FLOAT_EQ(f(0, 52), -0.25f) << "u: repeat 1 x half width 25 x 0.01";
    EXPECT_FLOAT_EQ(f(1, 52), 0.25f);
    EXPECT_FLOAT_EQ(f(2, 56), 1.0f) << "v after 100 units";
    EXPECT_EQ(p.getEndPoint(), Vec3(10, 0, -100));
    // The bounds enclose the widened strip in world space, not just the control points, which both
    // lie at x 10.
    EXPECT_EQ(p.mBounds.mMin, Vec3(-15, 0, -100));
    EXPECT_EQ(p.mBounds.mMax, Vec3(35, 0, 0));
}

// The strip written out with the general curve, blend and transform functions, pair by pair.
std::vector<Vertex> referenceStrip(const cBgObjectPath& p) {
    std::vector<Vertex> out;
    const size_t n = p.mPoints.size();
    const bool uFix = (p.mPathFlag & cBgObjectPath::PATH_FLAG_UV_U_FIX) != 0;
    float length = 0.0f;
    // Appends the left and right vertex of one cross-section. It adds to the running length, so
    // the calls must follow the order of the curve.
    auto pair = [&](const Vec3& at, Vec3 d, bool first, const Vec3& normal, uint32_t argb, uint8_t alpha,
                    float w, float c) {
        const float dl = Vec3::length(d);
        // Coincident samples have no direction; falling back to +x avoids dividing by a length
        // near zero.
        d = dl < 1e-5f ? Vec3(1, 0, 0) : Vec3(d.x / dl, d.y / dl, d.z / dl);
        const Vec3 s = Vec3::normalize(Vec3::cross(d, normal));
        // The distance is scaled by the texture rate at this sample before it is added, so a rate
        // of 2 makes v advance twice as fast from here on without shifting what came before.
        if (!first) length += dl * c;
        const float h = w * p.mWidth * 0.5f;
        const float range = uFix ? p.mUvRepeat.x * 0.5f : p.mUvRepeat.x * h * 0.01f;
        const Vec3 world = Vec3::transformNormal(normal, p.mMatrix);
        const Vec3 side = Vec3::transformNormal(s, p.mMatrix);
        // Taken from the transformed vectors, so it stays perpendicular to both even when the
        // matrix scales one axis more than the others.
        const Vec3 cross = Vec3::normalize(Vec3::cross(side, world));
        // The half width is applied before the transform, so the matrix's scale also widens the
        // strip.
        const Vec3 ends[2] = {Vec3::transform(at - s * h, p.mMatrix), Vec3::transform(at + s * h, p.mMatrix)};
        for (int k = 0; k < 2; ++k) {
            Vertex v{};
            const Vec3* fields[4] = {&ends[k], &world, &side, &cross};
            float* slots[4] = {v.mPosition, v.mNormal, v.mSide, v.mCross};
            for (int f = 0; f < 4; ++f) {
                slots[f][0] = fields[f]->x;
                slots[f][1] = fields[f]->y;
                slots[f][2] = fields[f]->z;
            }
            const uint8_t rgba[4] = {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                                     static_cast<uint8_t>(argb), alpha};
            std::memcpy(v.mColor, rgba, 4);
            v.mU = k == 0 ? p.mUvOffset.x - range : p.mUvOffset.x + range;
            v.mV = length * p.mUvRepeat.y * 0.01f + p.mUvOffset.y;
            out.push_back(v);
        }
    };
    const auto& first = p.mPoints[0];
    pair(first.mPosition, p.mPoints[1].mPosition - first.mPosition, true, first.mNormal, first.mColor, 0,
         first.mWidth, first.mTexcoord);
    Vec3 previous = first.mPosition;
    // The last sample of a span is the start of the next and is emitted once, so 16 segments mean
    // 15 steps per span.
    const int steps = p.mSegment - 1;
    for (size_t k = 0; k + 1 < n; ++k) {
        for (int j = 1; j <= steps; ++j) {
            const float t = static_cast<float>(k) + static_cast<float>(j) / static_cast<float>(steps);
            // At j == steps, t is a whole number and the sample belongs to the next point with f =
            // 0. At the end of the path t is n - 1, so both a and b become the last point.
            const size_t i = std::min(static_cast<size_t>(t), n - 1);
            const float f = t - static_cast<float>(i);
            const auto& a = p.mPoints[i];
            const auto& b = p.mPoints[std::min(i + 1, n - 1)];
            uint8_t mixed[4];
            // Blends the four bytes in memory order; the result is copied back in the same order,
            // so it is again a packed ARGB value.
            Vx::lerpColor(reinterpret_cast<const uint8_t*>(&a.mColor), mixed,
                          reinterpret_cast<const uint8_t*>(&b.mColor), f);
            uint32_t argb;
            std::memcpy(&argb, mixed, 4);
            const float g = (1.0f - f) * (1.0f - f);
            // Equals 1 - (1 - f)^8, so the texture rate moves almost entirely to the next point
            // early in the span: at f = 0.5 it is already 255/256 of the way. The grouping of the
            // products matters, as the results are compared bit by bit.
            const float ease = 1.0f - (g * g) * (g * g);
            // True just for the final sample of the final span, whose alpha is forced to 0 like
            // that of the first pair.
            const bool end = k + 2 == n && j == steps;
            const Vec3 at = p.getPathPosition(t);
            pair(at, at - previous, false, Vec3::slerp(a.mNormal, b.mNormal, f), argb,
                 end ? 0 : static_cast<uint8_t>(argb >> 24), p.getPathWidth(t),
                 a.mTexcoord + (b.mTexcoord - a.mTexcoord) * ease);
            previous = at;
        }
    }
    return out;
}

// Curves, twisting normals, colours, widths and texture rates under a turned and scaled
// transform: the strip holds exactly the values of the general functions.
TEST_F(cBgObjectPathTest, StripMatchesTheGeneralCurveBitForBit) {
    struct Case {
        int8_t mSegment;
        size_t mPoints;
        uint8_t mFlag;
    };
    // Long paths are built in runs of several spans: {5, 30} ends runs on whole groups of four
    // samples, {7, 30} and {16, 40} carry one to three samples into the next run; {1, 5} has
    // the first pair alone.
    const Case cases[] = {{16, 2, 0}, {16, 3, 1}, {2, 5, 0},  {7, 9, 1}, {16, 40, 0},
                          {127, 4, 0}, {5, 30, 1}, {7, 30, 0}, {1, 5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "segment " << int{c.mSegment} << ", points " << c.mPoints);
        // This path is filled by hand and updateTransform is not called, so buildStrip works with
        // the matrix assigned below.
        cBgObjectPath p;
        p.mSegment = c.mSegment;
        p.mPathFlag = c.mFlag;
        p.mWidth = 130.0f;
        p.mUvOffset = Vx::Vec2(0.25f, -0.5f);
        p.mUvRepeat = Vx::Vec2(1.5f, 3.0f);
        p.mPoints.assign(c.mPoints, cBgObjectPath::POINT_T());
        for (size_t i = 0; i < c.mPoints; ++i) {
            const float t = static_cast<float>(i);
            auto& point = p.mPoints[i];
            point.mPosition = Vec3(std::sin(t * 0.7f) * 230.0f, std::cos(t * 0.3f) * 40.0f, -t * 110.0f);
            // Every third point keeps the previous normal, so fixed and blended spans both occur.
            const float lean = static_cast<float>(i / 3 * 3 + (i % 3 == 2)) * 0.4f;
            // For points 0 to 5 the lean is 0, 0, 0.4, 1.2, 1.2 and 1.6, so the spans from 0 to 1
            // and from 3 to 4 hold one normal while the others turn.
            point.mNormal = Vec3::normalize(Vec3(std::sin(lean), 1.0f, std::cos(lean) * 0.3f));
            // Gives each point different channels, alpha included. The product exceeds 32 bits on
            // long paths and wraps, which is well defined for unsigned values.
            point.mColor = 0x10305070u * static_cast<uint32_t>(i + 3) ^ 0xFF0000FFu;
            point.mWidth = 0.5f + 0.37f * static_cast<float>(i % 4);
            point.mTexcoord = 1.0f + 0.6f * static_cast<float>(i % 3);
        }
        p.mMatrix = Vx::Matrix::fromEulerDegrees(Vec3(20.0f, 35.0f, -10.0f));
        // Stretches a single axis, so errors that an even scale would hide in the side and cross
        // vectors show up.
        p.mMatrix.r0 = p.mMatrix.r0 * 1.5f;
        p.mMatrix.r3 = Vx::Vec4(300.0f, -20.0f, 75.0f, 1.0f);
        const std::vector<Vertex> built = strip(p);
        const std::vector<Vertex> expected = referenceStrip(p);
        ASSERT_EQ(built.size(), expected.size());
        // Comparing bytes is stricter than comparing floats: even 0 and -0 differ. A change to the
        // order of operations in buildStrip can therefore fail here although the shape looks the
        // same.
        for (size_t i = 0; i < built.size(); ++i)
            ASSERT_EQ(std::memcmp(&built[i], &expected[i], sizeof(Vertex)), 0) << "vertex " << i;
    }
}

TEST_F(cBgObjectPathTest, FewerThanTwoPointsAndWritingBack) {
    // With one point there is no strip, and both the end point and the centre fall back to the
    // object's position, without adding the point's own 1,1,1.
    cBgObjectPath& single = path(R"("mPos":"5,6,7","Point":[{"mPosition":"1,1,1"}])");
    EXPECT_EQ(single.getVertexCount(), 0u);
    EXPECT_EQ(single.getVertexBuffer(), nullptr);
    EXPECT_EQ(single.getEndPoint(), Vec3(5, 6, 7));
    EXPECT_EQ(single.getBoundsCentre(), Vec3(5, 6, 7));

    mark();
    cBgObjectPath& p = path(R"("mWidth":"60","mBeginForce":"1,2",)"
                            R"("Point":[{"mPosition":"1.4,2.6,-3.5","mNormal":"0,0,1","mTexcoord":"0.5"},)"
                            R"(7,{"mPosition":"0,0,-100"}])");
    EXPECT_NE(logSinceMark().find("Path.json"), std::string::npos) << "a point that is no object is logged";
    ASSERT_EQ(p.mPoints.size(), 2u) << "and skipped";
    std::string out;
    p.writeJson(out, {});
    // Each coordinate becomes a whole number: 1.4 gives 1, 2.6 gives 3 and -3.5 gives -4. The
    // stored point holds the same values as the text.
    EXPECT_EQ(p.mPoints[0].mPosition, Vec3(1, 3, -4)) << "kept rounded";
    // Fields at their default are left out, so the second point keeps just its position. The order
    // of the keys is the writer's, not that of the input, and the comparison covers only the start
    // of the output.
    const std::string expected =
        "\t\t\t\"mWidth\"\t: \"60\",\n"
        "\t\t\t\"mBeginForce\"\t: \"1,2\",\n"
        "\t\t\t\"Point\":[\n"
        "\t\t\t\t{\n"
        "\t\t\t\t\t\"mTexcoord\"\t: \"0.5\",\n"
        "\t\t\t\t\t\"mNormal\"\t: \"0,0,1\",\n"
        "\t\t\t\t\t\"mPosition\"\t: \"1,3,-4\"\n"
        "\t\t\t\t},\n"
        "\t\t\t\t{\n"
        "\t\t\t\t\t\"mPosition\"\t: \"0,0,-100\"\n"
        "\t\t\t\t}\n"
        "\t\t\t],\n";
    EXPECT_EQ(out.substr(0, expected.size()), expected);

    std::string plain;
    path("").writeJson(plain, {});
    EXPECT_EQ(plain.find("Point"), std::string::npos) << "the two default points are left out";
    std::string empty;
    // An empty list has to be written out, because leaving the member away stands for the two
    // default points.
    path(R"("Point":[])").writeJson(empty, {});
    EXPECT_NE(empty.find("\"Point\":[\n\t\t\t],"), std::string::npos) << "no points is not the default";
}

TEST_F(cBgObjectPathTest, HitQuadsAreOneSided) {
    // At the default width of 100 the path reaches 50 units to each side, so x 10 is over the
    // first span and x 200 is well outside it.
    cBgObjectPath& p = path(points({"0,0,0", "0,0,-100", "100,0,-200"}));
    const Vec3 down(0, -1, 0), up(0, 1, 0);
    float distance = 0.0f;
    EXPECT_TRUE(p.hitTest(Vec3(10, 100, -50), down, 0.0f, &distance));
    EXPECT_FLOAT_EQ(distance, 100.0f);
    EXPECT_FALSE(p.hitTest(Vec3(10, -100, -50), up, 0.0f, &distance)) << "from below";
    EXPECT_FALSE(p.hitTest(Vec3(200, 100, -50), down, 0.0f, &distance)) << "beside it";
    RayResult result;
    // The ray starts 30 units above the midpoint of the slanted second span, which runs from
    // 0,0,-100 to 100,0,-200.
    ASSERT_TRUE(p.castRay(Vec3(50, 30, -150), down, 1000.0f, result));
    EXPECT_FLOAT_EQ(result.mDistance, 30.0f);
    EXPECT_EQ(result.mNormal, Vec3(0, 1, 0));
    EXPECT_EQ(result.mpObject, &p);
    RayResult fromBelow;
    EXPECT_FALSE(p.castRay(Vec3(50, -30, -150), up, 1000.0f, fromBelow));
}

TEST_F(cBgObjectPathTest, BeginAndEndForcesReachTheReceivers) {
    sEffect effects;
    PathForceReceiver receiver;
    effects.addReceiver(&receiver);
    // A begin range of 2 to 2 makes the first strength exact, while the end range of 0 to 5 can
    // only be checked by its limits. The path lies 10 units above the receiver's plane.
    cBgObjectPath& p = path(R"("mWidth":"80","mBeginForce":"2,2","mEndForce":"0,5","mPos":"0,10,0",)" +
                            points({"0,0,0", "300,0,0"}));
    p.update();
    // Takes the hits out of the receiver, so the count checked after the second update covers that
    // update alone. The begin force comes first, the end force second.
    const std::vector<RECEIVED_HIT_T> hits = receiver.takeHits();
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].mKind, cBgObjectPath::kForceKind);
    EXPECT_FLOAT_EQ(hits[0].mStrength, 2.0f);
    EXPECT_FLOAT_EQ(hits[0].mU, 0.0f) << "at the first point";
    EXPECT_FLOAT_EQ(hits[1].mU, 300.0f / 100000.0f * 2.0f) << "at the end point";
    EXPECT_GE(hits[1].mStrength, 0.0f);
    EXPECT_LE(hits[1].mStrength, 5.0f);

    p.mBeginForce.set(0.0f, 0.0f);
    p.mEndForce.set(0.0f, 0.0f);
    p.update();
    EXPECT_EQ(receiver.getHitCount(), 0u) << "unset ranges push nothing";
    // The receiver is destroyed before effects, being declared after it, so it has to be
    // unregistered first.
    effects.removeReceiver(&receiver);
}

TEST_F(cBgObjectPathTest, AMovedPathRebuildsItsBufferOnce) {
    cBgObjectPath& p = path(points({"0,0,0", "0,0,-100"}));
    const auto first = p.getVertexBuffer();
    ASSERT_NE(first, nullptr);
    p.updateTransform();
    EXPECT_EQ(p.getVertexBuffer(), first) << "no move, no rebuild";
    p.mPosition = Vec3(500, 0, 0);
    // Writing mPosition does not mark the path as changed; without the flag updateTransform would
    // keep the old buffer, as the call above shows.
    p.mbDirty = true;
    p.updateTransform();
    const auto moved = p.getVertexBuffer();
    EXPECT_NE(moved, first);
    p.updateTransform();
    EXPECT_EQ(p.getVertexBuffer(), moved);
    EXPECT_EQ(p.getEndPoint(), Vec3(500, 0, -100));

    // The clone is owned by the test and not added to the stage. It has no buffer until its own
    // updateTransform, and then one separate from the original's.
    std::unique_ptr<iBgObject> copy = p.clone();
    auto& twin = static_cast<cBgObjectPath&>(*copy);
    EXPECT_EQ(twin.getVertexBuffer(), nullptr) << "a clone builds its own";
    twin.updateTransform();
    EXPECT_NE(twin.getVertexBuffer(), nullptr);
    EXPECT_NE(twin.getVertexBuffer(), moved);
}

}  // namespace
}  // namespace yoha::test

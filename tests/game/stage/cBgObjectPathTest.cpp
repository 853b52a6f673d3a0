#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/stage/StageLoadFixture.h"

#include "event/sEvent.h"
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
    float getKindFactor(uint32_t kind) const override {
        return kind == cBgObjectPath::kForceKind ? 1.0f : 0.0f;
    }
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
        mStage.reset();
        mTimer.reset();
        mEvents.reset();
        StageLoadFixture::TearDown();
    }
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
    const std::string twoWide =
        R"("mUvOffset":"0.5,0","mUvRepeat":"3,1","Point":[{"mWidth":"2","mColor":"0x80FF0000","mPosition":"0,0,0"},)"
        R"({"mWidth":"2","mColor":"0x80FF0000","mPosition":"0,0,-100"},)"
        R"({"mWidth":"2","mColor":"0x80FF0000","mPosition":"0,0,-200"}])";
    const std::vector<Vertex> plain = strip(path(twoWide));
    ASSERT_EQ(plain.size(), 62u);
    for (size_t i = 0; i < plain.size(); ++i) {
        const bool end = i < 2 || i + 2 >= plain.size();
        EXPECT_EQ(plain[i].mColor[3], end ? 0 : 0x80) << "vertex " << i;
        EXPECT_EQ(plain[i].mColor[0], 0xFF);
        EXPECT_EQ(plain[i].mColor[1], 0);
        // Width 200: u spans the offset plus and minus the whole repeat.
        EXPECT_FLOAT_EQ(plain[i].mU, i % 2 == 0 ? 0.5f - 3.0f : 0.5f + 3.0f) << "vertex " << i;
    }
    const std::vector<Vertex> fixed = strip(path(R"("PathFlag":"UvUFix,",)" + twoWide));
    for (size_t i = 0; i < fixed.size(); ++i)
        EXPECT_FLOAT_EQ(fixed[i].mU, i % 2 == 0 ? 0.5f - 1.5f : 0.5f + 1.5f) << "vertex " << i;
    // v runs with the length along the curve.
    EXPECT_FLOAT_EQ(plain.front().mV, 0.0f);
    EXPECT_NEAR(plain.back().mV, 2.0f, 0.05f);
}

// The 60-byte records a small strip leaves in its array, field by field.
TEST_F(cBgObjectPathTest, VertexLayoutOfASmallStrip) {
    cBgObjectPath& p =
        path(R"("mSegment":"2","mWidth":"50","mPos":"10,0,0",)"
             R"("Point":[{"mColor":"0xFF102030","mPosition":"0,0,0"},{"mPosition":"0,0,-100"}])");
    const std::vector<Vertex> vertices = strip(p);
    ASSERT_EQ(vertices.size(), 4u);
    const auto* bytes = reinterpret_cast<const uint8_t*>(vertices.data());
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
    EXPECT_EQ(p.mBounds.mMin, Vec3(-15, 0, -100));
    EXPECT_EQ(p.mBounds.mMax, Vec3(35, 0, 0));
}

TEST_F(cBgObjectPathTest, FewerThanTwoPointsAndWritingBack) {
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
    EXPECT_EQ(p.mPoints[0].mPosition, Vec3(1, 3, -4)) << "kept rounded";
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
    path(R"("Point":[])").writeJson(empty, {});
    EXPECT_NE(empty.find("\"Point\":[\n\t\t\t],"), std::string::npos) << "no points is not the default";
}

TEST_F(cBgObjectPathTest, HitQuadsAreOneSided) {
    cBgObjectPath& p = path(points({"0,0,0", "0,0,-100", "100,0,-200"}));
    const Vec3 down(0, -1, 0), up(0, 1, 0);
    float distance = 0.0f;
    EXPECT_TRUE(p.hitTest(Vec3(10, 100, -50), down, 0.0f, &distance));
    EXPECT_FLOAT_EQ(distance, 100.0f);
    EXPECT_FALSE(p.hitTest(Vec3(10, -100, -50), up, 0.0f, &distance)) << "from below";
    EXPECT_FALSE(p.hitTest(Vec3(200, 100, -50), down, 0.0f, &distance)) << "beside it";
    RayResult result;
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
    cBgObjectPath& p = path(R"("mWidth":"80","mBeginForce":"2,2","mEndForce":"0,5","mPos":"0,10,0",)" +
                            points({"0,0,0", "300,0,0"}));
    p.update();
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
    effects.removeReceiver(&receiver);
}

TEST_F(cBgObjectPathTest, AMovedPathRebuildsItsBufferOnce) {
    cBgObjectPath& p = path(points({"0,0,0", "0,0,-100"}));
    const auto first = p.getVertexBuffer();
    ASSERT_NE(first, nullptr);
    p.updateTransform();
    EXPECT_EQ(p.getVertexBuffer(), first) << "no move, no rebuild";
    p.mPosition = Vec3(500, 0, 0);
    p.mbDirty = true;
    p.updateTransform();
    const auto moved = p.getVertexBuffer();
    EXPECT_NE(moved, first);
    p.updateTransform();
    EXPECT_EQ(p.getVertexBuffer(), moved);
    EXPECT_EQ(p.getEndPoint(), Vec3(500, 0, -100));

    std::unique_ptr<iBgObject> copy = p.clone();
    auto& twin = static_cast<cBgObjectPath&>(*copy);
    EXPECT_EQ(twin.getVertexBuffer(), nullptr) << "a clone builds its own";
    twin.updateTransform();
    EXPECT_NE(twin.getVertexBuffer(), nullptr);
    EXPECT_NE(twin.getVertexBuffer(), moved);
}

}  // namespace
}  // namespace yoha::test

/*
 * Checks that belt objects find their entry in the stage's belt point file, that their keys are
 * written and read back, and that a stage of several object kinds survives a round trip through
 * its JSON text. The first fixture puts a point file and three belts in place and loads the stage,
 * so its tests start from loaded objects. The second leaves the stage to its test, which writes
 * objects to text, loads that text and compares what the loaded objects write. In both, the point
 * file has to be resident before the stage is loaded.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/stage/StageLoadFixture.h"

#include "event/sEvent.h"
#include "file/cResourceBolbPoint.h"
#include "stage/cBgArea.h"
#include "stage/cBgObjectLayerBelt.h"
#include "stage/cBgObjectPath.h"
#include "stage/cBgObjectPlane.h"
#include "system/JsonGetters.h"
#include "system/sTimer.h"
#include "table/cBolbPointWriter.h"

namespace yoha::test {
namespace {

using tools::StageJson;
using tools::toObject;

// A stage whose belt point file holds belt 1 with cards and belt 2 with vertices only; the
// belt objects 1, 2 and 3 come from its BgObject.json.
class cBgObjectLayerBeltTest : public StageLoadFixture {
protected:
    // The order matters: the event system, the timer and the read callback for point files are in
    // place before the stage is loaded at the end, because loading builds the belts from them.
    void SetUp() override {
        StageLoadFixture::SetUp();
        mEvents = std::make_unique<sEvent>();
        mTimer = std::make_unique<Vx::sTimer>();
        // New belts take their seed from this time in whole milliseconds: 12.3456 s gives 12345,
        // with the rest cut off.
        mTimer->mTotalTime = 12.3456f;
        mFile->addReadCallback(new cFileReadCbBolbPoint);
        // Belt 1 has 4 vertices and 6 indices, belt 2 has 4 vertices and no index. Object 3 has no
        // entry here, so the three objects cover the three cases.
        const std::vector<uint8_t> file =
            tools::writeBolbPoint({tools::makeBolbBelt(1, 4, 6), tools::makeBolbBelt(2, 4, 0)});
        resident(std::string(kFolder) + "/LayerBeltPoint.bolb", std::string(file.begin(), file.end()));
        writeBgObjects(StageJson::object({}), {toObject({{"Type", "LayerBelt"}, {"mId", "1"}}),
                                               toObject({{"Type", "LayerBelt"}, {"mId", "2"}}),
                                               toObject({{"Type", "LayerBelt"}, {"mId", "3"}})});
        mStage = loaded(makeStage());
    }
    // The stage goes first, so that its objects are released while the timer and the event system
    // still exist.
    void TearDown() override {
        mStage.reset();
        mTimer.reset();
        mEvents.reset();
        StageLoadFixture::TearDown();
    }
    // Counts from 0 in load order, so belt(0) is the object with mId 1. The cast is unchecked and
    // relies on the stage holding belts alone.
    cBgObjectLayerBelt& belt(size_t i) { return static_cast<cBgObjectLayerBelt&>(*mStage->getObjects()[i]); }
    const cResourceBolbPoint& beltPoints() const { return *mStage->getArea()->getBeltPoints(); }

    std::unique_ptr<sEvent> mEvents;
    std::unique_ptr<Vx::sTimer> mTimer;
    std::unique_ptr<tBg> mStage;
};

TEST_F(cBgObjectLayerBeltTest, IndicesFindTheirEntries) {
    ASSERT_EQ(mStage->getObjects().size(), 3u);
    EXPECT_NE(belt(0).getVertexBuffer(), nullptr);
    EXPECT_NE(belt(0).getIndexBuffer(), nullptr);
    EXPECT_EQ(belt(1).getVertexBuffer(), nullptr) << "an entry without indices makes no buffers";
    EXPECT_EQ(belt(1).getIndexBuffer(), nullptr);
    EXPECT_EQ(belt(2).getVertexBuffer(), nullptr) << "no entry, nothing to draw";
    const cResourceBolbPoint::BELT_T* added = beltPoints().findBelt(3);
    ASSERT_NE(added, nullptr) << "the stage's data gained an empty entry";
    EXPECT_TRUE(added->mVertices.empty());
    EXPECT_TRUE(added->mIndices.empty());
    EXPECT_EQ(beltPoints().getBelts().size(), 3u);
    EXPECT_EQ(mStage->getRegistration(cBgObjectLayerBelt::kBeltList).size(), 3u);

    // The loaded file itself keeps its two entries for the next load of the stage.
    const Vx::cFileContents* entry = mFile->find(std::string(kFolder) + "/LayerBeltPoint.bolb");
    ASSERT_NE(entry, nullptr);
    // Three entries in the stage against two here show that the stage works on its own copy of the
    // file's data.
    EXPECT_EQ(entry->getResource<cResourceBolbPoint>()->getBelts().size(), 2u);

    // A new index looks again.
    belt(2).setIndex(1);
    // Belt 3 now uses entry 1, whose 6 indices are enough to make buffers.
    EXPECT_NE(belt(2).getIndexBuffer(), nullptr);
}

TEST_F(cBgObjectLayerBeltTest, KeysWrittenAndReadBack) {
    std::string fresh;
    belt(0).writeJson(fresh, {});
    // Position 0 means that the seed is the very first text written. It appears even on an
    // untouched belt, since it comes from the clock and has no fixed default to leave out.
    EXPECT_EQ(fresh.find("\t\t\t\"mRandomSeed\"\t: \"12345\",\n"), 0u) << fresh;
    for (const char* key : {"KeepOut", "mLineInterval", "mNFCurve", "mHeight", "mAmplitude", "mSlant",
                            "Texture", "mUvRepeat", "mWindBending", "mWindCycle"})
        EXPECT_EQ(fresh.find(key), std::string::npos) << key << " is left out at its default";

    cBgObjectLayerBelt& b = belt(1);
    picojson::value value;
    // The values differ from the defaults so that they are written again. The empty second circle
    // shows what a circle holds when no key is given.
    const std::string text =
        R"({"KeepOut":[{"mPosition":"10.4,-20.6","mRadius":"30"},{}],"mLineInterval":"50,20","mNFCurve":"2",)"
        R"("mHeight":"10,20","mAmplitude":"0.5","mSlant":"5,6","mUvRepeat":"2","mWindBending":"0.25",)"
        R"("mWindCycle":"3","mRandomSeed":"0x10"})";
    std::string error;
    Vx::jsonParse(value, text.data(), text.data() + text.size(), &error);
    b.readJson(value.get<picojson::object>(), {}, "test");
    ASSERT_EQ(b.mKeepOut.size(), 2u);
    EXPECT_FLOAT_EQ(b.mKeepOut[1].mRadius, 100.0f) << "a circle starts at radius 100";
    EXPECT_EQ(b.mRandomSeed, 16u);
    std::string out;
    b.writeJson(out, {});
    // Rounding goes to the nearest whole number: 10.4 becomes 10 and -20.6 becomes -21, where
    // cutting off would give -20.
    EXPECT_EQ(b.mKeepOut[0].mPosition, Vx::Vec2(10, -21)) << "kept rounded";
    const std::string expected =
        "\t\t\t\"KeepOut\":[\n"
        "\t\t\t\t{\n"
        "\t\t\t\t\t\"mPosition\"\t: \"10,-21\",\n"
        "\t\t\t\t\t\"mRadius\"\t: \"30\"\n"
        "\t\t\t\t},\n"
        "\t\t\t\t{\n"
        "\t\t\t\t\t\"mPosition\"\t: \"0,0\",\n"
        "\t\t\t\t\t\"mRadius\"\t: \"100\"\n"
        "\t\t\t\t}\n"
        "\t\t\t],\n"
        "\t\t\t\"mLineInterval\"\t: \"50,20\",\n"
        "\t\t\t\"mNFCurve\"\t: \"2\",\n"
        "\t\t\t\"mHeight\"\t: \"10,20\",\n"
        "\t\t\t\"mAmplitude\"\t: \"0.5\",\n"
        "\t\t\t\"mSlant\"\t: \"5,6\",\n"
        "\t\t\t\"mUvRepeat\"\t: \"2\",\n"
        "\t\t\t\"mWindBending\"\t: \"0.25\",\n"
        "\t\t\t\"mWindCycle\"\t: \"3\",\n"
        "\t\t\t\"mRandomSeed\"\t: \"16\",\n";
    // Compares the start of the text alone, because further keys follow. The order of the keys is
    // part of the check, and the seed read as 0x10 comes back in decimal as 16.
    EXPECT_EQ(out.substr(0, expected.size()), expected);

    // A clone takes a fresh seed and leaves circles and cards behind.
    mTimer->mTotalTime = 2.0f;
    // The clone's seed comes from the clock as for a new belt, 2.0 s giving 2000, and not from the
    // 16 held by the original. The wind cycle is copied.
    std::unique_ptr<iBgObject> copy = b.clone();
    auto& twin = static_cast<cBgObjectLayerBelt&>(*copy);
    EXPECT_EQ(twin.mRandomSeed, 2000u);
    EXPECT_TRUE(twin.mKeepOut.empty());
    EXPECT_FLOAT_EQ(twin.mWindCycle, 3.0f);
}

TEST_F(cBgObjectLayerBeltTest, GrassSetUpOfTheDraw) {
    cBgObjectLayerBelt& b = belt(0);
    // Two wind values are set to show that the draw set-up reads them from the belt. The other
    // expected numbers are what this belt gives with no further keys.
    b.mWindBending = 0.75f;
    b.mWindCycle = 4.0f;
    const cBgGrass::SHADER_SETUP_T setup = b.getShaderSetup();
    EXPECT_EQ(setup.mRow, 1);
    EXPECT_EQ(setup.mTextureId, 0u);
    EXPECT_FLOAT_EQ(setup.mSizeX, 30.0f);
    EXPECT_FLOAT_EQ(setup.mSizeY, 60.0f);
    EXPECT_FLOAT_EQ(setup.mWindBending, 0.75f);
    EXPECT_FLOAT_EQ(setup.mWindCycle, 4.0f);
    EXPECT_EQ(setup.mUvSegmentA, 1);
    EXPECT_EQ(setup.mUvSegmentB, 1);
}

// A stage of a water plane, a road and a belt whose cards come from a point file loads
// through the stage loader, and each object writes back the text it was read from.
class StageKindsLoadTest : public StageLoadFixture {
protected:
    // Releases the stage before the event system, as in the fixture above.
    void TearDown() override {
        mStage.reset();
        mEvents.reset();
        StageLoadFixture::TearDown();
    }
    // writeJson appends an object's members without the outer braces, so they are added here to
    // give a block that can stand in the BgObject list.
    static std::string written(iBgObject& object) {
        std::string text = "{\n";
        object.writeJson(text, {});
        return text + "}\n";
    }
    // Made together with the fixture, so it exists before the test body builds its first object.
    std::unique_ptr<sEvent> mEvents = std::make_unique<sEvent>();
    std::unique_ptr<tBg> mStage;
};

TEST_F(StageKindsLoadTest, WaterRoadAndBeltLoadAndWriteBackUnchanged) {
    std::vector<std::string> texts;
    {
        // The source objects live in inner blocks and are gone before the stage is loaded, so the
        // text is all that passes on to it.
        cBgObjectPlane water;
        water.mIndex = 0;
        water.mScale = Vx::Vec3(4.0f, 1.0f, 4.0f);
        picojson::value block;
        std::string error;
        const std::string flat = R"({"WaterFlat":[{}]})";
        Vx::jsonParse(block, flat.data(), flat.data() + flat.size(), &error);
        water.mWater.readJson(block.get<picojson::object>());
        ASSERT_NE(water.mWater.getWater(), nullptr);
        water.updateTransform();  // the water takes its size from the plane
        texts.push_back(written(water));
    }
    {
        cBgObjectPath road;
        road.mIndex = 1;
        road.mWidth = 120.0f;
        // Point 0 keeps its default values, so the round trip covers untouched points as well as
        // changed ones.
        road.mPoints.assign(3, cBgObjectPath::POINT_T());
        road.mPoints[1].mPosition = Vx::Vec3(50.0f, 0.0f, -200.0f);
        road.mPoints[2].mPosition = Vx::Vec3(0.0f, 0.0f, -400.0f);
        road.mPoints[2].mColor = 0xFF808080u;
        texts.push_back(written(road));
    }
    {
        cBgObjectLayerBelt belt;
        // This number also selects the belt's entry, so the point file below carries a belt 2.
        // Without a match the belt would have no index buffer.
        belt.mIndex = 2;
        belt.mPosition = Vx::Vec3(0.0f, 0.0f, -600.0f);
        belt.mKeepOut = {{Vx::Vec2(10.0f, 0.0f), 40.0f}};
        belt.mRandomSeed = 77;
        texts.push_back(written(belt));
    }
    mFile->addReadCallback(new cFileReadCbBolbPoint);
    const std::vector<uint8_t> points = tools::writeBolbPoint({tools::makeBolbBelt(2, 6, 12)});
    resident(std::string(kFolder) + "/LayerBeltPoint.bolb", std::string(points.begin(), points.end()));
    // The order of the texts decides the order of the loaded objects, and the casts below depend
    // on it: plane, road, belt.
    writeStageFile("BgObject.json",
                   "{\"Info\":{},\"BgObject\":[" + texts[0] + "," + texts[1] + "," + texts[2] + "]}");
    mStage = loaded(makeStage());

    const auto& objects = mStage->getObjects();
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_NE(static_cast<cBgObjectPlane&>(*objects[0]).mWater.getWater(), nullptr);
    EXPECT_EQ(static_cast<cBgObjectPath&>(*objects[1]).getVertexCount(), 62u);
    EXPECT_NE(static_cast<cBgObjectLayerBelt&>(*objects[2]).getIndexBuffer(), nullptr);
    // Comparing whole texts also catches a key that is lost, added or moved on the way through the
    // loader.
    for (size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(written(*objects[i]), texts[i]) << "object " << i;
}

}  // namespace
}  // namespace yoha::test

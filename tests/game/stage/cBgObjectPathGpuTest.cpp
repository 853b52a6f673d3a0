// Path strips and layer belts on Mesa offscreen: drawn through the renderer's opaque layer,
// they cover pixels of the scene.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "../render/ModelShaderGpuFixture.h"
#include "device/Draw.h"
#include "device/RenderTarget.h"
#include "event/sEvent.h"
#include "file/cResourceBolbPoint.h"
#include "graphics/cDrawList.h"
#include "graphics/tCamera.h"
#include "stage/cBgArea.h"
#include "stage/cBgDatabase.h"
#include "stage/cBgGrass.h"
#include "stage/cBgObjectLayerBelt.h"
#include "stage/cBgObjectPath.h"
#include "stage/cBgObjectPlane.h"
#include "stage/tBg.h"
#include "system/JsonGetters.h"
#include "table/cBolbPointWriter.h"

namespace yoha::test {
namespace {

using Vx::Vec3;

// Packed as ARGB, so a cleared pixel reads back from the RGBA copy as bytes 0, 0, 255, the pattern
// drawnPixels counts as background.
constexpr uint32_t kClear = 0xFF0000FFu;  // blue
constexpr uint8_t kLayer = 2;

class cBgObjectPathGpu : public ModelShaderGpuFixture {
protected:
    void SetUp() override {
        ModelShaderGpuFixture::SetUp();
        mRegistry->setSceneBinder([this](const Vx::sShader::SCENE_T& scene) { mGame->setupScene(scene); });
        mRenderer->mClearColor = kClear;
        mCamera = std::make_unique<Vx::tCamera>(0);
        mCamera->mPosition = Vec3(0.0f, 400.0f, 300.0f);
        mCamera->mTarget = Vec3(0.0f, 0.0f, -100.0f);
        mCamera->updateMatrices();
    }
    void TearDown() override {
        mCamera.reset();
        // Runs after each test, although only the belt test creates these shaders.
        cBgGrass::releaseShaders();
        ModelShaderGpuFixture::TearDown();
    }
    // The draw list hands the object back as void*, so the stored pointer must be an iBgObject*,
    // as drawnPixels passes; a pointer to a derived class could hold a different address.
    static void drawObject(void* object) { static_cast<iBgObject*>(object)->draw(kLayer); }
    // Draws one object through the list of kLayer and counts the pixels that no longer show the
    // clear colour. The list gets a bare pointer, so the object must live until render() has
    // returned.
    int drawnPixels(iBgObject& object) {
        mRenderer->getDrawList(kLayer).add(0, 0xFFFFFFFFu, &drawObject, &object);
        mRenderer->render();
        auto rgba8 = Zarnik::createRenderTarget(64, 64, 0, 7, 1, 1);
        Zarnik::blit(rgba8.get(), 64, 64, *mRenderer->getSceneTarget(), 4);
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(rgba8->readPixels(bytes));
        int covered = 0;
        for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
            // Allows eight levels of rounding per channel and ignores alpha: 0, 0, 250 still
            // counts as background, while 0, 0, 240 counts as covered. An object drawn in nearly
            // pure blue would be missed.
            if (!(bytes[i] < 8 && bytes[i + 1] < 8 && bytes[i + 2] > 247)) ++covered;
        }
        return covered;
    }

    std::unique_ptr<Vx::tCamera> mCamera;
};

// A road of three points with upward normals, seen from above.
void layRoad(cBgObjectPath& path) {
    path.mWidth = 150.0f;
    path.mPoints.assign(3, cBgObjectPath::POINT_T());
    path.mPoints[1].mPosition = Vec3(20.0f, 0.0f, -100.0f);
    path.mPoints[2].mPosition = Vec3(0.0f, 0.0f, -250.0f);
    // The points were written directly, so the flag has to be set by hand for updateTransform to
    // build the strip from them.
    path.mbDirty = true;
    path.updateTransform();
}

TEST_F(cBgObjectPathGpu, APathStripCoversPixels) {
    cBgObjectPath path;
    layRoad(path);
    // Two spans of 15 steps each plus the first pair make 31 pairs, so 62 vertices.
    ASSERT_EQ(path.getVertexCount(), 62u);
    EXPECT_GT(drawnPixels(path), 100);
}

// A plain plane draws in the opaque layers; a zone marker only in the translucent ones, and a
// plane that carries water leaves its drawing to the water.
TEST_F(cBgObjectPathGpu, PlanesDrawInTheirLayersOnly) {
    struct Case {
        const char* mName;
        uint32_t mAttribute;
        bool mWater;
        bool mDrawn;
    };
    const Case cases[] = {
        {"plain", 0, false, true},
        {"zone", iBgObject::ATTR_BG_MAT, false, false},
        {"water", 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        cBgObjectPlane plane;
        plane.mAttribute = c.mAttribute;
        plane.mPosition = Vec3(0.0f, 0.0f, -100.0f);
        if (c.mWater) {
            picojson::value block;
            std::string error;
            const std::string flat = R"({"WaterFlat":[{}]})";
            Vx::jsonParse(block, flat.data(), flat.data() + flat.size(), &error);
            plane.mWater.readJson(block.get<picojson::object>());
            // Makes sure the block really produced water, so that the zero pixels expected below
            // come from the case under test.
            ASSERT_NE(plane.mWater.getWater(), nullptr);
        }
        plane.updateTransform();
        const int pixels = drawnPixels(plane);
        if (c.mDrawn) {
            EXPECT_GT(pixels, 100);
        } else {
            EXPECT_EQ(pixels, 0);
        }
    }
}

TEST_F(cBgObjectPathGpu, ABeltFromAPointFileCoversPixels) {
    // The belt's cards: a road strip's vertices, indexed as triangles.
    cBgObjectPath road;
    layRoad(road);
    std::vector<cBgObjectPath::VERTEX_T> strip;
    road.buildStrip(strip);
    tools::BolbBelt cards;
    cards.mId = 5;
    cards.mVertices.resize(strip.size() * sizeof(cBgObjectPath::VERTEX_T));
    std::memcpy(cards.mVertices.data(), strip.data(), cards.mVertices.size());
    // Turns the strip into a triangle list: 62 vertices give 60 triangles and 180 indices. Odd
    // triangles keep the strip's order, so the winding alternates from one to the next.
    for (size_t i = 0; i + 2 < strip.size(); ++i) {
        for (size_t k : {i, i + 1, i + 2}) cards.mIndices.push_back(static_cast<uint16_t>(k));
    }
    const std::vector<uint8_t> file = tools::writeBolbPoint({cards});

    cBgGrass::createShaders();
    sEvent events;
    cBgDatabase database("Belts", "Belts");
    tBg stage(database);
    stage.getArea()->setBeltPoints(new cResourceBolbPoint(file.data(), file.size()), true);
    auto belt = iBgObject::create(stage, iBgObject::KIND_LAYER_BELT);
    // Must equal the mId of the cards written above and be set before updateTransform; the index
    // buffer check then shows that the belt found its points.
    belt->setIndex(5);
    belt->updateTransform();
    ASSERT_NE(static_cast<cBgObjectLayerBelt&>(*belt).getIndexBuffer(), nullptr);
    EXPECT_GT(drawnPixels(*belt), 100);
}

}  // namespace
}  // namespace yoha::test

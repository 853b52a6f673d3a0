// The talk marker over a character on Mesa offscreen: the renderer's frame with the marker's
// callback in the scene's translucent list, read back.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../render/ModelShaderGpuFixture.h"
#include "character/cChrDatabase.h"
#include "character/cChrTarget.h"
#include "character/tCharacter.h"
#include "device/Draw.h"
#include "device/RenderTarget.h"
#include "file/cFileContents.h"
#include "graphics/cTexture.h"
#include "graphics/tCamera.h"
#include "texture/TexturePack.h"

namespace yoha::test {
namespace {

using Vx::Vec3;

// Both the readback picture and the viewport given to projectToScreen have this side, so a
// projected point indexes the bytes without scaling.
constexpr int kSide = 64;
constexpr uint32_t kClear = 0xFF0000FFu;  // blue
// Magenta differs from the blue clear colour by its red channel, which is what isMarker and
// markerPixels tell them apart by.
constexpr uint8_t kMarkerColour[4] = {255, 0, 255, 255};

// Draws one event's marker into a small picture. The character stands at x -30, off the middle, so
// a marker drawn at the origin or mirrored to x 30 fails the checks.
class ChrStageEventGpu : public ModelShaderGpuFixture {
protected:
    void SetUp() override {
        ModelShaderGpuFixture::SetUp();
        mRenderer->mClearColor = kClear;
        // Level with the marker, facing it from 150 units.
        mCamera = std::make_unique<Vx::tCamera>(0);
        mCamera->mPosition = Vec3(0.0f, 100.0f, 150.0f);
        mCamera->mTarget = Vec3(0.0f, 100.0f, 0.0f);
        // Comes after position and target are set, since screen() later projects with these
        // matrices.
        mCamera->updateMatrices();
        mCharacter.setPosition(Vec3(-30.0f, 0.0f, 0.0f));
        // The head at 100 puts the marker's centre at 100 + 15 = 115.
        mCharacter.mHeight = 100.0f;
        mEvent.mOwner = &mCharacter;
        mEvent.mFlags = cChrStageEvent::FLAG_MARKER;
    }
    void TearDown() override {
        mCamera.reset();
        mTexture.reset();  // deletes the registered textures
        ModelShaderGpuFixture::TearDown();
    }


    // One frame with the marker queued as the character's draw queues it.
    std::vector<uint8_t> frameWithMarker() {
        // The event is passed by address, so what a test changes in it or in its owner beforehand
        // shows in this frame.
        mRenderer->addDraw(3, 0x1000, mCamera->getCameraMask(), &cChrStageEvent::drawMarker, &mEvent);
        mRenderer->render();
        // Copying the scene into this target gives readPixels the four bytes per pixel that the
        // helpers below count on.
        auto rgba8 = Zarnik::createRenderTarget(kSide, kSide, 0, 7, 1, 1);
        Zarnik::blit(rgba8.get(), kSide, kSide, *mRenderer->getSceneTarget(), 4);
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(rgba8->readPixels(bytes));
        return bytes;
    }
    Vec3 screen(const Vec3& at) const {
        return Vx::projectToScreen(at, float(kSide), float(kSide), mCamera->getProjectionMatrix(),
                                   mCamera->getViewMatrix());
    }
    // Fractions are cut off: a point at (20.7, 31.2) reads pixel (20, 31), at byte (31 * 64 + 20)
    // * 4 = 8016. The point must lie within the picture.
    static bool isMarker(const std::vector<uint8_t>& bytes, const Vec3& s) {
        const uint8_t* p = &bytes[(static_cast<size_t>(s.y) * kSide + static_cast<size_t>(s.x)) * 4];
        return p[0] > 200 && p[1] < 40 && p[2] > 200;
    }
    static int markerPixels(const std::vector<uint8_t>& bytes) {
        int n = 0;
        for (size_t i = 0; i + 3 < bytes.size(); i += 4)
            n += bytes[i] > 200 && bytes[i + 1] < 40 && bytes[i + 2] > 200 ? 1 : 0;
        return n;
    }

    std::unique_ptr<Vx::tCamera> mCamera;
    tCharacter mCharacter;
    // Declared after mCharacter, which it points to, so it is destroyed first.
    cChrStageEvent mEvent;
};

// The marker is a camera-facing square of 30 units whose centre stands 15 above the head;
// sitting, the head is the database's sitting height.
TEST_F(ChrStageEventGpu, TheMarkerStandsAboveTheHeadFacingTheCamera) {
    addTexture("Hud/Icon/Marker/General.zktex", kMarkerColour);
    const std::vector<uint8_t> standing = frameWithMarker();
    // The square covers x -45 to -15 and y 100 to 130. The corner probe at (-18, 127) is 3 units
    // inside, and the probes at y 95 and x -10 are 5 units outside.
    EXPECT_TRUE(isMarker(standing, screen(Vec3(-30.0f, 115.0f, 0.0f)))) << "its centre";
    EXPECT_TRUE(isMarker(standing, screen(Vec3(-30.0f + 12.0f, 115.0f + 12.0f, 0.0f)))) << "inside a corner";
    EXPECT_FALSE(isMarker(standing, screen(Vec3(-30.0f, 115.0f - 20.0f, 0.0f)))) << "below its lower edge";
    EXPECT_FALSE(isMarker(standing, screen(Vec3(-30.0f + 20.0f, 115.0f, 0.0f)))) << "right of its edge";
    EXPECT_FALSE(isMarker(standing, screen(Vec3(30.0f, 115.0f, 0.0f)))) << "where no character stands";
    // About 30 x 30 units of 150 at the camera's distance, so a few dozen pixels.
    const int area = markerPixels(standing);
    // The bounds match squares of about 5.5 and 20 pixels a side, so a speck fails as well as a
    // marker that fills the picture.
    EXPECT_GT(area, 30);
    EXPECT_LT(area, 400);

    cChrDatabase database("Villager", Vx::cPath("Character/Npc/Villager.json"));
    // Sitting moves the centre to 40 + 15 = 55, and the standing place at 115 must then be empty.
    database.mHeightSit = 40;
    mCharacter.mDatabase = &database;
    mCharacter.setFlag(1, tCharacter::ACT_FLAG_SIT);
    const std::vector<uint8_t> sitting = frameWithMarker();
    EXPECT_TRUE(isMarker(sitting, screen(Vec3(-30.0f, 55.0f, 0.0f)))) << "over the sitting head";
    EXPECT_FALSE(isMarker(sitting, screen(Vec3(-30.0f, 115.0f, 0.0f))));
    // The database is local to this test while the character belongs to the fixture and outlives
    // it.
    mCharacter.mDatabase = nullptr;
}

TEST_F(ChrStageEventGpu, NothingIsDrawnWithoutTheMarkerTextureOrAnOwner) {
    EXPECT_EQ(markerPixels(frameWithMarker()), 0);
    // A count of 0 would also come from an empty buffer, so this frame is checked for the clear
    // colour too.
    const std::vector<uint8_t> clear = frameWithMarker();
    const Vec3 centre = screen(Vec3(-30.0f, 115.0f, 0.0f));
    const uint8_t* p = &clear[(static_cast<size_t>(centre.y) * kSide + static_cast<size_t>(centre.x)) * 4];
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 255) << "the clear colour where the marker would stand";

    // With the texture now present, the missing owner is the one reason left for drawing nothing.
    addTexture("Hud/Icon/Marker/General.zktex", kMarkerColour);
    mEvent.mOwner = nullptr;
    EXPECT_EQ(markerPixels(frameWithMarker()), 0);
}

}  // namespace
}  // namespace yoha::test

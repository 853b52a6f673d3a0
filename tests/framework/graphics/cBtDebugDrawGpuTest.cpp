/*
 * Feeds a Bullet collision world and single debug calls to the debug drawer and checks what it
 * collects: lines, contact lines, log text and print commands. A hook on the graphics object
 * records the draw entries instead of a picture being inspected. Graphics are started by start()
 * and not in SetUp, because the render height differs between tests, so each test calls it before
 * using the drawer or making a camera.
 */
#include "graphics/cBtDebugDraw.h"

#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../device/GpuFixture.h"
#include "GraphicsManagers.h"
#include "graphics/sGraphics.h"
#include "graphics/sPrint.h"
#include "graphics/tCamera.h"
#include "system/sLogger.h"

namespace {

// A collision world holding one box, and the draw entries the drawer adds.
class cBtDebugDrawGpu : public yoha::test::GpuFixture {
protected:
    // Runs in reverse order of creation. The box leaves the world before the world dies, and the
    // world goes before the broadphase, dispatcher and configuration it points to. It must also
    // work when start() was not called since the last teardown, hence the test of mWorld.
    void TearDown() override {
        mCamera.reset();
        if (mWorld) mWorld->removeCollisionObject(&mBox);
        mWorld.reset();
        mBroadphase.reset();
        mDispatcher.reset();
        mCollision.reset();
        yoha::test::destroyGraphicsManagers();
        mLogger.reset();
        GpuFixture::TearDown();
    }
    void start(int32_t height) {
        mLogger = std::make_unique<Vx::sLogger>("T");
        Vx::initGraphics(64, height);
        // The hook stores layer, priority and mask but drops the callback, so the tests see that a
        // draw was requested without running it.
        Vx::sGraphics::get()->setAddHook(
            [this](uint8_t layer, uint16_t priority, uint32_t mask, Vx::cDrawList::Callback, void*) {
                mEntries.push_back({layer, priority, mask});
                return true;
            });
        mCollision = std::make_unique<btDefaultCollisionConfiguration>();
        mDispatcher = std::make_unique<btCollisionDispatcher>(mCollision.get());
        mBroadphase = std::make_unique<btDbvtBroadphase>();
        mWorld = std::make_unique<btCollisionWorld>(mDispatcher.get(), mBroadphase.get(), mCollision.get());
        // The shape has to be set first, since Bullet asks it for its bounds while adding the
        // object.
        mBox.setCollisionShape(&mShape);
        mWorld->addCollisionObject(&mBox);
    }
    std::string log() const {
        std::ifstream in(mLogger->getLogPath());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    struct ENTRY_T {
        uint8_t mLayer;
        uint16_t mPriority;
        uint32_t mMask;
    };
    std::unique_ptr<Vx::sLogger> mLogger;
    std::unique_ptr<btDefaultCollisionConfiguration> mCollision;
    std::unique_ptr<btCollisionDispatcher> mDispatcher;
    std::unique_ptr<btDbvtBroadphase> mBroadphase;
    std::unique_ptr<btCollisionWorld> mWorld;
    // Bullet takes half extents, so the edges are 2, 4 and 6 long, the lengths the first test
    // accepts.
    btBoxShape mShape{btVector3(1, 2, 3)};
    btCollisionObject mBox;
    std::unique_ptr<Vx::tCamera> mCamera;
    // Grows over all frames of a test and is not cleared between them.
    std::vector<ENTRY_T> mEntries;
};

TEST_F(cBtDebugDrawGpu, ABoxDrawsItsTwelveEdgesOnlyWhileEnabled) {
    start(720);
    Vx::cBtDebugDraw drawer;
    // A sum of Bullet's mode bits: 2048 + 128 + 64 + 8 + 4 + 1. The bounding box bit, 2, is
    // absent, so a box yields its own twelve edges and no second set around it.
    EXPECT_EQ(drawer.getDebugMode(), 2253);
    drawer.drawWorld(mWorld.get());
    EXPECT_TRUE(drawer.getLines().empty());
    EXPECT_TRUE(mEntries.empty());

    drawer.mbEnabled = 1;
    drawer.drawWorld(mWorld.get());
    ASSERT_EQ(drawer.getLines().size(), 12u);
    for (const auto& line : drawer.getLines()) {
        const Vx::Vec3 d = line.mTo - line.mFrom;
        const float length = d.length();
        EXPECT_TRUE(std::fabs(length - 2) < 1e-4f || std::fabs(length - 4) < 1e-4f ||
                    std::fabs(length - 6) < 1e-4f)
            << length;
        EXPECT_EQ(line.mColor[3], 255);
    }
    // Twelve lines share one draw entry; the drawer does not add one per line.
    ASSERT_EQ(mEntries.size(), 1u);
    EXPECT_EQ(mEntries[0].mLayer, 8);
    EXPECT_EQ(mEntries[0].mPriority, 0);
    EXPECT_EQ(mEntries[0].mMask, 1u);
    // The next frame starts empty.
    drawer.mbEnabled = 0;
    drawer.drawWorld(mWorld.get());
    EXPECT_TRUE(drawer.getLines().empty());
    // Still the entry of the enabled frame: a disabled drawer clears its lines and requests no
    // draw.
    EXPECT_EQ(mEntries.size(), 1u);
}

TEST_F(cBtDebugDrawGpu, ContactsColoursAndWarnings) {
    start(720);
    Vx::cBtDebugDraw drawer;
    // The line runs 15 units along the normal, from (1, 2, 3) to (1, 17, 3), whatever the distance
    // argument: 0.5 here and 99 below give the same length. Colours are clamped to 0..1 before
    // scaling, so 1.5 gives 255 and -0.2 gives 0, while 0.5 x 255 = 127.5 is cut to 127.
    drawer.drawContactPoint(btVector3(1, 2, 3), btVector3(0, 1, 0), 0.5f, 4, btVector3(1.5f, -0.2f, 0.5f));
    drawer.drawContactPoint(btVector3(0, 0, 0), btVector3(1, 0, 0), 99.0f, 0, btVector3(0, 1, 0));
    const auto lines = drawer.getContactLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].mFrom, Vx::Vec3(1, 2, 3));
    EXPECT_EQ(lines[0].mTo, Vx::Vec3(1, 17, 3));
    EXPECT_EQ(lines[1].mTo, Vx::Vec3(15, 0, 0));
    EXPECT_EQ(lines[0].mColor[0], 255);
    EXPECT_EQ(lines[0].mColor[1], 0);
    EXPECT_EQ(lines[0].mColor[2], 127);
    EXPECT_EQ(lines[0].mColor[3], 255);

    drawer.reportErrorWarning("too many contacts");
    EXPECT_NE(log().find("[Bullet] too many contacts"), std::string::npos) << log();
}

TEST_F(cBtDebugDrawGpu, TextSitsOnItsPointAtEveryRenderHeight) {
    for (int32_t height : {720, 1080}) {
        SCOPED_TRACE(height);
        start(height);
        // The camera can be made only after start() has set up graphics for this height.
        mCamera = std::make_unique<Vx::tCamera>(0);
        Vx::cBtDebugDraw drawer;
        // The camera's target projects to the viewport's centre: (32, height / 2) pixels,
        // (32, 360) x 720 / height in print units.
        const Vx::Vec3 t = mCamera->mTarget;
        drawer.draw3dText(btVector3(t.x, t.y, t.z), "box");
        const auto commands = Vx::sPrint::get()->getCommands();
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].mText, "box");
        // Print units are based on a height of 720. At 1080 the scale is 1.5, so x is 32 / 1.5 - 1
        // = 20 after truncation and y is 540 / 1.5 - 1 = 359, the same y as at 720.
        const float scale = static_cast<float>(height) / 720.0f;
        EXPECT_NEAR(commands[0].mX, static_cast<int>(32.0f / scale - 1.0f), 1);
        EXPECT_NEAR(commands[0].mY, 359, 1);
        // Each height needs fresh graphics. The base is set up again at once so that the next
        // round, or the framework's own teardown after the last one, finds a live fixture.
        TearDown();
        GpuFixture::SetUp();
    }
}

}  // namespace

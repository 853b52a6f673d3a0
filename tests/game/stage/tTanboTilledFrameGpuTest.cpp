// A tilled paddy through the frame loop on Mesa offscreen: the soil with the paddy's plough
// marks, the field's stones and weeds, and the planting guides of a heroine at work, all in
// one frame of the scheduler and the renderer, read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../render/ModelShaderGpuFixture.h"
#include "character/sCharacter.h"
#include "character/tPlayer.h"
#include "device/Draw.h"
#include "device/Model.h"
#include "device/RenderTarget.h"
#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboSoil.h"
#include "farming/iSoilwork.h"
#include "game/character/BarePlayer.h"
#include "game/state/SpecTestSupport.h"
#include "graphics/sLight.h"
#include "graphics/tCamera.h"
#include "items/cSpecDb.h"
#include "items/iSkill.h"
#include "items/iSkillDatabase.h"
#include "model/cModel.h"
#include "stage/tSoil.h"
#include "stage/tTanbo.h"
#include "support/ModelFixtures.h"
#include "system/cRandomPool.h"
#include "system/sTask.h"
#include "system/sTimer.h"

namespace yoha::test {
namespace {

using Vx::Vec3;

constexpr uint8_t kSoilList = 9;
constexpr uint8_t kFieldList = 10;
constexpr int kSide = 64;

class tTanboTilledFrameGpu : public ModelShaderGpuFixture {
protected:
    void SetUp() override {
        ModelShaderGpuFixture::SetUp();
        mTasks = std::make_unique<Vx::sTask>(1);
        mTimer = std::make_unique<Vx::sTimer>(Vx::sTimer::stoppedClock());
        mPool = std::make_unique<Vx::cRandomPool>(1, 5);
        sSpec::setWorld(&mWorld);
        mSpec = std::make_unique<sSpec>();
        mCharacters = std::make_unique<sCharacter>();
        mCharacters->getTeam(0).add(&mHeroine);
        mRegistry->setSceneBinder([this](const Vx::sShader::SCENE_T& scene) { mGame->setupScene(scene); });
        mGame->setup();
        mRenderer->mClearColor = 0xFF000000u;
        mCamera = std::make_unique<Vx::tCamera>(0);
        mCamera->mPosition = Vec3(0.0f, 1100.0f, -900.0f);
        mCamera->mTarget = Vec3(0.0f, 0.0f, 60.0f);
        mCamera->updateMatrices();
        addAmbientAndSun(Vx::ColorF(0.5f, 0.5f, 0.5f, 1.0f), Vec3(0.0f, -1.0f, 0.2f),
                         Vx::ColorF(0.5f, 0.5f, 0.5f, 1.0f));
        tSoil::setupSharedResources();
        tTanbo::setupSharedResources();
    }
    void TearDown() override {
        mTasks->killAll();
        mTasks->updateFrame();
        mTasks.reset();
        tTanbo::releaseSharedResources();
        tSoil::releaseSharedResources();
        mCamera.reset();
        mCharacters.reset();
        mSpec.reset();
        sSpec::setWorld(nullptr);
        mPool.reset();
        mTimer.reset();
        ModelShaderGpuFixture::TearDown();
    }

    cSpecTanboSoil& soil() { return *mSpec->getTanbo()->getSoil(); }

    // An upright board of one flat colour standing on the ground: x -60..60, y 0..120.
    std::shared_ptr<Vx::cModel> board(float r, float g, float b) {
        const uint8_t white[4] = {255, 255, 255, 255};
        tools::MDL_DESC_T d = meshModel({rectangle("M", -60.0f, 120.0f, 60.0f, 0.0f, white, true)});
        d.materials[0].color = {r, g, b, 1.0f};
        return makeModel(d, "Constant");
    }

    void learnSkill(const std::string& code) {
        cSpecDb& db = *mSpec->getDb();
        const iDatabase* registered = db.registDatabase(std::make_unique<cSkillSoilworkDatabase>(code, 0));
        db.mSkills.push_back(std::make_unique<cSkillSoilwork>(registered, db.newHandle()));
        auto* skill = static_cast<cSkillSoilwork*>(db.mSkills.back().get());
        skill->mLevel = 0;
        skill->mbActive = true;
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            mTasks->updateFrame();
            mTasks->draw();
            mRenderer->render();
        }
    }

    std::vector<uint8_t> readFrame() {
        auto rgba8 = Zarnik::createRenderTarget(kSide, kSide, 0, 7, 1, 1);
        Zarnik::blit(rgba8.get(), kSide, kSide, *mRenderer->getSceneTarget(), 4);
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(rgba8->readPixels(bytes));
        return bytes;
    }
    static const uint8_t* pixel(const std::vector<uint8_t>& bytes, int x, int y) {
        return &bytes[(static_cast<size_t>(y) * kSide + x) * 4];
    }
    Vec3 screen(const Vec3& at) const {
        return Vx::projectToScreen(at, float(kSide), float(kSide), mCamera->getProjectionMatrix(),
                                   mCamera->getViewMatrix());
    }
    // Pixels whose colour passes the test inside the screen square of half side `reach` about
    // the projected point.
    template <class F>
    int countNear(const std::vector<uint8_t>& bytes, const Vec3& at, int reach, F test) const {
        const Vec3 s = screen(at);
        int n = 0;
        for (int y = int(s.y) - reach; y <= int(s.y) + reach; ++y) {
            for (int x = int(s.x) - reach; x <= int(s.x) + reach; ++x) {
                if (x < 0 || y < 0 || x >= kSide || y >= kSide) continue;
                n += test(pixel(bytes, x, y)) ? 1 : 0;
            }
        }
        return n;
    }

    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<Vx::sTimer> mTimer;
    std::unique_ptr<Vx::cRandomPool> mPool;
    TestWorld mWorld;
    std::unique_ptr<sSpec> mSpec;
    std::unique_ptr<sCharacter> mCharacters;
    BarePlayer<tPlayer> mHeroine;
    std::unique_ptr<Vx::tCamera> mCamera;
};

bool isPlough(const uint8_t* p) {
    return p[0] > p[1] + 60 && p[0] > p[2] + 60;
}
bool isStone(const uint8_t* p) {
    return p[1] > 200 && p[0] < 40 && p[2] < 40;
}
bool isWeed(const uint8_t* p) {
    return p[0] > 200 && p[2] > 200 && p[1] < 40;
}
bool isMarker(const uint8_t* p) {
    return p[0] < 40 && p[1] > 200 && p[2] > 200;
}

// The centre quarter of the field ploughed (symmetric, so the mask's orientation on the field
// does not matter), a stone and a weed in the unploughed ring, two planted hills, and the
// heroine planting with the grid skill: the frame shows each in its place.
TEST_F(tTanboTilledFrameGpu, ATilledPaddyWithItsObjectsAndPlantingGuides) {
    cSpecTanbo& tanbo = *mSpec->getTanbo();
    for (uint32_t row = 8; row < 24; ++row) {
        for (uint32_t column = 8; column < 24; ++column)
            soil().Plow[row * cSpecTanboSoil::kPlowSide + column] = 255;
    }
    soil().Stones = {{0, -0.35f, -0.35f, 0.0f, 1.0f, 0}};
    auto* weeds = dynamic_cast<cSpecTanboLiveWeed*>(soil().getLive(8));
    ASSERT_NE(weeds, nullptr);
    weeds->mPopulation = 1.0;
    weeds->Plants = {{0.35f, -0.35f, 0.0f, 1.0f}};
    soil().Inakabus.clear();
    for (float x : {-100.0f, 100.0f}) {
        cSpecTanboInakabu& hill = soil().Inakabus.emplace_back(0.0f, 0.0f, 0.0f);
        hill.mMatrix = Vx::Matrix();
        hill.mMatrix.r3 = Vx::Vec4(x, 0.0f, 350.0f, 1.0f);
    }
    soil().refreshInakabuCount();
    soil().getIneGrow().mPhase = 1;  // seedlings just planted
    soil().getIneGrow().mProgress = 0.1f;
    tanbo.mCurrentSoilwork = iSoilwork::TYPE_YOHA;
    learnSkill("Yoha_Grid");
    mHeroine.mAct = 3;  // planting
    mHeroine.setPosition(Vec3(0.0f, 0.0f, 0.0f));

    auto* ground = new tSoil();
    ground->mParam.mSize = Vx::Vec2(1000.0f, 1000.0f);
    ground->mParam.mDefaultHeightScale = 0.0f;
    ground->mParam.mPlowColor = Vx::Vec4(1.0f, 1.0f, 1.0f, 0.0f);
    ground->mParam.mPlowGlow = Vx::Vec4(0.9f, 0.0f, 0.0f, 1.0f);
    for (tSoil::MATERIAL_T& look : ground->mParam.mMaterials)
        look.mColor = Vx::Vec4(0.25f, 0.25f, 0.25f, 1.0f);
    ASSERT_TRUE(mTasks->add(ground, kSoilList));
    auto* field = new tTanbo(tTanbo::KIND_PADDY);
    ASSERT_TRUE(mTasks->add(field, kFieldList));
    frames(1);  // the tasks start and load (their files are not there)
    field->mModels[tTanbo::kFirstStoneSlot] = board(0.0f, 1.0f, 0.0f);
    field->mModels[tTanbo::kFirstWeedSlot + 1] = board(1.0f, 0.0f, 1.0f);
    field->mMarkerSize = Vx::Vec2(40.0f, 40.0f);
    field->mMarkerScale = Vx::Vec2(1.0f, 1.0f);
    field->mMarkerFadeColors[0] = field->mMarkerFadeColors[1] = 0xFF00FFFFu;  // cyan
    frames(3);

    const std::vector<uint8_t> f = readFrame();
    // The marks: the ploughed centre glows red, the unploughed ring does not.
    EXPECT_GE(countNear(f, Vec3(0.0f, 0.0f, 0.0f), 3, isPlough), 30) << "the ploughed centre";
    for (const Vec3& ring : {Vec3(-420.0f, 0.0f, 0.0f), Vec3(420.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, -420.0f)})
        EXPECT_EQ(countNear(f, ring, 1, isPlough), 0) << ring.x << ", " << ring.z << " is not ploughed";
    // The objects stand where the paddy keeps them.
    EXPECT_GE(countNear(f, Vec3(-350.0f, 60.0f, -350.0f), 3, isStone), 4) << "the stone";
    EXPECT_EQ(countNear(f, Vec3(350.0f, 60.0f, -350.0f), 3, isStone), 0);
    EXPECT_GE(countNear(f, Vec3(350.0f, 60.0f, -350.0f), 3, isWeed), 4) << "the weed";
    EXPECT_EQ(countNear(f, Vec3(-350.0f, 60.0f, -350.0f), 3, isWeed), 0);
    // The guides: a marker over each planted hill, and the grid's lines in its colour.
    EXPECT_GE(countNear(f, Vec3(-100.0f, 0.0f, 350.0f), 2, isMarker), 1) << "the left hill's marker";
    EXPECT_GE(countNear(f, Vec3(100.0f, 0.0f, 350.0f), 2, isMarker), 1) << "the right hill's marker";
    EXPECT_EQ(field->mLastPlantingMarkers, 2u);
    EXPECT_EQ(field->mLastGridVertices, 88u);
    const uint32_t grid = tTanbo::gridColor(field->mTime);
    const auto isGrid = [grid](const uint8_t* p) {
        return std::abs(p[0] - int(grid & 0xFF)) <= 2 && std::abs(p[1] - int(grid >> 8 & 0xFF)) <= 2 &&
               std::abs(p[2] - int(grid >> 16 & 0xFF)) <= 2;
    };
    EXPECT_GE(countNear(f, Vec3(0.0f, 0.0f, 0.0f), 20, isGrid), 20) << "grid lines over the field";

    // Out of planting, the guides go and the marks and objects stay.
    mHeroine.mAct = 0;
    frames(2);
    const std::vector<uint8_t> g = readFrame();
    EXPECT_EQ(countNear(g, Vec3(0.0f, 0.0f, 0.0f), 20, isGrid), 0);
    EXPECT_EQ(countNear(g, Vec3(-100.0f, 0.0f, 350.0f), 2, isMarker), 0);
    EXPECT_GE(countNear(g, Vec3(0.0f, 0.0f, 0.0f), 3, isPlough), 30);
    EXPECT_GE(countNear(g, Vec3(-350.0f, 60.0f, -350.0f), 3, isStone), 4);
}

}  // namespace
}  // namespace yoha::test

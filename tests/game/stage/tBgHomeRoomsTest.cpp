#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "character/sCharacter.h"
#include "character/tYoruneFarm.h"
#include "event/cEvComInRangeAction.h"
#include "event/cEventObject.h"
#include "farming/cSoilworkDakkoku.h"
#include "farming/cSpecTanbo.h"
#include "farming/iSoilwork.h"
#include "game/character/BarePlayer.h"
#include "game/stage/VillageFixture.h"
#include "graphics/cRadialBlur.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "stage/cBgObjectModel.h"
#include "stage/iBgObject.h"
#include "stage/sBg.h"
#include "stage/tBgHomeIma.h"
#include "stage/tBgHomeNaya.h"
#include "stage/tBgHomeOutRuin.h"
#include "stage/tSoil.h"
#include "stage/tTanbo.h"
#include "support/TempDir.h"
#include "system/sLogger.h"
#include "system/sTask.h"

namespace yoha::test {
namespace {

class HomeRoomsStubStep : public iSoilwork {
public:
    HomeRoomsStubStep(uint8_t type, cSpecTanboSoil* soil) : iSoilwork(soil), mType(type) {}
    uint8_t getType() const override { return mType; }
    uint8_t mType;
};

// The ruined village, the living room and the barn as the loader builds them.
class HomeRoomsTest : public VillageFixture {
protected:
    void SetUp() override {
        VillageFixture::SetUp();
        iSoilwork::setCreateHook([](uint8_t type, cSpecTanboSoil* soil) -> iSoilwork* {
            return type == iSoilwork::TYPE_DAKKOKU ? nullptr : new HomeRoomsStubStep(type, soil);
        });
    }
    void TearDown() override {
        if (mHome && mHome->getState() < Vx::Task::STATE_DYING) mHome->kill();
        mHome.reset();
        mCharacters.reset();
        mHeroine.reset();
        mSecondCamera.reset();
        iSoilwork::setCreateHook(nullptr);
        sBg::getResourceExTable().clear();
        VillageFixture::TearDown();
    }
    cSpecTanbo& paddy() const { return *mSpec->getTanbo(); }
    iSoilwork* openStep(uint8_t type, uint8_t state = iSoilwork::kStateRunning, uint8_t tool = 0) {
        iSoilwork* step = paddy().addSoilwork(type);
        EXPECT_NE(step, nullptr);
        if (step) {
            step->mState = state;
            step->mTool = tool;
        }
        return step;
    }
    void addHeroine(uint8_t form) {
        if (!mCharacters) {
            mCharacters = std::make_unique<sCharacter>();
            mHeroine = std::make_unique<BarePlayer<tYoruneFarm>>();
            mCharacters->getTeam(0).add(mHeroine.get());
        }
        mHeroine->mPlayerMode = form;
    }
    // A camera looking from 1000 in front of the point at it, on a 1280 x 720 screen.
    void lookAt(const Vx::Vec3& point, int32_t renderHeight = 720) {
        mCamera.reset();
        mCameras.reset();
        mCameras = std::make_unique<Vx::sCamera>(1280, renderHeight);
        mCamera = std::make_unique<Vx::tCamera>(0);
        mCamera->mPosition = point + Vx::Vec3(0, 0, -1000);
        mCamera->mTarget = point;
        Vx::cViewport viewport;
        viewport.mWidth = 1280;
        viewport.mHeight = 720;
        mCamera->setViewport(viewport);
        mCamera->updateMatrices();
    }
    tBgHomeNaya& loadBarn(const std::vector<std::string>& flags = {}) {
        std::vector<std::string> meshes;
        for (int i = 1; i <= 20; ++i) {
            char name[32];
            std::snprintf(name, sizeof(name), "Ineyama_%02d", i);
            meshes.push_back(name);
            std::snprintf(name, sizeof(name), "IneyamaBase_%02d", i);
            meshes.push_back(name);
        }
        residentMeshModel(kStacks, meshes);
        residentMeshModel(kPlainModel, {"Rock"});
        std::vector<tools::StageJson> objects;
        for (const auto& row : tBgHomeNaya::kWorkObjects)
            objects.push_back(modelObject(row.mName, std::string(row.mName) == "SyukakuIne" ? 0 : 1));
        tools::StageKeys declared;
        for (const std::string& flag : flags) declared.emplace_back(flag, "0");
        auto* barn = dynamic_cast<tBgHomeNaya*>(
            &loadHome("HomeNaya", {kStacks, kPlainModel}, objects,
                      {{"EventFlag", tools::StageJson::list({tools::toObject(declared)})}}));
        EXPECT_NE(barn, nullptr);
        return *barn;
    }

    static constexpr const char* kStacks = "Model/Bg/Mura/Naya/Syukaku_Ineyama.zkmdl";
    std::unique_ptr<Vx::tCamera> mSecondCamera;
    std::unique_ptr<sCharacter> mCharacters;
    std::unique_ptr<BarePlayer<tYoruneFarm>> mHeroine;
};

// The ruin's soil lies at the field origin lowered by 12, is queued at start and ends at kill.
TEST_F(HomeRoomsTest, RuinCarriesASoilField) {
    auto* ruin = dynamic_cast<tBgHomeOutRuin*>(&loadHome("HomeOutRuin"));
    ASSERT_NE(ruin, nullptr);
    tSoil* soil = ruin->getSoil();
    ASSERT_NE(soil, nullptr);
    EXPECT_EQ(soil->mWorld.getTranslation(), Vx::Vec3(0, 2012, 0));
    EXPECT_EQ(soil->mInverseWorld.getTranslation(), Vx::Vec3(0, -2012, 0));
    EXPECT_EQ(soil->getList(), Vx::Task::kNoList);
    ruin->start();
    EXPECT_EQ(soil->getList(), tBg::kTaskList);
    ruin->kill();
    EXPECT_EQ(ruin->getSoil(), nullptr);
    EXPECT_GE(soil->getState(), Vx::Task::STATE_DYING);
}

// The blur's strength over the screen: 0.5 at the 16:9 centre, never below 0.05.
TEST_F(HomeRoomsTest, LivingRoomBlurStrength) {
    struct CASE_T {
        Vx::Vec2 mPoint;
        float mStrength;
    };
    const CASE_T cases[] = {
        {{640, 360}, 0.5f}, {{640, 860}, 0.275f}, {{1640, 360}, 0.05f}, {{5000, -900}, 0.05f}};
    for (const CASE_T& c : cases)
        EXPECT_NEAR(tBgHomeIma::calcStrength(c.mPoint, 720.0f), c.mStrength, 1e-6f)
            << c.mPoint.x << "," << c.mPoint.y;
}

// The living room's filter follows the hearth, is off without it, while it is hidden or while
// the screen has no height, and leaves the renderer at kill.
TEST_F(HomeRoomsTest, LivingRoomBlurFollowsTheHearth) {
    residentMeshModel(kPlainModel, {"Rock"});
    auto* room =
        dynamic_cast<tBgHomeIma*>(&loadHome("HomeIma", {kPlainModel}, {modelObject("Irori", 0, "0,100,0")}));
    ASSERT_NE(room, nullptr);
    ASSERT_NE(room->getHearth(), nullptr);
    lookAt(room->getHearth()->mPosition);
    room->start();
    const int32_t id = room->getBlurFilterId();
    ASSERT_NE(id, 0);
    auto* blur = dynamic_cast<Vx::cRadialBlur*>(mRenderer->findFilter(id));
    ASSERT_NE(blur, nullptr);
    EXPECT_FLOAT_EQ(blur->mPower, 0.5f);
    EXPECT_EQ(blur->mBlendMode, 4);
    EXPECT_FLOAT_EQ(blur->mColor[0], 0.6f);
    EXPECT_FLOAT_EQ(blur->mColor[1], 0.75f);
    EXPECT_FLOAT_EQ(blur->mColor[2], 0.9f);
    EXPECT_FLOAT_EQ(blur->mColor[3], 0.4f);

    room->updateA();
    EXPECT_TRUE(blur->isEnabled());
    EXPECT_NEAR(blur->mCenter[0], 640.0f, 0.01f);
    EXPECT_NEAR(blur->mCenter[1], 360.0f, 0.01f);
    EXPECT_NEAR(blur->mPower, 0.5f, 1e-5f);

    room->getHearth()->setState(iBgObject::STATE_FORCED_OFF);
    room->updateA();
    EXPECT_FALSE(blur->isEnabled()) << "hidden hearth";
    room->getHearth()->clearState(iBgObject::STATE_FORCED_OFF);

    lookAt(room->getHearth()->mPosition, 0);
    if (Vx::sCamera::get()->getRenderHeight() == 0) {
        room->updateA();
        EXPECT_FALSE(blur->isEnabled()) << "no screen height";
    }

    room->kill();
    EXPECT_EQ(mRenderer->findFilter(id), nullptr);
    EXPECT_EQ(room->getBlurFilterId(), 0);
}

TEST_F(HomeRoomsTest, LivingRoomWithoutHearth) {
    auto* room = dynamic_cast<tBgHomeIma*>(&loadHome("HomeIma"));
    ASSERT_NE(room, nullptr);
    lookAt(Vx::Vec3());
    room->start();
    Vx::iFilter* blur = mRenderer->findFilter(room->getBlurFilterId());
    ASSERT_NE(blur, nullptr);
    blur->setEnabled(true);
    room->updateA();
    EXPECT_FALSE(blur->isEnabled());
}

// Rice stacks for a rice amount: one per started 25, at most 20.
TEST_F(HomeRoomsTest, RiceStackCounts) {
    const std::pair<uint16_t, uint8_t> cases[] = {{0, 0},    {1, 1},    {24, 1},   {25, 2},
                                                  {474, 19}, {475, 20}, {9999, 20}};
    for (const auto& [amount, stacks] : cases)
        EXPECT_EQ(tBgHomeNaya::calcRiceStacks(amount), stacks) << amount;
}

// The barn's work objects by the open steps, the heroine's form and the step's tool; while a
// step is under way they keep their visibility.
TEST_F(HomeRoomsTest, BarnWorkObjects) {
    tBgHomeNaya& barn = loadBarn({"NoTakebouki", "TaneSenbetsu"});
    EXPECT_TRUE(barn.getBgFlag(Vx::hashString("NoTakebouki"))) << "no broom in the inventory";
    for (size_t slot = 0; slot < tBgHomeNaya::kWorkObjectCount; ++slot)
        ASSERT_NE(barn.getWorkObject(slot), nullptr);
    const auto shown = [&](size_t slot) {
        const iBgObject* object = barn.getWorkObject(slot);
        return !object->hasState(iBgObject::STATE_FORCED_OFF | iBgObject::STATE_HIDDEN);
    };

    // Seed selection with the heroine in form 2 and the mud pot: the bale shows, the tub and
    // the mud pot (in her hands) hide, the salt pot (another tool) shows.
    paddy().clearSoilworks();
    addHeroine(2);
    openStep(iSoilwork::TYPE_SENBETSU, iSoilwork::kStateRunning, 2);
    barn.updateA();
    EXPECT_TRUE(barn.getBgFlag(Vx::hashString("TaneSenbetsu")));
    EXPECT_FALSE(barn.hasBgFlag(Vx::hashString("IkubyoBako"))) << "only declared flags are set";
    EXPECT_TRUE(shown(0));
    EXPECT_FALSE(shown(1));
    EXPECT_FALSE(shown(2));
    EXPECT_TRUE(shown(3));
    EXPECT_TRUE(barn.getWorkObject(1)->hasState(iBgObject::STATE_FORCED_OFF)) << "no event: forced off";
    for (size_t slot = 4; slot < tBgHomeNaya::kWorkObjectCount; ++slot) {
        EXPECT_EQ(shown(slot), tBgHomeNaya::kWorkObjects[slot].mShownWhen == 0) << slot;
    }

    // A step under way (state 1) keeps everything as it is.
    paddy().clearSoilworks();
    openStep(iSoilwork::TYPE_SENBETSU, 1, 2);
    addHeroine(1);
    barn.updateA();
    EXPECT_FALSE(shown(1));
    EXPECT_TRUE(shown(0));

    // Hulling with the pestle in form 8: the rice shows until the water wheel has begun.
    paddy().clearSoilworks();
    openStep(iSoilwork::TYPE_MOMISURI, iSoilwork::kStateRunning, 9);
    addHeroine(8);
    barn.updateA();
    EXPECT_FALSE(barn.getBgFlag(Vx::hashString("TaneSenbetsu")));
    EXPECT_TRUE(shown(6));
    EXPECT_TRUE(shown(7));
    EXPECT_FALSE(shown(8));
    EXPECT_TRUE(shown(10));
    EXPECT_FALSE(shown(0));
    paddy().mSuishaBeginTime = 5.0f;
    barn.updateA();
    EXPECT_FALSE(shown(6));
    EXPECT_FALSE(shown(7));

    // A hidden object whose event has work keeps running, only unseen.
    iBgObject* tub = barn.getWorkObject(1);
    tub->mpEventObject = std::make_unique<cEventObject>(&barn);
    tub->mpEventObject->addComponent(std::make_unique<cEvComInRangeAction>(tub->mpEventObject.get()));
    paddy().clearSoilworks();
    openStep(iSoilwork::TYPE_SENBETSU, iSoilwork::kStateRunning, 0);
    addHeroine(2);
    barn.updateA();
    EXPECT_TRUE(tub->hasState(iBgObject::STATE_HIDDEN));
    EXPECT_FALSE(tub->hasState(iBgObject::STATE_FORCED_OFF));
}

// The stacks follow the threshing step's rice; the camera mask follows callbacks 0 and 1.
TEST_F(HomeRoomsTest, BarnRiceStacksAndSecondCamera) {
    tBgHomeNaya& barn = loadBarn();
    paddy().clearSoilworks();
    iSoilwork* step = openStep(iSoilwork::TYPE_DAKKOKU);
    auto* threshing = dynamic_cast<cSoilworkDakkoku*>(step);
    ASSERT_NE(threshing, nullptr);
    threshing->mIneCount = 25;
    // The first frame: the stacks' object has no mesh states until its own update.
    barn.updateA();
    EXPECT_EQ(barn.getShownRiceStacks(), 0);
    barn.updateB();
    barn.updateA();
    EXPECT_EQ(barn.getShownRiceStacks(), 2);
    const auto& stacks = static_cast<const cBgObjectModel&>(*barn.getWorkObject(tBgHomeNaya::kRiceStackSlot));
    ASSERT_EQ(stacks.mMeshStates.size(), 40u);
    // Meshes alternate Ineyama_i and IneyamaBase_i: the first two pairs show, the rest hide.
    for (size_t mesh = 0; mesh < 40; ++mesh)
        EXPECT_EQ(stacks.mMeshStates[mesh].mFlags & 1u, mesh < 4 ? 0u : 1u) << mesh;
    threshing->mIneCount = 500;
    barn.updateA();
    EXPECT_EQ(barn.getShownRiceStacks(), 20);
    paddy().clearSoilworks();
    barn.updateA();
    EXPECT_EQ(barn.getShownRiceStacks(), 0);

    const uint32_t base = barn.getCameraMask();
    EXPECT_TRUE(barn.callCallback(0, nullptr));
    EXPECT_EQ(barn.getCameraMask(), 3u);
    EXPECT_TRUE(barn.callCallback(1, nullptr));
    EXPECT_EQ(barn.getCameraMask(), base);
}

// Barn works load once by name, release when freed or at kill; unknown names are logged.
TEST_F(HomeRoomsTest, BarnWorks) {
    auto& table = sBg::getResourceExTable();
    table["Thresh"].mArchivePath = "Archive/Naya/Thresh.arc";
    writeArchive("Archive/Naya/Thresh.arc");
    table["Hull"].mArchivePath = "Archive/Naya/Hull.arc";
    writeArchive("Archive/Naya/Hull.arc");
    tBgHomeNaya& barn = loadBarn();
    lookAt(Vx::Vec3());
    mSecondCamera = std::make_unique<Vx::tCamera>(1);

    TempDir logs;
    auto logger = std::make_unique<Vx::sLogger>((logs / "Naya").string().c_str());
    barn.readResource("Thresh");
    EXPECT_EQ(table["Thresh"].mbLoaded, 1);
    barn.readResource("Thresh");
    EXPECT_EQ(table["Thresh"].mbLoaded, 1);
    barn.freeResource("Thresh");
    EXPECT_EQ(table["Thresh"].mbLoaded, 0);
    barn.readResource("Nothing");
    barn.freeResource("Nothing");
    barn.readResource("Hull");
    logger.reset();
    const std::string log = TempDir::read(logs / "Naya.log");
    EXPECT_NE(log.find("tBgHomeNaya::readResource : Not found (Nothing)"), std::string::npos);
    EXPECT_NE(log.find("tBgHomeNaya::freeResource : Not found (Nothing)"), std::string::npos);

    barn.kill();
    EXPECT_EQ(table["Hull"].mbLoaded, 0);
    EXPECT_GE(mSecondCamera->getState(), Vx::Task::STATE_DYING);
    EXPECT_EQ(barn.getSeedlingBox(), nullptr);
}

}  // namespace
}  // namespace yoha::test

#pragma once
#include <memory>
#include <string>
#include <vector>

#include "audio/cAudioChannel.h"
#include "effect/sEffect.h"
#include "flow/sAction.h"
#include "framework/effect/EffectTestSupport.h"
#include "game/sound/PlayedSounds.h"
#include "game/stage/StageModelFixture.h"
#include "graphics/cRadialBlur.h"
#include "graphics/sRenderer.h"
#include "particle/sEffect.h"
#include "stage/tBgHomeOut.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "widget/sHud.h"

namespace yoha::test {

// The home village's stages as the stage loader builds them from files written by the stage
// and model writers, with what they meet: the sound engine on the null output (pool 0 up to the
// wheel's sounds, pool 1 up to the distance music), both effect managers with the wheel's
// splash and the winter insects, the renderer with its god-ray filter, the HUD and the in-game
// process.
class VillageFixture : public StageModelFixture {
protected:
    static constexpr const char* kRackModel = "Model/Bg/Mura/Hasa.zkmdl";
    static constexpr const char* kWheelModel = "Model/Bg/Mura/Suisha.zkmdl";
    static constexpr const char* kPlainModel = "Model/Bg/Mura/Rock.zkmdl";
    static constexpr const char* kPlumModel = "Model/Bg/Mura/Tree_Ume.zkmdl";

    void SetUp() override {
        StageModelFixture::SetUp();
        mSounds = std::make_unique<PlayedSounds>(983);
        for (uint16_t id = 0; id <= tBgHomeOut::kDistanceMusic; ++id) {
            mSounds->front->getPool(1).addEntry(std::make_unique<Vx::cAudioDatabase>());
            mSounds->front->getPool(1).setDecoder(id, std::make_unique<PcmDecoder>(1, 480000));
        }
        mEffects = std::make_unique<Vx::sEffect>();
        mEffects->setSettings(1035, 0x10400000);
        mGameEffect = std::make_unique<::sEffect>();
        for (const char* path : {tBgHomeOut::kWheelSplash, tBgHomeOut::kHamushiEffect}) {
            mGameEffect->addResource(Vx::hashString(path), makeEffect({{Vx::EFT_KIND_RING, 0, 2, 30000, 2}}));
        }
        mRenderer = std::make_unique<Vx::sRenderer>();
        mGodRay = std::make_unique<Vx::cGodRay>();
        mGodRay->regist();
        mGodRay->setEnabled(false);
        mHud = std::make_unique<Vx::sHud>();
        mAction = std::make_unique<sAction>();
        mDate = mSpec->getDate();
        mDate->mDate.mMonth = 0;
    }
    void TearDown() override {
        if (mHome && mHome->getState() < Vx::Task::STATE_DYING) mHome->kill();
        mHome.reset();
        mStage.reset();
        mAction.reset();
        mHud.reset();
        if (mRenderer) mRenderer->removeFilter(mGodRay.get());
        mGodRay.reset();
        mRenderer.reset();
        mGameEffect.reset();
        mEffects.reset();
        mSounds.reset();
        StageModelFixture::TearDown();
    }

    // A model with the given meshes (boxes) and joints.
    void residentMeshModel(const std::string& path, const std::vector<std::string>& meshes,
                           const std::vector<std::string>& joints = {"Root"}) {
        STAGE_MODEL_T model;
        model.joints = joints;
        for (const std::string& mesh : meshes)
            model.meshes.push_back(boxMesh(mesh, Vx::Vec3(-50, 0, -50), Vx::Vec3(50, 100, 50)));
        residentStageModel(path, model);
    }
    // A model object of the model (its index in paths) named so.
    static tools::StageJson modelObject(const std::string& name, size_t model,
                                        const std::string& position = "0,0,0") {
        return tools::toObject(
            {{"Type", "Model"}, {"ModelPath", std::to_string(model)}, {"mName", name}, {"mPos", position}});
    }
    // The stage "Field" of the task class, loaded, with the models and objects given and more
    // members of the definition (as "Water" blocks).
    tBg& loadHome(const char* taskClass, const std::vector<std::string>& models = {},
                  const std::vector<tools::StageJson>& objects = {},
                  const std::vector<std::pair<std::string, tools::StageJson>>& more = {}) {
        writeStageFile("ResourceList.json", tools::writeStageResourceList(models));
        writeBgObjects(tools::StageJson::object({{"Models", tools::StageJson::texts(models)}}), objects);
        tools::StageDefineDesc desc;
        desc.mMain = {{"TaskClass", taskClass}, {"Stage", "Home"}};
        desc.mMore = more;
        mHome.reset(tBg::createByClass(makeStage(desc)));
        EXPECT_TRUE(mHome->initialize());
        return *mHome;
    }
    tBgHomeOut& loadVillage(const std::vector<std::string>& models,
                            const std::vector<tools::StageJson>& objects,
                            const std::vector<std::pair<std::string, tools::StageJson>>& more = {}) {
        tBgHomeOut* village = tBgHomeOut::asHomeOut(&loadHome("HomeOut", models, objects, more));
        EXPECT_NE(village, nullptr);
        return *village;
    }
    // The usual village: racks with both rice sets, both gate pairs, the wheel with its joint,
    // the light stand and a plain rock.
    tBgHomeOut& loadFullVillage(size_t racks = 2) {
        residentMeshModel(kRackModel, {"Pole", "Ine_Set_A", "Himo_A", "Ine_Set_B", "Himo_B"});
        residentMeshModel(kWheelModel, {"Wheel"}, {"Root", tBgHomeOut::kWheelJoint});
        residentMeshModel(kPlainModel, {"Rock"});
        std::vector<tools::StageJson> objects;
        for (size_t i = 0; i < racks; ++i) objects.push_back(modelObject("Hasa0" + std::to_string(i), 0));
        for (const char* name : {"ToiIn", "ToiIn_Event", "ToiOut", "ToiOut_Event", "LightStand"})
            objects.push_back(modelObject(name, 2));
        objects.push_back(modelObject("Suisha", 1, "1000,2000,0"));
        return loadVillage({kRackModel, kWheelModel, kPlainModel}, objects);
    }

    // The live pool 0 channels of a sound.
    size_t countPlaying(uint16_t sound) const {
        size_t n = 0;
        for (const Vx::cAudioChannel* channel : mSounds->engine->getChannels()) {
            if (channel->isLiveChannel() && channel->getPool() == &mSounds->front->getPool(0) &&
                channel->getSoundId() == sound)
                ++n;
        }
        return n;
    }

    std::unique_ptr<PlayedSounds> mSounds;
    std::unique_ptr<Vx::sEffect> mEffects;
    std::unique_ptr<::sEffect> mGameEffect;
    std::unique_ptr<Vx::sRenderer> mRenderer;
    std::unique_ptr<Vx::cGodRay> mGodRay;
    std::unique_ptr<Vx::sHud> mHud;
    std::unique_ptr<sAction> mAction;
    std::unique_ptr<tBg> mHome;
    cSpecDate* mDate = nullptr;
};

}  // namespace yoha::test

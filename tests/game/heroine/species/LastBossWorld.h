#pragma once
#include <memory>
#include <string>
#include <vector>

#include "character/iChrCreateParam.h"
#include "game/character/CharacterTestSupport.h"
#include "game/character/PresetCharacter.h"
#include "game/stage/StageTestSupport.h"
#include "model/CharacterPreset.h"
#include "model/cModelWriter.h"
#include "stage/sBg.h"
#include "stage/tBg.h"

namespace yoha::test {

// The preset world with the last bosses' records ("Kikoudouji", "Omizuchi", "OmizuchiDo",
// "OmizuchiKa", unless a test leaves a name out), a serpent model (the preset with the two
// neck joints "Root_Neck_Tsuchi" and "Root_Neck_Hi") and a current test stage whose
// locators tests fill.
class LastBossWorld : public PresetWorld {
protected:
    static constexpr const char* kSerpentModel = "Model/Character/Boss/Serpent/Model.zkmdl";

    void SetUp() override {
        PresetWorld::SetUp();
        tools::MDL_DESC_T serpent = tools::characterModel();
        for (const char* neck : {"Root_Neck_Tsuchi", "Root_Neck_Hi"}) {
            tools::MDL_JOINT_T joint;
            joint.name = neck;
            joint.parent = 2;  // "Neck"
            joint.translation = {neck[10] == 'T' ? -20.0f : 20.0f, 30.0f, 0.0f};
            serpent.joints.push_back(joint);
        }
        const std::vector<uint8_t> bytes = tools::writeModel(serpent);
        writeData(kSerpentModel, std::string(bytes.begin(), bytes.end()));
        mFile->read(kSerpentModel, sync());
        mFile->waitIdle();
        writeRecords({"Kikoudouji", "Omizuchi", "OmizuchiDo", "OmizuchiKa"});

        mStages = std::make_unique<sBg>();
        mStageDatabase = makeStageDatabase("LastBossStage");
        mStages->addTask(new tBg(*mStageDatabase));
    }
    void TearDown() override {
        mStages->killTasks();
        PresetWorld::TearDown();
        mStages.reset();
        mStageDatabase.reset();
    }

    // The character list of the preset world plus the bosses named.
    void writeRecords(const std::vector<std::string>& bosses) {
        WriteData write = [this](const std::string& path, const std::string& bytes) {
            writeData(path, bytes);
        };
        std::vector<std::string> list = presetCharacterList();
        for (const std::string& name : bosses)
            list.push_back(writeCharacter(write, "Boss", name, simpleCharacter(name, 1)));
        writeCharacterList(write, list);
        mCharacters->setupDatabase();
    }

    // A boss of team 1, not put on the ground; with the model file when one is named.
    tCharacter* boss(const char* name, uint8_t body = 0, const char* model = nullptr) {
        cChrCreateParamEnemy param(1, name);
        param.mBody = body;
        param.mGround = 3;
        tCharacter* made = create(param);
        if (made && model) made->loadModel(model);
        return made;
    }
    // The platoon update of the character manager, then the task phases.
    void frame() {
        mCharacters->update();
        mTasks->updateFrame();
    }
    void addLocator(const char* name, uint32_t hash, const Vx::Vec3& position) {
        cBgDatabase::LOCATOR_T locator;
        locator.mName = name;
        locator.mPosition = position;
        mStageDatabase->mLocators[hash] = locator;
    }

    std::unique_ptr<sBg> mStages;
    std::unique_ptr<cBgDatabase> mStageDatabase;
};

}  // namespace yoha::test

#pragma once
#include <string>
#include <utility>
#include <vector>

#include "CharacterTestSupport.h"
#include "CharacterWorld.h"
#include "character/CharacterFileWriter.h"
#include "model/CharacterPreset.h"
#include "model/cModelWriter.h"

namespace yoha::test {

// The character world with "Puppet" (NPC) added: the preset model under
// "Model/Character/NPC/Puppet/", its common resource naming every preset animation and a
// missing "Anm_Gone", colour 0 naming the idle again, colour 1 the sit, and a model block
// with visible meshes by body, eyes, mouth, look-at and two foot wears (bare entry 1).
// Every file is loaded; tests make the model with makePuppet.
class PresetWorld : public CharacterWorld {
protected:
    static constexpr const char* kFolder = "Model/Character/NPC/Puppet/";
    static std::string modelPath() { return std::string(kFolder) + "Model.zkmdl"; }
    static std::string animationPath(const char* name) { return std::string(kFolder) + name + ".zkanm"; }

    explicit PresetWorld(uint32_t jobThreads = 1, bool singleTask = true)
        : CharacterWorld(jobThreads, singleTask) {}

    void SetUp() override {
        CharacterWorld::SetUp();
        for (const auto& [path, bytes] : tools::characterPresetFiles(kFolder)) {
            writeData(path, std::string(bytes.begin(), bytes.end()));
            mFile->read(path, sync());
        }
        for (const auto& [name, anim] : mExtraAnimations) {
            const std::vector<uint8_t> bytes = tools::writeAnimation(anim);
            writeData(animationPath(name.c_str()), std::string(bytes.begin(), bytes.end()));
            mFile->read(animationPath(name.c_str()), sync());
        }
        mFile->waitIdle();

        tools::CharacterFileDesc desc;
        tools::CharacterResourceDesc common{{{"ArchivePath", "Character/Puppet/Common.arc"}}, {}};
        for (const auto& [name, anim] : tools::characterAnimations())
            common.mPaths.push_back(animationPath(name.c_str()));
        for (const auto& [name, anim] : mExtraAnimations)
            common.mPaths.push_back(animationPath(name.c_str()));
        common.mPaths.push_back(animationPath("Anm_Gone"));
        desc.mResources = {
            common,
            {{{"ArchivePath", "Character/Puppet/Color00.arc"}}, {animationPath(tools::kPresetIdle)}},
            {{{"ArchivePath", "Character/Puppet/Color01.arc"}}, {animationPath(tools::kPresetSit)}}};
        desc.mModel.mMeshVisibleBody = {{"Body_Cape", "1,3"}, {"Eye", "-1"}};
        desc.mModel.mEyes = {{{"mName", "Head"}, {"mOffset", "0,5,0"}}};
        desc.mModel.mMouth = {{"mName", "Head"}, {"mOffset", "0,-3,4"}};
        desc.mModel.mLookat = {{"mName", "Neck"},
                               {"mOffset", "0,10,0"},
                               {"EyeAxis", "Z-"},
                               {"mNeckLimitAngle", "45"},
                               {"mEyeMaterialName", "Mat_Eye"},
                               {"mEyeLimitUv", "-0.5,-0.25,0.5,0.75"}};
        desc.mModel.mAutoIdlingJoint = "Head,Tail,Neck";
        desc.mModel.mFootWear = {{{"Material", "Waraji"}, {"mHeight", "2.5"}, {"MeshName", "Foot_Waraji"}},
                                 {{"Material", "Barefoot"}, {"mHeight", "0"}},
                                 {{"Material", "Geta"}, {"mHeight", "6"}, {"MeshName", "Foot_Geta,NoMesh"}}};
        desc.mModel.mFootWearBare = "1";
        const std::string path = "Character/NPC/Puppet.json";
        writeData(path, tools::writeCharacterFile(desc));
        writeData("Resource/ResList_Character.json", tools::writeCharacterList(presetCharacterList()));
        mCharacters->setupDatabase();
    }

    // The character list this world writes: the character world's records plus "Puppet".
    static std::vector<std::string> presetCharacterList() {
        std::vector<std::string> list;
        for (const char* entry : {"NPC/Dummy", "NPC/Villager", "PC/Yorune", "Enemy/Boar", "Enemy/Hawk",
                                  "Enemy/Crow", "Enemy/Fox", "NPC/Puppet"})
            list.push_back(std::string("Character/") + entry + ".json");
        return list;
    }

    // A Puppet (a plain character, no player) of the colour and body with the preset model and
    // its animations; the model neither loaded nor registered when model is false.
    tCharacter* makePuppet(uint8_t color = 0, uint8_t body = 0, bool model = true, uint8_t team = 0) {
        cChrCreateParamPlayer param("Puppet");
        param.mCtrl = iChrCreateParam::CTRL_PLAIN;
        param.mTeam = team;
        param.mColor = color;
        param.mBody = body;
        tCharacter* puppet = create(param);
        if (puppet && model) {
            puppet->loadModel(modelPath());
            puppet->registAnimationDataFromDatabase();
            puppet->buildAnimationNameMap();
        }
        return puppet;
    }

    // Further animations of the common resource, written and loaded with the preset's.
    std::vector<std::pair<std::string, tools::ANM_DESC_T>> mExtraAnimations;
};

}  // namespace yoha::test

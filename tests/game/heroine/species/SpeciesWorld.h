/*
 * Prepares a world in which a test can create any of thirteen species by name and reach its typed
 * extension. SetUp writes one widened model and one record per species, then has the character
 * manager load the list; species() and heroine() create characters from those records and give
 * them that shared model. A test that needs ground calls namedStage(), and one that needs the
 * manager's two process tasks must call startManagerTasks() itself before running frame(). Stages,
 * grids and their databases are held by the fixture's containers, while the two task pointers are
 * only borrowed.
 */
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "character/cChrDatabase.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "character/tChrPostProcess.h"
#include "character/tChrPreProcess.h"
#include "file/sFile.h"
#include "game/character/CharacterTestSupport.h"
#include "game/character/GroundWorld.h"
#include "model/CharacterPreset.h"
#include "model/cModelWriter.h"
#include "system/Hash.h"

namespace yoha::test {

// The ground world with a record for each creature species of the small creatures, birds and
// fish, pets, the Zuro and the Zerozedo, and the preset model widened by the joints and mesh
// those species look for. Stages may be given a name; the character manager's pre- and
// post-process pair runs in the frame.
class SpeciesWorld : public GroundWorld {
protected:
    static constexpr const char* kModelPath = "Model/Character/Species/Model.zkmdl";
    // SetUp walks this list twice, to write the records and to set their heights, so a species
    // added here gets both; its folder falls back to "Enemy" unless the choice there names it.
    static constexpr const char* kSpecies[] = {"Aburamushi", "Diduvizo", "Mujina",  "Usagi", "Ushi",
                                               "Suzume",     "Kiji",     "Kamo",    "Ayu",   "Neko",
                                               "Inu",        "Zuro",     "Zerozedo"};

    void SetUp() override {
        GroundWorld::SetUp();
        tools::MDL_DESC_T model = tools::characterModel();
        // The joints all hang from joint 0 with the same offset of 40 up. Lookups go by name, so a
        // name changed here is no longer found by the species that asks for it.
        for (const char* name : {"L_Wing_4", "Root_Neck", "Manga_Wheel_Front", "Manga_Wheel_Rear",
                                 "Gear_Base", "Gear_Small", "Gear_Mid", "Gear_Large", "Cloth_A", "Cloth_B"}) {
            tools::MDL_JOINT_T joint;
            joint.name = name;
            joint.parent = 0;
            joint.translation = {0.0f, 40.0f, 0.0f};
            model.joints.push_back(joint);
        }
        // The ox's harrow: a mesh on the root.
        tools::MDL_MESH_T harrow = model.meshes.front();
        // The copy keeps the first mesh's geometry; only its name and joint differ.
        harrow.name = "UshiManga_Wood";
        harrow.joint = 0;
        model.meshes.push_back(harrow);
        const std::vector<uint8_t> bytes = tools::writeModel(model);
        writeData(kModelPath, std::string(bytes.begin(), bytes.end()));
        // The read is queued, and waiting here makes the model available before the first
        // loadModel() of a test.
        mFile->read(kModelPath, sync());
        mFile->waitIdle();

        WriteData write = [this](const std::string& path, const std::string& data) { writeData(path, data); };
        std::vector<std::string> list;
        for (const char* entry : {"NPC/Dummy", "NPC/Villager", "PC/Yorune", "Enemy/Boar", "Enemy/Hawk",
                                  "Enemy/Crow", "Enemy/Fox"})
            list.push_back(std::string("Character/") + entry + ".json");
        for (const char* name : kSpecies) {
            tools::CharacterFileDesc desc = simpleCharacter(name, 1);
            // Being virtual, this reaches a derived fixture's override, since SetUp runs after
            // construction. An override that does not call the base version loses the blocks set
            // below.
            customise(name, desc);
            const std::string kind = name;
            const char* folder = kind == "Neko" || kind == "Inu" || kind == "Zuro" ? "NpcPet"
                                 : kind == "Zerozedo"                              ? "Boss"
                                                                                   : "Enemy";
            list.push_back(writeCharacter(write, folder, name, desc));
        }
        writeCharacterList(write, list);
        mCharacters->setupDatabase();
        for (const char* name : kSpecies) {
            // Heights can be set only once setupDatabase() has made the records. Tests count on
            // the 40: a hover point over a target at y = 0 is expected at 0 + 40 + 250 = 290, and
            // a chosen point starts at half the height plus 100, so 120.
            if (cChrDatabase* record = mCharacters->findDatabase(Vx::hashString(name))) record->mHeight = 40;
        }
    }
    void TearDown() override {
        // The tasks were handed to the task manager, so the pointers are dropped here and not
        // deleted.
        mPre = nullptr;
        mPost = nullptr;
        GroundWorld::TearDown();
    }

    // A record's "Ex" block and other keys, per species.
    virtual void customise(const std::string& name, tools::CharacterFileDesc& desc) {
        if (name == "Zerozedo") {
            desc.mEx = {{"mGear_Standard_RotateSpeed", "60"},
                        {"Gear_RotateRate_Small", "2"},
                        {"Gear_RotateRate_Mid", "-1"}};
            // The joint names must match the two cloth joints that SetUp adds to the model.
            desc.mExLists = {
                {"Clothes",
                 {{{"mJointName", "Cloth_A"}, {"AngleRange", "10,20"}, {"mRotateCycle", "120"}},
                  {{"mJointName", "Cloth_B"}, {"AngleRange", "-10,20"}, {"mRotateCycle", "120"}}}}};
        } else if (name == "Aburamushi") {
            // No two rows share a value in any field, so a check on a single field tells which row
            // was taken.
            desc.mExLists = {{"DamageDir",
                              {{{"mTime", "10"}, {"mDistance", "100"}, {"mSpeed", "1"}},
                               {{"mTime", "11"}, {"mDistance", "110"}, {"mSpeed", "2"}},
                               {{"mTime", "12"}, {"mDistance", "120"}, {"mSpeed", "3"}}}}};
        }
    }

    // The species' character in the team, at the position, with the widened model.
    tCharacter* species(const char* name, uint8_t team = 1, const Vx::Vec3& position = Vx::Vec3(),
                        bool model = true) {
        // The player parameter serves for enemies and pets too, as it lets the team and control
        // kind be chosen freely. The result is null when creation fails, so callers check it; with
        // model set to false the character is left without model and matrix update.
        cChrCreateParamPlayer param(name);
        param.mTeam = team;
        param.mCtrl = iChrCreateParam::CTRL_PLAIN;
        param.mPos = position;
        param.mGround = 3;
        tCharacter* character = create(param);
        if (character && model) {
            character->loadModel(kModelPath);
            character->updateMatrix();
        }
        return character;
    }
    // Team 0 makes her an opponent of species() with its default team 1. Unlike there, the control
    // kind is left at the parameter's default.
    tCharacter* heroine(const Vx::Vec3& position = Vx::Vec3()) {
        cChrCreateParamPlayer param("Yorune");
        param.mTeam = 0;
        param.mPos = position;
        param.mGround = 3;
        tCharacter* character = create(param);
        if (character) {
            character->loadModel(kModelPath);
            character->updateMatrix();
        }
        return character;
    }
    // A stage of the name from the shapes; it becomes the current stage.
    tBg& namedStage(const std::string& name, const GroundShapes& shapes = GroundShapes()) {
        // The stage refers to its database and grid without owning them, so both go into the
        // fixture's containers. These hold pointers, so adding another stage does not move the
        // objects earlier stages use.
        mStageDatabases.push_back(makeStageDatabase(name));
        auto* stage = new tBg(*mStageDatabases.back());
        mStages->addTask(stage);
        mGrids.push_back(shapes.build());
        stage->setStaticGrid(mGrids.back().get());
        return *stage;
    }
    // The manager's pre- and post-process tasks, as the in-game process starts them.
    void startManagerTasks() {
        // A failed ASSERT leaves only this helper, not the test. The manager is given each task
        // only after the task list has accepted it.
        mPre = new tChrPreProcess();
        ASSERT_TRUE(mTasks->add(mPre, tChrPreProcess::kTaskList));
        mCharacters->mPreProcess = mPre;
        mPost = new tChrPostProcess();
        ASSERT_TRUE(mTasks->add(mPost, tChrPostProcess::kTaskList));
        mCharacters->mPostProcess = mPost;
    }
    void frame() {
        // The game's update comes before the task phases, so tasks see its results in the same
        // frame.
        mGame->update();
        mTasks->updateFrame();
    }
    // Access to the typed extension.
    template <class T>
    static T& ex(tCharacter& character) {
        T* typed = dynamic_cast<T*>(character.mChrEx.get());
        // A character without an extension also ends here, as the cast of a null pointer is null.
        // Throwing ends the test at once, where a failed EXPECT would go on to a null reference.
        if (!typed) throw std::runtime_error("wrong species extension");
        return *typed;
    }

    // Both stay null until startManagerTasks() is called.
    tChrPreProcess* mPre = nullptr;
    tChrPostProcess* mPost = nullptr;
};

}  // namespace yoha::test

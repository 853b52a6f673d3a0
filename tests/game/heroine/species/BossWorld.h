#pragma once
#include <gtest/gtest.h>

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "character/cChrDatabase.h"
#include "character/iChrCreateParam.h"
#include "collision/sPhysics.h"
#include "combat/sShot.h"
#include "flow/tPhysics.h"
#include "framework/effect/EffectTestSupport.h"
#include "game/character/CharacterTestSupport.h"
#include "game/character/ChrSoundWorld.h"
#include "game/character/GroundWorld.h"
#include "game/combat/ShotTestSupport.h"
#include "game/stage/StageTestSupport.h"
#include "model/CharacterPreset.h"
#include "particle/sEffect.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"

namespace yoha::test {

// The preset world with what the bosses reach: the boss records and the creatures they call
// (all with the preset model's archives), the game's sound pool 0 filled up to id 459, the
// game's effect list, a physics world, the shot manager, a seeded random pool and stages made
// from locators and ground shapes. Bosses get the preset model.
class BossWorld : public ChrSoundWorld {
protected:
    void SetUp() override {
        ChrSoundWorld::SetUp();
        mPool = std::make_unique<Vx::cRandomPool>(1, 2026);
        mPhysics = std::make_unique<Vx::sPhysics>();
        mPhysics->rebuildWorld();
        mShots = std::make_unique<sShot>();
        mGameEffects = std::make_unique<::sEffect>();
        mStages = std::make_unique<sBg>();
        addCamera(Vx::Vec3(0.0f, 100.0f, 1000.0f), Vx::Vec3(0.0f, 100.0f, 0.0f));
        // Short tones: the null output never plays them out, and 460 long ones cost seconds.
        Vx::cAudioPool& pool = mGameAudio->getPool(0);
        for (int id = 0; id < 460; ++id) {
            auto entry = std::make_unique<Vx::cAudioDatabase>();
            entry->mPath = "Boss" + std::to_string(id) + ".wav";
            entry->mNameHash = Vx::hashNameFnv(entry->mPath.c_str());
            entry->mCategory = 1;  // SE: several may play at once
            const uint16_t added = pool.addEntry(std::move(entry));
            pool.setDecoder(added, std::make_unique<PcmDecoder>(1, 480));
        }
        writeRecords(mCreatures);
    }
    void TearDown() override {
        mStages->killTasks();
        mTasks->updateFrame();
        ChrSoundWorld::TearDown();
        mShotFiles.clear();
        mStages.reset();
        mGrids.clear();
        mStageDatabases.clear();
        mGameEffects.reset();
        mShots.reset();
        mPhysics.reset();
        mPool.reset();
    }

    // The records of the list plus the bosses; a test may leave creatures out.
    void writeRecords(const std::vector<std::string>& creatures) {
        WriteData write = [this](const std::string& path, const std::string& bytes) {
            writeData(path, bytes);
        };
        std::vector<std::string> list = presetCharacterList();
        const auto record = [](const std::string& name, const char* category) {
            tools::CharacterFileDesc desc = simpleCharacter(name, 1);
            desc.mMain = {{"ModelCategory", category}, {"ModelFolder", name}, {"mHeight", "100"}};
            return desc;
        };
        for (const char* name : {"Bossmaru", "Homusubi", "Onamazu"})
            list.push_back(writeCharacter(write, "Boss", name, record(name, "Boss")));
        for (const std::string& name : creatures)
            list.push_back(writeCharacter(write, "Enemy", name, record(name, "Enemy")));
        writeCharacterList(write, list);
        mCharacters->setupDatabase();
    }

    // A boss of the record in team 1 at the position with the preset model.
    tCharacter* boss(const char* name, const Vx::Vec3& position = Vx::Vec3()) {
        cChrCreateParamEnemy param(1, name);
        param.mPos = position;
        tCharacter* character = create(param);
        EXPECT_NE(character, nullptr) << name;
        if (!character) return nullptr;
        character->loadModel(modelPath());
        character->setFrameDelta(1.0f);
        character->updateMatrix();
        character->updateModel(false);
        return character;
    }
    template <class Ex>
    static Ex& ex(tCharacter& character) {
        Ex* extension = dynamic_cast<Ex*>(character.mChrEx.get());
        EXPECT_NE(extension, nullptr);
        return *extension;
    }

    // The preset model written at the path and loaded.
    void writeModelAt(const std::string& path) {
        for (const auto& [file, bytes] : tools::characterPresetFiles(kFolder)) {
            if (file != modelPath()) continue;
            writeData(path, std::string(bytes.begin(), bytes.end()));
            EXPECT_GE(mFile->read(path, sync()), 0) << path;
        }
        mFile->waitIdle();
        EXPECT_NE(mFile->find(path), nullptr) << path;
    }

    // The current stage of the name: its locators (name, position) and ground.
    tBg& addStage(const std::string& name, const std::vector<std::pair<std::string, Vx::Vec3>>& locators = {},
                  const GroundShapes* shapes = nullptr) {
        mStageDatabases.push_back(makeStageDatabase(name));
        for (const auto& [locator, position] : locators) {
            cBgDatabase::LOCATOR_T entry;
            entry.mName = locator;
            entry.mPosition = position;
            mStageDatabases.back()->mLocators[Vx::hashString(locator)] = entry;
        }
        auto* stage = new tBg(*mStageDatabases.back());
        mStages->addTask(stage);
        if (shapes) {
            mGrids.push_back(shapes->build());
            stage->setStaticGrid(mGrids.back().get());
        }
        return *stage;
    }

    // A shot file of plain shots of the names, given to the character.
    void giveShots(tCharacter& character, const std::vector<std::string>& names) {
        std::vector<tools::ShotFileEntry> shots;
        for (const std::string& name : names)
            shots.push_back(makeShot(name, {{"Type", "Vulcan"}}, {{"mSpeed", "5"}}));
        mShotFiles.push_back(buildShots(tools::writeShotFile(shots)));
        character.mShotResource = mShotFiles.back().get();
    }
    // An effect the game's effect list finds by the path's hash.
    void addEffect(const std::string& path) {
        mGameEffects->addResource(Vx::hashString(path), makeEffect({{Vx::EFT_KIND_RING, 0, 2, 20, 2}}));
    }
    void addEffect(uint32_t hash) {
        mGameEffects->addResource(hash, makeEffect({{Vx::EFT_KIND_RING, 0, 2, 20, 2}}));
    }

    // Live engine channels playing pool 0's sound of the id.
    size_t countPlaying(uint16_t id) const {
        const Vx::cAudioDatabase* entry = mGameAudio->getPool(0).getEntry(id);
        size_t count = 0;
        for (Vx::cAudioChannel* channel : mAudio->getChannels())
            count += channel->isLiveChannel() && channel->getEntry() == entry ? 1 : 0;
        return count;
    }

    // One frame as the game's loop runs it: the physics manager's removals, the task phases
    // (the physics task steps the world in phase A) and the sound engine's update.
    void frame() {
        mPhysics->update();
        mTasks->updateFrame();
        mAudio->update();
    }
    void addPhysicsTask() { mTasks->add(new tPhysics(), tPhysics::kTaskList); }

    // Data record bytes of floats at their byte offsets.
    static std::vector<uint8_t> record(size_t size, const std::vector<std::pair<size_t, float>>& values) {
        std::vector<uint8_t> bytes(size, 0);
        for (const auto& [offset, value] : values) std::memcpy(bytes.data() + offset, &value, sizeof(value));
        return bytes;
    }

    std::vector<std::string> mCreatures{"Usagi", "Diduvizo", "Ayu"};
    std::unique_ptr<Vx::cRandomPool> mPool;
    std::unique_ptr<Vx::sPhysics> mPhysics;
    std::unique_ptr<sShot> mShots;
    std::unique_ptr<::sEffect> mGameEffects;
    std::unique_ptr<sBg> mStages;
    std::vector<std::unique_ptr<Vx::cResourceCollisionGrid>> mGrids;
    std::vector<std::unique_ptr<cBgDatabase>> mStageDatabases;
    std::vector<std::unique_ptr<cResourceShot>> mShotFiles;
};

}  // namespace yoha::test

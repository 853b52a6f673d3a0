#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/cAudioXA2.h"
#include "audio/sAudio.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "collision/sCollision.h"
#include "effect/sEffect.h"
#include "flow/sAction.h"
#include "framework/audio/AudioTestSupport.h"
#include "framework/file/FileTestSupport.h"
#include "graphics/sCamera.h"
#include "graphics/sRenderer.h"
#include "graphics/tCamera.h"
#include "script/tScriptCmd.h"
#include "system/APP_SETUP_T.h"
#include "system/sTask.h"
#include "system/sTimer.h"

namespace yoha::test {

// A script task that runs nothing and keeps the messages it is sent.
class MessageRecordingScript : public tScriptCmd {
public:
    struct MESSAGE_T {
        int32_t mKind;
        int32_t mValue;
        std::vector<uint32_t> mIds;
        bool operator==(const MESSAGE_T&) const = default;
    };
    MessageRecordingScript() : tScriptCmd(nullptr, 0, "Recording", nullptr) {}
    void receiveMessage(const Vx::TASK_MESSAGE_T& message) override {
        const auto& sent = static_cast<const tCharacter::SCRIPT_MESSAGE_T&>(message);
        mMessages.push_back({sent.kind(), sent.value(), sent.ids()});
    }
    std::vector<MESSAGE_T> mMessages;
};

// The world characters live in: the scheduler (single-task switch on unless asked for job
// threads running in parallel), a timer with a fixed delta of 1, the file manager on a
// temporary data folder, the renderer without a device, the sound engine on its null
// output, the effect manager, the in-game process, the collision state and the character
// manager with the records below.
//
// Records: "Dummy" and "Villager" (NPC), "Yorune" (PC), "Boar" (enemy; its script paths
// named, no files), "Hawk" (FlyOnly), "Crow" (Fly), "Fox" (enemy; script, AI, attack and
// shot paths named; the files are written by the tests that want them).
class CharacterWorld : public FileFixture {
protected:
    explicit CharacterWorld(uint32_t jobThreads = 1, bool singleTask = true)
        : FileFixture(1), mJobThreads(jobThreads), mbSingleTask(singleTask) {}

    static void SetUpTestSuite() { tScriptCmd::registerCommands(); }
    void SetUp() override {
        FileFixture::SetUp();
        mToolMode = Vx::gAppSetup.mbToolMode;
        Vx::gAppSetup.mbToolMode = true;
        mTasks = std::make_unique<Vx::sTask>(mJobThreads);
        mTasks->setSingleTask(mbSingleTask);
        mTimer = std::make_unique<Vx::sTimer>(Vx::sTimer::stoppedClock());
        mTimer->mFixedDelta = 1.0f;
        mCameras = std::make_unique<Vx::sCamera>(1280, 720);
        mCollision = std::make_unique<Vx::sCollision>();
        mRenderer = std::make_unique<Vx::sRenderer>();
        mAudio = std::make_unique<Vx::sAudio>(
            Vx::nAudio::SETTING_T{100, 1, 0, 8},
            std::make_unique<Vx::cAudioXA2>(std::make_unique<platform::NullAudioOutput>(2)));
        mEffects = std::make_unique<Vx::sEffect>();
        mGame = std::make_unique<sAction>();

        const char* const kScripted = R"("~SCRIPT","~AI_SCRIPT","~ATTACK_DATA","~SHOT_DATA")";
        const struct {
            const char* mFolder;
            const char* mName;
            const char* mFlag;
            const char* mPaths;
        } records[] = {{"NPC", "Dummy", "", ""},         {"NPC", "Villager", "", ""},
                       {"PC", "Yorune", "", ""},         {"Enemy", "Boar", "", kScripted},
                       {"Enemy", "Hawk", "FlyOnly", ""}, {"Enemy", "Crow", "Fly", ""},
                       {"Enemy", "Fox", "", kScripted}};
        std::string list;
        for (const auto& record : records) {
            const std::string path =
                std::string("Character/") + record.mFolder + "/" + record.mName + ".json";
            std::string json = "{";
            if (*record.mFlag) json += std::string(R"("-":[{"Flag":")") + record.mFlag + "\"}],";
            json +=
                std::string(R"("Resource":[{"ArchivePath":"Character/)") + record.mName + R"(/Common.arc")";
            if (*record.mPaths) json += std::string(R"(,"Path":[)") + record.mPaths + "]";
            writeData(path, json + "}]}");
            list += (list.empty() ? "\"" : ",\"") + path + "\"";
        }
        writeData("Resource/ResList_Character.json", "{\"-\":[" + list + "]}");
        mCharacters = std::make_unique<sCharacter>();
        mCharacters->setupDatabase();
    }
    void TearDown() override {
        mCharacters.reset();
        // Sound channels are tasks: the engine lets them go before the scheduler deletes them.
        mAudio.reset();
        mTasks.reset();
        mGame.reset();
        mEffects.reset();
        mRenderer.reset();
        mCollision.reset();
        mCamera.reset();
        mCameras.reset();
        mTimer.reset();
        Vx::gAppSetup.mbToolMode = mToolMode;
        FileFixture::TearDown();
    }

    // A camera (id 0, the current one) at the position looking at the target.
    Vx::tCamera& addCamera(const Vx::Vec3& position, const Vx::Vec3& target = Vx::Vec3()) {
        mCamera = std::make_unique<Vx::tCamera>(0);
        mCamera->mPosition = position;
        mCamera->mTarget = target;
        mCamera->updateMatrices();
        return *mCamera;
    }

    tCharacter* create(const iChrCreateParam& param) { return mCharacters->createCharacterInstance(param); }
    // A player-record character of the name in the team.
    tCharacter* player(const char* name, uint8_t team = 0, uint8_t ctrl = 0, uint8_t color = 0) {
        cChrCreateParamPlayer param(name);
        param.mTeam = team;
        param.mCtrl = ctrl;
        param.mColor = color;
        return create(param);
    }
    tCharacter* enemy(const char* name, uint8_t team = 1) { return create(cChrCreateParamEnemy(team, name)); }
    // How often the text stands in the log since the mark.
    size_t countInLog(const std::string& text) const {
        const std::string log = logSinceMark();
        size_t count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
        return count;
    }

    uint32_t mJobThreads;
    bool mbSingleTask;
    bool mToolMode = false;
    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<Vx::sTimer> mTimer;
    std::unique_ptr<Vx::sCamera> mCameras;
    std::unique_ptr<Vx::tCamera> mCamera;
    std::unique_ptr<Vx::sCollision> mCollision;
    std::unique_ptr<Vx::sRenderer> mRenderer;
    std::unique_ptr<Vx::sAudio> mAudio;
    std::unique_ptr<Vx::sEffect> mEffects;
    std::unique_ptr<sAction> mGame;
    std::unique_ptr<sCharacter> mCharacters;
};

}  // namespace yoha::test

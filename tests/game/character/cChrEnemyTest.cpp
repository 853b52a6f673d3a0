#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CharacterWorld.h"
#include "GroundWorld.h"
#include "GroupScriptRunner.h"
#include "character/cChrAi.h"
#include "character/cChrDatabase.h"
#include "character/cChrInput.h"
#include "character/cChrVelocity.h"
#include "character/cChrEnemy.h"
#include "character/cChrTeam.h"
#include "character/iChrLife.h"
#include "game/hud/HudTestSupport.h"
#include "hud/sHud.h"
#include "hud/tScriptCmdHud.h"
#include "system/Hash.h"
#include "system/cRandom.h"
#include "tools/script/VxsAssembler.h"
#include "widget/cHudGroup.h"
#include "widget/iHudGauge.h"
#include "widget/sFont.h"
#include "widget/sHud.h"

using namespace yoha::test;
using C = tCharacter;

class EnemyComponentTest : public CharacterWorld {
protected:
    void SetUp() override {
        CharacterWorld::SetUp();
        mFrameworkHud = std::make_unique<Vx::sHud>();
        mFont = std::make_unique<Vx::sFont>();
        mHud = std::make_unique<::sHud>();
        const std::vector<uint8_t> image = idleScriptImage();
        for (const char* path : {"Script/hud/GaugeEnemy.vxs", "Script/hud/GaugeBoss.vxs"}) {
            writeData(path, std::string(image.begin(), image.end()));
            ASSERT_GE(mFile->read(Vx::cPath(path), sync()), 0);
        }
        writeData(::sHud::kObjectListPath,
                  R"({"HudScript":["Script/hud/GaugeEnemy.vxs","Script/hud/GaugeBoss.vxs"]})");
        mHud->setup();
        // The font archive is read on a loader; its "not found" line must land before a test marks the log.
        mFile->waitIdle();
    }
    void TearDown() override {
        mCharacters.reset();
        mHud.reset();
        mFont.reset();
        mFrameworkHud.reset();
        CharacterWorld::TearDown();
    }
    tCharacter& boar() {
        tCharacter* c = enemy("Boar");
        EXPECT_NE(c, nullptr);
        c->setFrameDelta(1.0f);
        return *c;
    }
    // A spawn record as scripts hold it: the name padded to whole words, then 32 bytes.
    static std::vector<uint8_t> spawnRecord(const std::string& name, uint32_t color, uint32_t body,
                                            const Vx::Vec3& position, const Vx::Vec3& angles) {
        std::vector<uint8_t> bytes(name.begin(), name.end());
        bytes.resize((name.size() + 4) / 4 * 4, 0);
        const auto put = [&bytes](const void* data, size_t size) {
            const auto* p = static_cast<const uint8_t*>(data);
            bytes.insert(bytes.end(), p, p + size);
        };
        put(&color, 4);
        put(&body, 4);
        put(&position, 12);
        put(&angles, 12);
        return bytes;
    }

    std::unique_ptr<Vx::sHud> mFrameworkHud;
    std::unique_ptr<Vx::sFont> mFont;
    std::unique_ptr<::sHud> mHud;
};

TEST_F(EnemyComponentTest, GaugeOpensWithTheFirstUpdateAndClosesWithTheCharacter) {
    tCharacter& character = boar();
    ASSERT_NE(character.mEnemy, nullptr);
    EXPECT_EQ(mHud->getRunningCount(), 0u);
    character.mEnemy->update();
    character.mEnemy->update();
    ASSERT_EQ(mHud->getRunningCount(), 1u) << "once";
    tScriptCmdHud* gauge = mHud->findScript("GaugeEnemy.vxs");
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->getIntArguments(), std::vector<int32_t>{static_cast<int32_t>(character.getId())});
    EXPECT_EQ(static_cast<int32_t>(character.mEnemy->mGaugeId), gauge->getTaskId());

    character.kill();
    EXPECT_EQ(mHud->getRunningCount(), 0u);
    EXPECT_GE(gauge->getState(), Vx::Task::STATE_DYING);

    // A boss with a gauge number shows the boss gauge instead; without its script, silently.
    tCharacter& boss = boar();
    boss.setFlag(0, C::CHR_FLAG_BOSS);
    mark();
    boss.mEnemy->setBossGauge(1);
    boss.mEnemy->update();
    EXPECT_EQ(mHud->getRunningCount(), 0u);
    EXPECT_EQ(logSinceMark(), "");
}

TEST_F(EnemyComponentTest, EntryGlideLastsEightUnits) {
    tCharacter& character = boar();
    character.mEnemy->mbGaugeSpawned = 1;
    character.setPosition(Vx::Vec3(0.0f, 0.0f, 40.0f));
    character.mAction = 13;
    character.mEnemy->mEntryTarget = Vx::Vec3(80.0f, 16.0f, 0.0f);
    character.mEnemy->startEntry();
    EXPECT_EQ(character.mAngle.y, 90.0f) << "no target: facing +90";
    for (int i = 0; i < 4; ++i) character.mEnemy->update();
    EXPECT_EQ(character.getPosition().x, 40.0f);
    EXPECT_EQ(character.getPosition().z, 20.0f);
    for (int i = 0; i < 3; ++i) character.mEnemy->update();
    EXPECT_TRUE(character.mEnemy->isEntering());
    character.mEnemy->update();
    EXPECT_FALSE(character.mEnemy->isEntering());
    EXPECT_EQ(character.getPosition().x, 80.0f);
    EXPECT_EQ(character.getPosition().y, 16.0f);

    // A hit ends the glide on the plane.
    character.mAction = 13;
    character.setPosition(Vx::Vec3(0.0f, 0.0f, 30.0f));
    character.mEnemy->startEntry();
    character.mEnemy->update();
    character.setFlag(2, C::STATE_FLAG_DAMAGE);
    character.mEnemy->update();
    EXPECT_FALSE(character.mEnemy->isEntering());
    EXPECT_EQ(character.getPosition().z, 0.0f);

    // Not landing: straight onto the plane, no glide.
    character.mAction = 0;
    character.setPosition(Vx::Vec3(5.0f, 0.0f, 30.0f));
    character.mEnemy->startEntry();
    EXPECT_FALSE(character.mEnemy->isEntering());
    EXPECT_EQ(character.getPosition().z, 0.0f);
}

TEST_F(EnemyComponentTest, HpNoticeFiresOncePerReset) {
    tCharacter& character = boar();
    character.mNotice = std::make_unique<cChrNotice>();
    cChrNotice::cRequireHp* require = character.mNotice->getRequireHp("Phase", 2);
    EXPECT_EQ(character.mNotice->mGroups.size(), 3u) << "groups up to the index";
    EXPECT_EQ(character.mNotice->getRequireHp("Phase", 2), require) << "found again by name";
    EXPECT_NE(character.mNotice->getRequireHp("Phase", 0), require) << "names are per group";
    require->mThreshold = 1.0f;
    require->mAction = 250;
    require->mCallback = &cChrNotice::requestAction;

    character.updateC();
    EXPECT_EQ(character.mActionRequest.mKind, 3);
    EXPECT_EQ(character.mActionRequest.mAction, 250) << "full HP is rate 1: the first frame";
    character.mActionRequest.mKind = 0;
    character.updateC();
    EXPECT_EQ(character.mActionRequest.mKind, 0) << "once";
    character.reset(0);
    character.mActionRequest.mKind = 0;
    character.updateC();
    EXPECT_EQ(character.mActionRequest.mKind, 3) << "again after the reset";

    // A dead character is not asked.
    character.reset(0);
    character.mActionRequest.mKind = 0;
    character.setFlag(0, C::CHR_FLAG_DEAD);
    character.mNotice->update(character);
    EXPECT_TRUE(require->isFired());
    EXPECT_EQ(character.mActionRequest.mKind, 0);
}

TEST_F(EnemyComponentTest, SpawnFromRecords) {
    const std::vector<uint8_t> record =
        spawnRecord("Boar", 0x102, 0x201, Vx::Vec3(30.0f, 5.0f, 0.0f), Vx::Vec3(0.0f, 90.0f, 0.0f));
    CHR_SPAWN_DESC_T desc;
    ASSERT_TRUE(chrEnemy_readSpawnRecord(record.data(), record.data() + record.size(), desc));
    EXPECT_EQ(desc.mName, "Boar");
    EXPECT_EQ(desc.mColor, 2);
    EXPECT_EQ(desc.mBody, 1);
    EXPECT_EQ(desc.mTeam, 1);
    EXPECT_EQ(desc.mGround, 2);
    EXPECT_FALSE(chrEnemy_readSpawnRecord(record.data(), record.data() + record.size() - 1, desc))
        << "a record cut short";
    const uint8_t noEnd[] = {'B', 'o', 'a', 'r'};
    EXPECT_FALSE(chrEnemy_readSpawnRecord(noEnd, noEnd + 4, desc));

    tCharacter* spawned = chrEnemy_spawn(desc);
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->mTeam, &mCharacters->getTeam(1));
    EXPECT_EQ(spawned->getPosition().x, 30.0f);
    EXPECT_EQ(spawned->mAngle.y, 90.0f);
    EXPECT_EQ(spawned->mColor & 0x0F, 2);
    ASSERT_NE(spawned->mEnemy, nullptr);
    spawned->mEnemy->update();
    EXPECT_NE(mHud->findScript("GaugeEnemy.vxs"), nullptr) << "it stands with its gauge";

    // It walks toward the heroine as the AI command group steers it.
    tCharacter* heroine = player("Yorune");
    ASSERT_NE(heroine, nullptr);
    heroine->setPosition(Vx::Vec3(-200.0f, 0.0f, 0.0f));
    spawned->mAi->setTarget(heroine->getPosition());
    EXPECT_FALSE(spawned->mAi->moveToTarget());
    EXPECT_EQ(spawned->mAi->mButtons, 2u) << "left, toward her";

    mark();
    desc.mName = "Nobody";
    EXPECT_EQ(chrEnemy_spawn(desc), nullptr);
    EXPECT_EQ(countInLog("Enemy spawn failed. Nobody, Color:2, Body:1"), 1u);
}

// An enemy made by an assembled script's spawn command, then steered by the AI commands the
// way enemy scripts steer it.
class EnemyScriptRunTest : public GroupScriptRunner<EnemyComponentTest> {};

TEST_F(EnemyScriptRunTest, AScriptSpawnedEnemyStandsWithItsGaugeAndIsSteeredToTheHeroine) {
    tCharacter* heroine = player("Yorune");
    ASSERT_NE(heroine, nullptr);
    heroine->setPosition(Vx::Vec3(-200.0f, 0.0f, 0.0f));

    const tScriptCmd& spawn = run("40.0 \"Boar\", $2, $1, $30.0, $5.0, $0.0, $0.0, $90.0, $0.0");
    auto* boar = reinterpret_cast<tCharacter*>(static_cast<uintptr_t>(reg(spawn, 6)));
    ASSERT_NE(boar, nullptr);
    EXPECT_EQ(boar->mTeam, &mCharacters->getTeam(1));
    EXPECT_EQ(boar->getPosition().x, 30.0f);
    EXPECT_EQ(boar->getPosition().y, 5.0f);
    EXPECT_EQ(boar->mAngle.y, 90.0f);
    EXPECT_EQ(boar->mColor & 0x0F, 2);
    ASSERT_NE(boar->mEnemy, nullptr);
    boar->mEnemy->update();
    EXPECT_NE(mHud->findScript("GaugeEnemy.vxs"), nullptr) << "it stands with its gauge";

    // The target at the heroine, then a steering step: left, toward her, until it is past her.
    ASSERT_NE(boar->mAi, nullptr);
    on(boar, "50.6 r10, #-200.0, #0.0, #0.0");
    EXPECT_EQ(boar->mAi->mTarget.x, -200.0f);
    EXPECT_EQ(reg(on(boar, "50.7 r10"), 3), 0u);
    EXPECT_EQ(boar->mAi->mButtons & cChrAi::kDirectionButtons, 2u) << "left, toward her";
    boar->setPosition(Vx::Vec3(-210.0f, 0.0f, 0.0f));
    EXPECT_EQ(reg(on(boar, "50.7 r10"), 3), 1u) << "it reached her";
}

TEST_F(EnemyComponentTest, ScatterDrawsZYXFromTheGame) {
    const Vx::Vec3 at(10.0f, 20.0f, 30.0f);
    const Vx::Vec3 exact = chrEnemy_scatter(at, Vx::Vec3());
    EXPECT_EQ(exact.x, 10.0f);
    EXPECT_EQ(exact.y, 20.0f);
    EXPECT_EQ(exact.z, 30.0f);

    Vx::cRandom reference(Vx::cRandom::TYPE_XORSHIFT32);
    reference.setSeed(99);
    mGame->mRandom.setSeed(99);
    const float dz = reference.rangeFloat(-1.0f, 1.0f);
    const float dy = reference.rangeFloat(-2.0f, 2.0f);
    const float dx = reference.rangeFloat(-3.0f, 3.0f);
    const Vx::Vec3 moved = chrEnemy_scatter(at, Vx::Vec3(3.0f, 2.0f, 1.0f));
    EXPECT_EQ(moved.x, 10.0f + dx);
    EXPECT_EQ(moved.y, 20.0f + dy);
    EXPECT_EQ(moved.z, 30.0f + dz);
}

// A stage's two bosses sharing gauge 0, with the in-game process's boss-gauge script running from
// before they come: a fixture script that waits hidden until a boss asks for the gauge, shows it
// and updates it every frame through the screen command, counts the hits the command reports
// and hides it again once the update finds no boss left.
class BossGaugeStageTest : public EnemyComponentTest {
protected:
    static constexpr const char* kLayout = "Param/Hud/GameMain/GaugeBoss.json";
    static constexpr const char* kScript = "Script/hud/GaugeBoss.vxs";

    void SetUp() override {
        CharacterWorld::SetUp();
        mFrameworkHud = std::make_unique<Vx::sHud>();
        mFont = std::make_unique<Vx::sFont>();
        mHud = std::make_unique<::sHud>();
        writeData(kLayout, R"({"Hud": [
            {"Class": "Font", "mName": "Name"},
            {"Class": "CapBar", "mName": "NameBg", "WH": "10,30", "mCapSize[0]": "24"},
            {"Class": "GaugeRect", "mName": "Gauge"},
            {"Class": "Texture", "mName": "GaugeDamage", "WH": "200,30"}]})");
        const auto script = yoha::tools::assembleVxs(R"(.script 1 16 16
    4.1 r31, #1                           ; messages run the handler below
    4.9 r32, r39, #@message
    58.49 "Param/Hud/GameMain/GaugeBoss.json"   ; hudGroup_openGroup
    4.1 r40, r6
hide: 58.66 r40, #1                       ; hudGroup_setUserFlag: hidden
    4.1 r41, #0
hidden: 1.0 n16=1
    4.2 r41, #0                           ; r41: a boss asked for the gauge
    2.1 @hidden
    58.55 r40, #0, #0                     ; hudGroup_callScreen: the boss list
    58.66 r40, #0
shown: 1.0 n16=1
    58.55 r40, #1, #0                     ; hudGroup_callScreen: the rates
    4.2 r6, #0
    2.2 @shown
    2.0 @hide
message: 3.8 $1                           ; 0: a boss wants the gauge, 1: a shown boss was hit
    4.2 r6, #0
    2.2 @hit
    4.1 r41, #1
    0.0
hit: 4.4 r42
    0.0
)");
        ASSERT_TRUE(script.ok()) << script.errorText();
        writeData(kScript, std::string(script.mImage.begin(), script.mImage.end()));
        ASSERT_GE(mFile->read(Vx::cPath(kScript), sync()), 0);
        writeData(::sHud::kObjectListPath, std::string(R"({"HudScript":[")") + kScript + "\"]}");
        mHud->setup();
        mFile->waitIdle();
    }
    // The in-game frame: the process, then the tasks (characters and HUD scripts).
    void frame() {
        mFrameworkHud->update();
        mHud->dropEndedTasks();
        mGame->update();
        mTasks->updateFrame();
    }
    tCharacter& boss() {
        tCharacter& character = boar();
        character.setFlag(0, C::CHR_FLAG_BOSS);
        character.mEnemy->mBossGauge = 0;
        iChrLife& life = *character.getMainLife();
        life.mHpMaxFunc = [] { return 100u; };
        life.setHp(100.0f);
        return character;
    }
};

TEST_F(BossGaugeStageTest, TheSharedGaugeShowsFallsWithDamageAndHidesWhenBothAreDefeated) {
    tScriptCmdHud* script = mHud->spawnInternal(Vx::hashString(kScript), nullptr, 1, false);
    ASSERT_NE(script, nullptr);
    for (int f = 0; f < 2; ++f) frame();
    Vx::cHudGroup* group = script->findOpenedGroup(Vx::hashString(kLayout));
    ASSERT_NE(group, nullptr);
    auto* gauge = dynamic_cast<Vx::iHudGauge*>(group->findHudByName("Gauge"));
    ASSERT_NE(gauge, nullptr);
    const uint64_t* shared = script->getRecord(0);
    auto hits = [&] { return shared[42 - Vx::tScript::kSharedRegisterBase]; };
    EXPECT_EQ(group->mHidden, 1) << "no boss yet";

    // The bosses come: their first update asks for the gauge.
    tCharacter& first = boss();
    tCharacter& second = boss();
    for (int f = 0; f < 3; ++f) frame();
    EXPECT_EQ(group->mHidden, 0) << "shown";
    EXPECT_FLOAT_EQ(gauge->mValue.mNow, 1.0f);

    // Damage lowers the mean of the two rates.
    first.getMainLife()->setHp(50.0f);
    for (int f = 0; f < 2; ++f) frame();
    EXPECT_FLOAT_EQ(gauge->mValue.mNow, 0.75f);
    second.getMainLife()->setHp(30.0f);
    for (int f = 0; f < 2; ++f) frame();
    EXPECT_FLOAT_EQ(gauge->mValue.mNow, 0.4f);
    EXPECT_EQ(group->mHidden, 0);

    // A frame in which a boss received a hit reaches the script as a message.
    EXPECT_EQ(hits(), 0u);
    first.setFlag(4, 1u << 7);
    for (int f = 0; f < 2; ++f) frame();
    first.clearFlag(4, 1u << 7);
    for (int f = 0; f < 2; ++f) frame();
    EXPECT_GE(hits(), 1u);

    // One defeated: it counts as empty, the gauge stays for the other.
    first.getMainLife()->setHp(0.0f);
    first.kill();
    for (int f = 0; f < 3; ++f) frame();
    EXPECT_FLOAT_EQ(gauge->mValue.mNow, 0.15f);
    EXPECT_EQ(group->mHidden, 0);

    // Both defeated: the update finds no boss and the script hides the gauge.
    second.getMainLife()->setHp(0.0f);
    second.kill();
    for (int f = 0; f < 3; ++f) frame();
    EXPECT_FLOAT_EQ(gauge->mValue.mNow, 0.0f);
    EXPECT_EQ(group->mHidden, 1) << "hidden with both gone";
    EXPECT_EQ(shared[41 - Vx::tScript::kSharedRegisterBase], 0u) << "waiting for the next boss";
    EXPECT_LT(script->getState(), Vx::Task::STATE_DYING) << "the script lives on";
}

// The same spawn on a stage with a floor, run through the scheduler's frames: the enemy's own
// script starts the actions its input picks and walks at the record's speed, and its AI script
// (found in the AI folder of its record, as every enemy's is) steers it to the heroine.
class EnemyWalkStageTest : public GroupScriptRunner<GroundWorld> {
protected:
    static constexpr const char* kScript = "Script/chr/Enemy/Boar/Boar.vxs";
    static constexpr const char* kAi = "Script/ai/Enemy/Boar/Boar.vxs";
    static constexpr float kSpeed = 4.0f;

    void SetUp() override {
        GroundWorld::SetUp();
        mFrameworkHud = std::make_unique<Vx::sHud>();
        mFont = std::make_unique<Vx::sFont>();
        mHud = std::make_unique<::sHud>();
        const std::vector<uint8_t> image = idleScriptImage();
        writeData("Script/hud/GaugeEnemy.vxs", std::string(image.begin(), image.end()));
        ASSERT_GE(mFile->read(Vx::cPath("Script/hud/GaugeEnemy.vxs"), sync()), 0);
        writeData(::sHud::kObjectListPath, R"({"HudScript":["Script/hud/GaugeEnemy.vxs"]})");
        mHud->setup();

        cChrDatabase* record = mCharacters->findDatabase(Vx::hashString("Boar"));
        ASSERT_NE(record, nullptr);
        record->mHeight = 100;
        record->mMoveSpeed[0] = kSpeed;
        addStage(GroundShapes().floor(0.0f, -1000.0f, 1000.0f));
        // The side view from the -z side: screen right is world +x, as side-view steering takes it.
        addCamera(Vx::Vec3(-100.0f, 100.0f, -1200.0f), Vx::Vec3(-100.0f, 100.0f, 0.0f));
        startCharacterProcesses();
        // A process not yet running holds every character's input, the AI's included.
        mGame->setState(Vx::iProcess::STATE_RUNNING);
    }
    void TearDown() override {
        mCharacters.reset();
        mHud.reset();
        mFont.reset();
        mFrameworkHud.reset();
        GroupScriptRunner<GroundWorld>::TearDown();
    }
    void load(const char* path, const std::string& text) {
        const auto script = yoha::tools::assembleVxs(text);
        ASSERT_TRUE(script.ok()) << script.errorText();
        writeData(path, std::string(script.mImage.begin(), script.mImage.end()));
        ASSERT_GE(mFile->read(Vx::cPath(path), sync()), 0) << path;
    }
    void frame() {
        mFrameworkHud->update();
        mHud->dropEndedTasks();
        mGame->update();
        mTasks->updateFrame();
    }

    std::unique_ptr<Vx::sHud> mFrameworkHud;
    std::unique_ptr<Vx::sFont> mFont;
    std::unique_ptr<::sHud> mHud;
};

TEST_F(EnemyWalkStageTest, AScriptSpawnedEnemyWalksToTheHeroineAndStops) {
    // Its own script: each frame, a newly picked action begins; walking goes at the record's
    // first gait, anything else stands.
    load(kScript, R"(.script 1 8 16
loop: 4.2 r10, #0
    2.1 @next
    42.0 r10
    2.1 @next
    42.1 r10
    4.2 r6, #2
    2.1 @walk
    43.43 r10, #0.0, $0
    2.0 @next
walk: 43.105 r10, #0
    43.43 r10, r6, $0
next: 1.0 n16=1
    2.0 @loop
)");
    // Its AI: the target at the heroine (r11), then a steering step a frame until it is there.
    load(kAi, R"(.script 1 8 16
start: 1.0 n16=1
    4.2 r11, #0
    2.1 @start
    43.8 r11, r20
    50.6 r10, r20, r21, r22
steer: 50.7 r10
    2.2 @there
    1.0 n16=1
    2.0 @steer
there: 4.4 r12
idle: 1.0 n16=1
    2.0 @idle
)");
    tCharacter* heroine = player("Yorune");
    ASSERT_NE(heroine, nullptr);
    heroine->setPosition(Vx::Vec3(-200.0f, 0.0f, 0.0f));

    const tScriptCmd& spawn = run("40.0 \"Boar\", $2, $1, $30.0, $5.0, $0.0, $0.0, $90.0, $0.0");
    auto* boar = reinterpret_cast<tCharacter*>(static_cast<uintptr_t>(reg(spawn, 6)));
    ASSERT_NE(boar, nullptr);
    ASSERT_NE(boar->mScript, nullptr);
    ASSERT_NE(boar->mAi->mScript, nullptr) << "its AI script found by its record";
    // Both scripts wait until they are told their character (r10) and the heroine (r11).
    boar->mScript->getRecord(1)[10] = handle(boar);
    uint64_t* ai = boar->mAi->mScript->getRecord(1);
    ai[10] = handle(boar);
    ai[11] = handle(heroine);

    // Created at y 5 on ground mode 2, it stands on the floor, in team 1, with its gauge.
    frame();
    EXPECT_EQ(boar->mTeam, &mCharacters->getTeam(1));
    EXPECT_NE(mHud->findScript("GaugeEnemy.vxs"), nullptr) << "it stands with its gauge";
    EXPECT_NEAR(boar->getPosition().y, 0.0f, 1e-3f) << "on the floor";

    // It walks toward her (-x) at the record's speed, a step a frame, until it reaches her.
    const auto distance = [&] { return std::fabs(boar->getPosition().x - heroine->getPosition().x); };
    int frames = 0;
    int walked = 0;
    while (ai[12] == 0 && frames++ < 100) {
        const float before = boar->getPosition().x;
        frame();
        if (ai[12] != 0) break;
        EXPECT_EQ(boar->mAi->mButtons, 2u) << "left, toward her; frame " << frames;
        EXPECT_EQ(boar->mAction, 2) << "walking; frame " << frames;
        EXPECT_NEAR(before - boar->getPosition().x, kSpeed, 1e-3f) << "frame " << frames;
        ++walked;
    }
    ASSERT_EQ(ai[12], 1u) << "the steering step answered arrival";
    EXPECT_GE(walked, 50) << "230 apart at 4 a frame";
    EXPECT_LE(distance(), kSpeed) << "at her, past by less than a step";
    EXPECT_NEAR(boar->getPosition().y, 0.0f, 1e-3f);

    // Arrived: no button, the walk ends and it stands where it stopped.
    const Vx::Vec3 stopped = boar->getPosition();
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(boar->mAi->mButtons, 0u);
    EXPECT_EQ(boar->mAction, 0) << "idle";
    EXPECT_EQ(boar->mVelocities[0]->mSpeed, 0.0f);
    EXPECT_EQ(boar->getPosition().x, stopped.x);
    EXPECT_EQ(boar->getPosition().z, stopped.z);
}

#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "character/cChrTeam.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "combat/iShot.h"
#include "combat/sShot.h"
#include "effect/sEffect.h"
#include "framework/effect/EffectTestSupport.h"
#include "framework/file/FileTestSupport.h"
#include "game/combat/ShotTestSupport.h"
#include "game/stage/StageTestSupport.h"
#include "particle/sEffect.h"
#include "script/tScriptCmd.h"
#include "stage/cBgDatabase.h"
#include "stage/iBgObject.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/Hash.h"
#include "system/sTask.h"

namespace yoha::test {

// A shot script that records the messages it gets and runs a callback on each.
class RecordingScript : public tScriptCmd {
public:
    RecordingScript() : tScriptCmd(nullptr, 0, "probe", nullptr) { setMessageId(2); }
    void receiveMessage(const Vx::TASK_MESSAGE_T& message) override {
        if (message.mKind == SHOT_HIT_MESSAGE_T::kKind && message.mSize == sizeof(SHOT_HIT_MESSAGE_T))
            mMessages.push_back(static_cast<const SHOT_HIT_MESSAGE_T&>(message));
        if (mOnMessage) mOnMessage();
        ++mHandled;  // after the callback: a script deleted under its handler shows here
    }

    std::vector<SHOT_HIT_MESSAGE_T> mMessages;
    std::function<void()> mOnMessage;
    int mHandled = 0;
};

struct HitCharacter : tCharacter {};

// A world for hit passes: a scheduler without job threads that owns the shots, the shot
// manager, the three character teams, a stage "Field" (enemy level set by the test) with the
// stage database, and both effect managers with one effect (kEffect) and no GPU objects.
class HitFixture : public FileFixture {
protected:
    static constexpr uint32_t kEffect = 0x5100;

    void SetUp() override {
        FileFixture::SetUp();
        mTasks = std::make_unique<Vx::sTask>(1);
        mShots = std::make_unique<sShot>();
        mCharacters = std::make_unique<sCharacter>();
        mEffects = std::make_unique<Vx::sEffect>();
        mEffects->setSettings(1035, 0x10400000);
        mGameEffect = std::make_unique<::sEffect>();
        mGameEffect->addResource(kEffect, makeEffect({{Vx::EFT_KIND_RING, 0, 2, 20, 2}}));
        mStages = std::make_unique<sBg>();
        auto database = makeStageDatabase("Field");
        mDatabase = database.get();
        mStages->addDatabase(std::move(database));
        mStage = new tBg(*mDatabase);
        mStages->addTask(mStage);
    }
    void TearDown() override {
        mStages.reset();
        mTasks.reset();
        mCharacters.reset();
        mOwnedCharacters.clear();
        mGameEffect.reset();
        mEffects.reset();
        mShots.reset();
        FileFixture::TearDown();
    }

    // A shot element of the keys, a bullet unless they name a type, with one hit sphere of
    // radius 10 at its position; its attack block is the element's own, for the test to set.
    cResourceShotElem& element(ShotKeys basic, const ShotKeys& move = {}) {
        const std::string name = "S" + std::to_string(mResources.size());
        bool typed = false;
        for (const auto& key : basic) typed = typed || key.first == "Type";
        if (!typed) basic.emplace_back("Type", "Vulcan");
        const std::string sphere = "\t\t\t\"Collisions\":[{\"mRadius\":\"10\",\"mOffset\":\"0,0,0\"}],\n";
        const tools::ShotFileEntry entry{name,
                                         {shotBlock("Basic", basic),
                                          {"Move", sphere + tools::writeShotBlockKeys(move)},
                                          shotBlock("Attack")}};
        mResources.push_back(buildShots(tools::writeShotFile({entry})));
        cResourceShotElem* e = mResources.back()->findShot(name.c_str());
        EXPECT_NE(e, nullptr);
        return *e;
    }
    // A shot made by the manager, placed, started, its volumes active.
    iShot& shot(const cResourceShotElem& e, const Vx::Vec3& position, const Vx::Vec3& direction = {1, 0, 0},
                const tCharacter* owner = nullptr) {
        iShot* s = mShots->createShot(&e);
        EXPECT_NE(s, nullptr);
        if (owner) s->setOwnerCharacter(*owner);
        s->setTransform(position, direction, 0.0f);
        s->initialize();
        s->mAttack.update(0.0f);
        return *s;
    }
    // A character of the team at the position with one life and one hurt sphere.
    HitCharacter& character(size_t team, const Vx::Vec3& position, float radius = 10.0f) {
        auto c = std::make_unique<HitCharacter>();
        c->mId = ++mCharacterIds;
        c->setPosition(position);
        c->mCenter = position;
        c->mModelRadius = radius;
        // Past the first frames, in which nothing hits a character.
        c->mAge = 10.0f;
        c->mHitList.push_back(std::make_unique<cChrCollisionSphere>(Vx::cAttachment(position), radius));
        CHR_TARGET_POINT_T point;
        point.mPosition = position;
        point.mpCharacter = c.get();
        c->mTargetPoints.push_back(point);
        mCharacters->getTeam(team).add(c.get());
        mOwnedCharacters.push_back(std::move(c));
        return static_cast<HitCharacter&>(*mOwnedCharacters.back());
    }
    // A stage object of the current stage whose event test answers as set and counts calls.
    class HitStageObject : public iBgObject {
    public:
        using iBgObject::iBgObject;
        bool hitTestEvent(const cAttack& attack, EVENT_HIT_T& hit) override {
            (void)attack;
            ++mEventTestCount;
            if (!mbEventHit) return false;
            hit.mDepth = mEventHitDepth;
            hit.mpObject = this;
            return true;
        }
        uint8_t mbEventHit = 0;
        float mEventHitDepth = 0.0f;
        uint32_t mEventTestCount = 0;
    };
    HitStageObject& object(const Vx::Vec3& position) {
        auto o = std::make_unique<HitStageObject>("Obj");
        o->mMatrix.r3 = Vx::Vec4(position.x, position.y, position.z, 1.0f);
        return static_cast<HitStageObject&>(*mStage->addObject(std::move(o)));
    }

    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<sShot> mShots;
    std::vector<std::unique_ptr<tCharacter>> mOwnedCharacters;
    std::unique_ptr<sCharacter> mCharacters;
    std::unique_ptr<Vx::sEffect> mEffects;
    std::unique_ptr<::sEffect> mGameEffect;
    std::unique_ptr<sBg> mStages;
    cBgDatabase* mDatabase = nullptr;
    tBg* mStage = nullptr;
    std::vector<std::unique_ptr<cResourceShot>> mResources;
    uint32_t mCharacterIds = 0;
};

}  // namespace yoha::test

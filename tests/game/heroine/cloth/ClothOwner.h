#pragma once
#include <memory>

#include "character/cChrDatabase.h"
#include "character/iChrCreateParam.h"
#include "character/sCharacter.h"
#include "character/tChrPostProcess.h"
#include "flow/sAction.h"
#include "game/heroine/cloth/ClothFixture.h"
#include "heroine/cloth/cChrRizavodi.h"
#include "heroine/cloth/iRizavodiAct.h"
#include "stage/cBoHook.h"
#include "stage/iBgObject.h"
#include "state/sSpec.h"

namespace yoha::test {

// A character that carries the cloth and forwards its hooks to it the way the heroine classes
// do.
class ClothOwner : public tCharacter {
public:
    explicit ClothOwner(const cChrDatabase* database) : tCharacter(database), mCloth(*this) {}

    bool isPlayer() const override { return mbPlayer; }
    void updateA() override {
        mCloth.updateAction();
        tCharacter::updateA();
        mCloth.afterUpdateA();
    }
    void updateB() override {
        tCharacter::updateB();
        mCloth.onUpdateB();
    }
    void preUpdate() override {
        tCharacter::preUpdate();
        mCloth.preUpdate();
    }
    void clearFrameRequests() override {
        tCharacter::clearFrameRequests();
        mCloth.updateThrowCount();
    }
    void beginAction() override {
        tCharacter::beginAction();
        mCloth.onActionStart();
    }
    void moveHook() override { mCloth.onMove(); }
    void kill() override {
        mCloth.kill();
        tCharacter::kill();
    }
    void reset(uint8_t arg) override {
        tCharacter::reset(arg);
        mCloth.reset();
    }
    void restoreLife() override {
        tCharacter::restoreLife();
        mCloth.onRestoreLife();
    }
    void onHitTaken(iChrLife* life, DAMAGE_T& damage, const Vx::Vec3& contact,
                    const Vx::Vec3& direction) override {
        if (isPlayer()) mCloth.chargeBurst(damage);
        tCharacter::onHitTaken(life, damage, contact, direction);
    }

    cChrRizavodi mCloth;
    bool mbPlayer = false;
};

// The cloth world with a running in-game process, the post-process task whose throw manager
// takes the cloth's throw records, and cloth owners.
class ClothOwnerWorld : public ClothWorld {
protected:
    void SetUp() override {
        ClothWorld::SetUp();
        mGame->setState(Vx::iProcess::STATE_RUNNING);
        mPost = new tChrPostProcess();
        mTasks->add(mPost, tChrPostProcess::kTaskList);
        mCharacters->mPostProcess = mPost;
    }

    void TearDown() override {
        ClothWorld::TearDown();
        mSpec.reset();
    }

    // A Puppet-bodied owner (team 0) with its ribbon made and started at the position.
    ClothOwner& owner(const Vx::Vec3& position = Vx::Vec3(), bool player = false) {
        cChrCreateParamPlayer param("Puppet");
        param.mCtrl = iChrCreateParam::CTRL_PLAIN;
        param.mTeam = 0;
        auto made = std::make_unique<ClothOwner>(mCharacters->findDatabase(Vx::hashString("Puppet")));
        ClothOwner& character = *made;
        character.mbPlayer = player;
        character.setupFromParam(param);
        character.loadModel(modelPath());
        character.registAnimationDataFromDatabase();
        character.buildAnimationNameMap();
        mCharacters->getTeam(0).add(made.release());
        mTasks->add(&character, 2);
        place(character, position);
        tRizavodi* ribbon = character.mCloth.createRibbon(anchorsOf(character));
        EXPECT_NE(ribbon, nullptr);
        if (ribbon) ribbon->start();
        return character;
    }

    // The tip's hit made by hand: a stage surface at the point, owned by a stage object whose
    // hook starts the action of the name (no hook for an empty name).
    iRizavodiHit& fieldHit(cChrRizavodi& cloth, const Vx::Vec3& point, const char* action,
                           const Vx::Vec3& normal = Vx::Vec3(0.0f, 1.0f, 0.0f)) {
        if (!mStage) mStage = &addStage();
        iBgObject& object = addObject(*mStage);
        if (*action) {
            object.mpHook = std::make_unique<cBoHook>();
            object.mpHook->setAction(action);
        }
        return setHit(cloth, std::make_unique<cRizavodiHitField>(point, normal, &object));
    }
    // The tip's hit on the creature at its position.
    iRizavodiHit& characterHit(cChrRizavodi& cloth, tCharacter& creature) {
        const iChrCollision* volume = creature.mHitList.empty() ? nullptr : creature.mHitList.front().get();
        return setHit(cloth, std::make_unique<cRizavodiHitCharacter>(creature, volume, creature.getPosition(),
                                                                     Vx::Vec3(-1.0f, 0.0f, 0.0f)));
    }
    static iRizavodiHit& setHit(cChrRizavodi& cloth, std::unique_ptr<iRizavodiHit> hit) {
        if (cloth.mRibbon->mState != tRizavodi::STATE_OUT) cloth.mRibbon->setState(tRizavodi::STATE_OUT);
        cloth.getTip()->mHit = std::move(hit);
        return *cloth.getTip()->mHit;
    }
    // The throw records queued this frame.
    const std::vector<cChrThrowManager::THROW_REQUEST_T>& throws() const {
        return mPost->mThrowManager.mRequests;
    }

    tChrPostProcess* mPost = nullptr;
    tBg* mStage = nullptr;
    std::unique_ptr<sSpec> mSpec;
};

}  // namespace yoha::test

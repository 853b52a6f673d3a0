/*
 * Carries one character from creation to removal. The constructor builds its parts, setupFromParam
 * applies the creation record, and loadScript binds the attack data, shot data and script that
 * drive it. In the frame steps, preUpdate applies requested positions, updateA turns input into an
 * action and runs scripts, movement, collisions and attack, updateB settles ties to other
 * characters, and updateC handles ground and status. Those ties are held as ids and looked up
 * anew, so a partner that is gone shows up as null. Scaled frame time gates much of the work, and
 * kill and the destructor share one tearDown that runs once.
 */
#include "character/tCharacter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "audio/cAudioChannel.h"
#include "audio/sAudio.h"
#include "character/ChrScriptState.h"
#include "character/cChrAccessory.h"
#include "character/cChrDatabase.h"
#include "character/cChrPlatoon.h"
#include "character/iChrCreateParam.h"
#include "character/sCharacter.h"
#include "collision/sPhysics.h"
#include "combat/cAttack.h"
#include "combat/cResourceAttack.h"
#include "combat/cResourceShot.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "event/cEventObject.h"
#include "file/cPath.h"
#include "file/sFile.h"
#include "flow/sAction.h"
#include "graphics/sCamera.h"
#include "graphics/sRenderer.h"
#include "graphics/sShadow.h"
#include "graphics/tCamera.h"
#include "model/cAnimation.h"
#include "model/cModel.h"
#include "particle/cModelColorFade.h"
#include "particle/cModelColorFadeData.h"
#include "script/tScriptCmd.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/sLogger.h"
#include "system/sTimer.h"
#include "widget/sHud.h"

namespace {

// NaN means "nothing requested" for a position axis. It compares unequal even to itself, so it has
// to be tested with std::isnan, as preUpdate does.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
const Vx::Vec3 kNanVec{kNan, kNan, kNan};

// A path of the kind's common resource by script kind; empty when the resource has none.
std::string resourcePath(const cChrDatabase* database, uint32_t kind) {
    // The kind is checked before it indexes mMacroPositions. A negative position, or one past the
    // end of the path list, also gives the empty string, so callers need only test for empty.
    if (!database || !database->mResource || kind >= cChrDbResource::kMacroCount) return {};
    const int16_t position = database->mResource->mMacroPositions[kind];
    const auto& paths = database->mResource->mPaths;
    return position >= 0 && static_cast<size_t>(position) < paths.size() ? paths[position] : std::string();
}

// Null both when there is no game process and when the current one is not an sAction, so callers
// must test the result.
const sAction* actionProcess() {
    return dynamic_cast<const sAction*>(iGame::get());
}

// Zero outside an sAction, so a test of any demo bit then simply fails.
uint32_t demoFlags() {
    const sAction* action = actionProcess();
    return action ? action->mDemo.mFlags : 0u;
}

}  // namespace

tCharacter::tCharacter(const cChrDatabase* database) : mDatabase(database) {
    setMessageId(-1);
    // The id is taken before the parts are built because cAttack below is constructed with it.
    if (sCharacter* characters = sCharacter::get()) mId = characters->takeId();
    if (const Vx::sCamera* cameras = Vx::sCamera::get()) {
        if (const Vx::tCamera* camera = cameras->findCamera(0)) mCameraId = camera->getId();
    }
    if (database) {
        mName = database->mName;
        mNameHash = database->mNameHash;
        mHeight = database->mHeight;
    }
    mPosRequest = kNanVec;
    mFallGravity = kNan;
    mAlpha.setValue(1.0f);
    mFrameSlots.assign(kFrameSlotCount, nullptr);
    std::copy(std::begin(kAnmKeys), std::end(kAnmKeys), mAnmKeys);

    mInput->reset();
    mCmdSpatk->reset();
    mCmdCombo->reset();
    // A plain pointer into a part the character owns: replacing mAbility would require setting
    // this again.
    mStatus->mpAbility = mAbility.get();
    mSound = std::make_unique<cChrSound>();
    mAi = std::make_unique<cChrAi>(this);
    mAi->reset();
    mTarget = std::make_unique<cChrTarget>();
    mFacial = std::make_unique<cChrFacial>();
    mFacial->reset();
    mSpeak = std::make_unique<cChrSpeak>(this);
    mColorFade = std::make_unique<cModelColorFade>(this);
    mAttack = std::make_unique<cAttack>(1, mId);
    mAttack->reset();
    mAttackInfos[0] = std::make_unique<cAttackInfo>();
    mAttackInfos[1] = std::make_unique<cAttackInfo>();
}

// Leaving the team list happens here and not in kill, so team walks can still meet a killed
// character; they have to go by its flags and removal request.
tCharacter::~tCharacter() {
    tearDown();
    if (mTeam) mTeam->erase(this);
}

// The order matters: the enemy part and flags come first, then the player's own values, then the
// lives, and the iChrEx extension last, so that each step finds the earlier ones in place.
void tCharacter::setupFromParam(const iChrCreateParam& param) {
    if (sCharacter* characters = sCharacter::get()) {
        // A team number of 3 or more leaves mTeam as it was. The character is not added to the
        // team's list here.
        if (param.mTeam < sCharacter::kTeamCount) mTeam = &characters->getTeam(param.mTeam);
    }
    // The low four bits of the colour are stored in both halves of the byte: colour 3 becomes
    // 0x33. Higher bits are lost in the cast, so 0x13 gives 0x33 as well.
    mColor = static_cast<uint8_t>((param.mColor & 0x0F) | (param.mColor << 4));
    mBody = param.mBody & 0x0F;
    mParentId = param.mParentId;
    if (param.mFlag & iChrCreateParam::FLAG_BOSS) setFlag(0, CHR_FLAG_BOSS);
    if (!param.isEnemy()) {
        mPlayerNo = param.mCtrl & iChrCreateParam::CTRL_PLAYER_NO;
    } else {
        // The static cast is valid only while isEnemy() is true for no parameter type other than
        // cChrCreateParamEnemy and its subclasses.
        const auto& enemy = static_cast<const cChrCreateParamEnemy&>(param);
        mEnemy = std::make_unique<cChrEnemy>(this, enemy.mEnemy);
        mEnemy->mTagHash = enemy.mTagHash;
        mSysFlag |= SYS_FLAG_NOT_HITTABLE;
        if (param.mCtrl & iChrCreateParam::CTRL_ENEMY_BOSS) setFlag(0, CHR_FLAG_BOSS);
        mStatus->getOverride() = enemy.mStatus;
    }
    if (isPlayer()) {
        const sSpec* spec = sSpec::get();
        cSpecCharacter* heroine = spec ? spec->getCharacter() : nullptr;
        mStatus->mWp = std::make_unique<STATUS_WP_T>();
        // Points straight into the saved character's record, so changes reach it without copying
        // back. The record must outlive this status; without one the pointer is null.
        mStatus->mWp->mpValue = heroine ? &heroine->mWp : nullptr;
        // The maximum is asked for afresh at each call and is 0 without a saved character, while
        // mpValue stays bound to the record found at setup.
        mStatus->mWp->mWpMax = [] {
            const sSpec* current = sSpec::get();
            const cSpecCharacter* character = current ? current->getCharacter() : nullptr;
            return character ? character->calcWpMax() : 0u;
        };
    }
    // The lives bind their storage now that the character knows whether it is the player.
    for (iChrLife* life : mStatus->mLives) life->initialize();
    mChrEx = iChrEx::create(*this);
}

// Attack and shot data are settled first, with an empty stand-by object when the file gives none,
// so both pointers are set before the script first runs. Data already bound is kept on a second
// call, while the scripts are replaced.
void tCharacter::loadScript() {
    // Two characters without a terminating zero: the length passed along is sizeof, which is 2.
    static constexpr uint8_t kEmptyJson[] = {'{', '}'};
    const Vx::sFile* files = Vx::sFile::get();
    if (!mAttackResource) {
        const std::string path = resourcePath(mDatabase, 3);
        // Only a file in the complete state is accepted; one still loading counts as absent and
        // leads to the empty resource below.
        const Vx::cFileContents* entry =
            files && !path.empty() ? files->find(path, Vx::cFileContents::STATE_COMPLETE) : nullptr;
        mAttackResource = entry ? entry->getResource<cResourceAttack>() : nullptr;
        if (!mAttackResource) {
            const std::string name = mDatabase ? mDatabase->makeScriptPath(3) : std::string();
            mOwnAttackResource =
                std::make_unique<cResourceAttack>(kEmptyJson, sizeof(kEmptyJson), Vx::cPath(name));
            // mAttackResource never owns what it points to: it is either the file's resource or
            // the object held by mOwnAttackResource.
            mAttackResource = mOwnAttackResource.get();
        }
    }
    if (!mShotResource) {
        const std::string path = resourcePath(mDatabase, 4);
        const Vx::cFileContents* entry =
            files && !path.empty() ? files->find(path, Vx::cFileContents::STATE_COMPLETE) : nullptr;
        mShotResource = entry ? entry->getResource<cResourceShot>() : nullptr;
        if (!mShotResource) {
            const std::string name = mDatabase ? mDatabase->makeScriptPath(4) : std::string();
            mOwnShotResource =
                std::make_unique<cResourceShot>(kEmptyJson, sizeof(kEmptyJson), Vx::cPath(name));
            mShotResource = mOwnShotResource.get();
        }
    }
    // The old scripts go before the new one is tried, so a failed load leaves the character with
    // no script, and sendScriptMessage then does nothing.
    if (mScript) unloadScripts();

    auto script = std::make_unique<tScriptCmd>(resourcePath(mDatabase, 0), nullptr);
    if (!script->isSetUp()) {
        VX_ERROR("tCharacter::loadScript: Script load failed. (%s)", mName.c_str());
        return;
    }
    // Moved into the member only once it is set up, so the rest of the class can take a non-null
    // mScript as usable.
    mScript = std::move(script);
    // This is the id that sendScriptMessage(1, ...) calls put in the message as its target.
    mScript->setMessageId(1);
    mScript->setOwnerObject(this);
    mScript->setFrameDelta(getFrameDelta());
    // The script runs once before buildCommandLines reads mSpatkTable and mComboTable, so tables
    // it sets during this first run are picked up.
    mScript->updateA();
    buildCommandLines(*mScript);

    // Only non-players get an AI script; it is loaded after the character's own script, and not at
    // all if that one failed.
    if (!isPlayer()) mAi->loadScript(resourcePath(mDatabase, 2), *this);
}

void tCharacter::buildCommandLines(const tScriptCmd& script) {
    // The tables lie in the script's memory or its image; a table without its -1 entry
    // stops where that memory ends.
    const auto endOf = [&script](const uint8_t* table) -> const uint8_t* {
        // Finds the end of the region that holds the table, trying the script's variable memory
        // and then its image. Both tests are half-open: for a 0x100-byte image, offset 0xFF gives
        // the image's end, and offset 0x100 counts as outside.
        if (!table) return nullptr;
        const uint8_t* memory = script.getVariablesStart();
        const uint8_t* memoryEnd = script.getMemoryEnd();
        if (memory && table >= memory && table < memoryEnd) return memoryEnd;
        const uint8_t* image = script.getImage();
        if (image && table >= image && table < image + script.getImageSize())
            return image + script.getImageSize();
        return nullptr;
    };
    // A line's commands lie in the script's code area, at the entry's offset.
    const uint8_t* code = script.getImage();
    const uint8_t* codeEnd = code ? code + script.getImageSize() : nullptr;
    const struct {
        const uint8_t* mTable;
        iChrCmd* mLines;
        const char* mName;
    } tables[] = {{mSpatkTable, mCmdSpatk.get(), "special attack"}, {mComboTable, mCmdCombo.get(), "combo"}};
    for (const auto& entry : tables) {
        // Runs for both command sets, even when the script has set no table, and the checks below
        // may then skip the real build.
        entry.mLines->buildLines(nullptr, nullptr, code, codeEnd);
        if (!entry.mTable) continue;
        const uint8_t* end = endOf(entry.mTable);
        // The pointer lies in neither region, so there is no bound to stop the reading at and the
        // table is left unread.
        if (!end) {
            VX_WARNING("tCharacter::loadScript: The %s table lies outside the script (%s)", entry.mName,
                       mName.c_str());
            continue;
        }
        if (!entry.mLines->buildLines(entry.mTable, end, code, codeEnd)) {
            VX_WARNING("tCharacter::loadScript: The %s table has no end before its memory ends (%s)",
                       entry.mName, mName.c_str());
        }
    }
}

void tCharacter::unloadScripts() {
    mScript.reset();
    mThrowScript.reset();
    // The AI may be absent here because tearDown also comes this way.
    if (mAi) mAi->unloadScript();
}

// Kind 0 looks among the platoons by id, kind 1 among the named ones; any other kind, or a null
// character, gives null.
cChrPlatoon* tCharacter::getPlatoon(const tCharacter* character, uint32_t kind) {
    const sCharacter* characters = sCharacter::get();
    if (!character || !characters) return nullptr;
    if (kind == 0) return characters->findPlatoon(character->mPlatoonId);
    if (kind == 1) return characters->findNamedPlatoonById(character->mNamedPlatoonId);
    return nullptr;
}

// The parameter names are shifted against the fields: kind becomes the target id and value becomes
// the message kind. So sendScriptMessage(1, 4, {mId}) sends message kind 4 to target 1. Ids beyond
// kMaxParams are dropped.
tCharacter::SCRIPT_MESSAGE_T::SCRIPT_MESSAGE_T(int32_t kind, int32_t value,
                                               const std::vector<uint32_t>& ids) {
    mSize = sizeof(SCRIPT_MESSAGE_T);
    mTargetId = kind;
    mKind = value;
    mIdCount = static_cast<uint32_t>(std::min<size_t>(ids.size(), kMaxParams));
    std::copy_n(ids.begin(), mIdCount, mParams);
}

// Handed to the script itself: the kind names the character script's message id, so the
// script is its target whatever id it was given.
void tCharacter::sendScriptMessage(int32_t kind, int32_t value, std::vector<uint32_t> ids) {
    if (!mScript) return;
    const SCRIPT_MESSAGE_T message(kind, value, ids);
    mScript->receiveMessage(message);
}

// --- Phases ---------------------------------------------------------------------------------

void tCharacter::updateA() {
    if (getFlagWord(0) & CHR_FLAG_NO_ACTIVE) return;
    const float dt = getFrameDelta();
    // The previous position and flags are taken only on frames in which time passes, so during a
    // stop they still describe the last frame that moved.
    if (dt >= kMinDelta) {
        mPosOld = mPos;
        mCenterOld = mCenter;
        std::copy(std::begin(mFlags), std::end(mFlags), mFlagsOld);
    }
    std::fill(std::begin(mFootEffects), std::end(mFootEffects), 0u);
    // Before the delta test: a hit stop of scale 0 stops the character's time, and the shake
    // must show all the same.
    if (mModel) {
        const Vx::cAnimation* main = mModel->getAnimation();
        // Without an animation the -1 turns into 0xFFFFFFFF, the value reset also stores for "no
        // key".
        mAnmKeyLast = static_cast<uint32_t>(main ? main->mId : -1);
        updateDrawOffset();
    }
    // While the HUD locks buttons, both command recognisers are emptied every frame, so a sequence
    // half entered before the lock cannot finish after it.
    if (const Vx::sHud* hud = Vx::sHud::get(); hud && hud->mLockedButtons != 0) {
        mCmdCombo->reset();
        mCmdSpatk->reset();
    }
    updateSensorContacts();
    mAi->update();
    // Input and commands are updated before the delta test, so buttons pressed while the
    // character's time stands still are read too.
    mInput->readInput();
    mInput->update();
    mCmdCombo->update();
    mCmdSpatk->update();
    // This return also skips the clearing of SYS_FLAG_FRAME at the end, so those bits last until a
    // frame in which time passes.
    if (dt < kMinDelta) return;

    updateTimers(dt);
    if (mEnemy) mEnemy->update();
    clearFrameRequests();

    const int32_t action = decideAction();
    // A negative action means no change. The same number starts again only with CHANGE_ANM or
    // REENTER set: with mAction 5, a decided 5 is ignored without either flag, while a 6 is taken
    // at once.
    if (action >= 0 && (action != mAction || (getFlagWord(0) & CHR_FLAG_CHANGE_ANM) ||
                        (getFlagWord(1) & ACT_FLAG_REENTER))) {
        setFlag(0, CHR_FLAG_CHANGE_ANM);
        mActionOld = mAction;
        mAction = static_cast<uint16_t>(action);
        // Counts restarts as well, so it tells apart two runs of the same action where mAction
        // shows no difference.
        ++mActionCount;
    }
    std::fill(mFrameSlots.begin(), mFrameSlots.end(), nullptr);

    // The throw script runs ahead of the character's own script, and is passed over once its state
    // is beyond live.
    if (mThrowScript && mThrowScript->getState() <= Vx::Task::STATE_LIVE) {
        mThrowScript->setFrameDelta(dt);
        mThrowScript->updateA();
    }
    if (mScript) {
        mScript->setFrameDelta(dt);
        mScript->updateA();
    }
    // The attack's volumes follow their joints before the ability step.
    mAttack->refreshCollisions();
    mAbility->update();
    updatePosition();
    updateModel(true);
    // Added after the scripts and the model step, which therefore work with the action's time
    // before this frame's delta.
    mActionTime += dt;
    updateMove();
    for (const auto& accessory : mAccessories) accessory->update();
    mSound->update(*this);
    {
        // Records that may go once both their effect and their sound have ended.
        std::lock_guard lock(mMutex);
        Vx::sEffect* effects = Vx::sEffect::get();
        Vx::sAudio* audio = Vx::sAudio::get();
        // An id of 0 counts as having no effect or sound. A record with a running group and
        // channel 0 stays until the group is gone. Records without the prune flag stay until
        // killAttachedFx.
        std::erase_if(mEffects, [effects, audio](const EFFECT_T& record) {
            if (!(record.mFlags & EFFECT_T::FLAG_PRUNE)) return false;
            const bool effect = effects && record.mGroupId != 0 && effects->findGroup(record.mGroupId);
            const bool sound = audio && record.mChannel != 0 && audio->findChannel(record.mChannel);
            return !effect && !sound;
        });
    }
    updateCollisions();
    mAttack->update(dt);
    if (mStageEvent && mStageEvent->mpEventObject) {
        // NoActive is tested again although the function began with that test, because a script or
        // a later step may have set it during this frame.
        const bool active = !(getFlagWord(0) & CHR_FLAG_NO_ACTIVE) && !(getFlagWord(3) & SWITCH_FLAG_DISP) &&
                            !(mMoveMode & 2u);
        mStageEvent->mpEventObject->update(dt, active, active);
        if (mStageEvent->mpEventObject2) mStageEvent->mpEventObject2->update(dt, active, active);
        mStageEvent->updateChecker();
    }
    mSpeak->update();
    if (mChrEx) mChrEx->updateA();
    mSysFlag &= ~SYS_FLAG_FRAME;
}

// Has neither a NoActive nor a delta test, so ties to vanished partners are dropped even while
// this character is stopped.
void tCharacter::updateB() {
    const sCharacter* characters = sCharacter::get();
    const auto find = [characters](uint32_t id) {
        return characters ? characters->findCharacter(id) : nullptr;
    };
    const auto noActive = [](const tCharacter* c) { return (c->getFlagWord(0) & CHR_FLAG_NO_ACTIVE) != 0; };
    if (mParentId != 0) {
        const tCharacter* parent = find(mParentId);
        // A dead parent that is still active only causes one message, guarded by the SENT flag. A
        // parent that is missing or NoActive raises this character's removal request to 2 instead,
        // and a request already at 2 or more is left alone.
        if (parent && !noActive(parent)) {
            if ((parent->getFlagWord(0) & CHR_FLAG_DEAD) && !(mSysFlag & SYS_FLAG_PARENT_DEAD_SENT)) {
                sendScriptMessage(1, 4, {mId});
                mSysFlag |= SYS_FLAG_PARENT_DEAD_SENT;
            }
        } else if (mRemove < 2) {
            mRemove = 2;
        }
    }
    if (mLinkId != 0) {
        const tCharacter* link = find(mLinkId);
        // A link ends on the partner's death too, unlike the attachment below, which lasts until
        // the partner is missing or NoActive.
        if (!link || noActive(link) || (link->getFlagWord(0) & CHR_FLAG_DEAD)) mLinkId = 0;
    }
    if (mAttach.hasTarget() && mAttachId != 0) {
        const tCharacter* partner = find(mAttachId);
        if (!partner || noActive(partner)) {
            mAttach.clear();
            mAttachId = 0;
        }
    }
    for (const auto& info : mAttackInfos) info->dropFinishedTargets();
    mAbility->updateB();
    // A throw script lives only while the action number is 300 or more: it survives action 300 and
    // is dropped at 299.
    if (mThrowScript && mAction < 300) mThrowScript.reset();
    // Any number of waiting notices gives a single message. Without a script they are kept, not
    // discarded.
    if (!mNotices.empty() && mScript) {
        sendScriptMessage(1, 2, {mId});
        mNotices.clear();
    }
    if (mChrEx) mChrEx->updateB();
}

void tCharacter::updateC() {
    if ((getFlagWord(0) & CHR_FLAG_NO_ACTIVE) || getFrameDelta() < kMinDelta) return;
    updateGround();
    mStatus->update();
    // The slot chosen earlier takes effect only after the status update, and not at all on a
    // stopped frame.
    mStiffSlot = mStiffSlotPending;
    if (mNotice) mNotice->update(*this);
    if (mChrEx) mChrEx->updateC();
}

float tCharacter::calcDrawAlpha() const {
    if (!mModel) return 0.0f;
    float alpha = mAlpha.mCurrent;
    // Any one of these three keeps the character from fading near the camera; the limit set by an
    // attached partner still applies.
    const bool keep = (getFlagWord(3) & SWITCH_FLAG_CAMERA_FADE) ||
                      (mAbility->getFlagsB() & cChrAbility::FLAG_B_NO_CAMERA_FADE) ||
                      (demoFlags() & (1u << 6));
    if (!keep) {
        const Vx::sCamera* cameras = Vx::sCamera::get();
        const Vx::tCamera* camera = cameras ? cameras->findById(mCameraId) : nullptr;
        if (camera) {
            const Vx::Vec3 centre = mModel->getBoundingCenter();
            const float* sphere =
                mModel->getModelData() ? mModel->getModelData()->getBoundingSphere() : nullptr;
            // Distance from the camera to the surface of the model's sphere, not to its centre.
            // With the centre 180 away and a radius of 130, d is 50 and alpha is halved; with the
            // camera inside the sphere d is negative and alpha becomes 0.
            const float d =
                Vx::Vec3::length(centre - camera->mPosition) - (sphere ? sphere[3] : mModelRadius);
            if (d < 100.0f) alpha *= std::max(0.0f, d / 100.0f);
        }
    }
    if (mAttach.hasTarget() && mAttachId != 0) {
        const sCharacter* characters = sCharacter::get();
        // The partner's model alpha is what its own draw last stored, so it can be a frame old if
        // the partner is drawn later.
        const tCharacter* partner = characters ? characters->findCharacter(mAttachId) : nullptr;
        if (partner && !(partner->getFlagWord(0) & CHR_FLAG_NO_ACTIVE) && partner->mModel)
            alpha = std::min(alpha, partner->mModel->mAlpha.mCurrent);
    }
    return alpha;
}

void tCharacter::draw() {
    if ((getFlagWord(0) & CHR_FLAG_NO_ACTIVE) || !isVisible()) return;
    if (mModel) {
        const float alpha = calcDrawAlpha();
        // Stored on the model because drawCallback has only the object pointer and drawModel reads
        // the value from there.
        mModel->mAlpha.setValue(alpha);
        mModel->mbFadeMarker = 0;
        const Vx::Vec3 centre = mModel->getBoundingCenter();
        const Vx::Vec3 reach(mModelRadius, mModelRadius, mModelRadius);
        const Vx::sShadow* shadow = Vx::sShadow::get();
        // The cube around the model's centre is tested against the shadow cascades. A result of 0,
        // also used when there is no shadow system, makes drawModel skip the shadow pass.
        mShadowCascade = shadow ? shadow->cullBox(centre - reach, centre + reach) : 0;
    }
    if (Vx::sRenderer* renderer = Vx::sRenderer::get()) {
        // One bit per camera id modulo 32: id 33 gives bit 1, the same as id 1.
        const uint32_t mask = 1u << (mCameraId % 32u);
        // The renderer gets a bare pointer to this character, so it must stay alive until the
        // queued callbacks have run.
        renderer->addDraw(2, kDrawPriority, mask, &tCharacter::drawCallback, this);
        renderer->addDraw(3, kDrawPriority, mask, &tCharacter::drawCallback, this);
        if (!(getFlagWord(3) & SWITCH_FLAG_SHADOW_CAST))
            renderer->addDraw(kShadowLayer, kDrawPriority, mask, &tCharacter::drawCallback, this);
        if (mStageEvent && (mStageEvent->mFlags & cChrStageEvent::FLAG_MARKER) && !(demoFlags() & 1u)) {
            const Vx::sCamera* cameras = Vx::sCamera::get();
            const Vx::tCamera* current = cameras ? cameras->findCamera(0) : nullptr;
            renderer->addDraw(3, kMarkerPriority, current ? current->getCameraMask() : 1u,
                              &cChrStageEvent::drawMarker, mStageEvent.get());
        }
    }
    for (const auto& accessory : mAccessories) accessory->draw();
    if (mChrEx) mChrEx->draw();
}

// One callback serves each layer that draw registers, so onDrawModel has to bear being called more
// than once a frame.
void tCharacter::drawCallback(void* object) {
    auto* character = static_cast<tCharacter*>(object);
    character->onDrawModel();
    if (character->mModel) character->drawModel(*character->mModel, &character->mShadowCascade);
}

void tCharacter::drawModel(Vx::cModel& model, const uint8_t* cascades) {
    const Vx::sRenderer* renderer = Vx::sRenderer::get();
    const bool shadowPass = renderer && renderer->getCurrentLayer() == kShadowLayer;
    // Near-zero alpha stops only the visible passes, so a fully faded character can still cast a
    // shadow.
    if (!shadowPass && model.mAlpha.mCurrent < kMinDelta) return;
    if (shadowPass && *cascades == 0) return;
    // The shake offset goes into a copy of the matrix, so it shows on screen without moving the
    // character's real position or its collisions.
    Vx::Matrix matrix = model.getMatrix();
    matrix.r3.x += mDrawOffset.x;
    matrix.r3.y += mDrawOffset.y;
    model.draw(&matrix, 1, cascades);
}

// Multiplies the task's delta by the character's speed, its speed buff and the game clock's
// factors. A base of 1 with speed 1.2 and hit stop 0.5, the rest being 1, gives 0.6; any factor of
// 0 stops the character.
float tCharacter::getDeltaTime() {
    float dt = Vx::Task::getDeltaTime() * mSpeed * mAbility->getBuffValue(cChrAbility::kBuffSpeed);
    if (const iGame* game = iGame::get()) {
        const cGameTime& clock = game->mTime;
        dt *= clock.getStopFactor() * clock.mHitStopScale * clock.getTimeScale(this) * clock.mSpeed.mCurrent;
    }
    return dt;
}

void tCharacter::preUpdate() {
    mScriptState.publishNamedValues((mSysFlag & SYS_FLAG_FRAME_REQUEST) != 0);
    // Each axis is taken on its own: a request of (NaN, 50, NaN) at (10, 0, 5) gives (10, 50, 5).
    // The indexing relies on x, y and z lying next to each other as floats.
    for (int axis = 0; axis < 3; ++axis) {
        const float value = (&mPosRequest.x)[axis];
        if (!std::isnan(value)) (&mPos.x)[axis] = value;
    }
    // Called even without a request, so a value written straight to mPos reaches the matrix here
    // at the latest.
    setPosition(mPos);
    mPosRequest = kNanVec;
    if (mChrEx) mChrEx->preUpdate();
}

// Hides the character and silences it but frees nothing: scripts, effects and resources stay until
// kill or deletion.
void tCharacter::vanish() {
    setFlag(0, CHR_FLAG_NO_ACTIVE);
    if (mSound) mSound->stopAll();
}

std::string tCharacter::getUserFlagName(uint32_t bit) const {
    char text[4];
    // The remainder keeps the text at two digits, so it fits the buffer: bit 7 gives "07" and bit
    // 131 gives "31".
    std::snprintf(text, sizeof(text), "%02u", bit % 100u);
    return text;
}

void tCharacter::resetMoveLimits() {
    resetMove(true);
    resetGround();
    clearLimitRegions();
    mMoveTarget->reset();
    // An automatic walk ends here; the pad steers again.
    if (mMoveMode & MOVE_MODE_AUTO) mInput->clearSlot(0);
    // Cleared after the test above, which needs the bit to know that slot 0 belongs to an
    // automatic walk and may be emptied.
    mMoveMode &= ~MOVE_MODE_AUTO;
}

void tCharacter::startAutoMove(const Vx::Vec3& goal, int16_t action) {
    constexpr float kTurnBlend = 0.2f;
    cChrMoveTarget& target = *mMoveTarget;
    // Resetting first discards earlier points, so a second call replaces the goal instead of
    // adding one.
    target.reset();
    target.mSpeedRate = 1.0f;
    target.mTurnBlend = kTurnBlend;
    target.addPoint(goal);
    // Without a database record the target keeps the speed that its reset left.
    if (mDatabase) target.mSpeed = mDatabase->mMoveSpeed[0];
    mActionRequest.mKind = 1;
    mActionRequest.mAction = action;
    mMoveMode |= MOVE_MODE_AUTO;
    // Injected input 0 takes the pad's place and stays until cleared: an empty one holds the
    // player's own steering off for the walk.
    mInput->clearSlot(0);
    mInput->press(0, 0);
}

void tCharacter::killAttachedFx() {
    std::lock_guard lock(mMutex);
    Vx::sEffect* effects = Vx::sEffect::get();
    Vx::sAudio* audio = Vx::sAudio::get();
    // Groups and channels are looked up by id, so those that have already ended are simply passed
    // over.
    for (const EFFECT_T& record : mEffects) {
        if (effects && record.mGroupId != 0) {
            if (Vx::cEftGroup* group = effects->findGroup(record.mGroupId)) group->kill();
        }
        if (audio && record.mChannel != 0) {
            if (Vx::cAudioChannel* channel = audio->findChannel(record.mChannel)) {
                if (channel->isLiveChannel()) channel->stop(0);
            }
        }
    }
    mEffects.clear();
}

void tCharacter::kill() {
    // NoActive is set before the parts go, so lookups that test it, such as getPlayer, already
    // pass this character over.
    Vx::Task::kill();
    setFlag(0, CHR_FLAG_NO_ACTIVE);
    tearDown();
}

// What kill frees, once: a character killed and later deleted, or deleted unkilled, frees it
// the same way.
void tCharacter::tearDown() {
    // exchange hands back the earlier value, so just one caller gets past this line, even if two
    // arrive together.
    if (mbTornDown.exchange(true)) return;
    killAttachedFx();
    if (Vx::sPhysics* physics = Vx::sPhysics::get(); physics && mRigidBodyId != 0)
        physics->requestRemove(mRigidBodyId, this);
    clearCollisions();
    mAccessories.clear();
    mFadePreset.reset();
    mAutoIdling.reset();
    mMoveCurve.reset();
    mStageEvent.reset();
    if (mAi) mAi->unloadScript();
    mEnemy.reset();
    mNotice.reset();
    if (mSpeak && !(mSpeak->mFlags & cChrSpeak::FLAG_CLOSED)) {
        mSpeak->stopAll();
        mSpeak->mFlags |= cChrSpeak::FLAG_CLOSED;
    }
    if (mAbility) mAbility->clear();
    mOwnAttackResource.reset();
    mOwnShotResource.reset();
    // Cleared whether the data belonged to the file or to the objects just freed, so neither
    // pointer is left dangling.
    mAttackResource = nullptr;
    mShotResource = nullptr;
    mChrEx.reset();
    unloadScripts();
    if (Vx::sAudio* audio = Vx::sAudio::get()) {
        Vx::cScopedLock lock(audio);
        for (Vx::cAudioChannel* channel : audio->getChannels()) {
            // Live channels can still name this character as owner, beyond those in the effect
            // records. They are detached and lose the pointer before the character's memory goes.
            if (channel && channel->mpOwner == this && channel->isLiveChannel()) {
                channel->detach();
                channel->mpOwner = nullptr;
            }
        }
    }
}

// Returns the running state to its starting values but keeps id, team, resources and the character
// script. Filling the lives is the work of restoreLife.
void tCharacter::reset(uint8_t arg) {
    mSpeed = 1.0f;
    mScriptState.mTdownNo = -1;
    mAge = 0.0f;
    // 0x1FD covers bits 0 and 2 to 8, so bit 1 and everything from bit 9 up survive a reset.
    mSysFlag &= ~(0x1FDu);
    clearFlag(0, CHR_FLAG_CHANGE_ANM | CHR_FLAG_DEAD);
    // Made equal so that a comparison of old and new flags finds no change on the next frame.
    mFlagsOld[0] = mFlags[0];
    // Word 6 is absent from the list and keeps its flags; word 0 loses only the two bits cleared
    // above.
    for (uint32_t word : {1u, 2u, 3u, 4u, 5u, 7u}) {
        mFlags[word] = 0;
        mFlagsOld[word] = 0;
    }
    mButton2Window = 0;
    mMoveMode = 0;

    mAnmKeyLast = 0xFFFFFFFFu;
    mAnmRequest = 0xFFFFFFFFu;
    mAnmRequestBlend = 6;
    mScriptAnswer = -1;
    mAnmPlay = CHR_ANM_REQUEST_T();
    mAnmSkipTime = 0.0f;
    mFootWear[0] = 255;
    mFootWear[1] = 0;
    mFootWear[2] = 255;
    mColorFade->reset();
    mFadePreset.reset();
    mFadeTime = 10.0f;
    mAlpha.setValue(1.0f);
    mLookAtBlend = 4;

    mMatrix = Vx::Matrix();
    // The character goes back to the origin, so a position set before reset is lost; place it
    // afterwards.
    mPos = mPosOld = mCenter = mCenterOld = mPosDelta = Vx::Vec3();
    mDrawOffset = Vx::Vec2();
    mSnapY = 0.0f;
    mPosRequest = kNanVec;
    mAngle = Vx::Vec3(0.0f, -90.0f, 0.0f);
    mTurnRate = 1.0f;
    mFallGravity = kNan;
    resetMove(true);
    resetGround();
    clearLimitRegions();
    mEasePosX.setValue(0.0f);
    mEasePosY.setValue(0.0f);
    mEasePosZ.setValue(0.0f);
    mEaseAngle.setValue(Vx::Vec3());
    mEaseTilt.setValue(0.0f);
    mTiltAxis = 2;
    mMoveTarget->reset();
    if (mMoveCurve) mMoveCurve->reset();
    mAttach.clear();
    mAttachId = 0;
    mEaseYaw.setValue(0.0f);
    mTurnAnm = -1;
    mTurnAnmSpeed = 1.0f;
    mMoveSpeedRate = 1.0f;
    mJumpCount = 0;
    mJointRolls.clear();

    mInput->reset();
    mCmdCombo->reset();
    mCmdSpatk->reset();
    mAction = mActionOld = 0;
    mActionCount = 0;
    mActionRequest = ACTION_REQUEST_T();
    mScriptAction = -1;
    mActionTime = 0.0f;
    mActionClass = 0;
    mHitCount = mAirHitCount = mCombo = 0;
    mDamageDealt = mComboTime = mInvincibleTime = mScriptTime = mDeadTime = 0.0f;
    mChargeLevel = 0;
    mActionMark = -1;
    mActionMarkKeep = 0;
    mMoveStateOverride = 0;
    mCommandInput = COMMAND_INPUT_T();
    std::fill(std::begin(mStiffTime), std::end(mStiffTime), 0.0f);
    mStiffSlot = mStiffSlotPending = 0;
    mDamage->reset();
    mThrowAction = -1;
    mThrowPartner = 0;
    mLinkId = 0;
    std::fill(std::begin(mFootEffects), std::end(mFootEffects), 0u);
    mRideEvents.clear();
    mSensorEntered.clear();
    mSensorLeft.clear();

    mStatus->mAttackScale = mStatus->mDamageScale = mStatus->mDamageScaleEx = 1.0f;
    mStatus->clearParts();
    mStatus->mDrops.clear();
    mAbility->clear();
    mAttack->reset();
    for (const auto& info : mAttackInfos) info->clear();
    mFacial->reset(this);
    mSound->stopAll();
    mSpeak->stopAll();
    mAi->reset();
    mTarget->reset();
    if (mNotice) mNotice->reset();
    if (mAutoIdling) mAutoIdling->mTimer = 0.0f;
    killAttachedFx();

    if (!isPlayer()) {
        mStatus->applyParameters();
        // Night eyes start again with the model code.
    }
    mThrowScript.reset();
    if (mChrEx) mChrEx->reset();
    // Sent after the state is cleared, so whatever the script sets in answer is not wiped by the
    // steps above. The id and arg travel as the message's parameters.
    sendScriptMessage(1, 0, {mId, arg});
    if (mFrameSlots.size() < kFrameSlotCount) mFrameSlots.assign(kFrameSlotCount, nullptr);
}

void tCharacter::restoreLife() {
    mSysFlag &= ~SYS_FLAG_DEATH_DONE;
    clearFlag(0, CHR_FLAG_DEAD);
    for (iChrLife* life : mStatus->mLives) {
        // Each life's own maximum, also for a part that shares the main life's HP.
        const float max = life->mHpMaxFunc ? static_cast<float>(life->mHpMaxFunc())
                          : life->mpHpMax  ? static_cast<float>(*life->mpHpMax)
                                           : 0.0f;
        life->mHpCap = max;
        if (life->mpHp) *life->mpHp = max;
        life->mFlags &= ~iChrLife::FLAG_DEAD;
        life->applyToParts();
    }
    mStatus->mArmor = mStatus->mArmorMax;
    if (isPlayer() && mStatus->mWp) mStatus->mWp->set(mStatus->mWp->getMax());
    mStatus->mReviveUsed = 0;
}

Vx::Vec3 tCharacter::localToWorld(const Vx::Vec3& offset, bool worldAxes) const {
    if (worldAxes) return mPos + offset;
    // transformNormal applies the matrix without its translation row, so the position is added
    // once and not twice.
    return mPos + Vx::Vec3::transformNormal(offset, mMatrix);
}

// Keeps mPos and the matrix's translation in step; writing mPos alone leaves the matrix behind
// until preUpdate.
void tCharacter::setPosition(const Vx::Vec3& position) {
    mPos = position;
    mMatrix.r3.x = position.x;
    mMatrix.r3.y = position.y;
    mMatrix.r3.z = position.z;
}

bool chrMove_applyAnimationRequest(const CHR_ANM_REQUEST_T& request, tCharacter& character) {
    // Holding the shared pointer keeps the model alive for the whole call.
    const std::shared_ptr<Vx::cModel> model = character.getModel();
    if (request.mKey == 0xFFFFFFFFu || !model) return false;
    // A new request cancels the queued follow-up. This happens before the player is checked, so
    // the queue is emptied even when the function then returns false.
    character.mAnmRequest = 0xFFFFFFFFu;
    character.mAnmRequestBlend = 6;
    Vx::cAnimation* player = model->getAnimation();
    if (!player) return false;
    Vx::cAnimation::PLAY_PARAM_T play;
    play.mId = static_cast<int32_t>(request.mKey);
    // Only the lowest bit counts: a value of 3 loops, a value of 2 does not.
    play.mbLoop = request.mLoop & 1u;
    play.mBlend = static_cast<float>(request.mBlend);
    play.mSpeed = 1.0f;
    play.mStartFrame = request.mStartTime;
    player->play(play);
    // setSpeed also restarts a stopped player whose speed points away from the end it rests at.
    player->setSpeed(request.mSpeed);
    character.mAnmPlaying = request;
    // Rises for a repeated key as well, so a restart of the same animation can be noticed.
    ++character.mAnmPlayCount;
    // The follow-up key is only stored here, not played; the next accepted request clears or
    // replaces it.
    if (request.mNextKey != 0xFFFFFFFFu) {
        character.mAnmRequest = request.mNextKey;
        character.mAnmRequestBlend = request.mNextBlend;
    }
    return true;
}

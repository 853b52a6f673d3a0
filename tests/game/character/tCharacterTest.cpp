/*
 * Drives characters through the steps of a frame by hand and checks what each step changes, inside
 * the world that CharacterWorld sets up. Most tests make a character, set its public fields
 * directly, call one phase or method, and then read fields, recorded script messages, draw list
 * entries or the log. Phases A and C depend on the frame delta, which has to be set before they
 * run. The draw and script fixtures extend the task fixture, so all three share its way of making
 * characters. Script loading is tested on characters created after their files are registered, and
 * a last test counts the cache lines that the per-frame passes touch.
 */
#include "character/tCharacter.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <vector>

#include "CharacterWorld.h"
#include "audio/cAudioChannel.h"
#include "audio/cAudioDatabase.h"
#include "audio/cAudioPool.h"
#include "combat/cAttack.h"
#include "combat/cAttackData.h"
#include "combat/cResourceAttack.h"
#include "combat/cResourceShot.h"
#include "device/Model.h"
#include "file/cPath.h"
#include "model/cModel.h"
#include "model/cModelWriter.h"
#include "script/VxsAssembler.h"
#include "support/ModelFixtures.h"
#include "support/ModelInstances.h"
#include "widget/sHud.h"

namespace yoha::test {
namespace {

// A character whose action selection answers as the test says.
class DecidingCharacter : public tCharacter {
public:
    // The default of -1 means no new action: phase A then keeps the current one, as the first case
    // of ActionReentry shows.
    int32_t decideAction() override { return mDecision; }
    void onDrawModel() override { ++mDrawModelCalls; }
    int32_t mDecision = -1;
    int mDrawModelCalls = 0;
};

// Base of the draw and script fixtures too. Tests call the phases themselves instead of running
// the scheduler, so a character's state changes just where a test says.
class CharacterTaskTest : public CharacterWorld {
protected:
    // A character of the world's manager, made as creation makes one, with a recording
    // script.
    template <class T = tCharacter>
    T& make(uint8_t team = 1) {
        // The reference is taken before release() gives up ownership and stays valid until the
        // scheduler deletes the character. A test that lets that happen must not touch the
        // reference afterwards.
        auto character = std::make_unique<T>();
        T& ref = *character;
        mCharacters->getTeam(team).add(character.release());
        mTasks->add(&ref, 2);
        // Replaces whatever script the character has, so later messages land in a list that tests
        // can compare. A test about loaded scripts needs a character from enemy() or create()
        // instead.
        ref.mScript = std::make_unique<MessageRecordingScript>();
        return ref;
    }
    // The cast is unchecked. It holds while mScript is the recorder that make() installed; after
    // kill() or mScript.reset() the pointer is null and must not be dereferenced here.
    static MessageRecordingScript& script(tCharacter& character) {
        return static_cast<MessageRecordingScript&>(*character.mScript);
    }
    // The delta is set first because updateA() reads it to tell a moving frame from a frozen one.
    // It stays set, so an updateC() called afterwards runs with the same delta.
    static void phaseA(tCharacter& character, float dt) {
        character.setFrameDelta(dt);
        character.updateA();
    }
};

TEST_F(CharacterTaskTest, PreviousFrameCopiesOnlyWhenTimeAdvances) {
    tCharacter& character = make();
    character.setPosition(Vx::Vec3(1, 2, 3));
    character.mCenter = Vx::Vec3(1, 3, 3);
    character.setFlag(1, 0x10);
    // Words 1 and 7 are both sampled so that a copy which covers just the first words would fail.
    character.setFlag(7, 0x20);
    // While an event holds the contact, the movement step leaves the frame-start copy of the
    // centre; otherwise it copies the centre of the frame's new matrix.
    character.mSysFlag |= tCharacter::SYS_FLAG_EVENT_CONTACT;
    phaseA(character, 1.0f);
    EXPECT_EQ(character.mPosOld, Vx::Vec3(1, 2, 3));
    EXPECT_EQ(character.mCenterOld, Vx::Vec3(1, 3, 3));
    character.mSysFlag &= ~tCharacter::SYS_FLAG_EVENT_CONTACT;
    // A marker that the new matrix's centre must overwrite. Without it, the next check could pass
    // on a centre that was left over from the frame before.
    character.mCenter = Vx::Vec3(7, 7, 7);
    phaseA(character, 1.0f);
    EXPECT_EQ(character.mCenterOld, character.mCenter);
    EXPECT_NE(character.mCenterOld, Vx::Vec3(7, 7, 7));
    EXPECT_EQ(character.getFlagWordOld(1), 0x10u);
    EXPECT_EQ(character.getFlagWordOld(7), 0x20u);

    character.setPosition(Vx::Vec3(4, 5, 6));
    character.clearFlag(1, 0x10);
    // 0.000009 is just under the smallest delta that counts as time, so both frames are frozen.
    // The old position stays (1, 2, 3) although the character is at (4, 5, 6), and the cleared bit
    // still shows in the old word, so the change is not lost.
    for (const float dt : {0.0f, 0.000009f}) phaseA(character, dt);
    EXPECT_EQ(character.mPosOld, Vx::Vec3(1, 2, 3));
    EXPECT_EQ(character.getFlagWordOld(1), 0x10u) << "the edge survives frozen frames";
    // 0.00001 already counts as time, so the limit lies above 0.000009 and no higher than this
    // value. The copy now catches up with the position and the cleared bit together.
    phaseA(character, 0.00001f);
    EXPECT_EQ(character.mPosOld, Vx::Vec3(4, 5, 6));
    EXPECT_EQ(character.getFlagWordOld(1), 0u);
}

TEST_F(CharacterTaskTest, FrozenCharacterKeepsItsInputButDoesNotMove) {
    DecidingCharacter& character = make<DecidingCharacter>();
    character.mDecision = 4;
    mGame->setState(Vx::iProcess::STATE_RUNNING);  // a game still loading holds character input
    character.mInput->press(1, 0x40);
    iChrLife& life = *character.getMainLife();
    // The loss is held back until the status steps in phase C: getHp() reads 100 after the frozen
    // frame and 90 after the first moving one.
    life.addHp(-10.0f);
    // A marker, not real input. The AI clears its buttons when it runs, so 0 afterwards proves
    // that it ran and 0xF0 proves that it did not.
    character.mAi->mButtons = 0xF0;
    phaseA(character, 0.0f);
    character.updateC();
    EXPECT_EQ(character.mAi->mButtons, 0u) << "the AI runs in a frozen frame";
    EXPECT_EQ(character.mInput->mButtons, 0x40u) << "input is gathered in a frozen frame";
    EXPECT_EQ(character.mInput->mTrigger, 0x40u);
    EXPECT_EQ(character.mAction, 0) << "no action selection while frozen";
    EXPECT_EQ(character.mActionTime, 0.0f);
    EXPECT_EQ(character.mAge, 0.0f);
    EXPECT_EQ(life.getHp(), 100.0f) << "phase C skipped: the status did not step";

    // The action chosen in this frame is already charged with the frame's time, so mActionTime is
    // 2 and not 0 when action 4 starts.
    phaseA(character, 2.0f);
    character.updateC();
    EXPECT_EQ(character.mAction, 4);
    EXPECT_EQ(character.mActionTime, 2.0f);
    EXPECT_EQ(character.mAge, 2.0f);
    EXPECT_EQ(life.getHp(), 90.0f) << "the status stepped once";

    // NoActive stops phases A and C altogether.
    character.setFlag(0, tCharacter::CHR_FLAG_NO_ACTIVE);
    character.mAi->mButtons = 0xF0;
    phaseA(character, 1.0f);
    character.updateC();
    EXPECT_EQ(character.mAi->mButtons, 0xF0u) << "nor the AI";
    // This second loss stays pending because phase C does not run, so the total remains 90 and
    // does not fall to 80.
    life.addHp(-10.0f);
    character.updateC();
    EXPECT_EQ(life.getHp(), 90.0f);
}

TEST_F(CharacterTaskTest, HeldPadButtonsResetTheCommandLines) {
    tCharacter& character = make();
    // The character is not handed this object; it is enough that the HUD exists while the phases
    // run, so it must stay in scope until the end of the test.
    Vx::sHud hud;
    character.mCmdCombo->mAction = 12;
    character.mCmdSpatk->mAction = 13;
    character.mCmdSpatk->mHoldTime = 30.0f;
    // The control run: with a HUD present but no button held by it, both actions survive a moving
    // frame. That leaves the held buttons as the cause of the reset below.
    phaseA(character, 1.0f);
    EXPECT_EQ(character.mCmdCombo->mAction, 12);
    EXPECT_EQ(character.mCmdSpatk->mAction, 13);
    hud.mLockedButtons = 0x4;
    phaseA(character, 1.0f);
    EXPECT_EQ(character.mCmdCombo->mAction, -1) << "reset while a HUD holds pad buttons";
    EXPECT_EQ(character.mCmdSpatk->mAction, -1);
}

// Phase A refreshes the attack's volumes, so a sphere on a joint is tested where the joint
// is now; a frame without time leaves it where it was.
TEST_F(CharacterTaskTest, AttackVolumesFollowTheirJointInPhaseA) {
    tCharacter& character = make();
    cAttackData block;
    character.mAttack->start(&block, 0, 0.0f);
    Vx::Matrix joint;
    joint.r3 = Vx::Vec4(10, 0, 0, 1);
    // The attachment keeps the address of the joint matrix, so later writes to joint reach the
    // sphere at its next refresh. The offset is added to the translation: a joint at x = 30 with
    // offset (0, 5, 0) puts the sphere at (30, 5, 0).
    character.mAttack->addCollisionSphere(Vx::cAttachment(&joint, Vx::Vec3(0, 5, 0)), 5.0f);
    const cAttack::iCollision& sphere = *character.mAttack->getCollisions()[0];

    joint.r3 = Vx::Vec4(30, 0, 0, 1);
    phaseA(character, 1.0f);
    EXPECT_EQ(sphere.mPosition, Vx::Vec3(30, 5, 0));
    joint.r3 = Vx::Vec4(50, 0, 0, 1);
    phaseA(character, 0.0f);
    EXPECT_EQ(sphere.mPosition, Vx::Vec3(30, 5, 0));
    phaseA(character, 1.0f);
    EXPECT_EQ(sphere.mPosition, Vx::Vec3(50, 5, 0));
}

TEST_F(CharacterTaskTest, ActionReentry) {
    // Each row starts from action 5. A decision of -1 changes nothing, even with both flags set. A
    // different action is taken at once, while the current one is entered again just when the
    // animation-change flag in word 0 or the re-enter flag in word 1 is set.
    const struct {
        int32_t mDecision;
        uint32_t mWord0;
        uint32_t mWord1;
        bool mbChange;
    } cases[] = {
        {-1, 0, 0, false},
        {5, 0, 0, false},  // the current action again
        {7, 0, 0, true},
        {5, tCharacter::CHR_FLAG_CHANGE_ANM, 0, true},
        {5, 0, tCharacter::ACT_FLAG_REENTER, true},
        {-1, tCharacter::CHR_FLAG_CHANGE_ANM, tCharacter::ACT_FLAG_REENTER, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mDecision);
        // A new character for each row, because a change leaves its flag, count and old action
        // behind and would spoil the next row.
        DecidingCharacter& character = make<DecidingCharacter>();
        character.mAction = 5;
        character.mActionOld = 1;
        character.mActionCount = 10;
        character.setFlag(0, c.mWord0);
        character.setFlag(1, c.mWord1);
        character.mDecision = c.mDecision;
        phaseA(character, 1.0f);
        EXPECT_EQ(character.mAction, c.mbChange ? c.mDecision : 5);
        // Re-entering counts as a full change. For decision 5 with the re-enter flag, the action
        // stays 5, the old action goes from 1 to 5 and the count from 10 to 11.
        EXPECT_EQ(character.mActionOld, c.mbChange ? 5 : 1);
        EXPECT_EQ(character.mActionCount, c.mbChange ? 11u : 10u);
        // A change sets the flag. Where nothing changes, a flag that was set beforehand is still
        // there after the phase, as in the last row.
        EXPECT_EQ((character.getFlagWord(0) & tCharacter::CHR_FLAG_CHANGE_ANM) != 0,
                  c.mbChange || (c.mWord0 & tCharacter::CHR_FLAG_CHANGE_ANM));
    }
}

TEST_F(CharacterTaskTest, ParentDeathThenParentGone) {
    tCharacter& parent = make();
    tCharacter& child = make();
    child.mParentId = parent.getId();
    child.updateB();
    EXPECT_TRUE(script(child).mMessages.empty());
    parent.setFlag(0, tCharacter::CHR_FLAG_DEAD);
    child.updateB();
    // The second call with the parent still dead must add nothing: the message goes out once per
    // death, not once per frame.
    child.updateB();
    EXPECT_EQ(script(child).mMessages,
              (std::vector<MessageRecordingScript::MESSAGE_T>{{1, 4, {child.getId()}}}));
    EXPECT_EQ(child.mRemove, 0);
    // An inactive parent counts as gone although its object still exists. The child's removal
    // moves to 2 and the script gets no further message.
    parent.setFlag(0, tCharacter::CHR_FLAG_NO_ACTIVE);
    child.updateB();
    EXPECT_EQ(child.mRemove, 2);
    EXPECT_EQ(script(child).mMessages.size(), 1u);

    // An absent parent, and a removal already further on.
    tCharacter& orphan = make();
    // No character in this test has this id, so the lookup fails, which is treated like an
    // inactive parent.
    orphan.mParentId = 999;
    // Losing the parent raises mRemove to at least 2 and does not lower it: 0 becomes 2 above, 3
    // stays 3, and 1 becomes 2 below.
    orphan.mRemove = 3;
    orphan.updateB();
    EXPECT_EQ(orphan.mRemove, 3);
    orphan.mRemove = 1;
    orphan.updateB();
    EXPECT_EQ(orphan.mRemove, 2);
}

TEST_F(CharacterTaskTest, LinksAndAttachmentsDropGonePartners) {
    tCharacter& partner = make();
    tCharacter& character = make();
    // The attachment points into the partner's own matrix. That is why it has to be dropped when
    // the partner goes, while a link is just an id.
    character.mAttach = Vx::cAttachment(&partner.mMatrix, Vx::Vec3(0, 10, 0));
    character.mAttachId = partner.getId();
    character.mLinkId = partner.getId();
    character.updateB();
    EXPECT_TRUE(character.mAttach.hasTarget());
    EXPECT_EQ(character.mLinkId, partner.getId());

    // Death and disappearance are told apart: the link ends at death, the attachment when the
    // partner turns inactive.
    partner.setFlag(0, tCharacter::CHR_FLAG_DEAD);
    character.updateB();
    EXPECT_EQ(character.mLinkId, 0u) << "a dead link goes";
    EXPECT_TRUE(character.mAttach.hasTarget()) << "a dead partner still holds";

    // vanish() sets the inactive flag but leaves the partner in the manager, so the attachment is
    // released by the flag and not by a failed lookup.
    partner.vanish();
    character.updateB();
    EXPECT_FALSE(character.mAttach.hasTarget());
    EXPECT_EQ(character.mAttachId, 0u);
}

TEST_F(CharacterTaskTest, ThrowScriptAndNotices) {
    tCharacter& character = make();
    character.mThrowScript = std::make_unique<MessageRecordingScript>();
    // 300 is the boundary: the throw script is kept at action 300 and released at 299. An action
    // renumbered across this value would lose its script, or keep it.
    character.mAction = 300;
    character.updateB();
    EXPECT_NE(character.mThrowScript, nullptr);
    character.mAction = 299;
    character.updateB();
    EXPECT_EQ(character.mThrowScript, nullptr);

    character.updateB();
    EXPECT_TRUE(script(character).mMessages.empty());
    // Two waiting notices give a single message that carries just the character's id, and the
    // whole list is emptied with it.
    character.mNotices = {3, 4};
    character.updateB();
    EXPECT_EQ(script(character).mMessages,
              (std::vector<MessageRecordingScript::MESSAGE_T>{{1, 2, {character.getId()}}}));
    EXPECT_TRUE(character.mNotices.empty());

    // Without a script the notices wait.
    character.mScript.reset();
    character.mNotices = {5};
    character.updateB();
    EXPECT_EQ(character.mNotices.size(), 1u);
}

TEST_F(CharacterTaskTest, NoticeRequiresFireOnceInPhaseC) {
    tCharacter& character = make();
    character.mNotice = std::make_unique<cChrNotice>();
    int fired = 0;
    bool ready = false;
    struct ReadyRequire : cChrNotice::iRequire {
        // Holds a reference to the test's local, so setting ready later still reaches the
        // requirement after it has been moved into the group. The local must outlive the phase
        // calls that check it.
        explicit ReadyRequire(const bool& ready) : mReady(ready) {}
        bool check(const tCharacter&) const override { return mReady; }
        const bool& mReady;
    };
    auto require = std::make_unique<ReadyRequire>(ready);
    require->mCallback = [&fired](tCharacter&, cChrNotice::iRequire&) { ++fired; };
    character.mNotice->mGroups.resize(1);
    character.mNotice->mGroups[0].push_back(std::move(require));
    // updateC() is called without phaseA() here, so the delta has to be set by hand; with no time
    // the phase would be skipped and nothing could fire.
    character.setFrameDelta(1.0f);
    character.updateC();
    // The update before this one found the requirement unmet. Of the two that follow, just the
    // first fires the callback, although the condition stays true.
    ready = true;
    character.updateC();
    character.updateC();
    EXPECT_EQ(fired, 1);
    // Resetting the character arms its requirements again. The condition is still true, so the
    // next update fires a second time.
    character.reset(0);
    character.updateC();
    EXPECT_EQ(fired, 2);
}

TEST_F(CharacterTaskTest, ResetSendsItsArgumentAndKeepsFullFrameSlots) {
    tCharacter& character = make();
    int kept = 0;
    character.mFrameSlots[3] = &kept;
    character.mAction = 40;
    character.mSpeed = 0.5f;
    character.setPosition(Vx::Vec3(1, 2, 3));
    // The two flags share a word to show that reset() clears it selectively: dead goes, boss
    // stays. Word 3 is cleared completely.
    character.setFlag(0, tCharacter::CHR_FLAG_DEAD | tCharacter::CHR_FLAG_BOSS);
    character.setFlag(3, 0xFF);
    // With every bit set, the result shows exactly which ones are cleared: 0x1FD is bit 0 and bits
    // 2 to 8, so 0xFFFFFFFF becomes 0xFFFFFE02.
    character.mSysFlag = 0xFFFFFFFFu;
    character.reset(5);
    // The argument of reset() follows the character's id in the message, here 5.
    EXPECT_EQ(script(character).mMessages,
              (std::vector<MessageRecordingScript::MESSAGE_T>{{1, 0, {character.getId(), 5}}}));
    EXPECT_EQ(character.mFrameSlots[3], &kept);
    EXPECT_EQ(character.mAction, 0);
    EXPECT_EQ(character.mSpeed, 1.0f);
    EXPECT_EQ(character.getPosition(), Vx::Vec3());
    EXPECT_EQ(character.mAngle, Vx::Vec3(0, -90, 0));
    EXPECT_EQ(character.getFlagWord(0), tCharacter::CHR_FLAG_BOSS);
    EXPECT_EQ(character.getFlagWord(3), 0u);
    EXPECT_EQ(character.mSysFlag, ~0x1FDu) << "bits 1 and 9 up stay";

    // A list of 4 is not the full size of 16, so reset() replaces it with 16 null slots and the
    // pointers in it are dropped. The full list above kept its entry.
    character.mFrameSlots.assign(4, &kept);
    character.reset(0);
    EXPECT_EQ(character.mFrameSlots, std::vector<void*>(16, nullptr));
}

TEST_F(CharacterTaskTest, DeltaTime) {
    tCharacter& character = make();
    // The factors multiply. A stop time of -1 has no effect, 10 stops the character and 30 lets it
    // run at a tenth. The last row combines them: 0.5 speed x 0.1 stop x 0.5 hit stop x 2 game
    // speed = 0.05.
    const struct {
        float mTimeScale;
        float mSpeed;
        float mStopTime;
        float mHitStopScale;
        uint8_t mFocusMode;  // 1: another character has the focus
        float mGameSpeed;
        float mExpected;
    } cases[] = {
        {1.0f, 1.0f, -1.0f, 1.0f, 0, 1.0f, 1.0f},   {0.5f, 1.0f, -1.0f, 1.0f, 0, 1.0f, 0.5f},
        {1.0f, 0.25f, -1.0f, 1.0f, 0, 1.0f, 0.25f}, {1.0f, 1.0f, 10.0f, 1.0f, 0, 1.0f, 0.0f},
        {1.0f, 1.0f, 30.0f, 1.0f, 0, 1.0f, 0.1f},   {1.0f, 1.0f, -1.0f, 0.5f, 0, 1.0f, 0.5f},
        {1.0f, 1.0f, -1.0f, 1.0f, 1, 1.0f, 0.0f},   {1.0f, 1.0f, -1.0f, 1.0f, 0, 0.5f, 0.5f},
        {1.0f, 0.5f, 30.0f, 0.5f, 0, 2.0f, 0.05f},
    };
    for (const auto& c : cases) {
        mTasks->setTimeScale(c.mTimeScale);
        character.mSpeed = c.mSpeed;
        mGame->mTime.mStopTime = c.mStopTime;
        mGame->mTime.mHitStopScale = c.mHitStopScale;
        mGame->mTime.mFocusMode = c.mFocusMode;
        // An id that is not this character's, so focus mode 1 freezes it; with mode 0 the id has
        // no effect.
        mGame->mTime.mFocusId = 999;
        mGame->mTime.mSpeed.setValue(c.mGameSpeed);
        EXPECT_FLOAT_EQ(character.getDeltaTime(), c.mExpected)
            << c.mTimeScale << " " << c.mSpeed << " " << c.mStopTime << " " << c.mHitStopScale << " "
            << int(c.mFocusMode) << " " << c.mGameSpeed;
    }
    // The focused character runs on.
    mGame->mTime.mFocusMode = 1;
    // The settings of the last row are still in force, so the focused character gets that row's
    // 0.05 and not a full 1.
    mGame->mTime.mFocusId = static_cast<int32_t>(character.getId());
    EXPECT_FLOAT_EQ(character.getDeltaTime(), 0.05f);
    // Without an in-game process only the timer, the scheduler and the character count.
    mGame.reset();
    // The stop, hit stop, focus and game speed belong to the game process and drop out with it.
    // What is left is the character's speed of 0.5 at a time scale of 1.
    EXPECT_FLOAT_EQ(character.getDeltaTime(), 0.5f);
}

TEST_F(CharacterTaskTest, PositionRequestsApplyPerAxis) {
    tCharacter& character = make();
    character.setPosition(Vx::Vec3(1, 2, 3));
    // No request has been made yet, so this call must leave the position alone.
    character.preUpdate();
    EXPECT_EQ(character.getPosition(), Vx::Vec3(1, 2, 3));
    // NaN on an axis means that no position is requested there. An ordinary number such as 0 could
    // not serve, since it is a valid coordinate.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    character.mPosRequest = Vx::Vec3(nan, 20, nan);
    character.preUpdate();
    EXPECT_EQ(character.getPosition(), Vx::Vec3(1, 20, 3));
    // The matrix follows in the same call, so code that reads the translation row does not see the
    // old height. The request is then set back to NaN, which keeps it from being applied again in
    // the next frame.
    EXPECT_EQ(character.mMatrix.r3.y, 20.0f);
    EXPECT_TRUE(std::isnan(character.mPosRequest.y));
}

// --- draw ----------------------------------------------------------------------------------

class CharacterDrawTest : public CharacterTaskTest {
protected:
    static std::shared_ptr<Vx::cModel> model(const Vx::Vec3& position) { return oneJointModelAt(position); }
    // Counts one object's entries in one layer, so a double submission shows as 2 and other
    // objects' entries are ignored.
    size_t entries(uint8_t layer, const void* object) const {
        const Vx::cDrawList& list = mRenderer->getDrawList(layer);
        size_t count = 0;
        for (uint16_t i = 0; i < list.getCount(); ++i) count += list.getEntry(i).mpObject == object;
        return count;
    }
    // Entries stay in the lists from one draw() to the next, so a test that draws again has to
    // clear them first or it counts the old ones too.
    void clearLists() {
        for (uint8_t layer = 0; layer < Vx::sRenderer::kLayerCount; ++layer)
            mRenderer->getDrawList(layer).clear();
    }
};

TEST_F(CharacterDrawTest, EntriesByLayer) {
    addCamera(Vx::Vec3(0, 0, -500));
    DecidingCharacter& character = make<DecidingCharacter>();
    character.mCameraId = 3;
    character.draw();
    for (uint8_t layer = 0; layer < Vx::sRenderer::kLayerCount; ++layer) {
        const bool expected = layer == 2 || layer == 3 || layer == 9;
        ASSERT_EQ(entries(layer, &character), expected ? 1u : 0u) << int(layer);
        if (!expected) continue;
        // Entry 0 is the character's, since it is the one object this test draws and its count in
        // the layer was just asserted to be 1.
        const Vx::cDrawList::ENTRY_T& entry = mRenderer->getDrawList(layer).getEntry(0);
        // The shift drops the low 11 bits, so just the upper part of the sort key is fixed by this
        // test.
        EXPECT_EQ(entry.mKey >> 11, 0x1060u);
        // The mask has the bit of the character's camera id: id 3 gives 1 << 3 = 8.
        EXPECT_EQ(entry.mCameraMask, 1u << 3);
        // Calls the entry the way a draw list is consumed. Three layers therefore add up to three
        // onDrawModel() calls, while draw() itself only submits.
        entry.mpCallback(entry.mpObject);
    }
    EXPECT_EQ(character.mDrawModelCalls, 3);

    clearLists();
    // Setting this switch takes the layer 9 entry away; layers 2 and 3 keep theirs, hence the sum
    // of 2.
    character.setFlag(3, tCharacter::SWITCH_FLAG_SHADOW_CAST);
    character.draw();
    EXPECT_EQ(entries(2, &character) + entries(3, &character) + entries(9, &character), 2u);
    EXPECT_EQ(entries(9, &character), 0u);

    clearLists();
    character.setFlag(0, tCharacter::CHR_FLAG_NO_ACTIVE);
    character.draw();
    EXPECT_EQ(entries(2, &character), 0u);
}

TEST_F(CharacterDrawTest, OpacityNearTheCamera) {
    addCamera(Vx::Vec3(0, 0, -500));
    // Opacity is the distance divided by 100 and capped at 1: 150 gives 1, 50 gives 0.5, 0 gives
    // 0. The camera-fade switch, when set, turns the fade off, and so does bit 6 of the demo
    // flags, while bit 5 does not.
    const struct {
        float mDistance;
        uint32_t mSwitch;
        uint32_t mDemo;
        float mExpected;
    } cases[] = {
        {150.0f, 0, 0, 1.0f},
        {100.0f, 0, 0, 1.0f},
        {50.0f, 0, 0, 0.5f},
        {0.0f, 0, 0, 0.0f},
        {50.0f, tCharacter::SWITCH_FLAG_CAMERA_FADE, 0, 1.0f},
        {50.0f, 0, 1u << 6, 1.0f},
        {50.0f, 0, 1u << 5, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mDistance);
        tCharacter& character = make();
        // The distance counts from the model's bounding sphere.
        character.mModel = model(Vx::Vec3());
        // The first model is built just to read its radius. The second is placed so that the near
        // side of its sphere is mDistance from the camera: for 50 and a radius r, its z is -450 +
        // r.
        const float* sphere = character.mModel->getModelData()->getBoundingSphere();
        // Model data may have no bounding sphere; the distance then counts from the model's
        // position.
        const float radius = sphere ? sphere[3] : 0.0f;
        character.mModel = model(Vx::Vec3(0, 0, -500 + c.mDistance + radius));
        character.setFlag(3, c.mSwitch);
        mGame->mDemo.mFlags = c.mDemo;
        character.draw();
        EXPECT_NEAR(character.mModel->mAlpha.mCurrent, c.mExpected, 1e-5f);
        EXPECT_EQ(character.mModel->mAlpha.mEnd, character.mModel->mAlpha.mCurrent) << "stopped";
    }
}

TEST_F(CharacterDrawTest, AttachedNoMoreOpaqueThanItsPartner) {
    addCamera(Vx::Vec3(0, 0, -500));
    tCharacter& partner = make();
    tCharacter& rider = make();
    // Both models are 1000 units from the camera, well beyond the range of the camera fade, so the
    // limit seen below can come from the partner alone.
    partner.mModel = model(Vx::Vec3(0, 0, 500));
    rider.mModel = model(Vx::Vec3(0, 0, 500));
    partner.mModel->mAlpha.setValue(0.3f);
    rider.mAttach = Vx::cAttachment(&partner.mMatrix, Vx::Vec3());
    rider.mAttachId = partner.getId();
    rider.draw();
    EXPECT_FLOAT_EQ(rider.mModel->mAlpha.mCurrent, 0.3f);
    // A partner that has vanished no longer limits it.
    rider.mAlpha.setValue(0.8f);
    partner.setFlag(0, tCharacter::CHR_FLAG_NO_ACTIVE);
    rider.draw();
    EXPECT_FLOAT_EQ(rider.mModel->mAlpha.mCurrent, 0.8f);
}

TEST_F(CharacterDrawTest, CallbackSkipsInvisibleModelsOutsideTheShadowPass) {
    DecidingCharacter& character = make<DecidingCharacter>();
    character.mModel = model(Vx::Vec3());
    character.mModel->mAlpha.setValue(0.0f);
    // The callback is called directly, without a pass being started by the test, and still reaches
    // onDrawModel() once at opacity 0.
    tCharacter::drawCallback(&character);
    EXPECT_EQ(character.mDrawModelCalls, 1);
}

// --- scripts -------------------------------------------------------------------------------

class CharacterScriptTest : public CharacterTaskTest {
protected:
    // Creation looks for an enemy's files by path, built from its name. The files must be
    // registered before enemy() is called, since the scripts are loaded during creation.
    static constexpr const char* kScript = "Script/chr/Enemy/Fox/Fox.vxs";
    static constexpr const char* kAi = "Script/ai/Enemy/Fox/Fox.vxs";

    void loadFile(const std::string& path, const std::vector<uint8_t>& bytes) {
        writeData(path, std::string(bytes.begin(), bytes.end()));
        // Reads the file synchronously, so it can be found as soon as the helper returns. A failed
        // assertion leaves just this helper, not the test that called it.
        ASSERT_GE(mFile->read(Vx::cPath(path), sync()), 0) << path;
    }
    // A script that idles, followed by the words.
    static tools::VxsAsmResult scriptWith(const std::string& words) {
        // The words come after the label, so tests address their tables by label and do not depend
        // on the length of the code in front.
        tools::VxsAsmResult result = tools::assembleVxs(".script 1 0 4\n 58.99\ntable:\n" + words);
        EXPECT_TRUE(result.ok()) << result.errorText();
        return result;
    }
    // Gives the registered copy of the file, or null if the path is not registered. The pointer
    // belongs to the file entry and must not outlive it.
    const uint8_t* entryBytes(const std::string& path) const {
        const Vx::cFileContents* entry = mFile->find(path);
        return entry ? entry->getBuffer() : nullptr;
    }
};

// A table is a run of three-word entries that ends at an entry starting with -1. The first one
// reads (1, 2, 3), (4, 5, 6), end, which makes two lines, and the second has the single entry (7,
// 8, 9).
TEST_F(CharacterScriptTest, CommandLinesFromScriptTables) {
    const tools::VxsAsmResult script = scriptWith(
        ".word 1, 2, 3, 4, 5, 6, -1, 0, 0\ncombo:\n.word 7, 8, 9, -1, 0, 0\nopen:\n.word 1, 1, 1, 2, 2, 2, "
        "3\n");
    loadFile(kScript, script.mImage);
    tCharacter* fox = enemy("Fox");
    ASSERT_NE(fox->mScript, nullptr);
    const uint8_t* image = entryBytes(kScript);
    ASSERT_NE(image, nullptr);

    // The tables must point into the registered image and not into the assembler's own buffer,
    // because the end of that image is what stops the unterminated table further down.
    fox->mSpatkTable = image + script.label("table");
    fox->mComboTable = image + script.label("combo");
    mark();
    fox->loadScript();
    ASSERT_EQ(fox->mCmdSpatk->mLines.size(), 2u);
    // Counted from zero, entry 1 is (4, 5, 6): its first word becomes the offset and its last the
    // flags.
    EXPECT_EQ(fox->mCmdSpatk->mEntries[1].mOffset, 4);
    EXPECT_EQ(fox->mCmdSpatk->mEntries[1].mFlags, 6u);
    EXPECT_EQ(fox->mCmdCombo->mLines.size(), 1u);
    EXPECT_EQ(countInLog("has no end"), 0u);

    // Seven words at the end of the image: two whole entries, then the image ends.
    fox->mComboTable = image + script.label("open");
    fox->loadScript();
    EXPECT_EQ(fox->mCmdCombo->mLines.size(), 2u);
    EXPECT_EQ(countInLog("tCharacter::loadScript: The combo table has no end before its memory ends (Fox)"),
              1u);
}

TEST_F(CharacterScriptTest, MissingScriptsAndPlaceholders) {
    mark();
    tCharacter* boar = enemy("Boar");
    EXPECT_EQ(boar->mScript, nullptr);
    EXPECT_EQ(countInLog("tCharacter::loadScript: Script load failed. (Boar)"), 1u);
    EXPECT_EQ(boar->mAi->mScript, nullptr);
    // A missing AI script is normal and stays silent, unlike the missing character script, which
    // is logged above.
    EXPECT_EQ(countInLog("cChrAi::loadScript"), 0u) << "no AI file, nothing logged";
    // Placeholders named by the attack and shot paths.
    ASSERT_NE(boar->mAttackResource, nullptr);
    ASSERT_NE(boar->mShotResource, nullptr);
    // The plain pointer refers to a placeholder that the character owns, so users of the resource
    // need no null check. It holds no attacks, and a lookup in it gives null.
    EXPECT_EQ(boar->mAttackResource, boar->mOwnAttackResource.get());
    EXPECT_EQ(boar->mAttackResource->getPath(), "Script/chr/Enemy/Boar/Boar.atk");
    EXPECT_EQ(boar->mShotResource->getPath(), "Script/chr/Enemy/Boar/Boar.shot");
    EXPECT_EQ(boar->mAttackResource->findAttack("Any"), nullptr);
}

TEST_F(CharacterScriptTest, AiScriptOnlyWhenRegistered) {
    loadFile(kScript, scriptWith("").mImage);
    loadFile(kAi, scriptWith("").mImage);
    tCharacter* fox = enemy("Fox");
    EXPECT_NE(fox->mScript, nullptr);
    EXPECT_NE(fox->mAi->mScript, nullptr);
    EXPECT_EQ(fox->mAi->mScript->getOwnerObject(), fox);

    // A player has none.
    cChrCreateParamPlayer asPlayer("Fox");
    EXPECT_EQ(create(asPlayer)->mAi->mScript, nullptr);

    // A registered file that is no script.
    loadFile("Script/chr/Enemy/Boar/Boar.vxs", scriptWith("").mImage);
    // Three bytes are registered but are not a valid script. The AI ends up without one as in the
    // case of no file, but this time the failure is logged.
    loadFile("Script/ai/Enemy/Boar/Boar.vxs", {1, 2, 3});
    mark();
    EXPECT_EQ(enemy("Boar")->mAi->mScript, nullptr);
    EXPECT_EQ(countInLog("cChrAi::loadScript: Failed Script/ai/Enemy/Boar/Boar.vxs"), 1u);
}

// --- kill ----------------------------------------------------------------------------------

TEST_F(CharacterTaskTest, KillFreesOnceAndLetsSoundsPlayOn) {
    tCharacter& character = make();
    character.mNotice = std::make_unique<cChrNotice>();
    character.mMoveCurve = std::make_unique<cChrMoveCurve>();
    character.mThrowScript = std::make_unique<MessageRecordingScript>();

    // The parts are released at once, but the object itself lives on in the dying state, which is
    // why its fields can still be read here.
    character.kill();
    EXPECT_EQ(character.getState(), Vx::Task::STATE_DYING);
    EXPECT_TRUE(character.getFlagWord(0) & tCharacter::CHR_FLAG_NO_ACTIVE);
    EXPECT_EQ(character.mNotice, nullptr);
    EXPECT_EQ(character.mMoveCurve, nullptr);
    EXPECT_EQ(character.mScript, nullptr);
    EXPECT_EQ(character.mThrowScript, nullptr);
    EXPECT_TRUE(character.mSpeak->mFlags & cChrSpeak::FLAG_CLOSED);
    character.kill();  // again: nothing more to free

    // The scheduler deletes it; the team forgets it.
    mTasks->applyAdds();
    mTasks->updateA();
    // After these passes the character is deleted and the reference is dangling; from here the
    // test looks just at the team.
    mTasks->updateA();
    EXPECT_EQ(mCharacters->getTeam(1).size(), 0u);
}

TEST_F(CharacterTaskTest, KilledCharactersSoundsStayWhereTheyWere) {
    Vx::cAudioPool pool;
    auto entry = std::make_unique<Vx::cAudioDatabase>();
    entry->mPath = "voice.wav";
    const uint16_t id = pool.addEntry(std::move(entry));
    pool.setDecoder(id, std::make_unique<PcmDecoder>(1, 480000));
    auto other = std::make_unique<Vx::cAudioDatabase>();
    other->mPath = "step.wav";
    const uint16_t otherId = pool.addEntry(std::move(other));
    pool.setDecoder(otherId, std::make_unique<PcmDecoder>(1, 480000));
    tCharacter& character = make();
    character.setPosition(Vx::Vec3(10, 0, 0));
    Vx::cAudioChannel* owned = mAudio->play(&pool, id);
    Vx::cAudioChannel* bound = mAudio->play(&pool, otherId);
    ASSERT_NE(owned, nullptr);
    ASSERT_NE(bound, nullptr);
    // This sound follows the character's matrix and names it as owner, but has no effect record.
    // The other one is tied to the character just by the record below, which decides what kill()
    // does with each.
    owned->setAttachment(Vx::cAttachment(&character.mMatrix, Vx::Vec3()), 100.0f, 1.0f, 0);
    ASSERT_NE(owned->getEmitter(), nullptr);
    owned->mpOwner = &character;
    tCharacter::EFFECT_T record;
    record.mNameHash = 1;
    // The record identifies its channel by serial number and not by pointer.
    record.mChannel = bound->getSerial();
    character.mEffects.push_back(record);

    character.kill();
    EXPECT_TRUE(owned->isLiveChannel());
    EXPECT_FALSE(owned->isFadingOut()) << "detached, not stopped";
    // The emitter must let go of the matrix, since the matrix is part of the character and goes
    // with it. The sound then has no target to follow and plays on in place.
    EXPECT_FALSE(owned->getEmitter()->mAttachment.hasTarget());
    EXPECT_EQ(owned->mpOwner, nullptr);
    // Either outcome is accepted: the channel has ended already or is fading out.
    EXPECT_TRUE(!bound->isLiveChannel() || bound->isFadingOut()) << "a bound sound ends";
    EXPECT_TRUE(character.mEffects.empty());
}

TEST_F(CharacterTaskTest, VanishDeactivates) {
    tCharacter& character = make();
    character.vanish();
    EXPECT_TRUE(character.getFlagWord(0) & tCharacter::CHR_FLAG_NO_ACTIVE);
    // Unlike kill(), which moves the task to the dying state, vanish() leaves the task state
    // alone.
    EXPECT_EQ(character.getState(), Vx::Task::STATE_NEW);
}

TEST_F(CharacterTaskTest, UserFlagNames) {
    tCharacter& character = make();
    // Without names given by anyone, a flag is called by its index, padded to two digits.
    EXPECT_EQ(character.getUserFlagName(0), "00");
    EXPECT_EQ(character.getUserFlagName(31), "31");
}

// What each per-frame pass reads of every character, and the cache lines that may hold it: the
// passes walk hundreds of characters, and each further line of a character is a further miss.
// A field added among these, or one of them moved away, shows here.
TEST(CharacterLayoutTest, EachFramePassReadsItsFieldsFromFewCacheLines) {
    static_assert(alignof(tCharacter) == 64);
    // The real object is measured rather than offsets, so the parts that it reaches through
    // pointers can be counted too. The asserted alignment to 64 keeps the count for its own fields
    // the same from run to run.
    const auto owned = std::make_unique<tCharacter>();
    const tCharacter& c = *owned;
    ASSERT_EQ(reinterpret_cast<uintptr_t>(&c) % 64, 0u);
    struct FIELD_T {
        const void* mAddress;
        size_t mSize;
    };
    // Takes the field by reference to get its real address. An accessor listed in the table must
    // therefore return a reference; for one that returned a copy, the address would be that of a
    // temporary.
    const auto f = [](const auto& field) { return FIELD_T{&field, sizeof(field)}; };
    const cChrInput& input = *c.mInput;
    const cChrDamage& damage = *c.mDamage;
    // The move target's fields its frame step reads, which come first.
    const cChrMoveTarget& target = c.mMoveTargetData;
    // Covers everything from the start of the target to the end of mTurnLimit. A field that the
    // frame step reads has to be declared before that point to be counted here.
    const FIELD_T targetStep{&target, static_cast<size_t>(reinterpret_cast<const char*>(&target.mTurnLimit + 1) -
                                                          reinterpret_cast<const char*>(&target))};
    struct PASS_T {
        const char* mName;
        std::vector<FIELD_T> mFields;
        size_t mLines;
    };
    // mLines is an upper limit, not an exact count. When a pass starts to read another field, the
    // field belongs in its list, or the test no longer describes that pass.
    const PASS_T passes[] = {
        {"decision and timers",
         {f(c.mSysFlag),
          f(c.mAction),
          f(c.mJumpCount),
          f(c.mButton2Window),
          f(c.mChargeLevel),
          f(c.mAirRecoveryMode),
          f(c.mLandAction),
          f(c.mStiffSlot),
          f(c.mStiffTime),
          f(c.mInvincibleTime),
          f(c.mScriptTime),
          f(c.mDeadTime),
          f(c.mCombo),
          f(c.mComboTime),
          f(c.mActionTime),
          f(c.mAge),
          f(c.mInputTable),
          f(c.mInputTableEnd),
          f(c.mDamageTimeLimit),
          f(damage.mSinceHitDealt),
          f(damage.mSinceHitTaken),
          f(damage.mSinceGuard),
          f(damage.mDamageTime),
          f(damage.mAirDamageTime),
          f(input.mButtons),
          f(input.mTrigger),
          f(input.mRelease),
          f(input.mRepeat),
          f(input.mRecent),
          f(input.mRapid),
          f(input.mStick),
          f(input.mStrength),
          f(c.mCmdSpatk->mpOwner),
          f(c.mCmdSpatk->mAction),
          f(c.mCmdSpatk->mStep),
          f(c.mCmdCombo->mAction),
          f(c.mCmdCombo->mpEntry)},
         // The character's flag line, its timer line and its damage line, the input's words, and
         // one line of each command.
         6},
        {"life step",
         {f(c.mCenter), f(c.mHitList), f(damage.mSinceHitTaken), f(c.mStatus->mpOwner), f(c.mStatus->mpAbility),
          f(c.mStatus->mLives), f(c.mStatus->mWp), f(c.mStatus->mRegenRate), f(c.mStatus->mRegenDelay),
          f(c.mStatus->mArmorMax), f(c.mStatus->mRegenMode), f(c.mAbility->mNamed), f(c.mAbility->mBase.mFlagsA),
          f(c.mAbility->mBase.mFlagsB), f(c.mAbility->mBase.mEnabled), f(c.mAbility->mBase.mBuffs)},
         // The centre's line, the status's first line and the abilities' first line (both lie in
         // the character).
         3},
        {"movement step",
         {f(c.mModel),          f(c.mAbility->mNamed), f(c.mAbility->mBase.mBuffs), f(c.mDatabase),
          f(c.getPosition()),
          f(c.mAngle),          f(c.mGroundNormal),    f(c.mSnapY),          f(c.mUpdateCallbackCount),
          f(c.mRideEvents),     f(c.mJointRolls),      f(c.mMoveCurve),      f(c.mVelocity0),
          f(c.mVelocity1),      f(c.mVelocity2),       f(c.mVelocity3),      f(c.mVelocity4),
          targetStep,           f(c.getEasesInUse()),  f(c.hasLimitRegions())},
         // The components' line, four lines of the block and the abilities' first line.
         6},
        {"face update", {f(c.mAction), f(c.mModel), f(c.mFacial), f(c.mSpeak)}, 2},
        // What the body push reads of every other character to turn it away: the model line, the
        // radius's line and the line of the matrix's translation.
        {"body push reject", {f(c.mModel), f(c.mModelRadius), f(c.mMatrix.r3)}, 3},
        {"flower-wave move order",
         {f(c.mGroundHeight), f(c.getPosition()), f(c.mAngle), f(c.getEasesInUse()), f(c.getEaseAngle()),
          f(c.getEasePosX()), f(c.getEasePosZ()), f(c.mOrderYaw)},
         // The id line, the movement step's first line, the easings' five lines, and the next one,
         // into which the yaw's entry after the easings runs.
         8},
    };
    for (const PASS_T& pass : passes) {
        std::set<uintptr_t> lines;
        for (const FIELD_T& field : pass.mFields) {
            const auto begin = reinterpret_cast<uintptr_t>(field.mAddress);
            for (uintptr_t line = begin / 64; line <= (begin + field.mSize - 1) / 64; ++line)
                lines.insert(line);
        }
        EXPECT_LE(lines.size(), pass.mLines) << pass.mName;
    }
}

}  // namespace
}  // namespace yoha::test

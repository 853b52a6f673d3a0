// The effect and sound component: its interval triggers, the one live group, hits, the
// channel settings, muting with its stage object, the effects' hide rules and its JSON.
#include "event/cEvComFx.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EventTestSupport.h"
#include "audio/cAudioChannel.h"
#include "audio/cAudioDatabase.h"
#include "combat/cAttack.h"
#include "combat/cAttackData.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "event/cEvComScript.h"
#include "flow/cStage.h"
#include "flow/sAction.h"
#include "framework/effect/EffectTestSupport.h"
#include "game/sound/PlayedSounds.h"
#include "graphics/cColorFade.h"
#include "graphics/sRenderer.h"
#include "particle/sEffect.h"
#include "stage/iBgObject.h"
#include "system/APP_SETUP_T.h"
#include "system/sTimer.h"

namespace yoha::test {
namespace {

constexpr uint32_t kEffect = 0x7A11u;
constexpr uint32_t kSound = 0x5001u;
constexpr uint32_t kLoopSound = 0x5002u;

struct FxStageObject : iBgObject {
    FxStageObject() : iBgObject("Fountain") {}
};

// The sound engine on the null output with the game's pool 0 holding a one-shot sound
// (kSound, id 0) and a looping one (kLoopSound, id 1), both effect managers with one effect
// (kEffect), a timer, and a stage object whose event carries the component under test.
class EvComFxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The setup is global to the process, so the old value is kept and put back in TearDown
        // for the tests that follow.
        mToolMode = Vx::gAppSetup.mbToolMode;
        Vx::gAppSetup.mbToolMode = true;
        mSounds = std::make_unique<PlayedSounds>(0);
        // The order of the hashes fixes the ids: the one-shot sound gets 0 and the looping one 1.
        for (const uint32_t hash : {kSound, kLoopSound}) {
            auto entry = std::make_unique<Vx::cAudioDatabase>();
            entry->mNameHash = hash;
            entry->mbLoop = hash == kLoopSound;
            const uint16_t id = mSounds->front->getPool(0).addEntry(std::move(entry));
            mSounds->front->getPool(0).setDecoder(id, std::make_unique<PcmDecoder>(1, 48000));
        }
        mEffects = std::make_unique<Vx::sEffect>();
        mEffects->setSettings(1035, 0x10400000);
        mGame = std::make_unique<::sEffect>();
        mGame->addResource(kEffect, makeEffect({{Vx::EFT_KIND_RING, 0, 2, 20, 2}}));
        mTimer = std::make_unique<Vx::sTimer>();
        mObject.setState(iBgObject::STATE_ACTIVE);
        mObject.mPosition = Vx::Vec3(100.0f, 50.0f, 0.0f);
        // The position and the matrix are set to the same point. The event is bound to the matrix,
        // so placed effects and sounds are expected around (100, 50, 0).
        mObject.mMatrix.r3 = Vx::Vec4(100.0f, 50.0f, 0.0f, 1.0f);
        mObject.mpEventObject = std::make_unique<cEventObject>(&mObject, cEventObject::OWNER_BG);
        mObject.mpEventObject->bindToMatrix(&mObject.mMatrix);
    }
    void TearDown() override {
        // The event object goes first, because destroying its component ends the component's
        // groups and sounds, and both managers must still be there for that. The others follow in
        // the reverse order of their creation.
        mObject.mpEventObject.reset();
        mTimer.reset();
        mGame.reset();
        mEffects.reset();
        mSounds.reset();
        Vx::gAppSetup.mbToolMode = mToolMode;
    }

    // Which updates (1-based) spawned a new effect group and started a sound.
    struct FIRED_T {
        std::vector<int> effects;
        std::vector<int> sounds;
    };
    // An effect counts as spawned when the last group id changes, not when the list grows, because
    // a new spawn replaces the group before it. Sounds are added to their list, so there the size
    // tells.
    FIRED_T runUpdates(cEvComFx& component, int count, float dt) {
        FIRED_T fired;
        for (int i = 1; i <= count; ++i) {
            // 0 stands for no group yet, so the first spawn also reads as a change.
            const uint32_t before = component.mGroupIds.empty() ? 0 : component.mGroupIds.back();
            const size_t sounds = component.mSoundKeys.size();
            mSounds->forgetRecent();
            component.update(dt);
            if (!component.mGroupIds.empty() && component.mGroupIds.back() != before)
                fired.effects.push_back(i);
            if (component.mSoundKeys.size() > sounds) fired.sounds.push_back(i);
        }
        return fired;
    }

    // Reads the keys into a new component and hands it to the object's event, which owns it until
    // TearDown. Each call adds one more component beside the earlier ones, and the tests update
    // just the one they were given.
    cEvComFx& fx(const std::string& keys = {}) {
        auto made = iEventComponent::createComponent(mObject.mpEventObject.get(), iEventComponent::TYPE_FX);
        made->readInternalChild(parseObject("{" + keys + "}"));
        auto& component = static_cast<cEvComFx&>(*made);
        mObject.mpEventObject->addComponent(std::move(made));
        return component;
    }
    // Runs the pre-update on a frame of the event's phase.
    void phaseFrame(cEvComFx& component) {
        // The live check runs when the low three bits of the frame count equal those of the
        // event's uid. For a uid of 13 that is frame 5, the value set here.
        mTimer->mFrameCount = component.getObject()->mUid & 7u;
        component.preUpdate();
    }
    // Steps the engine first and then its tasks, so a pause or stop asked for by the component
    // takes effect in the channels.
    void audioFrames(int n) {
        for (int i = 0; i < n; ++i) {
            mSounds->engine->update();
            mSounds->tasks->updateFrame();
        }
    }
    // Gives null once no channel has the serial, which callers checking a stopped sound must allow
    // for.
    Vx::cAudioChannel* channel(int32_t serial) const { return mSounds->engine->findChannel(serial); }
    // The text order is effect, sound, pool. text(kSound) gives "31249,20481,0", the two hashes in
    // decimal followed by pool 0.
    static std::string text(int32_t sound, uint32_t pool = 0) {
        return "\"mFxHash\":\"" + std::to_string(kEffect) + "," + std::to_string(sound) + "," +
               std::to_string(pool) + "\"";
    }

    bool mToolMode = false;
    std::unique_ptr<PlayedSounds> mSounds;
    std::unique_ptr<Vx::sEffect> mEffects;
    std::unique_ptr<::sEffect> mGame;
    std::unique_ptr<Vx::sTimer> mTimer;
    FxStageObject mObject;
};

TEST_F(EvComFxTest, IntervalsFireOnWholeFrameCrossings) {
    // With steps of 1 the count reaches 30 at update 30 and 45 at update 45, and each trigger
    // keeps its own interval. With steps of 0.5 it reaches 1.0 at update 2 and 2.0 at update 4,
    // which gives the last row.
    const struct {
        const char* keys;
        float dt;
        int updates;
        std::vector<int> effects;
        std::vector<int> sounds;
    } cases[] = {
        // Every multiple of the interval, never at 0.
        {"\"mEffectInterval\":\"30\",\"mSoundInterval\":\"45\"", 1.0f, 100, {30, 60, 90}, {45, 90}},
        // Interval 0: the first crossing only.
        {"", 1.0f, 40, {1}, {1}},
        // Half frames: only every second update crosses a whole frame.
        {"\"mEffectInterval\":\"1\",\"mSoundInterval\":\"2\"", 0.5f, 8, {2, 4, 6, 8}, {4, 8}},
    };
    for (const auto& c : cases) {
        // The comma is added only when more keys follow, since the text would not be valid JSON
        // otherwise.
        cEvComFx& component = fx(text(kSound) + (c.keys[0] ? "," : "") + c.keys);
        const FIRED_T fired = runUpdates(component, c.updates, c.dt);
        EXPECT_EQ(fired.effects, c.effects) << c.keys;
        EXPECT_EQ(fired.sounds, c.sounds) << c.keys;
        mSounds->forgetRecent();
    }
}

TEST_F(EvComFxTest, OneLiveGroupAtATimeAndNothingWhileTheProcessMovesAreas) {
    cEvComFx& component = fx(text(kSound) + ",\"mEffectInterval\":\"2\",\"mEffectScale\":\"2.5\"");
    // One step of 2 takes the count from 0 to the effect interval of 2, so a single update is
    // enough to fire.
    component.update(2.0f);
    ASSERT_EQ(component.mGroupIds.size(), 1u);
    const uint32_t first = component.mGroupIds[0];
    const Vx::cEftGroup* group = mEffects->findGroup(first);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->mHeader.mScale, 2.5f);
    // The group follows the object through a pointer to its matrix, not a copy of the place where
    // it was spawned.
    EXPECT_EQ(group->mAttachment.getTargetMatrix(), &mObject.mMatrix);
    component.update(2.0f);
    ASSERT_EQ(component.mGroupIds.size(), 1u);
    EXPECT_NE(component.mGroupIds[0], first);
    // The ended group may already be gone or may still be listed as killed, and both are accepted.
    const Vx::cEftGroup* old = mEffects->findGroup(first);
    EXPECT_TRUE(!old || old->isKilled()) << "a new spawn ends the group before it";

    // The area move of the game process holds both back.
    sAction action;
    action.mScene.mSceneFlags |= cStage::SCENE_MOVING;
    const uint32_t held = component.mGroupIds[0];
    const size_t sounds = component.mSoundKeys.size();
    // The count reaches 6, a multiple of the interval, so the effect would be due here if the move
    // did not hold it back.
    component.update(2.0f);
    EXPECT_EQ(component.mGroupIds[0], held);
    EXPECT_EQ(component.mSoundKeys.size(), sounds);
}

TEST_F(EvComFxTest, HitsPlayOnlyWhereTheyStrikeAndTheContinueSideIsRefused) {
    // The sound field is switched off on purpose: the check on the emitter below shows that a hit
    // places its sound regardless.
    cEvComFx& component = fx(text(kSound) + ",\"Flag\":\"ReceiveDamage,\",\"mbSoundField\":\"0\"");
    EXPECT_TRUE(component.isHittable());
    // With both intervals at 0 the first of these updates would normally fire. ReceiveDamage takes
    // the component off the clock altogether.
    runUpdates(component, 10, 1.0f);
    EXPECT_TRUE(component.mGroupIds.empty());
    EXPECT_TRUE(component.mSoundKeys.empty()) << "nothing is played by time";

    cAttackData data;
    cAttack attack(cAttack::OWNER_CHARACTER, 1);
    attack.setCurrentData(&data);
    // The sphere is at x 60 and the object at x 100, so the position of the effect and the sound
    // tells which of the two was used.
    attack.addCollisionSphere(Vx::cAttachment(Vx::Vec3(60.0f, 50.0f, 0.0f)), 10.0f);
    attack.refreshCollisions();
    EXPECT_TRUE(component.acceptsHit(attack));
    iBgObject::EVENT_HIT_T hit;
    // Only the object is filled in, so the place of the strike has to come from the attack's
    // sphere.
    hit.mpObject = &mObject;
    component.onHit(attack, hit);
    ASSERT_EQ(component.mGroupIds.size(), 1u);
    const Vx::cEftGroup* group = mEffects->findGroup(component.mGroupIds[0]);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->mAttachment.getPosition().x, 60.0f);
    ASSERT_EQ(component.mSoundKeys.size(), 1u);
    Vx::cAudioChannel* played = channel(component.mSoundKeys[0]);
    ASSERT_NE(played, nullptr);
    ASSERT_NE(played->getEmitter(), nullptr) << "a hit's sound is placed whatever mbSoundField says";
    EXPECT_EQ(played->getEmitter()->mAttachment.getPosition().x, 60.0f);

    // The attack keeps a pointer to the data, so a flag changed here counts at the next question
    // without setting the data again.
    data.AttackF |= cAttackData::ATTACK_F_CONTINUE;
    EXPECT_FALSE(component.acceptsHit(attack));
    // The continue flag is taken off again before this component is asked, so its refusal comes
    // from the lack of ReceiveDamage alone.
    cEvComFx& plain = fx(text(kSound));
    data.AttackF = 0;
    EXPECT_FALSE(plain.acceptsHit(attack));
    EXPECT_FALSE(plain.isHittable());
}

TEST_F(EvComFxTest, ChannelSettingsAreClampedExceptThePan) {
    // The first row lies within the limits and passes unchanged. The others go past them: volume
    // ends up in 0 to 1, span in -1 to 1 and pitch in 0.01 to 2. A decay of zero, or one as small
    // as 1e-6, is replaced by kNoDecay and not raised to a small distance.
    const struct {
        float volume, span, pitch, decay;
        float wantVolume, wantSpan, wantPitch, wantDecay;
    } cases[] = {
        {0.5f, 0.25f, 1.5f, 800.0f, 0.5f, 0.25f, 1.5f, 800.0f},
        {1.5f, 3.0f, 5.0f, 0.0f, 1.0f, 1.0f, 2.0f, cEvComFx::kNoDecay},
        {-0.5f, -3.0f, 0.001f, 1e-6f, 0.0f, -1.0f, 0.01f, cEvComFx::kNoDecay},
    };
    for (const auto& c : cases) {
        cEvComFx& component =
            fx(text(kSound) + ",\"mPositionOffset\":\"0,10,0\",\"mSoundVolumeCurve\":\"2\"");
        // The values are set on the fields after reading, so the limits checked here are the ones
        // applied while playing.
        component.mSoundVolume = c.volume;
        component.mSoundSPan = c.span;
        component.mSoundPitch = c.pitch;
        component.mSoundDecay = c.decay;
        component.mSoundPan = 0.75f;
        // Called directly, which leaves the intervals out of the test.
        component.playSound();
        ASSERT_EQ(component.mSoundKeys.size(), 1u) << c.volume;
        Vx::cAudioChannel* played = channel(component.mSoundKeys[0]);
        ASSERT_NE(played, nullptr);
        EXPECT_EQ(played->mVolume.mCurrent, c.wantVolume);
        // No fade is under way, so the volume is at its final value from the start.
        EXPECT_FALSE(played->mVolume.isActive());
        EXPECT_EQ(played->mBalance.mCurrent, c.wantSpan);
        EXPECT_EQ(played->mPitch.mCurrent, c.wantPitch);
        EXPECT_EQ(played->mPan.mCurrent, 0.75f);
        ASSERT_NE(played->getEmitter(), nullptr);
        EXPECT_EQ(played->getEmitter()->mFullVolumeDistance, c.wantDecay);
        EXPECT_EQ(played->getEmitter()->mDopplerScaler, cEvComFx::kMinDistance);
        EXPECT_EQ(played->getEmitter()->mCurve, 2);
        // The event is at y 50 and the offset adds 10.
        EXPECT_EQ(played->getEmitter()->mAttachment.getPosition().y, 60.0f) << "the offset from the event";
        mSounds->forgetRecent();
    }
}

TEST_F(EvComFxTest, AColourFadeMakesTheSoundFadeIn) {
    Vx::sRenderer renderer;
    ASSERT_NE(renderer.getColorFade(), nullptr);
    cEvComFx& component = fx(text(kLoopSound) + ",\"mSoundVolume\":\"0.8\"");
    // What counts is the fade at the moment the sound starts, so it is begun after the component
    // is made but before playSound.
    renderer.getColorFade()->start(60, 0, 0, 0);
    component.playSound();
    ASSERT_EQ(component.mSoundKeys.size(), 1u);
    Vx::cAudioChannel* played = channel(component.mSoundKeys[0]);
    ASSERT_NE(played, nullptr);
    EXPECT_TRUE(played->mVolume.isActive());
    // The ramp ends at the component's own volume of 0.8, not at full volume.
    EXPECT_EQ(played->mVolume.mEnd, 0.8f);

    // Setting the value outright takes the fade away, so the next sound starts at its volume with
    // no ramp.
    renderer.getColorFade()->mFade.setValue(Vx::Color());
    cEvComFx& still = fx(text(kSound) + ",\"mSoundVolume\":\"0.8\"");
    still.playSound();
    ASSERT_EQ(still.mSoundKeys.size(), 1u);
    EXPECT_FALSE(channel(still.mSoundKeys[0])->mVolume.isActive());
}

TEST_F(EvComFxTest, SoundsFadeOutAndPauseWithTheObjectAndComeBack) {
    cEvComFx& component = fx(text(kLoopSound));
    // With interval 0 the first whole frame starts the sound. The looping one is used because a
    // one-shot could end by itself and leave no channel to pause.
    component.update(1.0f);
    ASSERT_EQ(component.mSoundKeys.size(), 1u);
    Vx::cAudioChannel* played = channel(component.mSoundKeys[0]);
    ASSERT_NE(played, nullptr);
    audioFrames(1);

    mObject.setState(iBgObject::STATE_FORCED_OFF);
    // One past the phase never has the same low three bits, even at 7, where 8 gives 0. The object
    // is already off, so just the frame keeps the component from muting.
    mTimer->mFrameCount = (component.getObject()->mUid & 7u) + 1u;
    component.preUpdate();
    EXPECT_FALSE(component.mbMuted) << "off the event's phase nothing changes";
    phaseFrame(component);
    EXPECT_TRUE(component.mbMuted);
    EXPECT_TRUE(played->mFlags.load() & Vx::cAudioChannel::FLAG_PAUSE_FADE);
    EXPECT_FLOAT_EQ(played->mPauseRate, -1.0f / 15.0f);
    // At 1/15 a frame the gain goes from 1 to 0 in 15 frames. The sixteenth leaves room for the
    // channel to arrive in its paused state.
    audioFrames(16);
    EXPECT_EQ(played->mChannelState.load(), Vx::cAudioChannel::CH_PAUSED);

    mObject.clearState(iBgObject::STATE_FORCED_OFF);
    phaseFrame(component);
    EXPECT_FALSE(component.mbMuted);
    EXPECT_EQ(played->mChannelState.load(), Vx::cAudioChannel::CH_PLAYING);
    // The sound comes back from almost silent and rises at the rate it fell, so there is no jump
    // in volume when the object returns.
    EXPECT_FLOAT_EQ(played->mPauseGain, 0.00002f);
    EXPECT_FLOAT_EQ(played->mPauseRate, 1.0f / 15.0f);
    EXPECT_FALSE(played->mFlags.load() & Vx::cAudioChannel::FLAG_PAUSE_FADE);

    // "VisibleSyncSound" also pauses them while the object is culled.
    component.mFlags = cEvComFx::FLAG_VISIBLE_SYNC_SOUND;
    // The forced-off state was cleared above, so the muting that follows comes from the culling
    // together with the flag.
    mObject.setState(iBgObject::STATE_CULLED);
    phaseFrame(component);
    EXPECT_TRUE(component.mbMuted);

    // An ended channel leaves the list.
    const int32_t key = component.mSoundKeys[0];
    // Stopped through the engine with no fade, behind the component's back. The key stays in
    // mSoundKeys until a preUpdate on the event's phase finds that the channel has ended.
    mSounds->engine->stop(key, 0);
    audioFrames(2);
    phaseFrame(component);
    EXPECT_TRUE(component.mSoundKeys.empty());
}

TEST_F(EvComFxTest, EffectsHideByTheObjectsStateTheSyncFlagAndTheScriptLimit) {
    // Forced off hides the effects with or without the flag. Culling hides them only with
    // VisibleSync. A reached script limit hides them although the object is active.
    const struct {
        uint8_t flags;
        uint32_t state;
        bool limit;
        bool hidden;
    } cases[] = {
        {0, iBgObject::STATE_ACTIVE, false, false},
        {0, iBgObject::STATE_FORCED_OFF, false, true},
        {0, iBgObject::STATE_CULLED, false, false},
        {cEvComFx::FLAG_VISIBLE_SYNC, iBgObject::STATE_CULLED, false, true},
        {cEvComFx::FLAG_VISIBLE_SYNC, iBgObject::STATE_ACTIVE, false, false},
        {0, iBgObject::STATE_ACTIVE, true, true},
    };
    cEvComFx& component = fx(text(kSound));
    auto script = std::make_unique<cEvComScript>(mObject.mpEventObject.get());
    // Taken before the pointer is moved into the event, so the loop can still change the script's
    // flags.
    cEvComScript& limit = *script;
    mObject.mpEventObject->addComponent(std::move(script));
    component.spawnEffect();
    ASSERT_EQ(component.mGroupIds.size(), 1u);
    Vx::cEftGroup* group = mEffects->findGroup(component.mGroupIds[0]);
    ASSERT_NE(group, nullptr);
    ASSERT_TRUE(group->onFrame);
    for (const auto& c : cases) {
        // setState adds bits, so all of them are cleared first to give each case its own state
        // alone.
        mObject.clearState(0xFFFFFFFFu);
        mObject.setState(c.state);
        component.mFlags = c.flags;
        limit.mFlags = c.limit ? uint32_t{cEvComScript::FLAG_LIMIT_REACHED} : 0u;
        // The hide bit from the case before would otherwise still be set and hide a missing
        // request.
        group->mRequest = 0;
        // Runs the group's frame callback by hand. It reads the object, the component's flags and
        // the script at the time of the call, so one spawned group serves all the cases.
        group->onFrame(group);
        EXPECT_EQ((group->mRequest & Vx::cEftGroup::REQUEST_HIDE) != 0, c.hidden)
            << int(c.flags) << " " << c.state << " " << c.limit;
    }

    // Only a stage object's event binds the rule.
    cEventObject loose;
    cEvComFx unbound(&loose, "");
    unbound.mFxHash.mEffect = kEffect;
    unbound.spawnEffect();
    ASSERT_EQ(unbound.mGroupIds.size(), 1u);
    EXPECT_FALSE(mEffects->findGroup(unbound.mGroupIds[0])->onFrame);
}

// The live check runs on the frames of the event object's phase (its uid's low three bits),
// which the component keeps; given another event object it follows that one's phase.
TEST_F(EvComFxTest, TheLiveCheckFollowsThePhaseOfTheEventObjectItBelongsTo) {
    cEvComFx& component = fx();
    cEventObject& first = *mObject.mpEventObject;
    cEventObject second(&mObject, cEventObject::OWNER_BG);
    // With equal phases the loop could not tell whose phase the component follows.
    ASSERT_NE(first.mUid & 7u, second.mUid & 7u);
    // An id no live group has: the check drops it, nothing else does.
    const auto checkAt = [&](uint32_t phase) {
        component.mGroupIds = {0x7FFFFFF0u};
        mTimer->mFrameCount = phase;
        component.preUpdate();
        return component.mGroupIds.empty();
    };
    // Going back to the first event shows that the kept phase is worked out anew at each change of
    // owner, not just at the first one.
    for (cEventObject* owner : {&first, &second, &first}) {
        component.mEventObject = owner;
        const uint32_t phase = owner->mUid & 7u;
        // Flipping the lowest bit always gives another phase, while adding 8 keeps the low three
        // bits. Phase 5 is tried with frame 4, which must not check, and frame 13, which must.
        EXPECT_FALSE(checkAt(phase ^ 1u)) << "off its phase, uid " << owner->mUid;
        EXPECT_TRUE(checkAt(phase + 8u)) << "on its phase, uid " << owner->mUid;
    }
    // The second event is a local and ends with this test, while the component lives on until
    // TearDown.
    component.mEventObject = &first;
}

TEST_F(EvComFxTest, DestructionEndsItsGroupsAndSounds) {
    cEvComFx& component = fx(text(kLoopSound));
    component.update(1.0f);
    ASSERT_EQ(component.mGroupIds.size(), 1u);
    ASSERT_EQ(component.mSoundKeys.size(), 1u);
    // The ids are copied out because the component and its lists are gone after the reset.
    const uint32_t group = component.mGroupIds[0];
    const int32_t key = component.mSoundKeys[0];
    mObject.mpEventObject.reset();
    const Vx::cEftGroup* left = mEffects->findGroup(group);
    EXPECT_TRUE(!left || left->isKilled());
    const Vx::cAudioChannel* stopped = channel(key);
    // The sound may be gone, stopped or still fading out; what must not remain is a loop playing
    // on without an owner.
    EXPECT_TRUE(!stopped || !stopped->isLiveChannel() || stopped->isFadingOut());
}

TEST_F(EvComFxTest, JsonElidesDefaultsAndReadsBackWhatItWrote) {
    const auto written = [](const iEventComponent& component) {
        std::string out;
        component.writeInternal(out, 0);
        return out;
    };
    cEvComFx& plain = fx();
    // The reference is written even when it is all zero. Every other key is left out while it has
    // its default value.
    EXPECT_EQ(written(plain), "\"mFxHash\"\t: \"0,0,0\",\n");

    cEvComFx& full = fx();
    // The members are in the order effect, pool, sound, unlike the text, which puts the sound
    // second. The pool of 2 therefore comes last in the string checked below.
    full.mFxHash = {kEffect, 2, kSound};
    full.mFlags = cEvComFx::FLAG_VISIBLE_SYNC | cEvComFx::FLAG_RECEIVE_DAMAGE;
    full.mEffectInterval = 30;
    full.mEffectScale = 2.0f;
    full.mEffectIntensity = Vx::Vec3(1.0f, 0.5f, 1.0f);
    full.mSoundInterval = 60;
    full.mSoundVolume = 0.5f;
    full.mSoundPan = -0.25f;
    full.mSoundSPan = 0.5f;
    full.mSoundPitch = 1.25f;
    full.mbSoundField = false;
    full.mSoundDecay = 500.0f;
    full.mSoundVolumeCurve = 3;
    full.mPositionOffset = Vx::Vec3(0.0f, 0.0f, 5.0f);
    full.mRotateOffset = Vx::Vec3(90.0f, 0.0f, 0.0f);
    const std::string text = written(full);
    // The flag names are written with a comma after each, the last one included.
    EXPECT_NE(text.find("\"Flag\"\t: \"VisibleSync,ReceiveDamage,\""), std::string::npos) << text;
    EXPECT_NE(
        text.find("\"mFxHash\"\t: \"" + std::to_string(kEffect) + "," + std::to_string(kSound) + ",2\""),
        std::string::npos)
        << text;

    cEvComFx back(mObject.mpEventObject.get());
    // The written text ends in a comma, so a dummy key is added to close the object as valid JSON.
    back.readInternalChild(parseObject("{" + text + "\"_e\":0}"));
    EXPECT_EQ(written(back), text);
    EXPECT_EQ(back.mFxHash, full.mFxHash) << "the text form reads back";

    // The array form: effect, sound, pool; a missing sound repeats the effect.
    const struct {
        const char* value;
        // The wanted values are in member order, so "[7, 8, 1]" becomes effect 7, pool 1, sound 8.
        // A single 9 is used for both effect and sound, with pool 0.
        FX_REF_T want;
    } forms[] = {{"[7, 8, 1]", {7, 1, 8}}, {"[9]", {9, 0, 9}}, {"\"5,6,2\"", {5, 2, 6}}};
    for (const auto& f : forms) {
        cEvComFx read(mObject.mpEventObject.get());
        read.readInternalChild(parseObject(std::string("{\"mFxHash\":") + f.value + "}"));
        EXPECT_EQ(read.mFxHash, f.want) << f.value;
    }

    // A copy keeps the settings and starts without groups, sounds or count.
    full.update(1.0f);
    auto copy = full.clone();
    const auto& fresh = static_cast<const cEvComFx&>(*copy);
    EXPECT_EQ(written(fresh), text);
    EXPECT_EQ(fresh.mCounter, 0.0f);
    EXPECT_TRUE(fresh.mGroupIds.empty());
}

}  // namespace
}  // namespace yoha::test

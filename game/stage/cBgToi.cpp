/*
 * Raises and lowers a gate of the paddy to follow its water state, together with the splash,
 * sounds, prompt text and floating label that belong to it. The stopper flags live in
 * cSpecTanboWater and are only read here, so a changed flag shows at a following update. update
 * starts the eased moves, keeps the splash running and poses the gate; updateLabel relies on the
 * mbMoved and mbAtGate that update leaves behind, so it belongs after it. Effect, channel and
 * label are held by id, with 0 for none, and end releases them.
 */
#include "stage/cBgToi.h"

#include <limits>
#include <string>

#include "audio/cAudioChannel.h"
#include "audio/sAudio.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "event/cEvComInRangeAction.h"
#include "event/cEventObject.h"
#include "event/sEvent.h"
#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboWater.h"
#include "file/cResourceCsv.h"
#include "flow/cStage.h"
#include "flow/sAction.h"
#include "math/Color.h"
#include "particle/sEffect.h"
#include "sound/sAudio.h"
#include "stage/cBgScene.h"
#include "stage/iBgObject.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "widget/iHudCreator.h"
#include "widget/sHud.h"
#include "widget/tHudFont.h"

namespace {

// The eased value is compared with a tolerance, so a move that ends a hair short of 0 or 1 does
// not start again every frame.
constexpr float kOpenEnough = 0.99999f;
constexpr float kClosedEnough = 1e-5f;
constexpr uint8_t kCurveClose = 1;
constexpr uint8_t kCurveOpen = 2;
constexpr float kCurveParam = 3.0f;
constexpr uint8_t kLabelTaskList = 7;
constexpr uint8_t kLabelAppend = 1;

const cSpecTanboWater* paddyWater() {
    const sSpec* spec = sSpec::get();
    const cSpecTanbo* paddy = spec ? spec->getTanbo() : nullptr;
    return paddy ? paddy->getWater() : nullptr;
}

Vx::cAudioChannel* liveChannel(int32_t key) {
    Vx::sAudio* audio = Vx::sAudio::get();
    Vx::cAudioChannel* channel = audio && key != 0 ? audio->findChannel(key) : nullptr;
    // Key 0 means no channel. One that is found but no longer live is treated the same, so callers
    // need a single null test.
    return channel && channel->isLiveChannel() ? channel : nullptr;
}

// Whether the in-game process holds back the stage's events (and with them new splashes).
bool stageEventsHeld() {
    const sAction* action = sAction::getAction();
    return action && (action->mScene.mSceneFlags & cStage::SCENE_MOVING) != 0;
}

}  // namespace

cBgToi::cBgToi(uint8_t index, iBgObject* gate, iBgObject* event)
    : mIndex(index), mpGate(gate), mpEvent(event) {
    // Starts at the resting position for the current state, so a new gate neither moves nor sounds
    // on its first update.
    mOpening.setValue(isStopped() ? 0.0f : 1.0f);
    applyPose();
}

cBgToi::~cBgToi() {
    // end may have run before; it zeroes the ids, so a second run finds nothing to release.
    end();
}

bool cBgToi::isStopped() const {
    const cSpecTanboWater* water = paddyWater();
    // Without water data the gate counts as closed. Index 0 reads the inlet's stopper, any other
    // index the outlet's.
    if (!water) return true;
    return mIndex == 0 ? water->mbStopperIn : water->mbStopperOut;
}

void cBgToi::playAtGate(uint16_t sound) {
    ::sAudio* audio = ::sAudio::get();
    Vx::cAudioChannel* channel = audio ? audio->play(0, sound, 0, 0) : nullptr;
    if (channel && mpGate) {
        // Without a gate the sound still plays, only unattached. The float minimum passed here is
        // the smallest positive normal value, not a negative one.
        channel->setAttachment(Vx::cAttachment(mpGate->mPosition), kGateSoundDistance,
                               std::numeric_limits<float>::min(), 0);
    }
}

void cBgToi::stopSplash() {
    if (mSplashEffect != 0) {
        if (Vx::sEffect* effects = Vx::sEffect::get()) effects->fadeOutGroup(mSplashEffect, false);
        // Cleared even when the effect system is gone, so a later opening starts a fresh splash.
        mSplashEffect = 0;
    }
    if (mSplashChannel != 0) {
        if (Vx::cAudioChannel* channel = liveChannel(mSplashChannel)) channel->stop(0);
        mSplashChannel = 0;
    }
}

void cBgToi::update(float delta, cBgScene* scene) {
    const bool stopped = isStopped();
    mbMoved = 0;
    if (stopped) {
        // A running move is never turned round. If the stopper goes in while the gate is opening
        // at 0.4, the gate first reaches 1.0 and then closes from there, and the splash stops only
        // when that closing starts.
        if (mOpening.mCurrent >= kClosedEnough && !mOpening.isActive()) {
            mbMoved = 1;
            mOpening.start(Vx::iEasing::Normal, kMoveFrames, kCurveClose, kCurveParam);
            mOpening.mStart = mOpening.mCurrent;
            mOpening.mEnd = 0.0f;
            playAtGate(kSoundClose);
            stopSplash();
        }
    } else {
        if (mOpening.mCurrent < kOpenEnough && !mOpening.isActive()) {
            mbMoved = 1;
            mOpening.start(Vx::iEasing::Normal, kMoveFrames, kCurveOpen, kCurveParam);
            mOpening.mStart = mOpening.mCurrent;
            mOpening.mEnd = 1.0f;
            playAtGate(kSoundOpen);
        }
        const cSpecTanboWater* water = paddyWater();
        // Only the outlet depends on the water level. Once the volume is back, the next branch
        // finds no live channel and starts the splash again.
        if (mIndex == 1 && water && water->mVolume < kDrainedVolume) {
            // An empty paddy lets nothing run out.
            stopSplash();
        } else if (!liveChannel(mSplashChannel) && !stageEventsHeld()) {
            const Vx::Vec3& point = kSplashPoints[mIndex & 1];
            Vx::sEffect* effects = Vx::sEffect::get();
            // The sound channel decides whether this branch runs. The effect is spawned only if
            // its own group is gone, so a restarted sound does not put a second splash on top of
            // the first.
            if (effects && (mSplashEffect == 0 || !effects->findGroup(mSplashEffect))) {
                mSplashEffect = 0;
                const ::sEffect* resources = ::sEffect::get();
                const Vx::cEftResChain* splash =
                    resources ? resources->findResource(Vx::hashString(kSplashEffect)) : nullptr;
                if (splash) {
                    if (Vx::cEftGroup* group = effects->spawn(splash, Vx::cAttachmentRot(point, Vx::Vec3())))
                        mSplashEffect = group->mId;
                }
            }
            mSplashChannel = 0;
            ::sAudio* audio = ::sAudio::get();
            if (Vx::cAudioChannel* channel = audio ? audio->play(0, kSoundRunning, 0, 0) : nullptr) {
                channel->setAttachment(Vx::cAttachment(point), kSplashSoundDistance,
                                       std::numeric_limits<float>::min(), 0);
                mSplashChannel = channel->getSerial();
                if (scene) scene->addAudioChannel(mSplashChannel);
            }
        }
    }
    // Comes after the starts above, so a new move already advances in this frame and applyPose
    // shows it.
    mOpening.update(delta);
    applyPose();

    mbAtGate = false;
    cEventObject* event = mpEvent ? mpEvent->mpEventObject.get() : nullptr;
    const sEvent* events = sEvent::get();
    // Only the addresses are compared; the nearest event itself is not accessed through the loaded
    // pointer.
    if (event && events && events->mNearest.load() == event) {
        mbAtGate = true;
        if (auto* prompt = dynamic_cast<cEvComInRangeAction*>(
                event->findComponent(iEventComponent::TYPE_IN_RANGE_ACTION))) {
            // "On" stands for running water, not for a stopper in place: a closed inlet gives
            // "ToiIn_Off", an open outlet "ToiOut_On".
            const std::string code =
                std::string("Toi") + (mIndex == 0 ? "In" : "Out") + "_" + (stopped ? "Off" : "On");
            prompt->setText(Vx::cResourceCsv::getResourceText(kText, code));
        }
    }
}

void cBgToi::applyPose() {
    if (!mpGate) return;
    const Vx::Vec3 position(mpGate->mPosition.x, mOpening.mCurrent * kRaise + kClosedHeight,
                            mpGate->mPosition.z);
    // A gate at rest ends here, which spares the transform and collision work on frames without
    // movement.
    if (position == mpGate->mPosition) return;
    // The old matrix and extents have to be taken before the position changes, because
    // updateCollision is given the state from before the move.
    const Vx::Matrix previous = mpGate->mMatrix;
    const Vx::Vec3 extents = mpGate->getHalfExtents();
    mpGate->mPosition = position;
    mpGate->mbDirty = true;
    mpGate->updateTransform();
    mpGate->updateCollision(previous, extents);
}

void cBgToi::fillLabel() {
    Vx::sHud* hud = Vx::sHud::get();
    auto* font = hud ? dynamic_cast<Vx::tHudFont*>(hud->findHudByHash(mLabel)) : nullptr;
    // Nothing is filled unless mLabel names a living font label.
    if (!font) return;
    const bool stopped = isStopped();
    font->mCsvPath.clear();
    font->mCsvCode.clear();
    font->setText(Vx::cResourceCsv::getResourceText(kText, stopped ? "Toi_Close" : "Toi_Open"));
    const Vx::Color from(stopped ? kLabelClosedColor : kLabelOpenColor);
    // Each colour loops between the state's colour and white, so the label pulses.
    for (Vx::cEasing<Vx::Color>& color : font->mColor)
        color.play(Vx::iEasing::Loop, kLabelColorFrames, 0, -1.0f, from, Vx::Color(0xFFFFFFFFu), false);
}

// Returns null when the HUD has no group to hang the label on. The caller keeps only the id and
// sets scale and text itself.
Vx::tHudBase* cBgToi::createLabel(Vx::sHud& hud, uint16_t priority, const Vx::Vec3& at) {
    const auto& groups = hud.getGroups(0);
    if (groups.empty()) return nullptr;
    Vx::cHudCreatorGroup creator(Vx::hashString("Font"), groups.front().get(), kLabelTaskList, kLabelAppend);
    Vx::tHudBase* label = creator.create();
    if (!label) return nullptr;
    label->mHudF |= kLabelHudFlags;
    label->DrawPriority = priority;
    label->mAttachment = Vx::cAttachment(at);
    return label;
}

void cBgToi::updateLabel(bool show) {
    // At the gate the event's own prompt carries the text, so the floating label gives way to it.
    if (!show || mbAtGate) {
        if (mLabel != 0) {
            if (Vx::sHud* hud = Vx::sHud::get()) hud->killHud(mLabel);
            mLabel = 0;
        }
        return;
    }
    Vx::sHud* hud = Vx::sHud::get();
    if (!hud || !mpGate) return;
    if (mLabel == 0) {
        Vx::tHudBase* label = createLabel(*hud, kLabelPriority, mpGate->mPosition);
        if (!label) return;
        for (Vx::cEasing<float>& scale : label->mScale) scale.setValue(kLabelScale);
        // The id has to be stored before fillLabel, which finds the label through it.
        mLabel = label->mId;
        fillLabel();
    } else if (mbMoved) {
        // mbMoved is set only in the frame a move starts, so the text is refilled once per move. A
        // label that was hidden then is created anew later and reads the current state.
        fillLabel();
    }
}

void cBgToi::end() {
    stopSplash();
    if (mLabel != 0) {
        if (Vx::sHud* hud = Vx::sHud::get()) hud->killHud(mLabel);
        mLabel = 0;
    }
}

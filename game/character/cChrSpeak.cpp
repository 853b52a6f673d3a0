/*
 * Feeds a character's voice lines and speech balloons one at a time to the audio engine and the
 * HUD. requestVoice picks a voice and hands it to addData, which sorts the queue by class; update
 * then begins the front line, polls its isFinished and moves on. Lines hold channel serials and
 * widget ids instead of pointers, and their destructors stop the sound and take the balloon down.
 * Queue changes happen under mLock and end in publishState, which lets isSpeaking and the update
 * of an empty queue answer from one atomic byte.
 */
#include "character/cChrSpeak.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <utility>

#include "audio/cAudioChannel.h"
#include "audio/sAudio.h"
#include "character/cChrDatabase.h"
#include "character/cChrDbModel.h"
#include "character/tCharacter.h"
#include "flow/sAction.h"
#include "hud/tHudFukidashi.h"
#include "sound/sAudio.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"
#include "widget/iHudCreator.h"
#include "widget/sHud.h"

namespace {

std::atomic<uint32_t> gNextSerial{1};

constexpr float kEpsilon = 1e-5f;
// The running game's scene flag that holds every voice back.
constexpr uint32_t kSceneNoVoice = 1u << 4;
// Balloons of list 2 run in this task list.
constexpr uint8_t kBalloonTaskList = 7;

Vx::cAudioChannel* findLive(int32_t serial) {
    if (serial == 0) return nullptr;
    Vx::sAudio* engine = Vx::sAudio::get();
    Vx::cAudioChannel* channel = engine ? engine->findChannel(serial) : nullptr;
    return channel && channel->isLiveChannel() ? channel : nullptr;
}

// A value of the range: its minimum when the range is (nearly) a point.
float draw(const Vx::cRangeValue<float>& range) {
    if (std::fabs(range.mMax - range.mMin) < kEpsilon) return range.mMin;
    return Vx::randomFloat(range.mMin, range.mMax);
}

// The position of a name in the common speaker list, or -1. Built once: the names' hashes.
int32_t commonSpeakerIndex(uint32_t nameHash) {
    // An empty name gets hash 0, which the test below refuses, so a speaker without a name hash
    // cannot match an empty place in the list.
    static const auto kHashes = [] {
        std::array<uint32_t, cChrSpeak::kCommonSpeakerCount> hashes{};
        for (uint32_t i = 0; i < cChrSpeak::kCommonSpeakerCount; ++i)
            hashes[i] = *cChrSpeak::kCommonSpeakers[i] ? Vx::hashString(cChrSpeak::kCommonSpeakers[i]) : 0;
        return hashes;
    }();
    if (nameHash == 0) return -1;
    for (uint32_t i = 0; i < kHashes.size(); ++i) {
        if (kHashes[i] == nameHash) return static_cast<int32_t>(i);
    }
    return -1;
}

float frameDelta(const tCharacter* owner) {
    return owner ? owner->getFrameDelta() : 1.0f;
}

}  // namespace

// --- lines -----------------------------------------------------------------------------------

cChrSpeak::cData::cData(uint8_t priorityClass, int16_t voice)
    : mSerial(gNextSerial.fetch_add(1)), mClass(priorityClass), mVoice(voice) {}

cChrSpeak::cData::~cData() {
    if (Vx::cAudioChannel* channel = findChannel()) channel->stop(0);
}

Vx::cAudioChannel* cChrSpeak::cData::findChannel() const {
    return findLive(mChannelKey);
}

void cChrSpeak::cData::begin(cChrSpeak& queue) {
    // The mark comes before any early return: a plain line left without a channel is then found
    // finished on the next update and dropped, instead of being begun again every frame.
    mFlags |= DATA_FLAG_BEGUN;
    tCharacter* speaker = queue.getOwner();
    if (!speaker) return;
    // One voice per speaker: whatever it still says elsewhere stops.
    stopTagged(static_cast<int32_t>(speaker->mId));

    Vx::cAudioChannel* channel = nullptr;
    ::sAudio* audio = ::sAudio::get();
    if (mVoice < 0) {
        // With mGivenChannel at its default 0 this yields null, which is how a balloon without a
        // voice stays silent.
        channel = findLive(mGivenChannel);
    } else if (mFlags & DATA_FLAG_COMMON_VOICE) {
        const int32_t index = speaker->mDatabase ? commonSpeakerIndex(speaker->mDatabase->mNameHash) : -1;
        if (audio && index >= 0) {
            const std::string path =
                ::sAudio::getCommonVoicePath(static_cast<uint8_t>(index), static_cast<uint16_t>(mVoice));
            const uint8_t pool = static_cast<uint8_t>(2 + ::sAudio::getVoiceLanguage());
            int32_t id = -1;
            if (audio->getPool(pool).findFromHash(Vx::hashNameFnv(path.c_str()), &id) && id >= 0)
                channel = audio->play(pool, static_cast<uint16_t>(id));
        }
    } else if (audio) {
        channel = audio->play(0, static_cast<uint16_t>(mVoice));
    }
    if (!channel) return;

    channel->mTag = static_cast<int32_t>(speaker->mId);
    // A line's own settings replace the queue's as a whole, so its decay distance counts too, with
    // a default of 0 rather than the owner's database value.
    const cVoiceSettings& settings = mpSettings ? *mpSettings : queue.mSettings;
    if (channel->isLiveChannel()) {
        channel->setVolume(std::clamp(draw(settings.mVolume), 0.0f, 1.0f), 0);
        channel->setPitch(std::clamp(draw(settings.mPitch), 0.01f, 2.0f));
    }
    const cChrDatabase* database = speaker->mDatabase;
    if (database && database->mModel) {
        const cChrDbModel::JOINT_T& mouth = database->mModel->mMouth;
        const Vx::cAttachment attachment = speaker->createJointAttachment(mouth.mName.c_str(), mouth.mOffset);
        const Vx::Vec3 at = attachment.getPosition();
        if (std::isnan(at.x) || std::isnan(at.y) || std::isnan(at.z)) {
            VX_WARNING("cChrSpeak::cData::begin: Position NaN. (%s)", database->mName.c_str());
        } else {
            channel->setAttachment(attachment, settings.mDecayDistance,
                                   std::numeric_limits<float>::denorm_min(), 0);
        }
    }
    mChannelKey = channel->getSerial();
}

bool cChrSpeak::cData::isFinished(cChrSpeak&) {
    return findChannel() == nullptr;
}

cChrSpeak::cDataFukidashi::cDataFukidashi(std::string text, std::string subText, int16_t voice)
    : cData(kClassFukidashi, voice), mText(std::move(text)), mSubText(std::move(subText)) {}

cChrSpeak::cDataFukidashi::~cDataFukidashi() {
    if (Vx::sHud* hud = Vx::sHud::get(); hud && mHudHash != 0 && hud->findHudByHash(mHudHash))
        hud->killHud(mHudHash);
}

void cChrSpeak::cDataFukidashi::begin(cChrSpeak& queue) {
    cData::begin(queue);
    Vx::sHud* hud = Vx::sHud::get();
    tCharacter* speaker = queue.getOwner();
    if (!hud || !speaker) return;
    auto* balloon = dynamic_cast<tHudFukidashi*>(hud->findHudByHash(mHudHash));
    if (!balloon) {
        const auto& groups = hud->getGroups(2);
        Vx::cHudCreatorGroup creator(Vx::hashString("Fukidashi"),
                                     groups.empty() ? nullptr : groups.front().get(), kBalloonTaskList);
        Vx::tHudBase* widget = creator.create();
        balloon = dynamic_cast<tHudFukidashi*>(widget);
        if (!balloon) {
            if (widget) hud->killHud(widget->getId());
            return;
        }
        balloon->setup();
        balloon->mSpeakerId = static_cast<int32_t>(speaker->mId);
        const float height = speaker->mDatabase ? static_cast<float>(speaker->mDatabase->mHeight) : 0.0f;
        balloon->mAttachment = speaker->createJointAttachment(speaker->getCenterJointName().c_str(),
                                                              Vx::Vec3(0.0f, height, 0.0f));
        mHudHash = balloon->getId();
    }
    balloon->setTexts(mText, mSubText);
}

// Rises linearly from 180 frames at 5 characters to 360 at 30 and stays flat outside. With 15
// characters grow is 10 / 25 = 0.4, giving 252 frames. The count becomes a float before the
// subtraction, so a shorter text goes negative and clamps to 0 rather than wrapping around.
float cChrSpeak::cDataFukidashi::displayFrames(uint32_t characters) {
    const float grow = std::clamp((static_cast<float>(characters) - 5.0f) / 25.0f, 0.0f, 1.0f);
    return 180.0f + 180.0f * grow;
}

// Display time counts only once the voice is over and all the characters are shown; a balloon that
// is gone from the HUD ends the line early. With a frame delta of 1, a text of 15 characters ends
// on the 252nd counted frame.
bool cChrSpeak::cDataFukidashi::isFinished(cChrSpeak& queue) {
    if (findChannel()) return false;
    Vx::sHud* hud = Vx::sHud::get();
    const auto* balloon = hud ? dynamic_cast<const tHudFukidashi*>(hud->findHudByHash(mHudHash)) : nullptr;
    if (!balloon) return true;
    const uint32_t length = balloon->getTextLength();
    if (balloon->getShownCount() < length) return false;
    mDisplayTime += frameDelta(queue.getOwner());
    return mDisplayTime >= displayFrames(length);
}

// --- the queue -------------------------------------------------------------------------------

cChrSpeak::cChrSpeak(tCharacter* owner) : mpOwner(owner) {
    if (owner && owner->mDatabase) mSettings.mDecayDistance = owner->mDatabase->mVoiceDecayDistance;
}

cChrSpeak::~cChrSpeak() {
    std::lock_guard lock(mLock);
    mQueue.clear();
    publishState();
}

// Depends on the order of the database's voice kinds: attacks up to VOICE_ATTACK_S, then damage up
// to VOICE_DAMAGE_S, then the rest. A kind inserted into that enum takes the class of the range it
// lands in.
uint8_t cChrSpeak::classOfVoiceKind(uint8_t voiceKind) {
    if (voiceKind <= cChrDatabase::VOICE_ATTACK_S) return 5;
    if (voiceKind <= cChrDatabase::VOICE_DAMAGE_S) return 2;
    return 1;
}

bool cChrSpeak::canRequest(uint8_t priorityClass) const {
    if (!(mFlags & FLAG_ENABLE)) return false;
    if (const sAction* action = sAction::getAction(); action && (action->mScene.mSceneFlags & kSceneNoVoice))
        return false;
    std::lock_guard lock(mLock);
    if (mQueue.empty() || !interrupts(priorityClass)) return true;
    // Only a strictly smaller class passes: with a class 2 line at the head, class 1 is accepted
    // while 2 and 5 are refused, so damage voices do not restart each other.
    return priorityClass < mQueue.front()->mClass;
}

cChrSpeak::cData* cChrSpeak::requestVoice(uint8_t voiceKind) {
    if (voiceKind >= cChrDatabase::VOICE_COUNT || !mpOwner || !mpOwner->mDatabase) return nullptr;
    const uint8_t priorityClass = classOfVoiceKind(voiceKind);
    if (!canRequest(priorityClass)) return nullptr;
    if (voiceKind == cChrDatabase::VOICE_DEAD && (mFlags & FLAG_NO_DEAD)) return nullptr;
    const std::vector<int16_t>& voices = mpOwner->mDatabase->mVoices[voiceKind];
    if (voices.empty()) return nullptr;
    const size_t pick = voices.size() > 1
                            ? static_cast<size_t>(Vx::randomInt(0, static_cast<int32_t>(voices.size()) - 1))
                            : 0;
    auto line = std::make_unique<cData>(priorityClass, voices[std::min(pick, voices.size() - 1)]);
    cData* queued = line.get();
    addData(std::move(line));
    return queued;
}

// Does not compare classes: an interrupting line removes the head even when the head is more
// urgent, so a caller that cares asks canRequest first, as requestVoice does.
void cChrSpeak::addData(std::unique_ptr<cData> line) {
    if (!line) return;
    // Declared outside the locked block so that the removed line is destroyed after this method's
    // lock is released; its destructor calls into the audio engine and, for a balloon, the HUD.
    std::unique_ptr<cData> displaced;
    {
        std::lock_guard lock(mLock);
        if (!mQueue.empty() && interrupts(line->mClass)) {
            // The queue is sorted, so the front is the earlier interrupting line if one is queued,
            // and lines added here never leave two of classes 0 to 5 waiting together. With two
            // balloons queued, a class 2 voice removes the first and leaves the order 2, 6.
            displaced = std::move(mQueue.front());
            mQueue.erase(mQueue.begin());
        }
        // A balloon can sort ahead of an idle voice that has already begun. When the balloon
        // begins, stopTagged cuts that voice, and the idle line, back at the head later, is
        // dropped as finished without being begun again.
        mQueue.push_back(std::move(line));
        // Equal classes keep their arrival order.
        std::stable_sort(mQueue.begin(), mQueue.end(),
                         [](const auto& a, const auto& b) { return a->mClass < b->mClass; });
        publishState();
    }
}

const cChrSpeak::cData* cChrSpeak::findData(uint32_t serial) const {
    std::lock_guard lock(mLock);
    for (const auto& line : mQueue) {
        if (line->mSerial == serial) return line.get();
    }
    return nullptr;
}

size_t cChrSpeak::getDataCount() const {
    std::lock_guard lock(mLock);
    return mQueue.size();
}

const cChrSpeak::cData* cChrSpeak::getData(size_t index) const {
    std::lock_guard lock(mLock);
    return index < mQueue.size() ? mQueue[index].get() : nullptr;
}

Vx::cAudioChannel* cChrSpeak::getCurrentChannel() const {
    std::lock_guard lock(mLock);
    return mQueue.empty() ? nullptr : mQueue.front()->findChannel();
}

// Publishes 0 for an empty queue, 2 for a waiting head and 3 for a begun one. It must run before
// the lock is released, since mpHead could otherwise still point to a line already destroyed.
void cChrSpeak::publishState() {
    mpHead = mQueue.empty() ? nullptr : mQueue.front().get();
    uint8_t state = 0;
    if (mpHead) state = mpHead->hasBegun() ? STATE_LINES | STATE_SPEAKING : STATE_LINES;
    mState.store(state, std::memory_order_release);
}

void cChrSpeak::stopTagged(int32_t id) {
    Vx::sAudio* engine = Vx::sAudio::get();
    // Under the engine's lock: other jobs play and stop sounds meanwhile.
    if (engine && id != 0) engine->stopByTag(id, 0);
}

void cChrSpeak::stopAll() {
    {
        std::lock_guard lock(mLock);
        mQueue.clear();
        publishState();
    }
    if (mpOwner) stopTagged(static_cast<int32_t>(mpOwner->mId));
}

// mIdleThreshold keeps its last value, which starts at 0, so the first idle voice may be queued on
// the next update; later ones wait out a fresh draw between 60 and 180.
void cChrSpeak::setIdleVoice(int16_t voice) {
    mIdleVoice = voice;
    mIdleTime = 0.0f;
}

void cChrSpeak::update() {
    if (!mpOwner) return;
    // The idle voice and the rest of the head's step are kept out of line, so that the frames of
    // an empty queue and of a head speaking on take few registers to keep across calls.
    // Neither captures: the frame that calls neither keeps no closure on the stack.
    const auto queueIdleVoice = [](cChrSpeak & queue) __attribute__((noinline)) {
        queue.addData(std::make_unique<cData>(kClassIdle, queue.mIdleVoice));
        queue.mIdleThreshold = Vx::randomFloat(60.0f, 180.0f);
    };
    // With the lock taken by the caller, which it gives back: the head (as kept at the step's
    // start) is missing, or has not begun, or has finished or been replaced meanwhile.
    const auto stepOn =
        [](cChrSpeak & queue, cData * head, bool begun, bool finished) __attribute__((noinline)) {
        std::lock_guard lock(queue.mLock, std::adopt_lock);
        if (!head) {
            queue.mIdleTime += frameDelta(queue.mpOwner);
            return;
        }
        if (begun) {
            if (finished) queue.mQueue.erase(queue.mQueue.begin());
            // The front is read again because the old head may be gone, through the erase or
            // through a change of the queue made during isFinished. The next line can thus begin
            // in the same update that ended the last.
            head = queue.mQueue.empty() ? nullptr : queue.mQueue.front().get();
        }
        if (head && !head->hasBegun()) head->begin(queue);
        queue.publishState();
        queue.mIdleTime = 0.0f;
    };
    if (mIdleVoice >= 0 && mIdleTime >= mIdleThreshold &&
        (mpOwner->getFlagWord(2) & tCharacter::STATE_FLAG_DEFAULT))
        queueIdleVoice(*this);
    // Most queues are empty most frames: only the idle time runs, and the lock is not needed to
    // see that. A line another thread queues meanwhile is seen next frame, as if it came after.
    if (!(mState.load(std::memory_order_acquire) & STATE_LINES)) {
        mIdleTime += frameDelta(mpOwner);
        return;
    }
    std::unique_lock lock(mLock);
    // The kept head is the queue's front: every change of the queue publishes it under the lock.
    cData* const head = mpHead;
    const bool begun = head && head->hasBegun();
    bool finished = false;
    if (begun) {
        // The lock is recursive, so isFinished may change the queue on this thread; afterwards
        // head is only compared with mpHead, not dereferenced.
        finished = head->isFinished(*this);
        // The head speaks on and the queue kept it: the published state still holds.
        if (!finished && mpHead == head) {
            mIdleTime = 0.0f;
            return;
        }
    }
    // This gives up ownership without unlocking; stepOn adopts the held mutex and unlocks it on
    // return. An unlock here would let another thread change the queue between the two.
    lock.release();
    stepOn(*this, head, begun, finished);
}

/*
 * Drives a water wheel model, its looping sounds and the knocks of two pestles. Loading finds the
 * wheel and attaches two animations; start picks one by asking whether the paddy's hulling step
 * uses the mill, and opens the matching sounds. Each update compares the previous animation frame
 * with the present one to time the knocks. Sounds are held as integer keys, with 0 for none, and
 * are looked up again before use because a channel may have ended meanwhile.
 */
#include "stage/tBgHomeSuisha.h"

#include <algorithm>
#include <limits>

#include "audio/cAudioChannel.h"
#include "audio/sAudio.h"
#include "farming/cSpecTanbo.h"
#include "farming/iSoilwork.h"
#include "file/sFile.h"
#include "model/cModel.h"
#include "sound/sAudio.h"
#include "stage/cBgModel.h"
#include "stage/cBgScene.h"
#include "stage/iBgObject.h"
#include "state/sSpec.h"
#include "system/cRandomPool.h"

namespace {

Vx::cAudioChannel* findLiveChannel(int32_t key) {
    Vx::sAudio* audio = Vx::sAudio::get();
    // Key 0 stands for no sound and is never looked up.
    Vx::cAudioChannel* channel = audio && key != 0 ? audio->findChannel(key) : nullptr;
    return channel && channel->isLiveChannel() ? channel : nullptr;
}

}  // namespace

tBgHomeSuisha::~tBgHomeSuisha() = default;

bool tBgHomeSuisha::isMilling() {
    const sSpec* spec = sSpec::get();
    const cSpecTanbo* tanbo = spec ? spec->getTanbo() : nullptr;
    const iSoilwork* step = tanbo ? tanbo->getSoilwork(kHullingStep) : nullptr;
    return step && step->mTool == kMillTool;
}

bool tBgHomeSuisha::passesMark(const PESTLE_T& pestle, float from, float to) {
    // Counts the marks at or before a frame; a higher count at the end of the step means one was
    // passed. For marks 113, 264, 419 and 562, going from 110 to 115 raises the count from 0 to 1,
    // while a wrap from 560 to 5 drops it from 3 to 0. A mark hit exactly counts in the step that
    // ends on it and not in the next.
    const auto reached = [&pestle](float frame) {
        return std::count_if(std::begin(pestle.mMarks), std::end(pestle.mMarks),
                             [frame](float mark) { return mark <= frame; });
    };
    return reached(from) < reached(to);
}

bool tBgHomeSuisha::load() {
    if (!tBgDungeon::load()) return false;
    mpWheel = findBgObject(kWheelName);
    mpWheelModel = nullptr;
    // A scene without a usable wheel still loads; the null model makes the later methods skip the
    // animation.
    if (!mpWheel || mpWheel->mKind != iBgObject::KIND_MODEL) return true;
    mpWheelModel = findModelOf(mpWheel);
    Vx::cModel* model = mpWheelModel ? mpWheelModel->getModel() : nullptr;
    if (!model) return true;
    model->createAnimation();
    const Vx::sFile* files = Vx::sFile::get();
    // The loop index becomes the animation id that start and stopWheel play: 0 for the plain turn,
    // 1 for milling.
    for (int32_t id = 0; id < 2; ++id) {
        if (Vx::cFileContents* entry = files ? files->find(kAnimations[id], 4) : nullptr)
            model->addAnimationData(id, entry);
    }
    return true;
}

int32_t tBgHomeSuisha::startSound(const SOUND_T& sound) {
    ::sAudio* audio = ::sAudio::get();
    Vx::cAudioChannel* channel = audio ? audio->play(0, sound.mSound, kSilentStart, 0) : nullptr;
    // The 0 returned here is the same "no sound" key that findLiveChannel and kill understand.
    if (!channel) return 0;
    // Fades from whatever volume the channel has now up to full, over 30.
    channel->startVolumeFade(channel->mVolume.mCurrent, 1.0f, kSoundFade);
    channel->setAttachment(Vx::cAttachment(sound.mPoint), kSoundDistance, std::numeric_limits<float>::min(),
                           0);
    if (cBgScene* scene = getScene()) scene->addAudioChannel(channel->getSerial());
    return channel->getSerial();
}

void tBgHomeSuisha::start() {
    tBgHome::start();
    const bool milling = isMilling();
    Vx::cModel* model = mpWheelModel ? mpWheelModel->getModel() : nullptr;
    if (Vx::cAnimation* animation = model ? model->getAnimation() : nullptr) {
        Vx::cAnimation::PLAY_PARAM_T param;
        param.mId = milling ? kMillAnimation : 0;
        param.mbLoop = 1;
        param.mbKeepIfSame = 1;
        param.mBlend = kAnimationBlend;
        param.mSpeed = kAnimationSpeed;
        animation->play(param);
        // Read after play, so the first update measures from the frame this animation really
        // begins at.
        mPrevFrame = animation->mFrame;
    }
    mWheelChannel = startSound(kWheelSound);
    if (milling) mMillChannel = startSound(kMillSound);
}

void tBgHomeSuisha::updateA() {
    tBgHome::updateA();
    Vx::cModel* model = mpWheelModel ? mpWheelModel->getModel() : nullptr;
    const Vx::cAnimation* animation = model ? model->getAnimation() : nullptr;
    // Only the milling animation has pestle marks, so the plain turn knocks nothing.
    if (!animation || animation->mId != kMillAnimation || !animation->mbPlaying) return;
    const float frame = animation->mFrame;
    ::sAudio* audio = ::sAudio::get();
    for (const PESTLE_T& pestle : kPestles) {
        if (!audio || !passesMark(pestle, mPrevFrame, frame)) continue;
        const auto id = static_cast<uint16_t>(kPestleSound + Vx::randomInt(0, 2));
        // The knock's key is not kept, so kill leaves knocks to run out by themselves.
        if (Vx::cAudioChannel* channel = audio->play(0, id, 0, 0))
            channel->setAttachment(Vx::cAttachment(pestle.mPoint), kSoundDistance,
                                   std::numeric_limits<float>::min(), 0);
    }
    // Stored after the loop so that both pestles are tested against the same span of frames.
    mPrevFrame = frame;
}

void tBgHomeSuisha::kill() {
    tBgHome::kill();
    for (int32_t* key : {&mWheelChannel, &mMillChannel}) {
        // The key is cleared below even if the channel has already ended, so a second kill finds
        // nothing to stop.
        if (Vx::cAudioChannel* channel = findLiveChannel(*key)) channel->stop(0);
        *key = 0;
    }
}

void tBgHomeSuisha::stopWheel() {
    Vx::cModel* model = mpWheelModel ? mpWheelModel->getModel() : nullptr;
    if (Vx::cAnimation* animation = model ? model->getAnimation() : nullptr) {
        Vx::cAnimation::PLAY_PARAM_T param;
        // Leaving the milling animation also silences the pestles, since updateA returns early for
        // any other id. The mill's own looping sound is not touched here.
        param.mId = 0;
        param.mbLoop = 1;
        param.mbKeepIfSame = 1;
        param.mBlend = kAnimationBlend;
        param.mSpeed = kAnimationSpeed;
        animation->play(param);
    }
    if (Vx::cAudioChannel* channel = findLiveChannel(mWheelChannel)) channel->stop(0);
    mWheelChannel = 0;
}

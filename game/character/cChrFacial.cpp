#include "character/cChrFacial.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <typeinfo>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "audio/sAudio.h"
#include "character/cChrDatabase.h"
#include "character/cChrDbResource.h"
#include "character/cChrSpeak.h"
#include "character/tCharacter.h"
#include "event/cDemoTalk.h"
#include "file/cFileContents.h"
#include "file/sFile.h"
#include "flow/sAction.h"
#include "hud/tHudFukidashi.h"
#include "model/cAnimation.h"
#include "model/cModel.h"
#include "model/cModelTextureChange.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"
#include "widget/sHud.h"
#include "widget/tHudFont.h"

namespace {

constexpr int kRotation = 4;  // the rotation's place in a joint's local values
constexpr uint32_t kFixedJoint = 2;
// A conversation entry in this state has stopped talking.
constexpr uint8_t kEntryTalkDone = 2;

// The conversation entry the character speaks in, or null.
const cDemoTalk::ENTRY_T* findTalkEntry(const sAction* action, const tCharacter& character) {
    const cDemoTalk* talk = action ? action->mDemo.mTalk.get() : nullptr;
    if (!talk || !talk->isRunning()) return nullptr;
    for (const cDemoTalk::ENTRY_T& entry : talk->mEntries) {
        if (entry.mSpeakerId != 0 && entry.mSpeakerId == character.mId) return &entry;
    }
    return nullptr;
}

// (a) x (b), Hamilton's product: b's rotation first, then a's.
Vx::Quaternion multiply(const Vx::Quaternion& a, const Vx::Quaternion& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Vx::Quaternion readRotation(const float* local) {
    return {local[kRotation], local[kRotation + 1], local[kRotation + 2], local[kRotation + 3]};
}

void writeRotation(float* local, const Vx::Quaternion& q) {
    local[kRotation] = q.x;
    local[kRotation + 1] = q.y;
    local[kRotation + 2] = q.z;
    local[kRotation + 3] = q.w;
}

// Fades the layer out: the other player takes over empty and the layer blends to it.
void fadeOut(Vx::cPartsAnimation& layer, uint8_t frames) {
    if (!layer.getCurrent().hasAnimation()) return;
    layer.mCurrent = static_cast<uint8_t>((layer.mCurrent + 1) & 1);
    Vx::cAnimation& next = layer.getCurrent();
    next.stop();
    next.mId = -1;
    layer.mFadeDuration = static_cast<float>(frames);
    layer.mFadeElapsed = 0.0f;
}

// The wink's own pass (linear, played once) one frame on, worked out step for step as the easing
// does it; an easing that is stopped keeps its value and clock. No branch on which: the eye moves
// on a few frames of each blink only, at a different frame for every character, so a branch on it
// is mostly guessed wrong. Every value is worked out, then the one the easing would keep is picked.
#if defined(__SSE2__)
// a where the mask is set, else b.
__m128 pick(__m128 mask, __m128 a, __m128 b) {
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

void stepLinearWink(Vx::cEasing<float>& easing, float dt) {
    const bool active = easing.mMode != Vx::iEasing::NoActive;
    const __m128 on = _mm_castsi128_ps(_mm_cvtsi32_si128(-static_cast<int32_t>(active)));
    const __m128 time = _mm_set_ss(easing.mTime);
    const __m128 duration = _mm_set_ss(easing.mDuration);
    const __m128 start = _mm_set_ss(easing.mStart);
    const __m128 end = _mm_set_ss(easing.mEnd);
    const __m128 r = _mm_div_ss(_mm_sub_ss(duration, time), duration);
    const __m128 along = _mm_add_ss(end, _mm_mul_ss(_mm_sub_ss(start, end), r));
    // The comparisons are written with the smaller side first: SSE2 has no greater-than of its own.
    __m128 value = pick(_mm_cmple_ss(duration, time), end, along);
    value = pick(_mm_cmplt_ss(duration, _mm_set_ss(1e-5f)), start, value);
    const __m128 next = _mm_add_ss(time, _mm_set_ss(dt));
    const __m128 ends = _mm_cmplt_ss(duration, next);
    value = pick(ends, end, value);
    easing.mCurrent = _mm_cvtss_f32(pick(on, value, _mm_set_ss(easing.mCurrent)));
    easing.mTime = _mm_cvtss_f32(pick(on, next, time));
    easing.mMode = static_cast<uint8_t>(active & !(_mm_cvtsi128_si32(_mm_castps_si128(ends)) & 1));
}
#else
// a when c, else b.
float pick(bool c, float a, float b) {
    const uint32_t mask = 0u - static_cast<uint32_t>(c);
    return std::bit_cast<float>((std::bit_cast<uint32_t>(a) & mask) | (std::bit_cast<uint32_t>(b) & ~mask));
}

void stepLinearWink(Vx::cEasing<float>& easing, float dt) {
    const bool active = easing.mMode != Vx::iEasing::NoActive;
    const float time = easing.mTime;
    const float duration = easing.mDuration;
    const float start = easing.mStart;
    const float end = easing.mEnd;
    const float along = end + (start - end) * ((duration - time) / duration);
    float value = pick(duration < 1e-5f, start, pick(time >= duration, end, along));
    const float next = time + dt;
    const bool ends = next > duration;
    value = pick(ends, end, value);
    easing.mCurrent = pick(active, value, easing.mCurrent);
    easing.mTime = pick(active, next, time);
    easing.mMode = static_cast<uint8_t>(active & !ends);
}
#endif

// The wink's easing one frame on; any pass but its own, which a script set, goes through the
// easing.
void stepWink(Vx::cEasing<float>& easing, float dt) {
    if (easing.mMode != Vx::iEasing::Normal || easing.mKind != Vx::iEasing::Linear) {
        easing.update(dt);
        return;
    }
    stepLinearWink(easing, dt);
}

// A blink's wink: a fresh linear pass from open to shut and back over the wink's frames.
void closeEye(Vx::cEasing<float>& easing) {
    easing.start(Vx::iEasing::Normal, cChrFacial::kWinkFrames, 0, 0.0f);
    easing.mCurrent = easing.mStart = 0.0f;
    easing.mEnd = 1.0f;
}

// The frames until the next blink.
float drawBlinkInterval(const Vx::cRangeValue<uint16_t>& interval) {
    return static_cast<float>(Vx::randomInt(interval.mMin, std::max(interval.mMin, interval.mMax)));
}

// The wink's place between open (0) and shut (1) for its easing's value: shut half way through,
// 2c below a half and 1 - 2(c - 0.5) from there; below a half the rising side is the smaller of
// the two, so the smaller is taken without a branch. Every character's eye is at its own point of
// its wink, so a branch here is mostly guessed wrong.
float winkClosure(float c) {
    return std::min(2.0f * c, 1.0f - 2.0f * (c - 0.5f));
}


// Slides the eye's texture to t within the wink's range.
void slideEye(const cChrFacial::UV_WINK_T& wink, float* scroll, float t) {
    const Vx::Vec2& lo = wink.mRange.mMin;
    const Vx::Vec2& hi = wink.mRange.mMax;
    const float u = lo.x + (hi.x - lo.x) * t;
    const float v = lo.y + (hi.y - lo.y) * t;
    scroll[0] = u;
    scroll[1] = v;
}

// The mouth layer's weight after this many frames of talk.
float mouthWeight(uint8_t blendIn, float time) {
    return blendIn == 0 ? 0.0f : std::clamp(time / static_cast<float>(blendIn), 0.0f, 1.0f);
}

// The expression the character's state asks for when nothing holds it.
uint8_t expressionOfState(const tCharacter& character) {
    const uint32_t act = character.getFlagWord(1);
    if (character.getFlagWord(0) & tCharacter::CHR_FLAG_DEAD) return cChrFacial::SLOT_DEAD;
    if (act & tCharacter::ACT_FLAG_DOWN) return cChrFacial::SLOT_DOWN;
    if (act & tCharacter::ACT_FLAG_DAMAGE) return cChrFacial::SLOT_DAMAGE;
    if (act & tCharacter::ACT_FLAG_ATTACK) return cChrFacial::SLOT_IKARI;
    return cChrFacial::SLOT_BASE;
}

bool play(Vx::cPartsAnimation& layer, int32_t id, bool loop, uint8_t blend) {
    Vx::cAnimation::PLAY_PARAM_T param;
    param.mId = id;
    param.mbLoop = loop ? 1 : 0;
    param.mBlend = static_cast<float>(blend);
    param.mSpeed = 1.0f;
    param.mStartFrame = 0.0f;
    return layer.getCurrent().play(param);
}

}  // namespace

struct cChrFacial::FRAME_T {
    const sAction* mpAction;
    const cDemoTalk::ENTRY_T* mpTalkEntry;

    FRAME_T(const tCharacter& character, const sAction* action)
        : mpAction(action), mpTalkEntry(findTalkEntry(action, character)) {}
    explicit FRAME_T(const tCharacter& character) : FRAME_T(character, sAction::getAction()) {}

    enum STEADY_T : uint8_t {
        STEADY_NO,     // another frame: nothing was changed
        STEADY_DONE,   // stepped
        STEADY_BLINK,  // stepped but for the blink due on the UV wink
    };
    // The frame of most characters on most frames, stepped straight.
    static STEADY_T stepSteady(cChrFacial& facial, tCharacter& character, const sAction* action);
    // The steady frame's end when a blink falls due on a UV wink: the next interval is drawn and
    // the eye starts to close.
    static void blinkWink(cChrFacial& facial);
    // Any frame: the expression, both layers and the hooks.
    static void stepAll(cChrFacial& facial, tCharacter& character, const sAction* action);
    // The steady step, else the whole one.
    static void step(cChrFacial& facial, tCharacter& character, const sAction* action);
    // The step in a game that is not a plain action: the action is looked up in full.
    static void stepInAnyGame(cChrFacial& facial, tCharacter& character);
};

// --- layers ----------------------------------------------------------------------------------

namespace {

// Clears both players of the character's layer at once, without a blend; false without the layer.
bool stopLayer(tCharacter* character, uint8_t index) {
    Vx::cPartsAnimation* layer = character ? character->findAnimationLayer(index) : nullptr;
    if (!layer) return false;
    for (Vx::cAnimation& player : layer->mPlayers) {
        player.stop();
        player.mId = -1;
    }
    return true;
}

}  // namespace

void cChrFacial::cAnimationBase::stop(tCharacter* character) {
    if (stopLayer(character, kLayer)) mCurrent = -1;
}

void cChrFacial::cAnimationTalk::stop(tCharacter* character) {
    if (stopLayer(character, kLayer)) mCurrent = -1;
}

void cChrFacial::cAnimationBase::update(tCharacter& character, cChrFacial& facial, const RECORD_T& record,
                                        const FRAME_T& frame) {
    const float dt = character.getFrameDelta();
    // Read before the scroll is written: the compiler cannot tell the scroll's floats from ours.
    const uint32_t flags = facial.mFlags;
    bool blink = false;
    if (!(flags & FLAG_NO_BLINK)) {
        mBlinkTimer -= dt;
        if (mBlinkTimer <= 0.0f) {
            blink = true;
            ++mBlinkCount;
            mBlinkTimer = drawBlinkInterval(facial.mBlinkInterval);
        }
    }
    if (mWink) {
        UV_WINK_T& wink = *mWink;
        if (blink) {
            closeEye(wink.mEasing);
        } else if (wink.mEasing.mMode != Vx::iEasing::NoActive) {
            stepWink(wink.mEasing, dt);
        }
        const float t = winkClosure(wink.mEasing.mCurrent);
        float* scroll = facial.mpWinkScroll;
        if (!scroll || facial.mWinkMaterial != wink.mMaterial)
            scroll = facial.findWinkScroll(character, wink.mMaterial);
        if (scroll) slideEye(wink, scroll, t);
        // The texture blinks; the face animation plays on.
        blink = false;
    }

    int32_t wanted = (flags & FLAG_NO_FACE) ? -1 : record.mFace;
    // A conversation row whose body animation owns the face turns the face layer off.
    if (const cDemoTalk::ENTRY_T* entry = frame.mpTalkEntry; entry && (entry->mAnmFlags & 1u)) {
        const Vx::cAnimation* body = character.mModel ? character.mModel->getAnimation() : nullptr;
        if (body && body->mId == static_cast<int32_t>(entry->mAnmKey)) wanted = -1;
    }
    if (mCurrent == wanted && (!blink || wanted == -1)) return;
    mCurrent = wanted;
    Vx::cPartsAnimation* layer = facial.findLayer(character, kLayer);
    if (!layer) return;
    if (wanted == -1) {
        fadeOut(*layer, facial.mFaceFadeOut);
        return;
    }
    if (!play(*layer, wanted, false, facial.mFaceBlendIn) || blink) return;
    Vx::cAnimation& player = layer->getCurrent();
    player.mFrame = std::max(0.0f, player.getLength() - kExpressionTail);
}

void cChrFacial::cAnimationTalk::update(tCharacter& character, cChrFacial& facial, const RECORD_T& record,
                                        const FRAME_T& frame) {
    const int32_t wanted = facial.isTalking(character, frame) ? record.mTalk : -1;
    // The facial update has checked the kept layer against the model.
    Vx::cPartsAnimation* layer = facial.mpTalkLayer;
    if (!layer) layer = facial.findLayer(character, kLayer);
    if (wanted == mCurrent) {
        const float time = mTalkTime;
        if (layer) layer->mWeight = mouthWeight(facial.mTalkBlendIn, time);
        mTalkTime = time + character.getFrameDelta();
        return;
    }
    mCurrent = wanted;
    if (!layer) return;
    if (wanted == -1) {
        fadeOut(*layer, facial.mTalkFadeOut);
        return;
    }
    const bool wasPlaying = layer->getCurrent().hasAnimation();
    play(*layer, wanted, true, facial.mTalkBlendIn);
    if (!wasPlaying) {
        layer->mWeight = 0.0f;
        mTalkTime = 0.0f;
    }
}

// --- the component ---------------------------------------------------------------------------

cChrFacial::cChrFacial() = default;
cChrFacial::~cChrFacial() = default;

void cChrFacial::registAnimationDataFromDatabase(tCharacter& character) {
    if (!character.mModel) {
        VX_WARNING("cChrFacial::registAnimationDataFromDatabase: Model not found");
        return;
    }
    const cChrDatabase* database = character.mDatabase;
    if (!database) return;
    const Vx::sFile* files = Vx::sFile::get();
    const auto registerResource = [&](const cChrDbResource* resource) {
        if (!resource) return;
        for (const cChrDbResource::FACIAL_ANIMATION_T& facial : resource->mFacialAnimations) {
            const std::string& path = facial.mPathIndex < resource->mPaths.size()
                                          ? resource->mPaths[facial.mPathIndex]
                                          : std::string();
            Vx::cFileContents* entry = files ? files->find(path, Vx::cFileContents::STATE_COMPLETE) : nullptr;
            if (!entry) {
                VX_WARNING("cChrFacial::registAnimationDataFromDatabase: File not found (%s)", path.c_str());
                continue;
            }
            // The model logs a file whose resource was not built.
            character.mModel->addAnimationData(static_cast<int32_t>(facial.mNameHash), entry);
            if (facial.mExpression >= kSlotCount) continue;
            RECORD_T& record = mExpressions[facial.mExpression];
            (facial.mTalk ? record.mTalk : record.mFace) = static_cast<int32_t>(facial.mNameHash);
        }
    };
    registerResource(database->mResource.get());
    registerResource(database->getColorResource(static_cast<uint8_t>(character.mColor >> 4)));
    if (!mExpressions.contains(SLOT_DEAD)) {
        if (const RECORD_T* down = mExpressions.find(SLOT_DOWN)) mExpressions[SLOT_DEAD] = *down;
    }
}

void cChrFacial::setupUvWink(tCharacter& character, const std::string& material,
                             const Vx::cRangeValue<Vx::Vec2>& range) {
    Vx::cModel* model = character.mModel.get();
    if (!model) {
        VX_WARNING("cChrFacial::setupUvWink: Model Not Found");
        return;
    }
    int32_t index = -1;
    for (size_t i = 0; i < model->mMaterials.size(); ++i) {
        if (model->mMaterials[i].mName.view() == material) {
            index = static_cast<int32_t>(i);
            break;
        }
    }
    if (index < 0) {
        VX_WARNING("cChrFacial::setupUvWink: Material Not Found %s", material.c_str());
        return;
    }
    UV_WINK_T& wink = mFace.mWink.emplace();
    // The kept scroll belongs to the earlier wink's material.
    mpWinkScroll = nullptr;
    mWinkMaterial = -1;
    wink.mMaterial = index;
    wink.mRange = range;
    wink.mEasing.setValue(0.0f);
}

void cChrFacial::setEyeOpen(float value) {
    if (!mFace.mWink) return;
    mFlags |= FLAG_EYE_HELD;
    mFace.mWink->mEasing.setValue(value);
}

void cChrFacial::reset(tCharacter* character) {
    mFlags &= FLAG_NECK_HEAD;
    mExpression = kNoExpression;
    if (mpTextureChange) mpTextureChange->restore();
    mFace.stop(character);
    mTalk.stop(character);
}

void cChrFacial::onActionStart() {
    if ((mFlags & FLAG_NO_BLINK) && mFace.mWink) mFace.mWink->mEasing.setValue(1.0f);
    mFlags &= ~kActionClearMask;
}

uint8_t cChrFacial::chooseExpression(const tCharacter& character) {
    return chooseExpression(character, FRAME_T(character));
}

uint8_t cChrFacial::chooseExpression(const tCharacter& character, const FRAME_T& frame) {
    const sAction* action = frame.mpAction;
    const bool held =
        (mFlags & FLAG_HELD) || character.mAction == kHeldAction || (action && (action->mDemo.mFlags & 1u));
    if (held) {
        if (!(mFlags & FLAG_HELD_INIT)) {
            mExpression = SLOT_BASE;
            mFlags |= FLAG_HELD_INIT;
        }
        return mExpression;
    }
    mFlags &= ~FLAG_HELD_INIT;
    return expressionOfState(character);
}

void cChrFacial::checkModel(const tCharacter& character) {
    const std::shared_ptr<Vx::cModel>& model = character.mModel;
    if (mKeptModel.owner_before(model) || model.owner_before(mKeptModel)) {
        mKeptModel = model;
        mpFaceLayer = mpTalkLayer = nullptr;
        mpWinkScroll = nullptr;
    }
}

Vx::cPartsAnimation* cChrFacial::findLayer(const tCharacter& character, uint8_t index) {
    if (index < 2 || index > 3) return character.findAnimationLayer(index);
    checkModel(character);
    Vx::cPartsAnimation*& layer = index == cAnimationBase::kLayer ? mpFaceLayer : mpTalkLayer;
    if (!layer) layer = character.findAnimationLayer(index);
    return layer;
}

float* cChrFacial::findWinkScroll(const tCharacter& character, int32_t material) {
    checkModel(character);
    Vx::cModel* model = character.mModel.get();
    if (!model || material < 0 || static_cast<size_t>(material) >= model->mMaterials.size()) return nullptr;
    mWinkMaterial = material;
    mpWinkScroll = model->mMaterials[static_cast<size_t>(material)].mScroll;
    return mpWinkScroll;
}

// --- the expression table --------------------------------------------------------------------

cChrFacial::RECORD_T& cChrFacial::cExpressionTable::operator[](uint8_t slot) {
    if (slot < kSlotCount) {
        if (!((mPresent >> slot) & 1u)) {
            mRecords[slot] = RECORD_T();
            mPresent = static_cast<uint16_t>(mPresent | (1u << slot));
        }
        return mRecords[slot];
    }
    for (auto& [key, record] : mExtra) {
        if (key == slot) return record;
    }
    return mExtra.emplace_back(slot, RECORD_T()).second;
}

const cChrFacial::RECORD_T* cChrFacial::cExpressionTable::findExtra(uint8_t slot) const {
    for (const auto& [key, record] : mExtra) {
        if (key == slot) return &record;
    }
    return nullptr;
}

size_t cChrFacial::cExpressionTable::size() const {
    return static_cast<size_t>(std::popcount(mPresent)) + mExtra.size();
}

void cChrFacial::setTextureChange(std::unique_ptr<Vx::cModelTextureChange> change) {
    mpTextureChange = std::move(change);
}

// A frame on which neither layer changes its animation, no blink replays the face, nothing holds
// the expression, no conversation runs, no texture change follows the expression and the kept
// model parts are still good changes only the clocks, the wink's slide (or its start, on a blink)
// and the mouth's weight. It is checked first, then stepped with the same arithmetic as stepAll.
inline cChrFacial::FRAME_T::STEADY_T cChrFacial::FRAME_T::stepSteady(cChrFacial& facial,
                                                                     tCharacter& character,
                                                                     const sAction* action) {
    const uint32_t flags = facial.mFlags;
    if ((flags & (FLAG_HELD | FLAG_NECK_HEAD)) != FLAG_NECK_HEAD || facial.mpTextureChange ||
        character.mAction == kHeldAction)
        return STEADY_NO;
    if (action) {
        if (action->mDemo.mFlags & 1u) return STEADY_NO;
        if (const cDemoTalk* talk = action->mDemo.mTalk.get(); talk && talk->isRunning()) return STEADY_NO;
    }
    const uint8_t expression = expressionOfState(character);
    const RECORD_T* record = facial.mExpressions.find(expression);
    if (!record) return STEADY_NO;
    const std::shared_ptr<Vx::cModel>& model = character.mModel;
    if (facial.mKeptModel.owner_before(model) || model.owner_before(facial.mKeptModel)) return STEADY_NO;
    Vx::cPartsAnimation* mouth = facial.mpTalkLayer;
    if (!mouth) return STEADY_NO;

    const float dt = character.getFrameDelta();
    const bool blinks = !(flags & FLAG_NO_BLINK);
    const float timer = facial.mFace.mBlinkTimer - dt;
    UV_WINK_T* wink = facial.mFace.mWink ? &*facial.mFace.mWink : nullptr;
    // A blink without a UV wink replays the face animation.
    const bool blink = blinks && timer <= 0.0f;
    if (blink && !wink) return STEADY_NO;
    if (((flags & FLAG_NO_FACE) ? -1 : record->mFace) != facial.mFace.mCurrent) return STEADY_NO;
    float* scroll = facial.mpWinkScroll;
    if (wink) {
        // Stopped, or on its own pass: tested as one, since either is as likely.
        const Vx::cEasing<float>& easing = wink->mEasing;
        const bool own = (easing.mMode == Vx::iEasing::NoActive) |
                         ((easing.mMode == Vx::iEasing::Normal) & (easing.mKind == Vx::iEasing::Linear));
        if (!own || !scroll || facial.mWinkMaterial != wink->mMaterial) return STEADY_NO;
    }
    const cChrSpeak* speak = character.getSpeak();
    const bool talking = !(flags & FLAG_NO_TALK) && speak && speak->isSpeaking();
    if ((talking ? record->mTalk : -1) != facial.mTalk.mCurrent) return STEADY_NO;

    facial.mFlags = flags & ~FLAG_HELD_INIT;
    facial.mExpression = expression;
    // The mouth's weight goes before the eye's slide here: they are apart in memory, and the blink
    // then ends the step with its draw, leaving no values to keep across the call.
    const float time = facial.mTalk.mTalkTime;
    mouth->mWeight = mouthWeight(facial.mTalkBlendIn, time);
    facial.mTalk.mTalkTime = time + dt;
    if (blink) return STEADY_BLINK;
    if (blinks) facial.mFace.mBlinkTimer = timer;
    if (wink) {
        // Checked above: the pass, if any, is the wink's own.
        stepLinearWink(wink->mEasing, dt);
        slideEye(*wink, scroll, winkClosure(wink->mEasing.mCurrent));
    }
    return STEADY_DONE;
}

[[gnu::noinline]] void cChrFacial::FRAME_T::blinkWink(cChrFacial& facial) {
    UV_WINK_T& wink = *facial.mFace.mWink;
    ++facial.mFace.mBlinkCount;
    facial.mFace.mBlinkTimer = drawBlinkInterval(facial.mBlinkInterval);
    closeEye(wink.mEasing);
    // Checked by the steady step: the kept scroll is the wink material's.
    slideEye(wink, facial.mpWinkScroll, winkClosure(wink.mEasing.mCurrent));
}

// Both layers' steps are built into it.
[[gnu::flatten, gnu::noinline]] void cChrFacial::FRAME_T::stepAll(cChrFacial& facial, tCharacter& character,
                                                                  const sAction* action) {
    const FRAME_T frame(character, action);
    facial.mExpression = facial.chooseExpression(character, frame);
    if (facial.mpTextureChange && facial.mpTextureChange->getCurrentVariant() != facial.mExpression) {
        if (!facial.mpTextureChange->change(facial.mExpression)) facial.mpTextureChange->restore();
    }
    const RECORD_T* record = facial.findRecord(facial.mExpression);
    if (!record) return;
    const RECORD_T copy = *record;
    // The kept layers and scroll are checked against the model once for both layers.
    facial.checkModel(character);
    // The face before the mouth.
    facial.mFace.update(character, facial, copy, frame);
    facial.mTalk.update(character, facial, copy, frame);
    if (!(facial.mFlags & FLAG_NECK_HEAD)) facial.setupNeckHead(character);
}

// Kept apart from the update, so that the steady step needs no registers kept across a call.
[[gnu::noinline]] void cChrFacial::FRAME_T::step(cChrFacial& facial, tCharacter& character,
                                                 const sAction* action) {
    switch (stepSteady(facial, character, action)) {
        case STEADY_NO:
            stepAll(facial, character, action);
            return;
        case STEADY_BLINK:
            blinkWink(facial);
            return;
        case STEADY_DONE:
            return;
    }
}

// Every character runs this each frame.
void cChrFacial::update(tCharacter& character) {
    // The action is read once for the expression, both layers and the conversation entry. The
    // game of nearly every frame is none or a plain action, told here without a call; any other
    // is left to sAction::getAction.
    const iGame* game = iGame::get();
    if (game && &typeid(*game) != &typeid(sAction)) {
        FRAME_T::stepInAnyGame(*this, character);
        return;
    }
    FRAME_T::step(*this, character, static_cast<const sAction*>(game));
}

[[gnu::noinline]] void cChrFacial::FRAME_T::stepInAnyGame(cChrFacial& facial, tCharacter& character) {
    step(facial, character, sAction::getAction());
}

bool cChrFacial::isTalking(const tCharacter& character) const {
    return isTalking(character, FRAME_T(character));
}

bool cChrFacial::isTalking(const tCharacter& character, const FRAME_T& frame) const {
    if (mFlags & FLAG_NO_TALK) return false;
    if (const cDemoTalk::ENTRY_T* entry = frame.mpTalkEntry) {
        if (entry->mState == kEntryTalkDone) return false;
        if (const Vx::sHud* hud = Vx::sHud::get(); hud && entry->mBalloonHash != 0) {
            const Vx::tHudBase* widget = hud->findHudByHash(entry->mBalloonHash);
            if (const auto* balloon = dynamic_cast<const tHudFukidashi*>(widget);
                balloon && balloon->isTyping())
                return true;
            if (const auto* font = dynamic_cast<const Vx::tHudFont*>(widget);
                font && font->mScrollSpd > 0.0f &&
                font->mRevealPos < static_cast<float>(font->getCharCount()))
                return true;
        }
        Vx::sAudio* audio = Vx::sAudio::get();
        return audio && entry->mVoiceKey != 0 && audio->findChannel(static_cast<int32_t>(entry->mVoiceKey));
    }
    const cChrSpeak* speak = character.getSpeak();
    return speak && speak->isSpeaking();
}

void cChrFacial::setupNeckHead(tCharacter& character) {
    mFlags |= FLAG_NECK_HEAD;
    Vx::cModel* model = character.mModel.get();
    if (!model) return;
    for (const char* name : {"Neck", "Head"}) {
        const int32_t joint = model->findJointIndex(name);
        if (joint >= 0) mNeckHead.push_back({joint, Vx::Quaternion(), Vx::Quaternion()});
    }
    if (mNeckHead.empty()) return;
    // The face layers turn the neck and head from rest; the body's turn is put back under
    // theirs afterwards, so both add up.
    model->mPartHookSlot = 1;
    model->mPartHook = [this](Vx::cModel& m) {
        for (NECK_HEAD_T& record : mNeckHead) {
            Zarnik::JOINT_INSTANCE_T& joint = m.getJoint(static_cast<uint32_t>(record.mJoint));
            if (!joint.local) continue;
            record.mSaved = readRotation(joint.local);
            if (joint.kind != kFixedJoint) writeRotation(joint.local, Vx::Quaternion());
        }
    };
    model->mAfterAnimationHook = [this](Vx::cModel& m) {
        for (NECK_HEAD_T& record : mNeckHead) {
            Zarnik::JOINT_INSTANCE_T& joint = m.getJoint(static_cast<uint32_t>(record.mJoint));
            if (!joint.local) continue;
            record.mFace = readRotation(joint.local);
            if (joint.kind != kFixedJoint) writeRotation(joint.local, multiply(record.mFace, record.mSaved));
        }
    };
}

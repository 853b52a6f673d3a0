/*
 * Holds what the boss's bodies share and the jewel path of the Magatama body. The base remembers
 * the ids of the effects and sounds it started at the accessory, drops ended ones in updateA and
 * stops the rest in stopAll, which also runs on destruction. The Magatama body moves its jewel in
 * world space: startPath sets the first point, addPathPoint adds the others, updateA steps along
 * them, and clearPath hands the jewel back to its joint.
 */
#include "heroine/species/cKikoudoujiBody.h"

#include <algorithm>
#include <cmath>

#include "audio/cAudioChannel.h"
#include "audio/sAudio.h"
#include "character/cChrAccessory.h"
#include "character/cChrTarget.h"
#include "character/tCharacter.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "heroine/species/cChrExKikoudouji.h"
#include "math/cAttachment.h"
#include "model/cModel.h"
#include "particle/sEffect.h"
#include "sound/sAudio.h"
#include "stage/cBgDatabase.h"
#include "stage/sBg.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"

namespace {

// Used on locators and on the final position, so that reposition never moves the boss to an
// undefined place.
bool hasNan(const Vx::Vec3& v) {
    return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z);
}

}  // namespace

// --- Base body.

const cBgDatabase::LOCATOR_T* iKikoudoujiBody::findStageLocator(uint32_t nameHash) {
    const sBg* stages = sBg::get();
    const cBgDatabase* stage = stages ? stages->getCurrentDatabase() : nullptr;
    if (!stage) return nullptr;
    // Exactly this locator: the database's own lookup falls back to the entry locator.
    const auto it = stage->mLocators.find(nameHash);
    return it != stage->mLocators.end() ? &it->second : nullptr;
}

iKikoudoujiBody::iKikoudoujiBody(cChrExKikoudouji& owner) : mOwner(owner) {}

iKikoudoujiBody::~iKikoudoujiBody() {
    stopAll(false);
}

tCharacter& iKikoudoujiBody::getBoss() const {
    return mOwner.getOwner();
}

cChrAccessory* iKikoudoujiBody::findAccessory() const {
    return getBoss().findAccessory(kAccessorySlot);
}

void iKikoudoujiBody::reset() {
    stopAll(false);
}

void iKikoudoujiBody::updateA() {
    if (const Vx::sEffect* effects = Vx::sEffect::get()) {
        // Ids are kept instead of pointers because a group can end by itself; the lookup then
        // gives null and the id is dropped.
        std::erase_if(mEffects, [effects](uint32_t id) { return effects->findGroup(id) == nullptr; });
    } else {
        mEffects.clear();
    }
    if (Vx::sAudio* audio = Vx::sAudio::get()) {
        // Held over the whole sweep, since each channel pointer is still used after its lookup.
        Vx::cScopedLock lock(audio);
        std::erase_if(mSounds, [audio](uint32_t serial) {
            const Vx::cAudioChannel* channel = audio->findChannel(static_cast<int32_t>(serial));
            return !channel || !channel->isLiveChannel();
        });
    } else {
        mSounds.clear();
    }
}

// The lists keep their entries here; updateA removes them once the group or channel is gone. A
// fading effect is detached first, while without a fade it is killed at once.
void iKikoudoujiBody::stopAll(bool fade) {
    if (Vx::sEffect* effects = Vx::sEffect::get()) {
        for (const uint32_t id : mEffects) {
            Vx::cEftGroup* group = effects->findGroup(id);
            if (!group) continue;
            if (fade) {
                group->detach();
                group->fadeOut();
            } else {
                group->kill();
            }
        }
    }
    if (Vx::sAudio* audio = Vx::sAudio::get()) {
        for (const uint32_t serial : mSounds)
            audio->stop(static_cast<int32_t>(serial), fade ? kSoundFadeFrames : 0, fade ? 1 : 0);
    }
}

Vx::cEftGroup* iKikoudoujiBody::spawnEffect(const char* name, const Vx::Vec3& offset) {
    const cChrAccessory* accessory = findAccessory();
    if (!accessory || !accessory->mModel || !name) return nullptr;
    // Two different classes: the global sEffect finds the resource by the hash of its name, and
    // Vx::sEffect spawns the group and finds it again by id.
    const ::sEffect* list = ::sEffect::get();
    Vx::sEffect* effects = Vx::sEffect::get();
    if (!list || !effects) return nullptr;
    const Vx::cEftResChain* resource = list->findResource(Vx::hashString(name));
    // The attachment receives the address of the model's matrix, not a copy of it.
    Vx::cEftGroup* group =
        effects->spawn(resource, Vx::cAttachmentRot(&accessory->mModel->getMatrix(), offset, Vx::Vec3()));
    if (group) mEffects.push_back(group->mId);
    return group;
}

// Without an accessory, its model, the audio system or a channel it returns null and records
// nothing.
Vx::cAudioChannel* iKikoudoujiBody::playSound(uint16_t index, const Vx::Vec3& offset) {
    const cChrAccessory* accessory = findAccessory();
    if (!accessory || !accessory->mModel) return nullptr;
    ::sAudio* audio = ::sAudio::get();
    Vx::cAudioChannel* channel = audio ? audio->play(0, index) : nullptr;
    if (!channel) return nullptr;
    channel->setAttachment(Vx::cAttachment(&accessory->mModel->getMatrix(), offset), kSoundDistance,
                           kSoundDoppler, 0);
    mSounds.push_back(static_cast<uint32_t>(channel->getSerial()));
    return channel;
}

void iKikoudoujiBody::reposition() {
    tCharacter& boss = getBoss();
    const cChrTarget* target = boss.mTarget.get();
    const bool noTarget = !target || target->mKind == cChrTarget::KIND_NONE;

    const cBgDatabase::LOCATOR_T* sides[2] = {nullptr, nullptr};
    for (size_t i = 0; i < 2; ++i) {
        sides[i] = findStageLocator(kRepositionLocators[i]);
        if (sides[i] && hasNan(sides[i]->mPosition)) sides[i] = nullptr;
    }

    Vx::Vec3 position = boss.getPosition();
    float yaw = 0.0f;
    // Both locators are needed: if one is missing or has a NaN coordinate, the target decides, and
    // without a target chance does.
    if (sides[0] && sides[1]) {
        const float d0 = Vx::Vec3::lengthSq(sides[0]->mPosition - boss.mCenter);
        const float d1 = Vx::Vec3::lengthSq(sides[1]->mPosition - boss.mCenter);
        // The farther side is taken, and a tie goes to the first. Squares are enough to compare:
        // distances of 100 and 400 give 10000 and 160000, so the second is chosen.
        const bool second = d1 > d0;
        position = sides[second ? 1 : 0]->mPosition;
        yaw = second ? 90.0f : -90.0f;
    } else if (!noTarget) {
        const float t = target->mCenterPoint.x;
        // Crosses to the other side of the target along X. With the target at 0 and the boss at
        // 300, it lands at -kRepositionDistance with yaw -90, which looks along +X, back at the
        // target.
        if (position.x > t) {
            position.x = t - kRepositionDistance;
            yaw = -90.0f;
        } else {
            position.x = t + kRepositionDistance;
            yaw = 90.0f;
        }
    } else if (Vx::randomInt(0, 99) < 50) {
        position.x -= kRepositionDistance;
        yaw = -90.0f;
    } else {
        position.x += kRepositionDistance;
        yaw = 90.0f;
    }
    // With a NaN in the position the boss stays where it is, though its yaw is still set.
    // Grounding comes after the move because it has to work from the new place.
    if (!hasNan(position)) {
        boss.setPosition(position);
        boss.putOnGround(2);
    }
    boss.mAngle.y = yaw;
}

// --- Magatama.

cKikoudoujiBodyMagatama::cKikoudoujiBodyMagatama(cChrExKikoudouji& owner) : iKikoudoujiBody(owner) {}

cKikoudoujiBodyMagatama::~cKikoudoujiBodyMagatama() = default;

void cKikoudoujiBodyMagatama::reset() {
    stopAll(false);
    mPathProgress.setValue(0.0f);
    mPath.clear();
}

void cKikoudoujiBodyMagatama::updateA() {
    iKikoudoujiBody::updateA();
    stepPath();
}

void cKikoudoujiBodyMagatama::clearPath() {
    mPathProgress.setValue(0.0f);
    mPathProgress.mTime = 0.0f;
    mPath.clear();
    if (cChrAccessory* jewel = findAccessory()) {
        // The rest offset is measured in the accessory's own frame, so the world space flag must
        // be cleared along with it; otherwise the offset would be read as a world position.
        jewel->mbWorldSpace = 0;
        jewel->mTranslation.setValue(Vx::Vec3(kRestOffset, 0.0f, 0.0f));
    }
}

void cKikoudoujiBodyMagatama::startPath(int32_t frames, uint8_t curveKind, float curveParam) {
    // A new path starts at the last point of the old one, even if the jewel has not reached it
    // yet; without an old path it starts at the rest place. The value is a copy, which the assign
    // below needs because it overwrites the old points.
    const Vx::Vec3 first = mPath.empty() ? Vx::Vec3::transform(Vx::Vec3(kRestOffset, 0.0f, 0.0f),
                                                               getBoss().getJointMatrix("Magatama"))
                                         : mPath.back();
    mPathProgress.play(Vx::iEasing::Normal, static_cast<float>(frames), curveKind, curveParam, 0.0f, 1.0f,
                       true);
    mPath.assign(1, first);
}

// The offset is turned into a world position at the time of the call, so later moves of the boss
// do not shift the point. The start point counts towards kMaxPathPoints.
bool cKikoudoujiBodyMagatama::addPathPoint(const Vx::Vec3& offset) {
    if (mPath.size() >= kMaxPathPoints) {
        VX_WARNING("cKikoudoujiBodyMagatama::addPathPoint: the path holds %zu points already; point left out",
                   mPath.size());
        return false;
    }
    mPath.push_back(Vx::Vec3::transform(offset, getBoss().getJointMatrix("-")));
    return true;
}

// Quadratic B-spline whose ends are pinned by clamping the indices: the curve meets the first and
// last points and only bends towards the others. With 3 points and a = 0.5, t is 1.5, d is 1 and u
// is 0.5, so the points weigh 0.125, 0.75 and 0.125. The weights add up to 1 for every u. The path
// must not be empty.
Vx::Vec3 cKikoudoujiBodyMagatama::evaluatePath(const std::vector<Vx::Vec3>& path, float a) {
    const size_t n = path.size();
    // Written as a negation so that NaN ends at the last point too, instead of reaching the cast
    // to size_t.
    if (!(a <= 0.99999f)) return path.back();
    const float t = static_cast<float>(n) * std::max(a, 0.0f);
    const size_t d = static_cast<size_t>(std::trunc(t));
    const float u = t - static_cast<float>(d);
    const size_t i0 = d > 0 ? std::min(d - 1, n - 1) : 0;
    const size_t i1 = std::min(d, n - 1);
    const size_t i2 = std::min(d + 1, n - 1);
    const float v = 1.0f - u;
    return path[i0] * (0.5f * v * v) + path[i1] * (v * u + 0.5f) + path[i2] * (0.5f * u * u);
}

void cKikoudoujiBodyMagatama::stepPath() {
    // A single point is only the start that startPath set; until a second is added neither the
    // jewel nor the progress moves.
    if (mPath.size() < 2) return;
    cChrAccessory* jewel = findAccessory();
    if (!jewel) return;
    // The place is set before the progress advances, so the first step shows the path's start.
    jewel->mTranslation.setValue(evaluatePath(mPath, mPathProgress.mCurrent));
    jewel->mbWorldSpace = 1;
    mPathProgress.update(getBoss().getFrameDelta());
}

/*
 * Turns foot requests into effects and sounds, and separately lets an object follow one joint and
 * report its touch-downs as effect hits. For a request, spawnFx gets the ground from findGround,
 * which asks findWaterLevel first, then the foot wear's material, and indexes the shared tables
 * with them and the event. The sound table is filled by setupStaticData and reads as -1 before
 * that, so steps stay silent until it has run. The tracker's update never goes through spawnFx.
 */
#include "character/cChrLand.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <utility>

#include "audio/cAudioChannel.h"
#include "character/cChrDatabase.h"
#include "character/cChrDbModel.h"
#include "character/tCharacter.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "file/cResourceCsvFootSound.h"
#include "file/sFile.h"
#include "particle/iWater.h"
#include "particle/sEffect.h"
#include "sound/sAudio.h"
#include "stage/iBgObject.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"

namespace {

// [foot material][ground][event][variant]: sound indices of pool 0, -1 none.
int16_t gFootSounds[cChrLand::kMaterialCount][cChrLand::kGroundCount][cChrLand::kEventCount]
                   [cChrLand::kVariantCount];
// Static storage starts as zeros, and 0 is a valid sound index, so the table must be set to -1
// once before anyone reads it.
std::once_flag gFootSoundsCleared;

void clearFootSounds() {
    // Filling both bytes of an int16_t with 0xFF gives -1, the mark for no sound.
    std::memset(gFootSounds, 0xFF, sizeof(gFootSounds));
}

// Held while the query runs as well as while it is replaced, so a query must not call
// setWaterQuery or findWaterLevel itself: the mutex is not recursive.
std::mutex gWaterQueryMutex;
cChrLand::WaterQuery gWaterQuery;

// Leaves the level untouched when it answers false; a null level asks only whether there is water.
bool defaultWaterLevel(const tCharacter& character, float* level) {
    const iEffectReceiver* receiver = character.mEffectReceiver;
    if (!receiver || receiver->getTypeId() != iWater::kTypeId) return false;
    if (level) *level = receiver->mWorld.getTranslation().y;
    return true;
}

// The effects of one ground row. "Bound" and "BoundS" share an effect.
#define YOHA_FOOT_ROW(prefix, walk)                                                                        \
    {                                                                                                      \
        {walk, nullptr}, {prefix "_Takeon.eft", nullptr}, {prefix "_Jump.eft", nullptr},                   \
            {prefix "_Down.eft", nullptr}, {prefix "_Bound.eft", nullptr}, {prefix "_Bound.eft", nullptr}, \
            {prefix "_Stylish.eft", nullptr}, {                                                            \
            prefix "_Rush.eft", nullptr                                                                    \
        }                                                                                                  \
    }

}  // namespace

// Indexed by foot material. The first value multiplies the request's effect scale, the second the
// event's sound distance: row 7 on a walk gives 600 * 0.2 = 120.
const cChrLand::MATERIAL_SCALE_T cChrLand::kMaterialScales[kMaterialCount] = {
    {1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f},
    {1.0f, 1.0f}, {0.3f, 0.2f}, {1.0f, 1.0f}, {1.4f, 1.4f}, {2.0f, 1.8f}};

// Indexed by EVENT, so the rows must keep the order of that enum: lowest pitch, highest pitch,
// sound distance.
const cChrLand::EVENT_PARAM_T cChrLand::kEventParams[kEventCount] = {
    {0.7f, 1.3f, 600.0f},  {0.9f, 1.1f, 800.0f},  {0.9f, 1.1f, 800.0f}, {0.9f, 1.1f, 700.0f},
    {0.9f, 1.1f, 1000.0f}, {0.9f, 1.1f, 1200.0f}, {0.9f, 1.1f, 800.0f}, {1.0f, 1.0f, 800.0f}};

// Hard ground shares one row and raises no dust when walked on; mud and water splash at
// every step.
const char* const cChrLand::kEffectNames[kGroundCount][kEventCount][kVariantCount] = {
    YOHA_FOOT_ROW("Effect/Common/Foot/Land", nullptr),
    YOHA_FOOT_ROW("Effect/Common/Foot/Land", nullptr),
    YOHA_FOOT_ROW("Effect/Common/Foot/Land", nullptr),
    YOHA_FOOT_ROW("Effect/Common/Foot/Land", nullptr),
    YOHA_FOOT_ROW("Effect/Common/Foot/Mud", "Effect/Common/Foot/Mud_Walk.eft"),
    YOHA_FOOT_ROW("Effect/Common/Foot/Water", "Effect/Common/Foot/Water_Walk.eft")};

#undef YOHA_FOOT_ROW

// An empty query brings the default back. Once this returns, the former query is no longer
// running, because calls to it hold the same lock.
void cChrLand::setWaterQuery(WaterQuery query) {
    std::lock_guard lock(gWaterQueryMutex);
    gWaterQuery = std::move(query);
}

bool cChrLand::findWaterLevel(const tCharacter& character, float* level) {
    {
        std::lock_guard lock(gWaterQueryMutex);
        // An installed query replaces the default entirely; its false is final and the effect
        // receiver is not consulted.
        if (gWaterQuery) return gWaterQuery(character, level);
    }
    return defaultWaterLevel(character, level);
}

void cChrLand::setupStaticData() {
    // Uses up the once flag before filling. Otherwise the first getFootSound after this would run
    // the clearing and wipe the table just built.
    std::call_once(gFootSoundsCleared, clearFootSounds);
    // Each set-up fills the table afresh from the file it finds.
    clearFootSounds();
    const Vx::sFile* files = Vx::sFile::get();
    // Only a completely loaded file is accepted; without one the table stays at -1 throughout.
    Vx::cFileContents* entry = files ? files->find(kPath, Vx::cFileContents::STATE_COMPLETE) : nullptr;
    const auto* table = entry ? entry->getResource<cResourceCsvFootSound>() : nullptr;
    if (!table) return;
    ::sAudio* audio = ::sAudio::get();
    for (uint32_t m = 0; m < kMaterialCount; ++m) {
        for (uint32_t g = 0; g < kGroundCount; ++g) {
            for (uint32_t e = 0; e < kEventCount; ++e) {
                for (uint32_t v = 0; v < kVariantCount; ++v) {
                    const uint32_t hash = table->getSound(m, g, e, v);
                    // A zero hash is an empty cell, left at -1 without a warning.
                    if (hash == 0) continue;
                    int32_t index = -1;
                    // An index above 32767 would not fit the int16_t cell and could turn negative,
                    // which reads as none, so it is treated like a missing sound.
                    const bool found = audio && audio->getPool(0).findFromHash(hash, &index) && index >= 0 &&
                                       index <= std::numeric_limits<int16_t>::max();
                    if (!found) {
                        VX_WARNING("cChrLand::setupStaticData: Sound not found (Owner:%s, Bg:%s, Fx:%s, %d)",
                                   cResourceCsvFootSound::kOwnerNames[m],
                                   cResourceCsvFootSound::kGroundNames[g],
                                   cResourceCsvFootSound::kKindNames[e], static_cast<int>(v));
                        continue;
                    }
                    gFootSounds[m][g][e][v] = static_cast<int16_t>(index);
                }
            }
        }
    }
}

int16_t cChrLand::getFootSound(uint32_t material, uint32_t ground, uint32_t event, uint32_t variant) {
    // Makes a lookup before set-up answer -1 rather than the zeros the table starts with.
    std::call_once(gFootSoundsCleared, clearFootSounds);
    if (material >= kMaterialCount || ground >= kGroundCount || event >= kEventCount ||
        variant >= kVariantCount)
        return -1;
    return gFootSounds[material][ground][event][variant];
}

// Water takes precedence over the ground's own kind. Only the y of the point is changed, and only
// when a water level is found.
uint8_t cChrLand::findGround(const tCharacter& character, Vx::Vec3* point) {
    float level = 0.0f;
    if (findWaterLevel(character, &level)) {
        if (point) point->y = level;
        // With the ground at 100, a level of 108 counts as mud and 110 already as water, since the
        // limit itself is included.
        return level >= character.mGroundHeight + kDeepWater ? GROUND_WATER : GROUND_MUD;
    }
    switch (character.mGroundKind) {
        case iBgObject::BGMAT_GRASS:
            return GROUND_GRASS;
        case iBgObject::BGMAT_STONE:
            return GROUND_STONE;
        case iBgObject::BGMAT_WOOD:
            return GROUND_WOOD;
        case iBgObject::BGMAT_MUD:
            return GROUND_MUD;
        case iBgObject::BGMAT_WATER:
            return GROUND_WATER;
        default:
            return GROUND_DIRT;
    }
}

// Can change the request: a free attachment may be moved to the water's surface, and effects and
// sounds then both use the moved one.
void cChrLand::spawnFx(CHR_FOOT_REQUEST_T& request) {
    tCharacter* character = request.mpOwner;
    if (!character) return;
    const uint8_t event = request.mFootEvent;
    if (event >= kEventCount) return;

    Vx::Vec3 point = request.mAttachment.getPosition();
    // A copy, so that findGround can change its height while the original stays available for
    // comparison. Mud or water known only from the ground kind leaves both equal, and the
    // attachment is kept.
    Vx::Vec3 waterPoint = point;
    const uint8_t ground = findGround(*character, &waterPoint);
    // A free point stands on the water's surface.
    if (!request.mAttachment.hasTarget() && (ground == GROUND_MUD || ground == GROUND_WATER) &&
        waterPoint.y != point.y) {
        request.mAttachment = Vx::cAttachment(waterPoint);
        point = waterPoint;
    }
    const cChrDatabase* database = character->mDatabase;
    const float height = database ? static_cast<float>(database->mHeight) : 0.0f;
    // Compares heights only and limits effects, not sounds. For a height of 170 the point may lie
    // up to 102 above or below the drawn centre.
    const bool near =
        std::fabs(point.y - (character->mCenter.y + character->mDrawOffset.y)) <= kNearHeightRate * height;

    const cChrDbModel* model = database ? database->mModel.get() : nullptr;
    const uint8_t wear = character->mFootWear[0];
    // The foot wear number indexes the model's list, so it is checked first. Without a usable foot
    // wear there is no material, and neither effects nor sounds are played.
    if (!model || wear >= model->mFootWears.size()) {
        VX_WARNING("cChrLand::spawnFx: FootWear Not Found");
        return;
    }
    const uint8_t material = model->mFootWears[wear].mMaterial;
    if (material >= kMaterialCount) {
        VX_WARNING("cChrLand::spawnFx: FootWear Not Found");
        return;
    }

    if (!(request.mFlags & CHR_FOOT_REQUEST_T::FLAG_NO_EFFECTS)) {
        // Runs even when the point is too far away to spawn anything new; a request with
        // FLAG_NO_EFFECTS skips it.
        character->clearFootEffects();
        const sEffect* effects = sEffect::get();
        Vx::sEffect* spawner = Vx::sEffect::get();
        for (uint32_t v = 0; near && effects && spawner && v < kVariantCount; ++v) {
            const char* name = kEffectNames[ground][event][v];
            // Null names, missing resources and failed spawns each skip just their own variant.
            if (!name) continue;
            const Vx::cEftResChain* resource = effects->findResource(Vx::hashString(name));
            if (!resource) continue;
            Vx::cEftGroup* group = spawner->spawnToward(resource, request.mAttachment, request.mDirection);
            if (!group) continue;
            group->mHeader.mScale = request.mEffectScale * kMaterialScales[material].mEffect;
            character->addFrameEffect(group->mId);
        }
    }

    if (!(request.mFlags & CHR_FOOT_REQUEST_T::FLAG_NO_SOUNDS)) {
        ::sAudio* audio = ::sAudio::get();
        const EVENT_PARAM_T& param = kEventParams[event];
        for (uint32_t v = 0; audio && v < kVariantCount; ++v) {
            // Both variants are played when both cells hold a sound; they are layers, not
            // alternatives.
            const int16_t sound = getFootSound(material, ground, event, v);
            if (sound < 0) continue;
            Vx::cAudioChannel* channel = audio->play(0, static_cast<uint16_t>(sound));
            if (!channel) continue;
            channel->setAttachment(request.mAttachment,
                                   kMaterialScales[material].mSoundDistance * param.mSoundDistance,
                                   std::numeric_limits<float>::denorm_min(), 0);
            if (!channel->isLiveChannel()) continue;
            channel->setVolume(std::clamp(request.mVolume, 0.0f, 1.0f), 0);
            const float r = Vx::randomFloat(0.0f, 1.0f);
            // Spreads the pitch evenly over the event's range: a walk with r = 0.5 gets 0.7 + 0.6
            // * 0.5 = 1.0. The present table stays well inside the outer clamp.
            channel->setPitch(
                std::clamp(param.mPitchMin + (param.mPitchMax - param.mPitchMin) * r, 0.01f, 2.0f));
        }
    }
}

cChrLand::cChrLand(tCharacter* owner, std::string jointName, const Vx::Vec3& offset)
    : mpOwner(owner), mJointName(std::move(jointName)), mOffset(offset) {}

void cChrLand::update() {
    if (!mpOwner || !mpOwner->mModel) return;
    // The name is looked up each frame until the joint is found, then the index is kept.
    if (mJoint < 0) {
        if (mJointName.empty()) return;
        mJoint = mpOwner->mModel->findJointIndex(mJointName);
        if (mJoint < 0) return;
    }
    // The kept index is not looked up again, so it is checked against the current model's joint
    // count before use.
    if (static_cast<uint32_t>(mJoint) >= mpOwner->mModel->getJointCount()) return;
    const auto& joint =
        *reinterpret_cast<const Vx::Matrix*>(&mpOwner->mModel->getJoint(static_cast<uint32_t>(mJoint)).world);
    // The order matters: the offset is in the joint's space, the joint's matrix takes it into the
    // model's space, and the model's matrix into the world.
    const Vx::Vec3 point = Vx::Vec3::transform(Vx::Vec3::transform(mOffset, joint), mpOwner->mModel->mMatrix);
    mHeight = point.y - mpOwner->mGroundHeight;
    // Two thresholds keep a hovering foot from firing repeatedly. After rising to 12, a foot at 5
    // still counts as raised; at 3 it sends one hit, and it must reach 10 again before the next.
    if (mState == 0) {
        if (mHeight >= kRaisedHeight) mState = 1;
        return;
    }
    if (mHeight > kDownHeight) return;
    // Set before the effects are fetched, so a touch-down without them is dropped, not sent late.
    mState = 0;
    sEffect* effects = sEffect::get();
    if (!effects) return;
    // The heading of the step: the joint's direction row, turned into the world's yaw.
    const Vx::Vec3 d(joint.r2.x, joint.r2.y, joint.r2.z);
    EFFECT_HIT_T hit;
    hit.mKind = 2;
    hit.mSize = 25.0f;
    hit.mStrength = 3.0f;
    // A row of (0, 0, -1) gives atan2(1, 0) less a quarter turn, so 0; (1, 0, 0) gives minus a
    // quarter turn. The result is not wrapped.
    hit.mAngle = std::atan2(-d.z, d.x) - 1.5707964f;
    hit.mForce = 0;
    effects->sendHitToReceivers(hit, point, 50.0f);
}

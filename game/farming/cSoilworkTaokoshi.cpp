/*
 * Ploughs the paddy stroke by stroke and turns the state of the soil into gains at the end. The
 * start clears the plough map and tops up the stones; each stroke then converts its world point to
 * field coordinates, raises the map's cells and removes hills, weeds and stones around it. The
 * plough rate is derived from that map and links the parts: its growth gives experience and
 * remarks, and its final value feeds the evaluation. The update only drives the overlay that shows
 * the ploughed ground.
 */
#include "farming/cSoilworkTaokoshi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

#include "audio/cAudioChannel.h"
#include "character/sCharacter.h"
#include "character/tPlayer.h"
#include "character/tYoruneFarm.h"
#include "effect/sEffect.h"
#include "farming/cSpecTanbo.h"
#include "farming/cSwPrmGrow.h"
#include "file/cResourceCsv.h"
#include "items/cSpecDb.h"
#include "math/cAttachment.h"
#include "particle/sEffect.h"
#include "sound/sAudio.h"
#include "stage/tBgHomeOut.h"
#include "stage/tTanbo.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr uint8_t kWorkTaokoshi = 1;
constexpr uint8_t kToolManga = 1;
constexpr uint8_t kXpTaokoshi = 0;
constexpr uint16_t kSoundSystem = 839;
constexpr uint16_t kSoundStoneBreak = 979;
constexpr uint32_t kHitGround = Vx::hashStringConst("tSoil");
// The water surface's receiver type.
constexpr uint32_t kHitWater = 0x25776C63u;
// How far above or below its plane a receiver takes the stroke's hits.
constexpr float kHitMargin = 100.0f;
// A stroke this far above the character hits nothing.
constexpr float kTooHigh = 30.0f;
// Stones and weeds store their place as a share of this side measured from the field's middle, so
// 0.25 means 250 units from it.
constexpr float kFieldSide = 1000.0f;
// A breaking stone sounds at full volume within this distance of the listener.
constexpr float kStoneSoundDistance = 500.0f;
constexpr const char* kSoilworkTextPath = "Text/Tanbo/Soilwork.csvtxt";
constexpr const char* kStoneBreakEffect = "Effect/Common/Stage/Home/Taokoshi_StoneBreak.eft";
constexpr const char* kCompleteScript = "Script/process/Tanbo/Complete/Complete_Taokoshi.vxs";

// A float to int conversion that keeps to the range: NaN gives 0, values past either end
// the end.
int32_t saturateInt(float value) {
    // Casting a NaN or an out-of-range float to an integer is undefined behaviour, so these cases
    // are settled before the cast.
    if (std::isnan(value)) return 0;
    // As a float this constant rounds up to 2147483648, so the test catches exactly the values
    // that no longer fit.
    if (value >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

tTanbo* stagePaddy() {
    tBgHomeOut* stage = cSpecTanbo::getShownPaddyStage();
    return stage ? stage->getTanbo() : nullptr;
}

// The player's current farm work, 0 without a player.
uint8_t currentWork() {
    const sCharacter* characters = sCharacter::get();
    const auto* player = characters ? dynamic_cast<const tPlayer*>(characters->getPlayer()) : nullptr;
    return player ? player->mAct : 0;
}

bool isSkillActive(const char* code) {
    const sSpec* spec = sSpec::get();
    return spec && spec->getDb()->isSoilworkSkillActive(Vx::hashString(code));
}

float distance2D(float ax, float az, float bx, float bz) {
    return std::hypot(ax - bx, az - bz);
}

}  // namespace

void cSoilworkTaokoshi::initialize() {
    if (!mpSoil) return;
    mpSoil->clearPlow();
    // Stones already lying in the soil stay and count towards the ten; only the missing ones are
    // scattered.
    while (mpSoil->Stones.size() < kStoneCount) {
        cSpecTanboSoil::STONE_T stone;
        stone.mState = 0;
        stone.mX = Vx::randomFloat(-0.5f, 0.5f);
        stone.mZ = Vx::randomFloat(-0.5f, 0.5f);
        stone.mRotation = Vx::randomFloat(-kPi, kPi);
        stone.mScale = Vx::randomFloat(0.8f, 1.2f);
        stone.mKind = static_cast<uint8_t>(Vx::randomInt(0, 2));
        mpSoil->Stones.push_back(stone);
    }
}

void cSoilworkTaokoshi::update() {
    iSoilwork::update();
    tTanbo* paddy = stagePaddy();
    if (!paddy) return;
    if (isSkillActive("Taokoshi_ShowInfo")) {
        // At normal speed a full fade takes ten updates; a hit stop slows it along with the rest.
        const float step = hitStop_getTimeScale() * 0.1f;
        const tYoruneFarm* heroine = tYoruneFarm::findFarmHeroine();
        if (heroine && heroine->mAct == kWorkTaokoshi && heroine->isShowInfoRequested()) {
            mInfoAlpha = std::min(1.0f, mInfoAlpha + step);
        } else {
            mInfoAlpha = std::max(0.0f, mInfoAlpha - step);
        }
    }
    const Vx::Vec4& full = paddy->mPlowOverlayFullColor;
    // The colour fades from black, but w fades from 1: with a full w of 3, an alpha of 0.5 gives
    // 2.
    paddy->mPlowOverlayColor = Vx::Vec4(full.x * mInfoAlpha, full.y * mInfoAlpha, full.z * mInfoAlpha,
                                        1.0f + (full.w - 1.0f) * mInfoAlpha);
    // The ploughed ground glows towards the soil's emissive colour as the information shows.
    if (tBgHomeOut* stage = cSpecTanbo::getShownPaddyStage()) {
        if (tSoil* ground = stage->getSoil()) {
            const Vx::Vec4& emissive = ground->mParam.mPlowEmissiveColor;
            ground->mParam.mPlowGlow = Vx::Vec4(emissive.x * mInfoAlpha, emissive.y * mInfoAlpha,
                                                emissive.z * mInfoAlpha, 1.0f + (emissive.w - 1.0f) * mInfoAlpha);
        }
    }
}

float cSoilworkTaokoshi::getPlowRate() const {
    return mpSoil ? mpSoil->getPlowRate() : 0.0f;
}

void cSoilworkTaokoshi::till(tCharacter* character, const Vx::Vec3& worldPoint, float size, float depth,
                             float splash) {
    sSpec* spec = sSpec::get();
    if (!spec || !mpSoil || !character) return;
    cSpecTanbo* tanbo = spec->getTanbo();
    tYoruneFarm* heroine = tYoruneFarm::asFarmHeroine(character);
    Vx::Vec3 point = worldPoint;
    tTanbo* paddy = stagePaddy();
    // From here on a null paddy means that the point missed the field. The heroine can still work
    // through her own position, but other characters need the paddy's transform.
    if (paddy && !paddy->hitTestField(point)) paddy = nullptr;

    // The harrow ignores the power skill; with other tools the skill can only widen the stroke,
    // never narrow it.
    const float power = mTool == kToolManga ? 1.0f
                                            : std::max(1.0f, spec->getDb()->getSoilworkSkillParamFloat(
                                                                 Vx::hashStringConst("Taokoshi_Power1"), 0));
    // The radius that the later steps scale down: size 1 at power 1 gives 150, so hills and weeds
    // go within 60 and stones break within 45.
    const float u = size * 150.0f * power;
    // A radius that is no number is refused as a point that is no number is (below); any
    // other radius strokes, though only one above 0 ploughs.
    if (std::isnan(u)) return;

    const float height = character->getPosition().y;
    // A deep stroke is put at the character's own height, so it passes the height test below
    // wherever the tool's point was.
    if (depth >= 0.9f) point.y = height;
    // Written as a negated comparison so that a height that is no number is refused too.
    if (!(point.y < height + kTooHigh)) return;

    Vx::Vec3 local;
    if (heroine) {
        local = heroine->getWorkPosition(point - character->getPosition());
    } else if (paddy) {
        local = Vx::Vec3::transform(point, Vx::inverseMatrix(paddy->mWorld));
    } else {
        return;
    }
    if (std::isnan(local.x) || std::isnan(local.y) || std::isnan(local.z)) return;
    // The frame the field lies in, for placing what the stroke breaks.
    const tTanbo* frame = paddy ? paddy : heroine ? heroine->mPaddy : nullptr;

    // Plough: every cell of the square around the stroke gains by its distance from the centre.
    const float oldRate = mpSoil->getPlowRate();
    // The fall-off divides by the radius: a stroke of no size ploughs nothing.
    if (u > 0.0f) {
        // Maps field coordinates to 0-1 across the plough map: x 250 gives 0.75. The z axis is
        // flipped, so row 0 lies at z 500.
        const float cx = local.x / kFieldSide + 0.5f;
        const float cy = 0.5f - local.z / kFieldSide;
        // The square reaches only half the radius to each side, so cells at its edge still gain
        // about half of the centre's amount.
        const float w = u * 0.5f / kFieldSide;
        // A depth of 1 adds 64 at the centre, so four such strokes fill a cell to 255.
        const int32_t k = saturateInt(depth * 64.0f);
        const auto cell = [](float v) {
            // Clamping keeps the indices inside the map when the square hangs over the field's
            // edge.
            return std::clamp(saturateInt(v * cSpecTanboSoil::kPlowSide), 0, cSpecTanboSoil::kPlowSide - 1);
        };
        const int32_t i0 = cell(cx - w), i1 = cell(cx + w);
        const int32_t j0 = cell(cy - w), j1 = cell(cy + w);
        for (int32_t j = j0; j <= j1; ++j) {
            for (int32_t i = i0; i <= i1; ++i) {
                const float dist = distance2D(cx, cy, static_cast<float>(i) / cSpecTanboSoil::kPlowSide,
                                              static_cast<float>(j) / cSpecTanboSoil::kPlowSide);
                // With a radius of 150 and a depth of 1, a cell 75 units away gains 64 - 32 = 32.
                // The 64-bit subtraction cannot overflow even when both values were saturated, and
                // the floor of 0 keeps a distant cell from losing ploughing.
                const int64_t add = std::max<int64_t>(
                    0, int64_t{k} - saturateInt(dist * kFieldSide / u * static_cast<float>(k)));
                uint8_t& value = mpSoil->Plow[static_cast<size_t>(j) * cSpecTanboSoil::kPlowSide + i];
                // The cap stops the byte from wrapping round, which would turn fully ploughed
                // ground back into nearly untouched ground.
                value = static_cast<uint8_t>(std::min<int64_t>(255, value + add));
            }
        }
    }
    const float newRate = mpSoil->getPlowRate();
    // Only newly ploughed ground pays: a rate going from 0.25 to 0.27 gives about 20, while
    // striking full cells gives nothing.
    tanbo->addSoilworkXp(kXpTaokoshi, (newRate - oldRate) * 1000.0f);

    // Last year's hills and the weeds near the stroke go.
    const float reach = u * 0.4f;
    // Hill positions are in the field's frame, so they are compared with the local point and not
    // with the world point.
    std::erase_if(mpSoil->Inakabus, [&](const cSpecTanboInakabu& hill) {
        const Vx::Vec3 at = hill.mMatrix.getTranslation();
        return distance2D(at.x, at.z, local.x, local.z) <= reach;
    });
    // The hills were erased straight from the list, so the soil's count has to be brought up to
    // date here.
    mpSoil->refreshInakabuCount();
    for (uint8_t kind = iSpecTanboLive::kFirstWeed; kind < iSpecTanboLive::KIND_COUNT; ++kind) {
        auto* weed = dynamic_cast<cSpecTanboLiveWeed*>(mpSoil->getLive(kind));
        if (!weed) continue;
        const size_t before = weed->Plants.size();
        std::erase_if(weed->Plants, [&](const cSpecTanboLiveWeed::PLANT_T& plant) {
            // A plant's second coordinate runs along the field's z axis.
            return distance2D(plant.mX * kFieldSide, plant.mY * kFieldSide, local.x, local.z) <= reach;
        });
        const size_t removed = before - weed->Plants.size();
        // The population is a share of the most plants possible, so 5 plants removed out of 100
        // lower it by 0.05. The test for a maximum above 0 also guards the division.
        if (removed && weed->getMostPlants() > 0) {
            weed->mPopulation =
                std::max(0.0, weed->mPopulation - static_cast<double>(removed) / weed->getMostPlants());
        }
    }

    // Stones break under the skill or the harrow.
    if (mTool == kToolManga || isSkillActive("Taokoshi_StoneBreak")) {
        const float breakReach = u * 0.3f;
        ::sEffect* gameEffect = ::sEffect::get();
        Vx::sEffect* effects = Vx::sEffect::get();
        sAudio* audio = sAudio::get();
        std::erase_if(mpSoil->Stones, [&](const cSpecTanboSoil::STONE_T& stone) {
            const float x = stone.mX * kFieldSide;
            const float z = stone.mZ * kFieldSide;
            if (!(distance2D(x, z, local.x, local.z) <= breakReach)) return false;
            const Vx::Vec3 at =
                frame ? Vx::Vec3::transform(Vx::Vec3(x, 0.0f, z), frame->mWorld) : Vx::Vec3(x, 0.0f, z);
            // Effect and sound are optional: the stone is removed even when neither can be played.
            if (gameEffect && effects) {
                if (const Vx::cEftResChain* resource =
                        gameEffect->findResource(Vx::hashString(kStoneBreakEffect)))
                    effects->spawn(resource, Vx::cAttachmentRot(Vx::cAttachment(at), Vx::Vec3()));
            }
            if (audio) {
                if (Vx::cAudioChannel* channel = audio->play(0, kSoundStoneBreak))
                    channel->setAttachment(Vx::cAttachment(at), kStoneSoundDistance,
                                           std::numeric_limits<float>::min(), 0);
            }
            return true;
        });
    }

    // The ground and the water take the stroke's marks.
    if (::sEffect* gameEffect = ::sEffect::get()) {
        // Both marks use the world point and the full radius, unlike the removals above, and
        // differ in strength: a splash of 1 gives 1.8 on the ground and 10 on the water.
        EFFECT_HIT_T ground;
        ground.mKind = kHitGround;
        ground.mSize = u;
        ground.mStrength = splash * 1.8f;
        ground.mAngle = Vx::randomFloat(-kPi, kPi);
        gameEffect->sendHitToReceivers(ground, point, kHitMargin);
        EFFECT_HIT_T water;
        water.mKind = kHitWater;
        water.mSize = u;
        water.mStrength = splash * 10.0f;
        water.mAngle = Vx::randomFloat(-kPi, kPi);
        gameEffect->sendHitToReceivers(water, point, kHitMargin);
    }
    if (paddy) paddy->mbChanged = true;

    if (!heroine) return;
    for (const float threshold : kSpeechThresholds) {
        // Fires only on the stroke that crosses the threshold. One stroke from 0.2 to 0.55 crosses
        // two of them, and each asks for its own remark.
        if (!(oldRate < threshold && newRate >= threshold)) continue;
        cChrSpeak& speak = heroine->getSpeak();
        // A remark refused here is dropped, not postponed, because the next stroke already starts
        // above the threshold.
        if (!speak.canRequest(cChrSpeak::kClassFukidashi)) continue;
        char key[32];
        // Rounding instead of truncating keeps a tiny float error from changing the key: 0.95
        // gives "Taokoshi_Yorune_95".
        std::snprintf(key, sizeof(key), "Taokoshi_Yorune_%d",
                      static_cast<int>(std::lround(threshold * 100.0f)));
        speak.addData(std::make_unique<cChrSpeak::cDataFukidashi>(
            Vx::cResourceCsv::getResourceText(kSoilworkTextPath, key)));
    }
}

int32_t cSoilworkTaokoshi::getTargetStone() const {
    const tYoruneFarm* heroine = tYoruneFarm::findFarmHeroine();
    if (!heroine || !mpSoil) return -1;
    const int32_t index = heroine->mTargetStone;
    // The heroine's index is checked against the current list, as strokes may have broken stones
    // since she picked her target.
    return index >= 0 && static_cast<size_t>(index) < mpSoil->Stones.size() ? index : -1;
}

void cSoilworkTaokoshi::takeTargetStone() {
    const int32_t index = getTargetStone();
    // This check must come before the erase, since -1 would point before the start of the list.
    if (index < 0) return;
    mpSoil->Stones.erase(mpSoil->Stones.begin() + index);
    cSpecTanboSoil::addStoneItems(1);
    if (sAudio* audio = sAudio::get()) audio->play(0, kSoundSystem);
}

// Requests no following step, because seed selection was queued together with tilling when the
// year opened.
void cSoilworkTaokoshi::evaluate() {
    recordFinish();
    sSpec* spec = sSpec::get();
    if (!spec || !mpSoil) return;
    cSpecTanbo* tanbo = spec->getTanbo();
    const float a = getPlowRate();
    const size_t s = mpSoil->Stones.size();
    const cSwPrmGrow& grow = tanbo->getGrow();
    float gains[cSpecTanboIne::kQualityCount] = {};
    // Exactly one of the two ploughing gains applies: a rate of 0.625 gives 0.5 of the first, and
    // 0.125 gives 0.5 of the second.
    if (a >= 0.25f) {
        grow.apply(gains, Vx::hashStringConst("Taokoshi_Plow_Enough"),
                   std::clamp((a - 0.25f) / 0.75f, 0.0f, 1.0f));
    } else {
        grow.apply(gains, Vx::hashStringConst("Taokoshi_Plow_Shortage"), std::clamp(a * 4.0f, 0.0f, 1.0f));
    }
    // Three stones left give 0.7; ten or more give 0.
    grow.apply(gains, Vx::hashStringConst("Taokoshi_Stone_Erase"),
               1.0f - std::clamp(static_cast<float>(s) / kStoneCount, 0.0f, 1.0f));
    cSpecTanboResult* result = tanbo->getResult();
    if (tanbo->getManure()->isManuring()) {
        grow.apply(gains, Vx::hashStringConst("Taokoshi_Manuring_On"), 1.0f);
        result->mFlag |= cSpecTanboResult::FLAG_BASE_MANURE;
    } else {
        grow.apply(gains, Vx::hashStringConst("Taokoshi_Manuring_Off"), 1.0f);
    }
    double improvement[cSpecTanboIne::kQualityCount];
    for (uint8_t i = 0; i < cSpecTanboIne::kQualityCount; ++i) improvement[i] = gains[i];
    mpSoil->getIneGrow().improve(improvement, 0);
    result->mTaokoshi_PlowRate = a;
    // The comparison comes before the subtraction because the stone count is unsigned and would
    // wrap past ten. Three stones left are stored as 7 cleared.
    result->mTaokoshi_StoneErase = static_cast<uint8_t>(s >= kStoneCount ? 0 : kStoneCount - s);
    // The closing script runs only while the player is still at this work, not when the step ends
    // during another activity.
    if (currentWork() == kWorkTaokoshi) sSpec::getWorld().runEventScript(kCompleteScript);
}

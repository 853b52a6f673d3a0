/*
 * Gives species code null-tolerant access to the stage, the character list and the random
 * generator. Both ray functions fetch the stage through chrEx_getStage(), build a query with the
 * shared mask and leave the hit to the stage's castRay(). Without a stage they return false before
 * touching the hit, so callers may read it only after true.
 */
#include "heroine/species/ChrExHelpers.h"

#include <cmath>

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "flow/sAction.h"
#include "stage/sBg.h"
#include "system/Hash.h"

tBg* chrEx_getStage() {
    const sBg* stages = sBg::get();
    return stages ? stages->getCurrentTask() : nullptr;
}

bool chrEx_castRay(const Vx::Vec3& origin, const Vx::Vec3& direction, tBg::RAY_RESULT_T& hit) {
    const tBg* stage = chrEx_getStage();
    if (!stage) return false;
    tBg::RAY_QUERY_T query;
    query.mOrigin = origin;
    query.mDirection = direction;
    query.mLength = tBg::kUnlimitedRayLength;
    query.mMask = kChrExRayMask;
    return stage->castRay(query, hit);
}

bool chrEx_castSegment(const Vx::Vec3& from, const Vx::Vec3& to, tBg::RAY_RESULT_T& hit) {
    const tBg* stage = chrEx_getStage();
    if (!stage) return false;
    const Vx::Vec3 d = to - from;
    const float length = Vx::Vec3::length(d);
    // Written as a negated comparison so that a NaN length is refused too, before the division
    // below. From (0,0,0) to (0,0,4) gives length 4 and direction (0,0,1).
    if (!(length >= tBg::kMinRayLength)) return false;
    tBg::RAY_QUERY_T query;
    query.mOrigin = from;
    query.mDirection = d * (1.0f / length);
    query.mLength = length;
    query.mMask = kChrExRayMask;
    return stage->castRay(query, hit);
}

tCharacter* chrEx_findHeroine() {
    static const uint32_t kYorune = Vx::hashString("Yorune");
    const sCharacter* characters = sCharacter::get();
    return characters ? characters->findCharacterByName(kYorune, false) : nullptr;
}

int32_t chrEx_randomInt(int32_t a, int32_t b) {
    return sAction::getRandomInt(a, b);
}

float chrEx_randomFloat(float a, float b) {
    return sAction::getRandomFloat(a, b);
}

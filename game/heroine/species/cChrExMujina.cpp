/*
 * Spreads a temporary buff to team mates near the owner when a script asks for it. A request only
 * raises a flag; the next updateB clears it and rewrites the buff on each mate in reach, so asking
 * several times between two updates counts once. The mate must already yield the "MujinaDance"
 * contents, whose three float buffs and remaining time are set here. The owner itself gets
 * nothing.
 */
#include "heroine/species/cChrExMujina.h"

#include <algorithm>
#include <string>

#include "character/cChrAbility.h"
#include "character/cChrStatus.h"
#include "character/cChrTeam.h"
#include "character/iChrLife.h"
#include "character/tCharacter.h"
#include "model/cModel.h"
#include "system/Hash.h"
#include "system/sTimer.h"

namespace {
const char* const kDanceName = "MujinaDance";
constexpr uint8_t kBuffHpAdd = 0;
constexpr uint8_t kBuffAttackRate = 4;
constexpr uint8_t kBuffDamageRate = 5;

void setFloatBuff(cChrAbilityContents& contents, uint8_t id, float value) {
    // A buff that is missing or holds another value type is left as it is.
    if (auto* buff = dynamic_cast<cChrBuff<float>*>(contents.getBuff(id))) buff->mValue = value;
}

// The radius scaled by the model's largest scale factor.
float reachOf(const tCharacter& character) {
    // The local shared_ptr keeps the model alive while its scale is read.
    const std::shared_ptr<Vx::cModel> model = character.getModel();
    if (!model) return character.mModelRadius;
    return character.mModelRadius * std::max({model->mScale.x, model->mScale.y, model->mScale.z});
}
}  // namespace

cChrExMujina::cChrExMujina(tCharacter& owner) : iChrEx(owner) {}

cChrExMujina::~cChrExMujina() = default;

void cChrExMujina::reset() {
    mDanceRequest = 0;
}

void cChrExMujina::updateB() {
    if (!mDanceRequest) return;
    // Cleared before the team check, so a request made without a team is dropped, not kept for
    // later.
    mDanceRequest = 0;
    if (!mOwner.mTeam) return;
    static const uint32_t kDanceKey = Vx::hashString(kDanceName);
    const Vx::sTimer* timer = Vx::sTimer::get();
    const float fps = timer && timer->mBaseFps > 0 ? static_cast<float>(timer->mBaseFps) : 60.0f;
    const float dt = mOwner.getFrameDelta();
    for (tCharacter* mate : mOwner.mTeam->getMembers()) {
        if (!mate || mate == &mOwner || !mate->mAbility) continue;
        const float distance = Vx::Vec3::distance(mOwner.mCenter, mate->mCenter);
        // A radius of 50 at a largest scale of 2 gives a reach of 100, so that mate is included up
        // to 400 away.
        if (distance - reachOf(*mate) > kDanceReach) continue;
        cChrAbilityContents* dance = mate->mAbility->getContents(kDanceName, kDanceKey);
        if (!dance) continue;
        dance->mFlagsA |= cChrAbilityContents::FLAG_COLOR_FADE;
        // With a delta of 1, 100 frames left become 180, while 175 become 181.
        dance->mRemaining = dance->mRemaining < kRenewBelow
                                ? kStartFrames
                                : std::min(kMaxFrames, dance->mRemaining + kExtendDeltas * dt);
        setFloatBuff(*dance, kBuffAttackRate, kAttackRate);
        setFloatBuff(*dance, kBuffDamageRate, kDamageRate);
        const iChrLife* life = mate->getMainLife();
        const float maxHp = life ? static_cast<float>(life->getHpOwner().getHpMax()) : 0.0f;
        // At 60 fps a mate with 9000 maximum HP gets 9000 / 900 = 10 per base frame, a boss 2.
        float regrow = maxHp / (fps * kRegrowSeconds);
        if (mate->getFlagWord(0) & tCharacter::CHR_FLAG_BOSS) regrow *= kBossRegrowRate;
        setFloatBuff(*dance, kBuffHpAdd, regrow);
    }
}

/*
 * Turns sickle hits into cut hills, falling bundles and experience, and at the end rates the
 * harvest. Each swing takes hit points from the heroine's list, moves them into the paddy's frame
 * and asks the soil to cut there. The soil holds the cut count, which drives both the progress and
 * the bundles. The evaluation reads dryness, water, weather and ripeness, improves the crop and
 * requests the next step.
 */
#include "farming/cSoilworkSyukaku.h"

#include <algorithm>
#include <cmath>

#include "character/tYoruneFarm.h"
#include "effect/sEffect.h"
#include "farming/cSpecTanbo.h"
#include "farming/cSwPrmGrow.h"
#include "farming/cSwPrmVarious.h"
#include "file/cResourceCsv.h"
#include "items/cSpecDb.h"
#include "particle/sEffect.h"
#include "stage/tTanbo.h"
#include "state/cSpecDate.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"
#include "system/Hash.h"

namespace {

constexpr float kTiny = 0.00001f;

float clamp01(float x) {
    return std::clamp(x, 0.0f, 1.0f);
}

bool isNumber(const Vx::Vec3& v) {
    return !std::isnan(v.x) && !std::isnan(v.y) && !std::isnan(v.z);
}

// Shows the crop flying off a cut hill, turned horizontally away from her (her facing when she
// stands on the point).
void showCrop(const tYoruneFarm& heroine, const Vx::Vec3& at) {
    ::sEffect* gameEffect = ::sEffect::get();
    Vx::sEffect* effects = Vx::sEffect::get();
    if (!gameEffect || !effects) return;
    const Vx::cEftResChain* resource =
        gameEffect->findResource(Vx::hashString(cSoilworkSyukaku::kCropEffect));
    if (!resource) return;
    Vx::Vec3 away = at - heroine.getPosition();
    away.y = 0.0f;
    // Height was dropped first, so a point straight above or below her also counts as standing on
    // it. The negated test catches a distance that is no number as well.
    if (!(Vx::Vec3::lengthSq(away) >= kTiny)) {
        const Vx::Matrix& m = heroine.mMatrix;
        away = Vx::Vec3(-m.r2.x, 0.0f, -m.r2.z);
    }
    effects->spawnToward(
        resource, Vx::cAttachment(at + Vx::Vec3(0.0f, cSoilworkSyukaku::kCropEffectHeight, 0.0f)), away);
}

}  // namespace

float cSoilworkSyukaku::getProgress() const {
    if (!mpSoil || mpSoil->getInakabuCount() == 0) return 0.0f;
    return static_cast<float>(mpSoil->mInakabuCutCount) / static_cast<float>(mpSoil->getInakabuCount());
}

void cSoilworkSyukaku::cut() {
    sSpec* spec = sSpec::get();
    tYoruneFarm* heroine = tYoruneFarm::findFarmHeroine();
    if (!spec || !heroine || !mpSoil) return;
    const Vx::Vec3 work = heroine->getWorkPosition(Vx::Vec3());
    if (!isNumber(work) || !heroine->mPaddy) return;
    const int32_t power = spec->getDb()->getSoilworkSkillParamInt(Vx::hashStringConst("Syukaku_Power1"), 0);
    // A missing or small skill value still gives one hit per swing.
    const size_t swings = power < 2 ? 1u : static_cast<size_t>(power);
    // Hit points are in world space, while the soil cuts in the paddy's own frame.
    const Vx::Matrix toField = Vx::inverseMatrix(heroine->mPaddy->mWorld);
    uint32_t cutNow = 0;
    size_t taken = 0;
    // A hit point counts once: the swing takes those no earlier swing used.
    for (tYoruneFarm::SICKLE_HIT_T& hit : heroine->mSickleHits) {
        if (taken >= swings) break;
        if (hit.mbUsed) continue;
        // A hit is spent before the cut is tried, so one that cuts nothing still uses up the
        // swing. With a power of 2 and three unused hits, the third waits for the next swing.
        ++taken;
        hit.mbUsed = true;
        const Vx::Vec3 at = hit.mPoint.getPosition();
        showCrop(*heroine, at);
        if (!mpSoil->cutHill(hit.mHill, Vx::Vec3::transform(at, toField))) continue;
        // Tested per hill and only after a successful cut: a swing going from 24 to 26 hills still
        // lays its bundle, and a miss at 25 lays no second one.
        if (mpSoil->mInakabuCutCount % cSpecTanboSoil::kHillsPerBundle == 0) addBundle(work);
        ++mCut;
        ++cutNow;
    }
    if (cutNow > 0) spec->getTanbo()->addSoilworkXp(kXpCategory, kXpPerHill * static_cast<float>(cutNow));
}

void cSoilworkSyukaku::addBundle(const Vx::Vec3& position) {
    if (!mpSoil || mpSoil->Inatabas.size() >= cSpecTanboSoil::kMaxBundles) return;
    // The number test has to come before the clamp, which would let a NaN through unchanged.
    if (!tYoruneFarm::findFarmHeroine() || !isNumber(position)) return;
    const Vx::Vec3 at(std::clamp(position.x, -kBundleHalf, kBundleHalf), position.y,
                      std::clamp(position.z, -kBundleHalf, kBundleHalf));
    cSpecTanboInataba& bundle = mpSoil->Inatabas.emplace_back();
    bundle.mPosition.setValue(at);
    bundle.drop();
}

void cSoilworkSyukaku::evaluate() {
    recordFinish();
    sSpec* spec = sSpec::get();
    if (!spec || !mpSoil) return;
    cSpecTanbo& tanbo = *spec->getTanbo();
    cSpecTanboIneGrow& crop = mpSoil->getIneGrow();
    // Taken before the drying below raises the crop's rate, so that extra dryness does not count
    // in these gains.
    const float d = crop.mDryRate;
    const float v = tanbo.getWater()->mVolume;
    const uint8_t weather = spec->getDate()->getWeather();
    const cSwPrmGrow& grow = tanbo.getGrow();
    float gains[cSpecTanboIne::kQualityCount] = {};
    // Starts at a dryness of 0.5 and is full at 1, so 0.75 gives 0.5. The next gain starts at a
    // third and is already full at two thirds.
    grow.apply(gains, Vx::hashStringConst("Syukaku_Dry_High"), clamp01((d - 0.5f) * 2.0f));
    grow.apply(gains, Vx::hashStringConst("Syukaku_Dry_Low"), clamp01((d - 0.3333f) / 0.3333f));
    grow.apply(gains, Vx::hashStringConst("Syukaku_Sun"), weather == cSpecDate::WEATHER_SUN ? 1.0f : 0.0f);
    grow.apply(gains, Vx::hashStringConst("Syukaku_Rain"), weather == 2 || weather == 3 ? 1.0f : 0.0f);
    // Ripe rice gains; rice cut long past ripeness loses, down to -1.
    grow.apply(gains, Vx::hashStringConst("Syukaku_Progress"),
               1.0f - 2.0f * clamp01((crop.mProgress - 1.0f) / 0.39999998f));
    grow.apply(gains, Vx::hashStringConst("Syukaku_Water"), clamp01(v / 0.3333f));
    double improvement[cSpecTanboIne::kQualityCount];
    for (uint8_t i = 0; i < cSpecTanboIne::kQualityCount; ++i) improvement[i] = gains[i];
    crop.improve(improvement, cSpecTanboIneGrow::IMPROVE_STATE);

    // Only a field with practically no water left dries the rice further, capped at 1.
    if (v < kTiny) {
        crop.mDryRate =
            std::min(1.0f, d + tanbo.getVarious().getFloat(Vx::hashStringConst("Work_Syukaku_Dry")));
        sSpec::getWorld().addMsgLog(
            Vx::cResourceCsv::getResourceText("Text/Tanbo/Soilwork.csvtxt", "Syukaku_Result_Dry"), kDryColour,
            0, 0);
    }
    const GAMEDATE_T& now = spec->getDate()->mDate;
    // Counts days through the year at three to a month: month 2, day 1 is stored as 7.
    tanbo.getResult()->mSyukaku_Day = static_cast<uint8_t>(now.mMonth * 3 + now.mDay);
    tanbo.requestSoilwork(TYPE_HASAGAKE);
}

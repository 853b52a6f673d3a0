/*
 * Runs the nursery step: it waits for seedlings in the inventory, posts a one-time planting notice
 * and finally rates the sowing. The rating combines the sowing tool with the difference between
 * the total and standard temperatures held in the season's result. Evaluation also fixes the
 * crop's sunshine hours and progress before requesting the next step.
 */
#include "farming/cSoilworkIkubyo.h"

#include <algorithm>
#include <cmath>

#include "farming/cSpecTanbo.h"
#include "farming/cSwPrmGrow.h"
#include "file/cResourceCsv.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"
#include "system/Hash.h"

namespace {

// The notice is posted between these hours of the day.
constexpr float kNoticeFrom = 4.0f;
constexpr float kNoticeUntil = 13.0f;

}  // namespace

bool cSoilworkIkubyo::isFinished() {
    if (iSoilwork::isFinished()) return true;
    const sSpec* spec = sSpec::get();
    return spec && spec->getTanbo()->countSeedlings() > 0;
}

void cSoilworkIkubyo::update() {
    iSoilwork::update();
    // The flag is set only after the message is posted, so a failed condition below is simply
    // tried again at the next update.
    if (mbNoticeShown) return;
    iSpecWorld& world = sSpec::getWorld();
    const sSpec* spec = sSpec::get();
    if (!spec || !world.hasGameProcess()) return;
    const cSpecTanbo& tanbo = *spec->getTanbo();
    if (tanbo.mbNoticeMute || !mpSoil) return;
    // Written as a negated comparison so that a NaN progress also holds the notice back.
    if (!(mpSoil->getIneGrow().mProgress >= kNoticeProgress)) return;
    const float hour = spec->getDate()->mDate.mTime;
    if (!(hour >= kNoticeFrom && hour < kNoticeUntil)) return;
    const cSpecEvent& event = *spec->getEvent();
    if (!event.getFlagByName("FreePlay") && !event.getFlagByName("202_Inasaku2nd_Begin")) return;
    world.addSystemMessage(
        Vx::cResourceCsv::getResourceText("Text/Tanbo/Soilwork.csvtxt", "BeginNotice_Yoha"));
    mbNoticeShown = true;
}

void cSoilworkIkubyo::evaluate() {
    recordFinish();
    sSpec* spec = sSpec::get();
    if (!spec || !mpSoil) return;
    cSpecTanbo& tanbo = *spec->getTanbo();
    cSpecTanboResult& result = *tanbo.getResult();
    const cSwPrmGrow& grow = tanbo.getGrow();
    float gains[cSpecTanboIne::kQualityCount] = {};
    // With another tool value there is no sowing gain and mIkubyo_Tool keeps its earlier value.
    if (mTool == kToolAtsumaki || mTool == kToolUsumaki) {
        constexpr uint32_t kAtsumaki = Vx::hashStringConst("Ikubyo_Atsumaki");
        constexpr uint32_t kUsumaki = Vx::hashStringConst("Ikubyo_Usumaki");
        grow.apply(gains, mTool == kToolAtsumaki ? kAtsumaki : kUsumaki, 1.0f);
        result.mIkubyo_Tool = mTool;
    }
    const float d = static_cast<float>(result.mIkubyo_TotalTemperature - result.mIkubyo_StandardTemperature);
    // Warmth peaks at a difference of 2 and falls to 0 at 0 and 4. Heat takes over above 2: a
    // difference of 3 gives 0.5 for both, and 4 or more gives heat 1 and warmth 0.
    grow.apply(gains, Vx::hashStringConst("Ikubyo_Temperarure_Warm"),
               1.0f - std::clamp(std::abs(2.0f - d) * 0.5f, 0.0f, 1.0f));
    grow.apply(gains, Vx::hashStringConst("Ikubyo_Temperarure_Hot"),
               std::clamp((d - 2.0f) * 0.5f, 0.0f, 1.0f));
    double improvement[cSpecTanboIne::kQualityCount];
    for (uint8_t i = 0; i < cSpecTanboIne::kQualityCount; ++i) improvement[i] = gains[i];
    cSpecTanboIneGrow& crop = mpSoil->getIneGrow();
    crop.improve(improvement, cSpecTanboIneGrow::IMPROVE_STATE);

    // Half the hours since the crop's birth count as sunshine; from here until planting the
    // crop's progress is held where it stands.
    const GAMEDATE_T& now = spec->getDate()->mDate;
    // Date as a fraction of a year: a day is a twelfth, and a month value is worth three days. Day
    // 2, month 0, 12:00 gives about 0.2083.
    const double yearNow = now.mDay / 3.0 * 0.25 + now.mMonth * 0.25 + now.mTime / 24.0 * 0.083333336;
    // Shifts the birth into the current year's scale, so a birth at 0.9 of last year becomes -0.1
    // and the difference stays positive across the turn of the year.
    const double born = crop.mBirth - (static_cast<double>(now.mYear) - crop.mBirthYear);
    // 0.0034722222 is one hour, 1/288 of a year. From 0 to 0.2083 is 60 hours, of which 30 count.
    crop.mSunshineHours = static_cast<float>((yearNow - born) / 0.0034722222 * 0.5);
    crop.mOverrideProgress = crop.mProgress;
    tanbo.requestSoilwork(TYPE_YOHA);
}

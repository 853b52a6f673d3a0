/*
 * Rates the hulling by how far the rice was polished, when the work took place and how warm it
 * was. Polish has two sources: a stored value for hand tools, and elapsed game time for the water
 * wheel, so readers go through getPolish. Evaluation improves the crop, stores grade and time,
 * applies the style and requests no further step, which closes the chain of works.
 */
#include "farming/cSoilworkMomisuri.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "farming/cSpecTanbo.h"
#include "farming/cSwPrmGrow.h"
#include "file/cResourceCsv.h"
#include "graphics/sPrint.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "system/sAchieve.h"

namespace {

constexpr const char* kSoilworkTextPath = "Text/Tanbo/Soilwork.csvtxt";
constexpr float kTiny = 0.00001f;

double currentGameHours() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getDate()->getGameHours() : 0.0;
}

// The whole grade of a polish, 0 to 11 (no number: 0).
int32_t wholeGrade(float polish) {
    // The negated comparison catches NaN as well as negative values, and the upper bound is tested
    // before the cast, so the result always fits the grade range. A polish of 7.9 is grade 7.
    if (!(polish >= 0.0f)) return 0;
    return polish >= cSoilworkMomisuri::kMaxPolish ? static_cast<int32_t>(cSoilworkMomisuri::kMaxPolish)
                                                   : static_cast<int32_t>(polish);
}

}  // namespace

const char* cSoilworkMomisuri::getGradeName(float polish) {
    return cSpecTanboResult::kPolishGradeNames[wholeGrade(polish)];
}

// For the wheel, the share of kWaterWheelHours passed since its start is scaled to the full
// polish: halfway gives 5.5, which is grade 5.
float cSoilworkMomisuri::getPolish() const {
    if (mTool != kToolSuisha) return mPolish;
    const sSpec* spec = sSpec::get();
    const float start = spec ? spec->getTanbo()->mSuishaBeginTime : 0.0f;
    // Until a script starts the wheel it has polished nothing.
    if (!(start >= kTiny)) return 0.0f;
    const double share = (currentGameHours() - static_cast<double>(start)) / kWaterWheelHours;
    return static_cast<float>(std::clamp(share, 0.0, 1.0)) * kMaxPolish;
}

// Storing the current hour again restarts the wheel's polish from 0, since getPolish measures from
// this time.
void cSoilworkMomisuri::startWaterWheel() {
    if (sSpec* spec = sSpec::get())
        spec->getTanbo()->mSuishaBeginTime = static_cast<float>(currentGameHours());
}

bool cSoilworkMomisuri::isFinished() {
    if (iSoilwork::isFinished()) return true;
    // Tests the stored mPolish, not getPolish, so the wheel's elapsed time plays no part here. NaN
    // counts as unfinished.
    if (!(mPolish >= kMaxPolish)) return false;
    if (mTool == kToolKineUsu) {
        if (Vx::sAchieve* achieve = Vx::sAchieve::get()) {
            // The lock covers both the lookup and the unlock, since the data pointer belongs to
            // the achievement object.
            Vx::cScopedLock lock(*achieve);
            if (Vx::iAchieveData* data = achieve->findData(Vx::hashStringConst("KineusuHakumai")))
                data->unlock();
        }
    }
    return true;
}

// The grade name is the end of the text key, so renaming an entry of kPolishGradeNames also
// changes which text is looked up.
std::string cSoilworkMomisuri::makePolishText() const {
    const std::string label = Vx::cResourceCsv::getResourceText(kSoilworkTextPath, "Momisuri_SeimaiBuai");
    const std::string grade = Vx::cResourceCsv::getResourceText(
        kSoilworkTextPath, std::string("Momisuri_SeimaiBuai_") + getGradeName(getPolish()));
    return Vx::formatString("%s : %s", label.c_str(), grade.c_str());
}

// The wheel has no fixed length, so its midpoint depends on the moment of the call: begun at hour
// 100 and asked at 120, it gives 110. Other tools use half of getWorkHours.
float cSoilworkMomisuri::getWorkMidpoint() const {
    if (mTool == kToolSuisha) return static_cast<float>((currentGameHours() + mBeginTime) * 0.5);
    return mBeginTime + getWorkHours() * 0.5f;
}

// Stores the same grade and time fields as evaluate, but gives the crop no gains and requests no
// step.
void cSoilworkMomisuri::onDeadline() {
    sSpec* spec = sSpec::get();
    if (!spec) return;
    cSpecTanboResult& result = *spec->getTanbo()->getResult();
    result.mMomisuri_SeimaiBuai = static_cast<uint8_t>(wholeGrade(getPolish()));
    result.mMomisuri_Time = getWorkMidpoint();
}

void cSoilworkMomisuri::debugPrint() const {
    iSoilworkPlayer::debugPrint();
    if (Vx::sPrint* print = Vx::sPrint::get()) {
        const float polish = getPolish();
        print->print("Buai    : %0.2f %s\n", polish, getGradeName(polish));
    }
}

void cSoilworkMomisuri::evaluate() {
    recordFinish();
    sSpec* spec = sSpec::get();
    if (!spec || !mpSoil) return;
    cSpecTanbo& tanbo = *spec->getTanbo();
    cSpecTanboIneGrow& crop = mpSoil->getIneGrow();
    const float e = getPolish();
    // Maps polish 1 to 0, 6 to 0.5 and 11 to 1.
    const float f = (e - 1.0f) / 10.0f;
    const float middle = getWorkMidpoint();
    // Game hours run on across days, so the remainder gives the hour: 110 becomes 14, which is
    // day.
    const float hourOfDay = std::fmod(middle, 24.0f);
    const bool day = hourOfDay >= 6.0f && hourOfDay < 18.0f;
    const float temperature = spec->getDate()->mTemperature;
    const cSwPrmGrow& grow = tanbo.getGrow();
    float gains[cSpecTanboIne::kQualityCount] = {};
    grow.apply(gains, Vx::hashStringConst("Momisuri_Hakumai"), f);
    grow.apply(gains, Vx::hashStringConst("Momisuri_Genmai"), 1.0f - f);
    // Weighs distance from half polish: 0 at polish 6, 1 at polish 1 or 11.
    grow.apply(gains, Vx::hashStringConst("Momisuri_NotBuzukimai"), 2.0f * std::fabs(f - 0.5f));
    // Cold helps: full weight up to 6 degrees, 0.5 at 8 and none from 10.
    grow.apply(gains, Vx::hashStringConst("Momisuri_Temperature"),
               1.0f - std::clamp((temperature - 6.0f) * 0.25f, 0.0f, 1.0f));
    grow.apply(gains, Vx::hashStringConst("Momisuri_Day"), day ? 1.0f : 0.0f);
    grow.apply(gains, Vx::hashStringConst("Momisuri_Night"), day ? 0.0f : 1.0f);
    double improvement[cSpecTanboIne::kQualityCount];
    for (uint8_t i = 0; i < cSpecTanboIne::kQualityCount; ++i) improvement[i] = gains[i];
    crop.improve(improvement, cSpecTanboIneGrow::IMPROVE_STATE);

    cSpecTanboResult& result = *tanbo.getResult();
    result.mMomisuri_SeimaiBuai = static_cast<uint8_t>(wholeGrade(e));
    result.mMomisuri_Time = middle;
    if (cSpecTanboIneState* state = crop.getState(kCrackedGrainState)) state->addDouwaremai(1);
    // Comes after the improvement and the cracked grains, so the style is applied to the crop with
    // both already in.
    crop.applyStyle(crop);
    tanbo.requestSoilwork(TYPE_NONE);
}

/*
 * Keeps the figures of one rice year's work and turns them into grain and text. Its fields are
 * public, and getGrowthRecord hands out the slot of the running growth stage so that the soil can
 * add to it directly. skipTime moves the calendar to the end of a pending step and then forgets
 * that step. storeGrain and makeDetailText only read the record, and both cap the polish grade at
 * 11 before using it. The paddy, calendar and inventory are reached through sSpec; without it the
 * methods do nothing or fall back to defaults.
 */
#include "farming/cSpecTanboResult.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

#include "farming/cSpecTanbo.h"
#include "file/cResourceCsv.h"
#include "hud/sHud.h"
#include "items/cSpecDb.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "system/sAchieve.h"

// The constructor relies on this for its first values, as the plain fields have no initialisers of
// their own. A new field must be set here too, or it starts out indeterminate and also carries
// over from one year to the next.
void cSpecTanboResult::reset() {
    mFlag = 0;
    mTaokoshi_PlowRate = 0.0f;
    mTaokoshi_StoneErase = 0;
    mSenbetsu_Tool = kNoTool;
    mSenbetsu_WeightRate = 0.0f;
    mIkubyo_Tool = kNoTool;
    mIkubyo_TotalTemperature = 0.0;
    mIkubyo_StandardTemperature = 0.0;
    mYoha_Day = 0;
    mYoha_Interval = 0.0f;
    for (GROWTH_T& record : IkuseiInfoes) record = GROWTH_T{};
    // NaN marks "not measured", because 0 would be a valid difference. Comparisons with NaN are
    // false, so a reader has to test with std::isnan.
    mSeijyuku_TemperatureDiff = std::numeric_limits<float>::quiet_NaN();
    mSyukaku_Day = 0;
    mHasagakeEndTime = 0.0f;
    mHasahoshi_DryRate = 0.0f;
    mDakkoku_Tool = kNoTool;
    mDakkoku_Time = 0.0f;
    mMomisuri_Time = 0.0f;
    mMomisuri_SeimaiBuai = 0;
    for (float& penalty : SkipPenalty) penalty = 0.0f;
    mPendingType = 0;
    mPendingEndTime = 0.0f;
    mTimeSkipMask = 0;
}

// The order matches the indices of IkuseiInfoes, and makeDetailText appends the names to
// "IkuseiPhase_" to find a heading. Changing a name or its place changes which text is shown.
const char* const cSpecTanboResult::kGrowthRecordNames[kGrowthRecordCount] = {"Nae", "BunketsuA", "BunketsuB",
                                                                              "Syussui"};
// Indexed by polish grade and appended to "Momisuri_SeimaiBuai_" as a text key, so grade 1 reads
// "Genmai" and grade 11 "Hakumai".
const char* const cSpecTanboResult::kPolishGradeNames[kPolishGradeCount] = {
    "Momi",    "Genmai",  "Buzuki1", "Buzuki2", "Buzuki3", "Buzuki4",
    "Buzuki5", "Buzuki6", "Buzuki7", "Buzuki8", "Buzuki9", "Hakumai",
};
// Indexed by the result of gradePlantingInterval, from closest to widest.
const char* const cSpecTanboResult::kSpacingGradeNames[kSpacingGradeCount] = {"Close2", "Close", "Standard",
                                                                              "Wide", "Wide2"};

namespace {

constexpr const char* kSoilworkTextPath = "Text/Tanbo/Soilwork.csvtxt";
constexpr const char* kTanboTextPath = "Text/Tanbo/Tanbo.csvtxt";
constexpr const char* kGameTextPath = "Text/Game.csvtxt";
constexpr uint8_t kCategoryFood = 1;
// Serves two tests: the least number of hours worth skipping, and the least recorded time that may
// be used as a divisor.
constexpr float kTiny = 0.00001f;
// The fast-forward of a time skip: its length in frames and its curve.
constexpr float kSkipFrames = 60.0f;
constexpr uint8_t kSkipCurve = 3;
// A harvest of this many grains earns "ManyHarvest".
constexpr uint32_t kManyHarvest = 500;
constexpr uint32_t kBranMin = 3;
constexpr uint32_t kBranMax = 30;

// These names complete the "Rainfall_" and "TemperatureSwing_" text keys. Their order must follow
// the calendar's tendency values, which index them directly.
const char* const kRainfallNames[cSpecDate::kRainfallCount] = {"Standard", "Drought", "HeavyRain"};
const char* const kTmpSwingNames[cSpecDate::kTmpSwingCount] = {"Cold", "Cool", "Normal", "Warm", "Hot"};
// The two fallbacks stand in for a tendency value beyond its table, so a bad value never indexes
// past the end.
constexpr uint8_t kRainfallStandard = 0;
constexpr uint8_t kTmpSwingNormal = 2;
const char* const kTimeOfDayKeys[3] = {"Result_Detail_Time_Morning", "Result_Detail_Time_Afternoon",
                                       "Result_Detail_Time_Night"};
const char* const kScaleKeys[3] = {"Result_Detail_Scale_Small", "Result_Detail_Scale_Middle",
                                   "Result_Detail_Scale_Large"};
const char* const kYohaDayKeys[3] = {"Result_Detail_Yoha_Day_Early", "Result_Detail_Yoha_Day_Standard",
                                     "Result_Detail_Yoha_Day_Late"};
const char* const kSeasonKeys[3] = {"Result_Detail_Season_Early", "Result_Detail_Season_Middle",
                                    "Result_Detail_Season_Late"};

// Null while there is no sSpec, so callers test the result before use.
cSpecTanbo* currentTanbo() {
    sSpec* spec = sSpec::get();
    return spec ? spec->getTanbo() : nullptr;
}

bool isFlagSet(const char* name) {
    const sSpec* spec = sSpec::get();
    return spec && spec->getEvent()->getFlagByName(name);
}

std::string soilworkText(const std::string& key) {
    return Vx::cResourceCsv::getResourceText(kSoilworkTextPath, key);
}

// The whole part of a figure cut towards zero; no number counts 0 and the int's range holds.
int32_t wholeOf(double value) {
    // NaN and out-of-range values are sorted out first because casting them to an int is undefined
    // behaviour in C++. In range, the cast drops the fraction: 57.9 gives 57 and -0.5 gives 0.
    if (std::isnan(value)) return 0;
    if (value <= -2147483648.0) return INT32_MIN;
    if (value >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(value);
}

// An hour of the day's key: the hour reduced below 24 (a remainder, so a huge saved hour
// ends too; one that is no number counts 0).
const char* timeOfDayKey(float hours) {
    const float x = std::isfinite(hours) ? std::fmod(hours, 24.0f) : 0.0f;
    // The lower bounds are inclusive and the upper ones exclusive. An hour of 28 is reduced to 4
    // and reads as morning, while 18 already reads as night.
    if (x >= 4.0f && x < 11.0f) return kTimeOfDayKeys[0];
    if (x >= 11.0f && x < 18.0f) return kTimeOfDayKeys[1];
    return kTimeOfDayKeys[2];
}

// A limit itself belongs to the larger class: 0.2 is middle and 0.5 is large.
const char* scaleKey(double value) {
    if (value < 0.2) return kScaleKeys[0];
    if (value < 0.5) return kScaleKeys[1];
    return kScaleKeys[2];
}

// Here a limit belongs to the colder class: a surplus of exactly 1.5 is still "Normal", 2 is
// "Warm" and 4.5 is "Hot".
const char* tmpSwingName(float surplus) {
    if (surplus <= -4.0f) return kTmpSwingNames[0];
    if (surplus <= -1.5f) return kTmpSwingNames[1];
    if (surplus <= 1.5f) return kTmpSwingNames[2];
    if (surplus <= 4.0f) return kTmpSwingNames[3];
    return kTmpSwingNames[4];
}

// A template with placeholders replaced at their first occurrence, as one line.
class cDetailText {
public:
    // Pairs are applied in the order given, each to the text as the previous ones left it. An
    // inserted value that contained a later placeholder would therefore be replaced in turn.
    void line(const std::string& key,
              std::initializer_list<std::pair<const char*, std::string>> values = {}) {
        std::string text = soilworkText(key);
        for (const auto& [placeholder, value] : values) Vx::replaceFirst(text, placeholder, value);
        mText += text;
        mText += '\n';
    }
    void value(const std::string& key, const std::string& value) { line(key, {{"~Value~", value}}); }
    void blank() { mText += '\n'; }
    // The type indexes kTypeNames without a check, so pass only a valid soilwork type.
    void header(uint8_t type) {
        line("Result_Detail_SoilworkHead",
             {{"~Soilwork~", soilworkText(std::string("Soilwork_") + iSoilwork::kTypeNames[type])}});
    }
    std::string mText;
};

}  // namespace

// The tests run upwards, so each needs only its upper limit: -0.2 fails the first, passes the
// second and gives 1 ("Close"). A score on a limit takes the wider grade, so 0.15 gives 3. NaN
// fails all four tests and gives 4.
uint8_t gradePlantingInterval(float score) {
    if (score < -0.5f) return 0;
    if (score < -0.15f) return 1;
    if (score < 0.15f) return 2;
    if (score < 0.5f) return 3;
    return 4;
}

// The pointer leads into this object's own array, so what the caller adds lands in the record at
// once. Outside the growing season it is null, which callers must expect.
cSpecTanboResult::GROWTH_T* cSpecTanboResult::getGrowthRecord() {
    const cSpecTanbo* tanbo = currentTanbo();
    if (!tanbo) return nullptr;
    // Both steps are checked because the phase alone does not tell whether the season is running.
    // The comparisons rely on the numeric order of the soilwork types.
    if (tanbo->getPrevSoilwork() <= iSoilwork::TYPE_YOHA ||
        tanbo->getCurrentSoilwork() > iSoilwork::TYPE_SYUKAKU)
        return nullptr;
    switch (tanbo->getSoil()->getIneGrow().mPhase) {
        case cSpecTanboIneGrow::PHASE_NAE:
            return &IkuseiInfoes[0];
        case cSpecTanboIneGrow::PHASE_BUNKETSU1:
        // The first two tillering phases share one record, so their sums run together; the third
        // has its own.
        case cSpecTanboIneGrow::PHASE_BUNKETSU2:
            return &IkuseiInfoes[1];
        case cSpecTanboIneGrow::PHASE_BUNKETSU3:
            return &IkuseiInfoes[2];
        case cSpecTanboIneGrow::PHASE_SYUSSUI:
            return &IkuseiInfoes[3];
        default:
            return nullptr;
    }
}

void cSpecTanboResult::skipTime(uint8_t type) {
    // The bit is set before the early returns, so the type is noted even when nothing is pending.
    // Types from 32 up are left out because shifting a 32-bit value that far is undefined.
    if (type < 32) mTimeSkipMask |= 1u << type;
    if (mPendingType == 0) return;
    sSpec* spec = sSpec::get();
    if (!spec) return;
    cSpecDate& date = *spec->getDate();
    const double now = date.getGameHours();
    // Both times are on the scale of getGameHours, and the subtraction is done in double to keep
    // small differences.
    double ahead = static_cast<double>(mPendingEndTime) - now;
    if (mPendingType >= iSoilwork::TYPE_SYUKAKU) {
        // Harvest and later work never carries the clock past the end of the year's work.
        GAMEDATE_T last;
        last.set(date.mDate.mYear, 3, 1, kLastSkipHour);
        // Taking the smaller distance shortens the skip but never lengthens it. With 30 hours of
        // work left and 10 until the limit, 10 remain.
        ahead = std::min(ahead, last.getGameHours() - now);
    }
    // Written as a negation so that NaN also returns. The step stays pending here, so a later call
    // tries again.
    if (!(ahead >= kTiny)) return;
    double target = std::floor(static_cast<double>(date.mDate.mTime)) + ahead;
    // The calendar takes an hour of the day, so the sum wraps past midnight: 22 plus 5 hours is
    // 27, which becomes 3.
    if (target >= 24.0) target -= 24.0;
    date.skipTimeTo(static_cast<float>(target), kSkipFrames, 0, kSkipCurve,
                    std::numeric_limits<float>::quiet_NaN());
    date.mFlags |= cSpecDate::FLAG_JUMP;
    // Cleared once the skip has been started, so that a second call does not skip again for the
    // same step.
    mPendingType = 0;
    mPendingEndTime = 0.0f;
}

// Grade 1 gives Genmai, 2 to 10 give Buzukimai and 11 gives Hakumai. Each call adds items anew and
// nothing here remembers an earlier one, so call it once per harvest.
void cSpecTanboResult::storeGrain() {
    static constexpr uint32_t kGenmai = Vx::hashStringConst("Grain_Genmai");
    static constexpr uint32_t kBuzukimai = Vx::hashStringConst("Grain_Buzukimai");
    static constexpr uint32_t kHakumai = Vx::hashStringConst("Grain_Hakumai");
    static constexpr uint32_t kNuka = Vx::hashStringConst("Process_Nuka");
    const uint8_t grade = std::min<uint8_t>(mMomisuri_SeimaiBuai, kPolishGradeCount - 1);
    if (grade == 0) return;
    sSpec* spec = sSpec::get();
    const cSpecTanbo* tanbo = spec ? spec->getTanbo() : nullptr;
    if (!tanbo) return;
    cSpecDb* db = spec->getDb();
    const uint32_t code = grade == 1 ? kGenmai : grade < kPolishGradeCount - 1 ? kBuzukimai : kHakumai;
    const uint32_t grains = tanbo->calcHarvestRice();
    // Skips an item the database does not know. The count is capped at 65535 before the cast, as
    // the request holds 16 bits and a larger number would wrap round to a small one.
    const auto add = [db](uint32_t item, uint32_t count) {
        const iDatabase* entry = db->getDatabase(kCategoryFood, item, true);
        if (!entry || count == 0) return;
        cSpecDb::ITEM_ADD_T request;
        request.mpDatabase = entry;
        request.mCount = static_cast<uint16_t>(std::min<uint32_t>(count, UINT16_MAX));
        db->addItem(request);
    };
    add(code, grains);
    if (grains >= kManyHarvest) {
        if (Vx::sAchieve* achieve = Vx::sAchieve::get()) {
            // The lock spans both the lookup and the unlocking, so the found entry is used only
            // while it is held.
            Vx::cScopedLock lock(*achieve);
            if (Vx::iAchieveData* data = achieve->findData(Vx::hashStringConst("ManyHarvest")))
                data->unlock();
        }
    }
    // One bran per ten grains, rounded down and then held to 3 to 30: 250 grains give 25, 20
    // grains give 2 and so 3, and 500 give 50 and so 30.
    add(kNuka, std::clamp(grains / 10, kBranMin, kBranMax));
}

// Builds the text from top to bottom in the order of the year's work. The order of the calls is
// the order on screen.
std::string cSpecTanboResult::makeDetailText() const {
    const sSpec* spec = sSpec::get();
    const cSpecTanbo* tanbo = spec ? spec->getTanbo() : nullptr;
    cDetailText out;

    const TENDENCY_T tendency = spec ? spec->getDate()->mTendencies[0] : TENDENCY_T{};
    const uint8_t rainfall =
        tendency.mRainfall < cSpecDate::kRainfallCount ? tendency.mRainfall : kRainfallStandard;
    const uint8_t swing =
        tendency.mTmpSwing < cSpecDate::kTmpSwingCount ? tendency.mTmpSwing : kTmpSwingNormal;
    out.line(
        "Result_Detail_ClimateTendency",
        {{"~Rainfall~", Vx::cResourceCsv::getResourceText(
                            kGameTextPath, std::string("Rainfall_") + kRainfallNames[rainfall])},
         {"~Temperature~", Vx::cResourceCsv::getResourceText(
                               kGameTextPath, std::string("TemperatureSwing_") + kTmpSwingNames[swing])}});
    out.blank();

    const auto onOff = [](bool on) { return soilworkText(on ? "Result_Detail_On" : "Result_Detail_Off"); };
    const bool freePlay = isFlagSet("FreePlay");
    // Tilling details appear only in free play or once this event flag is set; the seed and
    // seedling sections below wait for a flag of their own.
    if (freePlay || isFlagSet("202_Inasaku2nd_Begin")) {
        out.header(iSoilwork::TYPE_TAOKOSHI);
        out.value("Result_Detail_Taokoshi_PlowRate", std::to_string(wholeOf(mTaokoshi_PlowRate * 100.0f)));
        out.line("Result_Detail_Taokoshi_StoneErase",
                 {{"~Value~", std::to_string(mTaokoshi_StoneErase)}, {"~ValueMax~", "10"}});
        out.value("Result_Detail_Taokoshi_Motogoe", onOff(mFlag & FLAG_BASE_MANURE));
        out.blank();
    }
    if (freePlay || isFlagSet("399_Sub_Yohamon_TanemomiSenbetsu_Begin")) {
        out.header(iSoilwork::TYPE_SENBETSU);
        // Only tools 2 and 3 have a text here. The check also keeps kNoTool (255) from indexing
        // the tool names.
        if (mSenbetsu_Tool == 2 || mSenbetsu_Tool == 3) {
            out.value("Result_Detail_Senbetsu_Tool",
                      soilworkText(std::string("Result_Detail_Senbetsu_Tool_") +
                                   iSoilwork::kToolNames[mSenbetsu_Tool]));
        }
        const float rate = mSenbetsu_WeightRate;
        // NaN is replaced first because std::clamp would pass it through. Only the weight uses the
        // clamped rate; the percentage shows the raw one, so a rate of 0.5 reads "1.15 (50%)" and
        // 1.5 reads "1.30 (150%)".
        const float clamped = std::isnan(rate) ? 0.0f : std::clamp(rate, 0.0f, 1.0f);
        out.value("Result_Detail_Senbetsu_Weight",
                  Vx::formatString("%0.2f (%d%%)", 1.0 + 0.3 * static_cast<double>(clamped),
                                   wholeOf(rate * 100.0f)));
        out.blank();
        out.header(iSoilwork::TYPE_IKUBYO);
        if (mIkubyo_Tool == 4 || mIkubyo_Tool == 5) {
            out.value("Result_Detail_Ikubyo_Tool", soilworkText(std::string("Result_Detail_Ikubyo_Tool_") +
                                                                iSoilwork::kToolNames[mIkubyo_Tool]));
        }
        out.blank();
    }

    out.header(iSoilwork::TYPE_YOHA);
    // Days 0 and 1 are early, 2 is standard and 3 or more is late.
    out.value("Result_Detail_Yoha_Day", soilworkText(kYohaDayKeys[mYoha_Day <= 1   ? 0
                                                                  : mYoha_Day == 2 ? 1
                                                                                   : 2]));
    out.value("Result_Detail_Yoha_Interval",
              soilworkText(std::string("Yoha_Result_Interval_") +
                           kSpacingGradeNames[gradePlantingInterval(mYoha_Interval)]));
    out.blank();

    for (uint8_t i = 0; i < kGrowthRecordCount; ++i) {
        const GROWTH_T& record = IkuseiInfoes[i];
        const double time = record.mTotalTime;
        // A stage that was never recorded has no time, and this test turns its averages into 0
        // instead of dividing by zero.
        const bool timed = time > kTiny;
        const double sun = timed ? record.mSunlight / time : 0.0;
        // The temperature sum is divided by days, not hours: a sum of 100 over 120 hours is 100 *
        // 24 / 120 = 20.
        const double temperature = timed ? record.mTotalTemperature * 24.0 / time : 0.0;
        const double depth = timed ? record.mWaterDepth / time : 0.0;
        out.line("Result_Detail_SoilworkHead2",
                 {{"~Soilwork~",
                   soilworkText(std::string("Soilwork_") + iSoilwork::kTypeNames[iSoilwork::TYPE_IKUSEI])},
                  {"~Sub~", Vx::cResourceCsv::getResourceText(
                                kTanboTextPath, std::string("IkuseiPhase_") + kGrowthRecordNames[i])}});
        out.value("Result_Detail_Ikusei_Sunlight", std::to_string(wholeOf(sun * 100.0)));
        // Compares the plain sums, not the averages, so the class depends on the surplus gathered
        // over the whole stage.
        const float surplus = static_cast<float>(record.mTotalTemperature - record.mStandardTemperature);
        out.value("Result_Detail_Ikusei_Temperature",
                  sHud::makeValueText(static_cast<float>(temperature), 0) + " (" +
                      Vx::cResourceCsv::getResourceText(
                          kGameTextPath, std::string("TemperatureSwing_") + tmpSwingName(surplus)) +
                      ")");
        out.value("Result_Detail_Ikusei_WaterDepth",
                  std::to_string(wholeOf(depth * 100.0)) + "% (" +
                      soilworkText(depth <= 0.25 ? "Result_Detail_Ikusei_WaterDepth_Shallow"
                                                 : "Result_Detail_Ikusei_WaterDepth_Deep") +
                      ")");
        out.value("Result_Detail_Ikusei_Weed", soilworkText(scaleKey(record.mWeed)));
        out.value("Result_Detail_Ikusei_Insect", soilworkText(scaleKey(record.mInsect)));
        // Record 2 is the later tillering stage. Its drainage line is read from the crop as it
        // stands now, not from the record, and counts as done from an onset of 0.5.
        if (i == 2) {
            const double drained =
                tanbo ? tanbo->getSoil()->getIneGrow().getOnset(cSpecTanboIneState::TYPE_NAKABOSHI) : 0.0;
            out.value("Result_Detail_Ikusei_BunketsuB_Nakaboshi", onOff(drained >= 0.5));
        }
        out.blank();
    }

    out.header(iSoilwork::TYPE_SYUKAKU);
    // Days below 6 are early, 6 and 7 are middle, and 8 or more is late.
    out.value("Result_Detail_Syukaku_Day", soilworkText(kSeasonKeys[mSyukaku_Day < 6   ? 0
                                                                    : mSyukaku_Day < 8 ? 1
                                                                                       : 2]));
    out.blank();
    out.header(iSoilwork::TYPE_HASAHOSHI);
    out.value("Result_Detail_Hasahoshi_Dry", std::to_string(wholeOf(mHasahoshi_DryRate * 100.0f)));
    out.blank();
    out.header(iSoilwork::TYPE_DAKKOKU);
    out.value("Result_Detail_Dakkoku_Time", soilworkText(timeOfDayKey(mDakkoku_Time)));
    out.blank();
    out.header(iSoilwork::TYPE_MOMISURI);
    out.value("Result_Detail_Momisuri_Time", soilworkText(timeOfDayKey(mMomisuri_Time)));
    // Capped as in storeGrain, so that the text and the stored item agree on the grade.
    const uint8_t grade = std::min<uint8_t>(mMomisuri_SeimaiBuai, kPolishGradeCount - 1);
    out.value("Result_Detail_Momisuri_SeimaiBuai",
              soilworkText(std::string("Momisuri_SeimaiBuai_") + kPolishGradeNames[grade]));
    return out.mText;
}

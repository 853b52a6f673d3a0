/*
 * Creates the steps of the rice year, carries their shared life cycle and timing, and closes the
 * year when its last deadline passes. A step starts in kStateCreated, the shared update moves it
 * to kStateRunning, and isFinished reports it done either by state or by deadline, setting
 * mbTimeOut in the second case. markBeginTime has to run before recordFinish, which adds the work
 * hours to mBeginTime to find the end. Clock, paddy, events and season result are all reached
 * through sSpec.
 */
#include "farming/iSoilwork.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

#include "character/tYoruneFarm.h"
#include "farming/cSoilworkDakkoku.h"
#include "farming/cSoilworkHasagake.h"
#include "farming/cSoilworkHasahoshi.h"
#include "farming/cSoilworkIkubyo.h"
#include "farming/cSoilworkIkusei.h"
#include "farming/cSoilworkMomisuri.h"
#include "farming/cSoilworkNone.h"
#include "farming/cSoilworkSenbetsu.h"
#include "farming/cSoilworkSyukaku.h"
#include "farming/cSoilworkTaokoshi.h"
#include "farming/cSoilworkYoha.h"
#include "farming/cSpecTanbo.h"
#include "file/cResourceCsv.h"
#include "graphics/sPrint.h"
#include "items/cSpecDb.h"
#include "sound/sAudio.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"
#include "village/cSpecNpc.h"

const char* const iSoilwork::kTypeNames[TYPE_COUNT] = {
    "None",    "Taokoshi", "Senbetsu",  "Ikubyo",  "Yoha",     "Ikusei",
    "Syukaku", "Hasagake", "Hasahoshi", "Dakkoku", "Momisuri",
};
const char* const iSoilwork::kToolNames[kToolCount] = {
    "None",      "Manga",     "DoroTsubo",         "ShioTsubo", "Atsumaki", "Usumaki",
    "Kokibashi", "Senbakoki", "AshibumiDakkokuki", "KineUsu",   "KaraUsu",  "Suisha",
};

namespace {

constexpr const char* kSoilworkTextPath = "Text/Tanbo/Soilwork.csvtxt";
constexpr const char* kNameTextPath = "Text/CharacterName.csvtxt";
constexpr uint8_t kCategoryItem = 0;
constexpr uint32_t kSeedlingCode = Vx::hashStringConst("Nae");
constexpr uint16_t kSoundSystem = 839;
// The last hour of the calendar: the end of year GAMEDATE_T::kMaxYear.
constexpr double kLastGameHour = (GAMEDATE_T::kMaxYear + 1.0) * GAMEDATE_T::kHoursPerYear;
constexpr const char* const kSeasonNames[GAMEDATE_T::kSeasonsPerYear] = {"Spring", "Summer", "Autumn",
                                                                         "Winter"};

// Guards gCreateHook, which setCreateHook replaces and create copies.
std::mutex gHookMutex;
iSoilwork::CREATE_HOOK gCreateHook;

double currentGameHours() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getDate()->getGameHours() : 0.0;
}

bool isRiceYearBegun(const cSpecEvent& event) {
    return event.getFlagByName("FreePlay") || event.getFlagByName("103_Inasaku_Begin");
}

}  // namespace

iSoilwork* iSoilwork::create(uint8_t type, cSpecTanboSoil* soil) {
    CREATE_HOOK hook;
    {
        // The hook is copied under the lock and called after its release, so a hook that itself
        // calls create or setCreateHook does not deadlock.
        std::lock_guard lock(gHookMutex);
        hook = gCreateHook;
    }
    iSoilwork* step = hook ? hook(type, soil) : nullptr;
    if (!step) {
        switch (type) {
            case TYPE_NONE:
                step = new cSoilworkNone(soil);
                break;
            case TYPE_TAOKOSHI:
                step = new cSoilworkTaokoshi(soil);
                break;
            case TYPE_SENBETSU:
                step = new cSoilworkSenbetsu(soil);
                break;
            case TYPE_IKUBYO:
                step = new cSoilworkIkubyo(soil);
                break;
            case TYPE_YOHA:
                step = new cSoilworkYoha(soil);
                break;
            case TYPE_IKUSEI:
                step = new cSoilworkIkusei(soil);
                break;
            case TYPE_SYUKAKU:
                step = new cSoilworkSyukaku(soil);
                break;
            case TYPE_HASAGAKE:
                step = new cSoilworkHasagake(soil);
                break;
            case TYPE_HASAHOSHI:
                step = new cSoilworkHasahoshi(soil);
                break;
            case TYPE_DAKKOKU:
                step = new cSoilworkDakkoku(soil);
                break;
            case TYPE_MOMISURI:
                step = new cSoilworkMomisuri(soil);
                break;
            default:
                return nullptr;
        }
    }
    // These fields are set for a hook's step too, overwriting whatever the hook left in them.
    // initialize comes last so that a step can change these start values, and it runs after
    // construction so that the derived class's version is called.
    step->mState = kStateCreated;
    step->mTool = 0;
    step->mBeginTime = 0.0f;
    step->mbTimeOut = 0;
    step->mpSoil = soil;
    step->initialize();
    return step;
}

void iSoilwork::setCreateHook(CREATE_HOOK hook) {
    std::lock_guard lock(gHookMutex);
    gCreateHook = std::move(hook);
}

// An index from kDeadlineCount up, kNoDeadline included, gives -1, which the callers read as no
// deadline.
float iSoilwork::getDeadline() const {
    const uint8_t index = getDeadlineIndex();
    return index < kDeadlineCount ? cSpecTanbo::getDeadline(index) : -1.0f;
}

// Asking has a side effect: a passed deadline sets mbTimeOut. The deadline is tested before the
// state, so a step that has already reached kStateFinished is still marked timed out when its hour
// has come. Outside a game process the state alone decides.
bool iSoilwork::isFinished() {
    if (sSpec::getWorld().hasGameProcess()) {
        const float deadline = getDeadline();
        if (deadline >= 0.0f && currentGameHours() >= static_cast<double>(deadline)) {
            mbTimeOut = 1;
            return true;
        }
    }
    return mState >= kStateFinished;
}

void iSoilwork::update() {
    // Only a created step moves on, so one that is already finished is not put back to running.
    if (mState == kStateCreated) mState = kStateRunning;
}

void iSoilwork::warnDeadline() const {
    iSpecWorld& world = sSpec::getWorld();
    const sSpec* spec = sSpec::get();
    if (!spec || !world.hasGameProcess()) return;
    if (spec->getTanbo()->mbNoticeMute) return;
    // Without the new-day flag the message would be posted again on every call during the last
    // day.
    if (!(spec->getDate()->mFlags & cSpecDate::FLAG_NEW_DAY)) return;
    if (!isRiceYearBegun(*spec->getEvent())) return;
    const float deadline = getDeadline();
    if (deadline < 0.0f) return;
    // With a deadline at hour 2400 this passes from hour 2376 on, exactly 24 hours ahead included.
    const double ahead = static_cast<double>(deadline) - currentGameHours();
    if (ahead > 24.0) return;
    const uint8_t type = getType();
    // Several steps share a key: the two from TYPE_IKUBYO to TYPE_YOHA use one, the six from
    // TYPE_IKUSEI to TYPE_MOMISURI another. TYPE_NONE has none and posts nothing.
    const char* key = type == TYPE_TAOKOSHI                          ? "Limit_Warning_Taokoshi"
                      : type == TYPE_SENBETSU                        ? "Limit_Warning_Senbetsu"
                      : type == TYPE_IKUBYO || type == TYPE_YOHA     ? "Limit_Warning_Yoha"
                      : type >= TYPE_IKUSEI && type <= TYPE_MOMISURI ? "Limit_Warning_Seimai"
                                                                     : nullptr;
    if (!key) return;
    std::string text = Vx::cResourceCsv::getResourceText(kSoilworkTextPath, key);
    insertHelperName(text);
    world.addSystemMessage(text);
}

void iSoilwork::insertHelperName(std::string& text) {
    const sSpec* spec = sSpec::get();
    // This default also stands when there is no sSpec to ask.
    const char* name = "Zuro";
    if (spec) {
        const cSpecNpc& npc = *spec->getNpc();
        // A family member helps while free and not away on an errand.
        const auto helps = [&npc](uint8_t villager) {
            return npc.checkQuestMembers(static_cast<uint16_t>(1u << villager), 0) &&
                   !npc.mPeoples[villager].mpWork;
        };
        // The order of the tests is the priority: once the story flag is set, villagers 2, 1, 3
        // and 4 are not considered even when free.
        if (helps(0)) {
            name = "Yohamon";
        } else if (spec->getEvent()->getFlagByName("305_Kappa_TanboHelp")) {
            name = "Dorad";
        } else if (helps(2)) {
            name = "Duvad";
        } else if (helps(1)) {
            name = "Dudavi";
        } else if (helps(3)) {
            name = "Dud";
        } else if (helps(4)) {
            name = "Diveriv";
        }
    }
    // The name chosen above is a key into the character name text; the message receives the text
    // found there.
    Vx::replaceFirst(text, "~Character~", Vx::cResourceCsv::getResourceText(kNameTextPath, name));
}

void iSoilwork::recordFinish() {
    sSpec* spec = sSpec::get();
    if (!spec) return;
    const double end = static_cast<double>(mBeginTime) + getWorkHours();
    // Work that is already over by the clock leaves the pending step as it was. A step begun at
    // hour 100 with 12 work hours is recorded at hour 105 with end 112, but not at hour 112 or
    // later.
    if (!(end > spec->getDate()->getGameHours())) return;
    cSpecTanboResult* result = spec->getTanbo()->getResult();
    const uint8_t type = getType();
    result->mPendingType = type;
    result->mPendingEndTime = static_cast<float>(end);
    // The bound on type keeps the shift inside the 32 bits of 1u; a longer shift would be
    // undefined.
    if (type < 32 && (result->mTimeSkipMask & (1u << type))) result->skipTime(type);
}

void iSoilwork::markBeginTime() {
    // The first begin hour stands, including one restored by readBackup, so repeated calls change
    // nothing.
    if (hasBegun()) return;
    const sSpec* spec = sSpec::get();
    if (!spec) return;
    const cSpecDate& date = *spec->getDate();
    // A fast-forward started at hour 100 with 3.5 hours gone by gives 103.5.
    mBeginTime =
        date.isSkipping() ? date.mSkipStart + date.mSkip.mCurrent : static_cast<float>(date.getGameHours());
}

// A progress of 0.75 stores a skip fraction of 0.25. A step that returns kNoSkipPenalty fails the
// index bound, so nothing is stored and the caller still gets the progress.
float iSoilwork::recordSkipPenalty() {
    const float progress = getProgress();
    const uint8_t index = getSkipPenaltyIndex();
    sSpec* spec = sSpec::get();
    if (spec && index < cSpecTanboResult::kSkipPenaltyCount)
        spec->getTanbo()->getResult()->SkipPenalty[index] = 1.0f - progress;
    return progress;
}

void iSoilwork::writeBackup(SOILWORK_RECORD_T& record) const {
    record.mSoilwork = getType();
    record.mTool = mTool;
    record.mBeginTime = mBeginTime;
}

void iSoilwork::readBackup(const SOILWORK_RECORD_T& record) {
    // The tool is taken before the begin hour is checked, so a record with a rejected hour still
    // restores its tool.
    if (record.mTool != kKeepTool) mTool = record.mTool;
    // The range test below is a negated "inside" test because comparisons with NaN are false: NaN
    // is rejected along with hours outside the range.
    const double begin = record.mBeginTime;
    // A damaged save's hour would send the debug print past its season names and the clock's
    // skip to no end.
    if (!(begin >= 0.0 && begin <= kLastGameHour)) {
        VX_WARNING("iSoilwork::readBackup: BeginTime out of range (%u %g)", static_cast<unsigned>(getType()),
                   begin);
        mBeginTime = 0.0f;
        return;
    }
    mBeginTime = record.mBeginTime;
}

void iSoilwork::debugPrint() const {
    Vx::sPrint* print = Vx::sPrint::get();
    if (!print) return;
    const uint8_t type = getType();
    print->print("[Soilwork - %s]\n", type < TYPE_COUNT ? kTypeNames[type] : "?");
    if (!hasBegun()) {
        print->print("BeginTime : None\n");
    } else {
        // Kept within the calendar, as a save's hours are.
        const double hours = std::min(static_cast<double>(mBeginTime), kLastGameHour);
        // A year is 12 days, or 288 hours. Hour 300.5 gives year 1 with 12.5 hours left, so day 0
        // at 12:30, printed as 1/Spring/0/12:30.
        const int32_t year = static_cast<int32_t>(hours / 24.0 / 12.0);
        const double ofYear = hours - year * static_cast<double>(GAMEDATE_T::kHoursPerYear);
        // Clamped so that an hour at the very end of a year (rounding) names its last day.
        const int32_t day = std::clamp(static_cast<int32_t>(ofYear / 24.0), 0, GAMEDATE_T::kDaysPerYear - 1);
        const double ofDay = std::max(0.0, ofYear - day * 24.0);
        const int32_t hour = static_cast<int32_t>(ofDay);
        const int32_t minutes = static_cast<int32_t>((ofDay - hour) * 60.0);
        print->print("BeginTime : %d/%s/%d/%02d:%02d\n", year, kSeasonNames[day / GAMEDATE_T::kDaysPerSeason],
                     day % GAMEDATE_T::kDaysPerSeason, hour, minutes);
    }
    print->print("Step      : %d\n", mState);
    // Tool 0 prints no line, and the total leaves it out: tool 3 shows as 3/11.
    if (mTool >= 1 && mTool < kToolCount)
        print->print("Tool      : %d/%d %s\n", mTool, kToolCount - 1, kToolNames[mTool]);
}

// The shared update runs first, so the state advances even when no heroine is found; in that case
// both timers and mSpot keep their values.
void iSoilworkPlayer::update() {
    iSoilwork::update();
    const float dt = hitStop_getTimeScale();
    const tYoruneFarm* heroine = tYoruneFarm::findFarmHeroine();
    if (!heroine) return;
    // Time at the spot builds up only while she stays; one frame at another spot starts it again
    // from 0.
    if (isAtSpot(*heroine)) {
        mSpotTime += dt;
    } else {
        mSpotTime = 0.0f;
    }
    // The unsettled time also grows while she stands at a new spot, until mSpotTime reaches
    // kSettleTime. With a dt of 1 and mSpotTime starting from 0, the 90th frame at the spot clears
    // it.
    if (mSpotTime < kSettleTime) {
        mUnsettledTime += dt;
    } else {
        mUnsettledTime = 0.0f;
    }
    // Stored last, because isAtSpot compares with the spot of the previous update; stored earlier,
    // she would seem never to move.
    mSpot = heroine->mWorkPosition;
}

bool iSoilworkPlayer::isAtSpot(const tYoruneFarm& heroine) const {
    return heroine.mWorkPosition == mSpot;
}

// Index 1 acts for TYPE_IKUBYO alone and leaves the year running. Index 2 closes the year whatever
// the type, and other indexes do nothing. Since index 2 empties the step list, no caller may be
// walking that list or hold on to a step across this call.
void onSoilworkDeadline(uint8_t type, uint8_t index) {
    sSpec* spec = sSpec::get();
    if (!spec) return;
    cSpecTanbo* tanbo = spec->getTanbo();
    cSpecTanboSoil* soil = tanbo->getSoil();
    if (index == 1) {
        if (type != iSoilwork::TYPE_IKUBYO) return;
        // The seedbed goes and its seedlings reach the inventory.
        soil->Inakabus.clear();
        soil->refreshInakabuCount();
        cSpecDb* db = spec->getDb();
        const iDatabase* seedling = db->getDatabase(kCategoryItem, kSeedlingCode, true);
        // With no seedling entry in the database or a count of 0 nothing is added, though the
        // seedbed is already cleared.
        if (seedling && tanbo->mNaeSourceCount > 0) {
            cSpecDb::ITEM_ADD_T request;
            request.mpDatabase = seedling;
            request.mCount = tanbo->mNaeSourceCount;
            db->addItem(request);
        }
        return;
    }
    if (index != 2) return;
    // Muted notices skip more than the message: grain, harvest and harvest count are left alone
    // too, and just the reset below takes place.
    if (!tanbo->mbNoticeMute) {
        cSpecTanboResult* result = tanbo->getResult();
        // Raised to at least 1 before the grain is stored; a higher value is kept.
        if (result->mMomisuri_SeimaiBuai < 1) result->mMomisuri_SeimaiBuai = 1;
        result->storeGrain();
        if (sAudio* audio = sAudio::get()) audio->play(0, kSoundSystem);
        tanbo->applyHarvest();
        // The count stops at 65535, where the 16-bit value would otherwise wrap to 0.
        if (tanbo->mHarvestCount < 0xFFFF)
            tanbo->setHarvestCount(static_cast<uint16_t>(tanbo->mHarvestCount + 1));
        iSpecWorld& world = sSpec::getWorld();
        if (world.hasGameProcess()) {
            std::string text = Vx::cResourceCsv::getResourceText(kSoilworkTextPath, "Limit_Timeup");
            iSoilwork::insertHelperName(text);
            world.addSystemMessage(text);
        }
    }
    soil->resetYear();
    // The old steps have to go before the waiting step is added, or it would be cleared with them.
    tanbo->clearSoilworks();
    tanbo->mCurrentSoilwork = 0;
    tanbo->addSoilwork(iSoilwork::TYPE_NONE);
    cSpecTanbo::removeSeedlings();
}

/*
 * Owns the parts of the paddy and drives them through the rice year. update() runs the live steps,
 * evaluates and removes the finished ones, hands a missed deadline on, creates the queued steps
 * and only then advances water, soil and manure. The step list and the queue are shared with other
 * threads under mMutex, which is recursive, so a step may call back into the paddy. setup() has to
 * run before the level functions mean anything, since they read the static table it loads and give
 * 0 while that is empty.
 */
#include "farming/cSpecTanbo.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "character/sCharacter.h"
#include "character/tPlayer.h"
#include "farming/cSwPrmGrow.h"
#include "farming/cSwPrmGrowBuff.h"
#include "farming/cSwPrmLive.h"
#include "farming/cSwPrmState.h"
#include "farming/cSwPrmVarious.h"
#include "file/cJsonUtil.h"
#include "file/sFile.h"
#include "items/cSpecDb.h"
#include "stage/sBg.h"
#include "stage/tBgHomeOut.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/sLogger.h"

std::vector<cSpecTanbo::LEVEL_T> cSpecTanbo::sLevelTable;
std::vector<uint32_t> cSpecTanbo::sLiveCodes;
std::vector<uint32_t> cSpecTanbo::sStateCodes;
// Negative means switched off, so no deadline applies until setDeadlines() has run.
float cSpecTanbo::sDeadlines[kDeadlineCount] = {-1.0f, -1.0f, -1.0f};

// These strings are hashed into the codes with a prefix, and the codes keep this order, so
// changing a spelling or a position changes what the codes match.
const char* const cSpecTanbo::kLiveNames[kLiveCount] = {
    "Tanishi", "Kumo",     "Kaeru",    "Inetsutomushi", "Kamemushi", "Unka",
    "Inago",   "Aomidoro", "Tainubie", "Konagi",        "Kuroguwai", "Mizugayatsuri",
};
const char* const cSpecTanbo::kStateNames[kStateCount] = {
    "Nakaboshi",  "Tochou", "Desukumi",    "Toufuku", "Engai",     "KouonShogai", "KajyoSeiiku", "Shiratamai",
    "Douwaremai", "Imochi", "Shimahagare", "Susu",    "Tsubogare", "Hantenmai",   "Bakanae",
};

namespace {

constexpr uint8_t kWorkSeedSelection = 2;
constexpr uint8_t kCategoryItem = 0;
constexpr uint32_t kSeedlingCode = Vx::hashStringConst("Nae");
// The season deadlines: the start of spring's second day, summer's second day and
// winter's third day.
constexpr int32_t kDeadlineDates[cSpecTanbo::kDeadlineCount][2] = {{0, 1}, {1, 1}, {3, 2}};

}  // namespace

cSpecTanbo::cSpecTanbo() {
    mpSoil = std::make_unique<cSpecTanboSoil>();
    mpWater = std::make_unique<cSpecTanboWater>();
    mpManure = std::make_unique<cSpecTanboManure>();
    StatusIne = std::make_unique<cSpecTanboIne>();
    Result = std::make_unique<cSpecTanboResult>();
    // Each slot must hold exactly the class its kind names, because the typed getters cast without
    // a check.
    mpParameters[iSoilworkParameter::KIND_VARIOUS] = std::make_unique<cSwPrmVarious>();
    mpParameters[iSoilworkParameter::KIND_GROW] = std::make_unique<cSwPrmGrow>();
    mpParameters[iSoilworkParameter::KIND_GROW_BUFF] = std::make_unique<cSwPrmGrowBuff>();
    mpParameters[iSoilworkParameter::KIND_LIVE] = std::make_unique<cSwPrmLive>();
    mpParameters[iSoilworkParameter::KIND_STATE] = std::make_unique<cSwPrmState>();
    mpSoil->resetYear();
    clearSoilworks();
    mCurrentSoilwork = 0;
    mPrevSoilwork = 0;
    // Needs the soil built above, since every step is created with a pointer to it.
    addSoilwork(iSoilwork::TYPE_NONE);
    removeSeedlings();
}

// The steps hold a plain pointer to the soil, so they are deleted while all parts still exist.
cSpecTanbo::~cSpecTanbo() {
    clearSoilworks();
}

// The unchecked static_cast relies on the constructor's slot assignment; the same goes for the
// four getters below.
cSwPrmVarious& cSpecTanbo::getVarious() const {
    return static_cast<cSwPrmVarious&>(*mpParameters[iSoilworkParameter::KIND_VARIOUS]);
}
cSwPrmGrow& cSpecTanbo::getGrow() const {
    return static_cast<cSwPrmGrow&>(*mpParameters[iSoilworkParameter::KIND_GROW]);
}
cSwPrmGrowBuff& cSpecTanbo::getGrowBuff() const {
    return static_cast<cSwPrmGrowBuff&>(*mpParameters[iSoilworkParameter::KIND_GROW_BUFF]);
}
cSwPrmLive& cSpecTanbo::getLive() const {
    return static_cast<cSwPrmLive&>(*mpParameters[iSoilworkParameter::KIND_LIVE]);
}
cSwPrmState& cSpecTanbo::getState() const {
    return static_cast<cSwPrmState&>(*mpParameters[iSoilworkParameter::KIND_STATE]);
}

// The order matters: the level table gives the nutrient need, the loaded tuning tables give the
// capacity factor, and the starting nutrients at the end need both. The codes have to exist before
// the buff table receives them.
void cSpecTanbo::setup() {
    setupLevelTable();
    setupLiveCodes();
    // An empty level table leaves no nutrient need.
    mNeedNutorient = sLevelTable.empty() ? 0.0f : sLevelTable[0].mNutorient;
    std::fill(std::begin(SoilworkXp), std::end(SoilworkXp), 0.0f);
    setDeadlines();
    for (const auto& table : mpParameters) table->load();
    getGrowBuff().setCodes(sLiveCodes, sStateCodes);
    StatusIne->applyToCharacter();
    const double half = static_cast<double>(getNutorientCapacity()) * 0.5;
    for (double& nutorient : mpSoil->Nutorient)
        nutorient = std::clamp(half, 0.0, cSpecTanboSoil::kNutorientMax);
}

void cSpecTanbo::setupLiveCodes() {
    // The lists are shared by every paddy, so they are emptied first; a second setup would
    // otherwise append the codes again.
    sLiveCodes.clear();
    sStateCodes.clear();
    for (const char* name : kLiveNames) sLiveCodes.push_back(Vx::hashString(std::string("Live_") + name));
    for (const char* name : kStateNames) sStateCodes.push_back(Vx::hashString(std::string("State_") + name));
}

void cSpecTanbo::setupLevelTable() {
    static constexpr const char* kPath = "Param/Game/XpTable.json";
    const Vx::cJsonUtil held(kPath);
    Vx::cResourceJson* json = held.getJson();
    // A file that cannot be found keeps the rows loaded earlier, whereas one without a proper
    // LevelData array leaves the table empty.
    if (!json) {
        VX_WARNING("cSpecTanbo::setupLevelTable: Resource Not Found %s", kPath);
        return;
    }
    sLevelTable.clear();
    const picojson::value& root = json->getRoot();
    const picojson::value* list =
        root.is<picojson::object>() ? Vx::jsonFind(root.get<picojson::object>(), "LevelData") : nullptr;
    if (!list || !list->is<picojson::array>()) {
        VX_WARNING("cSpecTanbo::setupLevelTable: LevelData is not an array (%s)", kPath);
    } else {
        for (const picojson::value& element : list->get<picojson::array>()) {
            if (!element.is<picojson::object>()) {
                VX_WARNING("cSpecTanbo::setupLevelTable: LevelData holds a value that is not an object");
                continue;
            }
            const picojson::object& object = element.get<picojson::object>();
            LEVEL_T level;
            int32_t parameter = 0;
            Vx::jsonGetS32(parameter, object, "mParameter");
            level.mParameter = static_cast<uint16_t>(parameter);
            Vx::jsonGetFloat(level.mEnemyAttack, object, "mEnemyAttack");
            Vx::jsonGetFloat(level.mNutorient, object, "mNutorient");
            // Rows keep the order of the file. calcIneLevel() stops at the first row above the
            // crop's quality, so mParameter has to rise from row to row.
            sLevelTable.push_back(level);
        }
    }
    if (sLevelTable.empty()) VX_WARNING("cSpecTanbo::setupLevelTable: No level rows in %s", kPath);
}

void cSpecTanbo::setHarvestCount(uint16_t count) {
    mHarvestCount = count;
    // A count of 0 is stored but sets no story flag.
    if (count == 0) return;
    sSpec* spec = sSpec::get();
    if (!spec) return;
    cSpecEvent* event = spec->getEvent();
    if (!event->getFlagByName("FreePlay")) event->setFlagByName("201_InasakuComplete", true);
}

uint16_t cSpecTanbo::getTanboCount(uint16_t travelPoints) const {
    const sSpec* spec = sSpec::get();
    const cSpecEvent* event = spec ? spec->getEvent() : nullptr;
    uint32_t n = travelPoints;
    if (n == kCountNow) n = event ? event->countTravelProgress().mReached : 0u;
    // The test for more than 20 also keeps the unsigned subtraction from wrapping. The division
    // drops the remainder before the multiplication: 45 points give 25 / 10 = 2 and so 10 extra.
    const uint32_t extra = n > 20 ? (n - 20) / 10 * 5 : 0u;
    // Starts as no limit, which is what free play keeps. Otherwise the extra is 0 until the first
    // flag is set and at most 15 until the second; a missing event state counts as the earliest
    // stage.
    uint32_t cap = UINT32_MAX;
    if (!event || !event->getFlagByName("FreePlay")) {
        if (!event || !event->getFlagByName("203_Yohauta_End")) {
            cap = 0;
        } else if (!event->getFlagByName("305_Kappa_TanboHelp")) {
            cap = 15;
        }
    }
    // The limit of 50 covers base and extra together: a base of 1 with 60 extra gives 50.
    return static_cast<uint16_t>(std::min<uint32_t>(50u, mTanboCountBase + std::min(cap, extra)));
}

// The list owns the step; the returned pointer is good only until update() or clearSoilworks()
// removes it.
iSoilwork* cSpecTanbo::addSoilwork(uint8_t type) {
    std::lock_guard lock(mMutex);
    iSoilwork* step = iSoilwork::create(type, mpSoil.get());
    if (step) Soilworks.emplace_back(step);
    return step;
}

iSoilwork* cSpecTanbo::getSoilwork(uint8_t type) const {
    std::lock_guard lock(mMutex);
    for (const auto& step : Soilworks) {
        if (step->getType() == type) return step.get();
    }
    return nullptr;
}

bool cSpecTanbo::isLiveSoilwork(const void* step) const {
    std::lock_guard lock(mMutex);
    for (const auto& live : Soilworks) {
        if (live.get() == step) return step != nullptr;
    }
    return false;
}

void cSpecTanbo::clearSoilworks() {
    // The steps are swapped out under the lock but destroyed when this local goes out of scope, so
    // their destructors run after this function has released it.
    std::vector<std::unique_ptr<iSoilwork>> steps;
    {
        std::lock_guard lock(mMutex);
        steps.swap(Soilworks);
    }
    mSuishaBeginTime = 0.0f;
}

void cSpecTanbo::requestSoilwork(uint8_t type) {
    std::lock_guard lock(mMutex);
    // Requests are not merged: a type queued twice is created twice.
    mPendingSoilworks.push_back(type);
}

size_t cSpecTanbo::getSoilworkCount() const {
    std::lock_guard lock(mMutex);
    return Soilworks.size();
}

void cSpecTanbo::update() {
    // The walk runs over the steps live at its start; only their removal takes the lock, so
    // that a lookup on a job thread never sees the list change under it.
    // The walk's list keeps its storage from frame to frame.
    std::vector<iSoilwork*>& steps = mWalk;
    {
        std::lock_guard lock(mMutex);
        steps.clear();
        for (const auto& step : Soilworks) steps.push_back(step.get());
    }
    int32_t deadlineIndex = -1;
    uint8_t deadlineType = 0;
    for (iSoilwork* step : steps) {
        step->update();
        if (!step->isFinished()) {
            step->warnDeadline();
            continue;
        }
        const bool timedOut = step->mbTimeOut != 0;
        if (timedOut) {
            deadlineType = step->getType();
            // The highest index among the timed-out steps wins, while deadlineType keeps the last
            // one that timed out.
            deadlineIndex = std::max<int32_t>(deadlineIndex, step->getDeadlineIndex());
        }
        // Once one step has timed out, each finished step from there on in this walk is told as
        // well, even one that ended by itself.
        if (deadlineIndex >= 0) step->onDeadline();
        // A step cut off by the last deadline, index 2, is dropped without evaluation. Planting
        // has index 1, so it is still evaluated after a timeout.
        if (!(timedOut && step->getDeadlineIndex() >= 2)) step->evaluate();
        // Takes the step out of the list under the lock and deletes it at the end of the pass,
        // after the lock is released.
        std::unique_ptr<iSoilwork> finished;
        {
            std::lock_guard lock(mMutex);
            const auto it = std::find_if(Soilworks.begin(), Soilworks.end(),
                                         [step](const auto& live) { return live.get() == step; });
            // The step may already be gone when its evaluation cleared the list.
            if (it != Soilworks.end()) {
                finished = std::move(*it);
                Soilworks.erase(it);
            }
        }
        // The step was removed during its own callbacks, so the other pointers in the walk may be
        // dead too and must not be followed.
        if (!finished) break;
    }
    if (deadlineIndex >= 0) onSoilworkDeadline(deadlineType, static_cast<uint8_t>(deadlineIndex));

    std::vector<uint8_t> pending;
    {
        std::lock_guard lock(mMutex);
        // Swapping empties the queue in one go, so a type requested while these are being created
        // waits for the next update.
        pending.swap(mPendingSoilworks);
    }
    for (uint8_t type : pending) addSoilwork(type);

    mPrevSoilwork = mCurrentSoilwork;
    // Starts at 255 so that any real type is smaller; if no step is live it stays there and
    // becomes 0 below.
    uint8_t current = kNoSoilwork;
    size_t live = 0;
    {
        std::lock_guard lock(mMutex);
        live = Soilworks.size();
        for (const auto& step : Soilworks) current = std::min(current, step->getType());
    }
    // The two steps can be live together, and the smallest type would always win. While the player
    // is at the seed selection work, that step is reported instead.
    if (live >= 2 && current == iSoilwork::TYPE_TAOKOSHI && getSoilwork(iSoilwork::TYPE_SENBETSU)) {
        const sCharacter* characters = sCharacter::get();
        const auto* player = characters ? dynamic_cast<const tPlayer*>(characters->getPlayer()) : nullptr;
        if (player && player->mAct == kWorkSeedSelection) current = iSoilwork::TYPE_SENBETSU;
    }
    mCurrentSoilwork = current > iSoilwork::TYPE_MOMISURI ? 0 : current;

    // These follow the steps, so whatever a step changed this frame is already in place for them.
    mpWater->update();
    mpSoil->update();
    mpManure->update();
}

void cSpecTanbo::setDeadlines() {
    const sSpec* spec = sSpec::get();
    const GAMEDATE_T date = spec ? spec->getDate()->mDate : GAMEDATE_T{};
    int32_t year = date.mYear;
    // Winter's third day is the year's last and the day of the last deadline, so from then on the
    // next year's dates are used.
    if (date.mMonth == 3 && date.mDay == 2) ++year;
    for (uint8_t i = 0; i < kDeadlineCount; ++i) {
        // Days counted from the start of year 0, with four seasons of three days. In year 2 the
        // deadlines fall on days 25, 28 and 35, that is 600, 672 and 840 hours.
        const int32_t days = (year * 4 + kDeadlineDates[i][0]) * 3 + kDeadlineDates[i][1];
        sDeadlines[i] = static_cast<float>(days) * 24.0f;
    }
    mSuishaBeginTime = 0.0f;
    // Clears the season's result as a side effect, so a caller that wants to keep or restore one
    // must fill it in after this call.
    Result->reset();
}

void cSpecTanbo::reset(bool addWaitingStep) {
    mpSoil->resetYear();
    clearSoilworks();
    mCurrentSoilwork = 0;
    mPrevSoilwork = 0;
    if (addWaitingStep) addSoilwork(iSoilwork::TYPE_NONE);
    removeSeedlings();
}

tBgHomeOut* cSpecTanbo::getShownPaddyStage() {
    const sBg* bg = sBg::get();
    // Null without a stage manager as well, so callers have to check it.
    return bg ? tBgHomeOut::asHomeOut(bg->getCurrentTask()) : nullptr;
}

void cSpecTanbo::removeSeedlings() {
    sSpec* spec = sSpec::get();
    cSpecDb* db = spec ? spec->getDb() : nullptr;
    // Databases not set up yet know no seedling.
    const iDatabase* seedling = db ? db->getDatabase(kCategoryItem, kSeedlingCode, true) : nullptr;
    if (!seedling) return;
    // One stack normally; every stack goes, each removal shortening the inventory.
    for (size_t guard = db->getItemSize(); guard > 0; --guard) {
        // The index is looked up afresh each time because a removal shifts the items behind it.
        // The guard allows no more passes than there were items at the start, so the loop ends
        // even if a removal has no effect.
        const int32_t index = db->findItemIndex(seedling);
        if (index < 0) break;
        db->removeItem(index, 0, false);
    }
}

uint8_t cSpecTanbo::getAssistFlags() const {
    // The sources add up: fixed nutrients in the second rice year give 0x02 | 0x04 = 0x06. Without
    // a game state the paddy counts as not in free play.
    uint8_t flags = 0;
    if (mbAssist) flags |= 0x06;
    if (mpSoil->mbFixedNutorient) flags |= 0x02;
    const sSpec* spec = sSpec::get();
    const bool freePlay = spec && spec->getEvent()->getFlagByName("FreePlay");
    if (!freePlay) {
        if (mHarvestCount == 0) flags |= 0x07;
        if (mHarvestCount == 1) flags |= 0x04;
    }
    return flags;
}

float cSpecTanbo::getNutorientCapacity() const {
    // Becomes 0 when the need is 0, as after a setup with an empty level table.
    return getVarious().getFloat(Vx::hashStringConst("Soil_Nutorient_Capacity")) * mNeedNutorient;
}

float cSpecTanbo::interpolateLevel(uint32_t levelTenths, float (*column)(const LEVEL_T&)) {
    if (sLevelTable.empty()) return 0.0f;
    const size_t last = sLevelTable.size() - 1;
    // Row 0 stands for level 1. Tenths of 25 give whole 2 and fraction 0.5, so the result lies
    // halfway between rows 1 and 2. Below 10 both rows are row 0, and past the end both are the
    // last row, so the value stays flat there.
    const uint32_t whole = levelTenths / 10;
    const float fraction = static_cast<float>(levelTenths % 10) * 0.1f;
    // The row below is whole - 1 (row 0 for level 0), the row above whole; both stay within
    // the table.
    const size_t lower = whole == 0 ? 0 : std::min<size_t>(whole - 1, last);
    const size_t upper = std::min<size_t>(whole, last);
    const float low = column(sLevelTable[lower]);
    return low + (column(sLevelTable[upper]) - low) * fraction;
}

float cSpecTanbo::getLevelNutorient(uint32_t levelTenths) {
    return interpolateLevel(levelTenths, [](const LEVEL_T& row) { return row.mNutorient; });
}

float cSpecTanbo::getLevelParameter(uint16_t levelTenths) {
    return interpolateLevel(levelTenths,
                            [](const LEVEL_T& row) { return static_cast<float>(row.mParameter) * 0.1f; });
}

float cSpecTanbo::calcIneLevel(const cSpecTanboIne& crop, float* outNutorient) {
    if (outNutorient) *outNutorient = 0.0f;
    if (sLevelTable.empty()) return 0.0f;
    float mean = crop.getMeanQuality();
    // Converting a negative or NaN mean to an unsigned number is undefined: such a crop
    // (from a damaged save) has no quality.
    if (!(mean >= 0.0f)) mean = 0.0f;
    // The bound is the largest float below 2 to the 32nd, which keeps the conversion in range for
    // huge means.
    const uint32_t whole = mean < 4294967040.0f ? static_cast<uint32_t>(mean) : UINT32_MAX;
    const size_t count = sLevelTable.size();
    size_t i = 0;
    while (i < count && !(whole < sLevelTable[i].mParameter)) ++i;
    // The loop leaves i at the first row whose mParameter exceeds the quality, so 0 means the crop
    // is below the whole table.
    if (i == 0) {
        if (outNutorient) *outNutorient = sLevelTable[0].mNutorient;
        return 0.0f;
    }
    // No row lies above the quality, so the level stops at the last index instead of being
    // extrapolated.
    if (i == count) {
        if (outNutorient) *outNutorient = sLevelTable[count - 1].mNutorient;
        return static_cast<float>(count - 1);
    }
    const LEVEL_T& lower = sLevelTable[i - 1];
    const LEVEL_T& upper = sLevelTable[i];
    float fraction = 0.0f;
    if (upper.mParameter != lower.mParameter) {
        fraction = (mean - static_cast<float>(lower.mParameter)) /
                   static_cast<float>(upper.mParameter - lower.mParameter);
        fraction = std::clamp(fraction, 0.0f, 1.0f);
    }
    if (outNutorient) *outNutorient = lower.mNutorient + (upper.mNutorient - lower.mNutorient) * fraction;
    // Levels here count from row 0 as level 0, unlike interpolateLevel(), where row 0 is level 1.
    // With rows 1 and 2 at 100 and 200, a mean of 150 gives 1.5.
    return static_cast<float>(i - 1) + fraction;
}

uint8_t cSpecTanbo::getIneLevelNumber(const cSpecTanboIne& crop) {
    const float hundreds = crop.getMeanQuality() * 0.01f;
    // The negated test sends NaN to level 1 together with the negative means.
    if (!(hundreds >= 0.0f)) return 1;
    // Limited to 98 before the 1 is added and the value is cast, so it always fits eight bits. A
    // mean of 250 gives floor 2 and level 3; 9800 and above give 99.
    return static_cast<uint8_t>(std::min(98.0f, std::floor(hundreds)) + 1.0f);
}

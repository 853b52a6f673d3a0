/*
 * Builds the parts of the live game state, fills them from data files and drives them frame by
 * frame. The constructor only creates the parts; setup then loads their data in an order that its
 * later steps depend on. Each update settles the clock first, from the world's time and hold
 * conditions, and then runs the other parts. applyScenario turns one scenario number into harvest
 * count, pets, items and villager schedules by way of the threshold tables. The surroundings are
 * reached through a swappable world pointer with a default object behind it.
 */
#include "state/sSpec.h"

#include <string>

#include "farming/cSpecTanbo.h"
#include "file/sFile.h"
#include "items/cSpecDb.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/cSpecPlayData.h"
#include "state/iSpecWorld.h"
#include "system/sLogger.h"
#include "system/sTimer.h"
#include "village/cDinner.h"
#include "village/cResourceCsvNpcSchedule.h"
#include "village/cSpecFood.h"
#include "village/cSpecNpc.h"

namespace {

// Stands in while gWorld is null, so getWorld can hand out a reference and its callers need no
// null check.
iSpecWorld gNoWorld;
std::atomic<iSpecWorld*> gWorld{nullptr};

// Compared with a strict less-than, so the count is the number of entries below the scenario: 201
// still gives 0, 202 gives 1 and 302 gives 3. Keep the order ascending.
constexpr uint16_t kHarvestThresholds[9] = {201, 203, 301, 302, 303, 402, 403, 501, 503};
// Indexed by pet number, so the values need not rise. The bound is inclusive: pet 0 is there from
// 299 on.
constexpr uint16_t kPetThresholds[cSpecNpc::kPetCount] = {299, 500, 599, 600, 700, 399, 499, 599, 600, 700};
// The lowest scenario of each stage, inclusive. The entries must ascend because getScenarioStage
// keeps the last one reached: 250 gives stage 2, 303 gives stage 3.
constexpr uint16_t kStageThresholds[sSpec::kScenarioStageCount] = {0,   201, 204, 303, 304, 403, 404,
                                                                   502, 504, 607, 703, 706, 801, 899};

}  // namespace

iSpecWorld& sSpec::getWorld() {
    iSpecWorld* world = gWorld.load();
    return world ? *world : gNoWorld;
}

void sSpec::setWorld(iSpecWorld* world) {
    gWorld.store(world);
}

iSpecWorld* sSpec::getInstalledWorld() {
    return gWorld.load();
}

sSpec::sSpec() {
    mbSetUp.exchange(0);
    mFlags.exchange(0);
    mpDb = new cSpecDb();
    mpDate = new cSpecDate();
    mpNpc = new cSpecNpc();
    mpEvent = new cSpecEvent();
    mpTanbo = new cSpecTanbo();
    mpFood = new cSpecFood();
    mpPlayData = new cSpecPlayData();
    mCharacters.push_back(new cSpecCharacter());
}

sSpec::~sSpec() {
    delete mpDb;
    delete mpDate;
    delete mpNpc;
    delete mpEvent;
    delete mpTanbo;
    delete mpFood;
    delete mpPlayData;
    for (cSpecCharacter* character : mCharacters) delete character;
    mCharacters.clear();
}

uint8_t sSpec::setup() {
    clearFlags(FLAG_INITIALIZED_GAME_START);
    mpDate->loadScenarioLimits();
    mpTanbo->setup();
    setupSchedules();
    mpDb->setup();
    mpDb->initializeDefaultInventory();
    mpEvent->setup();
    // The rows test event flags, so the villagers choose theirs once the flags exist.
    mpNpc->updateSchedules();
    nDinner::loadDinnerData();
    loadFoodBuffDopingValues();
    mpPlayData->mAmagaeshi.setup();
    // Raised only after every step above has run. The old value tells a first set-up (0) from a
    // repeated one (1).
    return mbSetUp.exchange(1);
}

void sSpec::setupSchedules() {
    const Vx::sFile* file = Vx::sFile::get();
    for (cSpecNpcPeople& people : mpNpc->mPeoples) {
        const char* name = cSpecNpc::kPeopleNames[people.mIndex];
        const std::string path = std::string("Param/Game/Schedule/") + name + ".csvns";
        const Vx::cFileContents* entry = file ? file->find(path) : nullptr;
        // Assigned on a miss too, so a repeated set-up keeps no pointer from the earlier one.
        people.mpSchedule = entry ? entry->getResource<cResourceCsvNpcSchedule>() : nullptr;
        if (!people.mpSchedule) VX_WARNING("cSpecNpcPeople::setup: Resource Not Found %s", name);
    }
    for (const cSpecNpcPeople& people : mpNpc->mPeoples) {
        // A villager without its file was warned about above and has no rows to watch.
        if (!people.mpSchedule) continue;
        for (const cResourceCsvNpcScheduleData& row : people.mpSchedule->getDatas()) {
            cResourceCsvNpcScheduleData::collectVariables(row.mAnyOf);
            cResourceCsvNpcScheduleData::collectVariables(row.mAllOf);
            cResourceCsvNpcScheduleData::collectVariables(row.mNoneOf);
            cResourceCsvNpcScheduleData::collectVariables(row.mNotAll);
        }
    }
}

void sSpec::update() {
    iSpecWorld& world = getWorld();
    Vx::sTimer* timer = Vx::sTimer::get();

    // Cleared before the clock moves, so that any bit the advance raises is still there for the
    // parts updated below.
    mpDate->mFlags &= ~cSpecDate::FLAG_EVENT_BITS;
    mpDate->mFrameAdvance = 0.0;

    // The game process's time comes first, then the system timer's; with neither, a frame counts
    // as 1.
    const float delta =
        world.hasGameProcess() ? world.getGameDeltaTime() : (timer ? timer->getDeltaTime() : 1.0f);

    const uint32_t dateFlags = mpDate->mFlags;
    // One hold is enough to stop the clock: a stop flag, an event, or the stage. The world's holds
    // count only while the process or stage behind them exists.
    const bool running = !(dateFlags & (cSpecDate::FLAG_STOP | cSpecDate::FLAG_STOP2)) &&
                         (!world.hasActionProcess() || !world.isClockHeldByEvent()) &&
                         (!world.hasStage() || !world.isStageTimeDisabled());
    // A jump or a skip moves the clock even while it is held.
    if ((dateFlags & cSpecDate::FLAG_JUMP) || mpDate->isSkipping() || running) mpDate->advanceClock(delta);

    mpDate->updateWind(delta);
    mpTanbo->update();
    mpFood->update();
    mpEvent->update();
    mpNpc->update();
    countPlayTime();
}

void sSpec::countPlayTime() {
    iSpecWorld& world = getWorld();
    if (!world.hasActionProcess()) return;
    Vx::sTimer* timer = Vx::sTimer::get();
    const float t = timer ? timer->getDeltaTime() : 1.0f;
    const float scale = world.getActionTimeScale();
    // Dividing by the time scale takes slow motion out of the play time: 0.5 at scale 0.5 counts
    // as 1. A scale near zero would blow up the quotient, so the plain delta is used there.
    mpPlayData->mPlayTimeDelta += scale >= 0.00001f ? t / scale : t;
    const float rate = timer ? static_cast<float>(timer->mBaseFps) : 60.0f;
    if (mpPlayData->mPlayTimeDelta >= rate) {
        ++mpPlayData->mPlayTimeSec;
        // The remainder is carried over: 59.5 plus 1 at a rate of 60 adds one second and leaves
        // 0.5.
        mpPlayData->mPlayTimeDelta -= rate;
    }
}

uint8_t sSpec::getScenarioStage(uint16_t scenario) {
    uint8_t stage = 0;
    for (uint8_t i = 0; i < kScenarioStageCount; ++i) {
        if (scenario >= kStageThresholds[i]) stage = i;
    }
    return stage;
}

uint16_t sSpec::getScenarioHarvestCount(uint16_t scenario) {
    uint16_t count = 0;
    for (uint16_t i = 0; i < 9; ++i) {
        if (kHarvestThresholds[i] < scenario) count = static_cast<uint16_t>(i + 1);
    }
    return count;
}

bool sSpec::isPetAvailable(uint8_t pet, uint16_t scenario) {
    return pet < cSpecNpc::kPetCount && scenario >= kPetThresholds[pet];
}

void sSpec::applyScenario(uint16_t scenario) {
    clearFlags(FLAG_EVENT_DISABLE);
    mpEvent->applyScenarioToWorldMap(static_cast<int16_t>(scenario));
    mpDb->addScenarioItems(scenario);
    const uint16_t harvest = getScenarioHarvestCount(scenario);
    // A count of 0 means the scenario implies none, so the paddy keeps its own.
    if (harvest > 0) mpTanbo->setHarvestCount(harvest);
    mpNpc->updateSchedules();
    for (cSpecNpcPet& pet : mpNpc->mPets) pet.mState = isPetAvailable(pet.mIndex, scenario) ? 1 : 0;
    prepareScenarioItems(getScenarioStage(scenario));
}

/*
 * Runs the home stage's two update passes and its season setup. The first pass checks about every
 * 60 frames whether a collect report is due and builds an event object for it; the second advances
 * that object and drops it once its script no longer runs. Catchables are built from the natural
 * resources of the place and handed to the task scheduler, so the list here holds plain pointers
 * that have to leave it before the scheduler deletes their objects.
 */
#include "stage/tBgHome.h"

#include <algorithm>

#include "combat/tCatchableObject.h"
#include "event/cEvComScript.h"
#include "event/cEventObject.h"
#include "flow/cStage.h"
#include "flow/iGame.h"
#include "flow/sAction.h"
#include "graphics/cColorFade.h"
#include "graphics/sRenderer.h"
#include "items/cSpecDb.h"
#include "stage/cBgSeasonHome.h"
#include "state/cNaturalResource.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/sTask.h"
#include "village/cSpecNpc.h"
#include "village/iNpcWork.h"

tBgHome::tBgHome(cBgDatabase& database) : tBgDungeon(database) {}

tBgHome::~tBgHome() = default;

uint8_t tBgHome::selectHomeBgm() {
    const sSpec* spec = sSpec::get();
    const cSpecEvent* events = spec ? spec->getEvent() : nullptr;
    const auto set = [events](const char* name) { return events && events->getFlagByName(name); };
    // The order of the tests is the order of precedence: FreePlay gives 255 even when the later
    // flags would give 37. Without an event store no flag counts as set, so the result is 0.
    if (set("FreePlay")) return 255;
    if (!set("205_Dinner")) return 0;
    if (set("801_MatsuriReady") && !set("802_LastEntrance")) return 37;
    return 255;
}

// --- the collect report ---

bool tBgHome::isCollectReportDue() {
    const sSpec* spec = sSpec::get();
    if (!spec) return false;
    const cSpecDb* db = spec->getDb();
    const cSpecDate* date = spec->getDate();
    // Items stored on another day are due at any hour, today's only from the late angle. With
    // mCollectingDay 12, day 12 at angle 100 is not due, day 12 at 165 is, and so is day 13 at
    // 100.
    if (db && date && !db->mCollectingItems.empty() &&
        (db->mCollectingDay != date->getDayIndex() || date->mSunAngle >= kCollectLateAngle))
        return true;
    const cSpecNpc* npc = spec->getNpc();
    if (!npc) return false;
    for (uint8_t i = 0; i < kCollectVillagers; ++i) {
        const cSpecNpcPeople& villager = npc->mPeoples[i];
        // Bit 0 of the villager flags marks the villager away whatever the schedule says.
        if (villager.mNpcF & 1u) continue;
        const iNpcWork* work = villager.mpWork.get();
        if (work && work->getType() == iNpcWork::kTypeCollect && work->mState == iNpcWork::STATE_REPORT)
            return true;
    }
    return false;
}

void tBgHome::checkCollectReport() {
    if (mpCollectReport) {
        // Held at zero while a report runs, so a full interval passes after it ends before the
        // next check.
        mCollectTimer = 0.0f;
        return;
    }
    const Vx::sRenderer* renderer = Vx::sRenderer::get();
    const Vx::cColorFade* fade = renderer ? renderer->getColorFade() : nullptr;
    const sAction* action = sAction::getAction();
    if ((fade && fade->isCovered()) || !action || (action->mScene.mSceneFlags & cStage::SCENE_MOVING) ||
        (action->mDemo.mFlags & 1u)) {
        mCollectTimer = 0.0f;
        return;
    }
    mCollectTimer += getDeltaTime();
    if (mCollectTimer < kCollectInterval) return;
    // The excess over the interval is dropped, so one long frame leads to one check, not several
    // in a row.
    mCollectTimer = 0.0f;
    if (!isCollectReportDue()) return;
    auto report = std::make_unique<cEventObject>(this, cEventObject::OWNER_NONE);
    // Moving the unique_ptrs below changes the owner, not the address, so the report pointer given
    // to the script stays valid. The start request has to be set before the first update, because
    // updateHomeB discards a report whose script is not running after it.
    auto script = std::make_unique<cEvComScript>(report.get());
    script->setPath(kCollectReportScript);
    script->mFlags |= cEvComScript::FLAG_START_REQUEST;
    report->addComponent(std::move(script));
    mpCollectReport = std::move(report);
}

// --- the frame ---

bool tBgHome::isClockStopped() {
    const iGame* game = iGame::get();
    return game && game->mTime.isStopped();
}

void tBgHome::updateA() {
    tBgDungeon::updateA();
    if (!isClockStopped()) checkCollectReport();
}

void tBgHome::updateHomeB() {
    // Done before the clock test, so dying catchables leave the list even while the clock stands
    // still and no pointer outlasts its task.
    std::erase_if(mCatchables, [](const tCatchableObject* catchable) {
        return catchable->getState() >= Vx::Task::STATE_DYING;
    });
    if (isClockStopped() || !mpCollectReport) return;
    // The update comes before the running test; the other way round, a new report whose script has
    // not started yet would be dropped at once.
    mpCollectReport->update(getDeltaTime(), true, true);
    const cEvComScript* script = mpCollectReport->mScript;
    if (!script || !script->isRunning()) mpCollectReport.reset();
}

void tBgHome::updateB() {
    tBgDungeon::updateB();
    updateHomeB();
}

void tBgHome::kill() {
    tBgDungeon::kill();
    mpCollectReport.reset();
    killCatchables();
}

// --- season and catchables ---

void tBgHome::createSeason() {
    const sSpec* spec = sSpec::get();
    const cSpecDate* date = spec ? spec->getDate() : nullptr;
    cBgScene* scene = getScene();
    const int season = date ? date->mDate.mMonth : -1;
    // Without a date the season is -1, and the range test keeps that from indexing the track
    // table. Season 2 gets tracks 5 and 6. The catchables are made in either case.
    if (scene && season >= 0 && season < 4) {
        scene->mSeasons.push_back(std::make_unique<cBgSeasonHome>(
            this, static_cast<uint8_t>(season), kSeasonTracks[season][0], kSeasonTracks[season][1]));
    }
    createCatchables();
}

bool tBgHome::isOwnPlace(const cNaturalResource& resource) const {
    const uint32_t place = resource.mpZone ? resource.mpZone->mBgNameHash : 0;
    const cBgDatabase& database = getDatabase();
    // A resource without a zone has place 0; the test against 0 keeps it from matching an extra id
    // that is itself 0.
    return place == database.mNameHash ||
           (place != 0 && (place == database.mHomeBaseHash || place == database.mRepairHash));
}

void tBgHome::killCatchables() {
    for (tCatchableObject* catchable : mCatchables) catchable->kill();
    mCatchables.clear();
}

void tBgHome::addCatchable(std::unique_ptr<tCatchableObject> catchable) {
    Vx::sTask* tasks = Vx::sTask::get();
    // Ownership passes only after the scheduler has accepted the task: until release the
    // unique_ptr still holds it, so a refused catchable is deleted on return.
    if (!tasks || !tasks->add(catchable.get(), kCatchableTaskList)) return;
    mCatchables.push_back(catchable.release());
}

void tBgHome::createCatchables() {
    // Clearing first lets this be called again without doubling the catchables; if the event store
    // is missing, the list stays empty.
    killCatchables();
    sSpec* spec = sSpec::get();
    cSpecEvent* events = spec ? spec->getEvent() : nullptr;
    if (!events) return;
    for (const std::unique_ptr<cNaturalResource>& resource : events->getNaturalResources()) {
        if (resource && isOwnPlace(*resource)) addCatchable(std::make_unique<tCatchableObject>(*resource));
    }
}

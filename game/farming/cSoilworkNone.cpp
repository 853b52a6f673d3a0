/*
 * Waits until the story flags and the calendar allow a new rice year, then sets that year up and
 * queues its first steps, tilling and seed selection.
 */
#include "farming/cSoilworkNone.h"

#include "farming/cSpecTanbo.h"
#include "file/cResourceCsv.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"

bool cSoilworkNone::isFinished() {
    const sSpec* spec = sSpec::get();
    if (!spec) return false;
    const cSpecEvent& event = *spec->getEvent();
    // This gate comes first, so without either flag even the shared finish test cannot end the
    // wait.
    if (!event.getFlagByName("FreePlay") && !event.getFlagByName("103_Inasaku_Begin")) return false;
    if (iSoilwork::isFinished()) return true;
    const GAMEDATE_T& date = spec->getDate()->mDate;
    return (date.mMonth == 0 && date.mDay == 0) || (date.mMonth == 3 && date.mDay >= 2);
}

void cSoilworkNone::evaluate() {
    sSpec* spec = sSpec::get();
    if (!spec) return;
    cSpecTanbo* tanbo = spec->getTanbo();
    tanbo->setDeadlines();
    tanbo->getSoil()->getIneGrow().boost();
    const cSpecEvent& event = *spec->getEvent();
    // With only "103_Inasaku_Begin" set, the year opens with seed selection alone.
    if (event.getFlagByName("FreePlay") || event.getFlagByName("202_Inasaku2nd_Begin"))
        tanbo->requestSoilwork(TYPE_TAOKOSHI);
    tanbo->requestSoilwork(TYPE_SENBETSU);
    iSpecWorld& world = sSpec::getWorld();
    if (!tanbo->mbNoticeMute && world.hasGameProcess() && world.getGameClockTime() > 1.0f) {
        world.addSystemMessage(
            Vx::cResourceCsv::getResourceText("Text/Tanbo/Soilwork.csvtxt", "BeginNotice_Inasaku"));
    }
}

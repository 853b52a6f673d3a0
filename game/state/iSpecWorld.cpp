/*
 * Answers the game state's questions about the stage, and passes text and statistics on to the HUD
 * and the achievements. Each call looks its manager up anew and keeps nothing. When a manager or
 * the current stage is absent, the call returns a neutral default or does nothing, so callers need
 * no checks of their own.
 */
#include "state/iSpecWorld.h"

#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/sAchieve.h"
#include "system/sTimer.h"
#include "widget/cHudGroup.h"
#include "widget/sHud.h"
#include "widget/tHudFont.h"

bool iSpecWorld::hasStage() const {
    const sBg* bg = sBg::get();
    return bg && bg->getCurrentTask();
}

namespace {

const cBgDatabase* currentStage() {
    const sBg* bg = sBg::get();
    return bg ? bg->getCurrentDatabase() : nullptr;
}

}  // namespace

bool iSpecWorld::isStageTimeDisabled() const {
    const cBgDatabase* stage = currentStage();
    return stage && stage->hasStageFlag(cBgDatabase::FLAG_TIME_DISABLE);
}

bool iSpecWorld::isStageAlwaysNight() const {
    const cBgDatabase* stage = currentStage();
    return stage && stage->hasStageFlag(cBgDatabase::FLAG_ALWAYS_NIGHT);
}

bool iSpecWorld::hasStageDayLight() const {
    // A lit lamp counts only on a stage flagged as always night; elsewhere the answer is false.
    if (!isStageAlwaysNight()) return false;
    const sBg* stages = sBg::get();
    const tBg* stage = stages ? stages->getCurrentTask() : nullptr;
    const cBgComDayIlluminate* lamp = stage ? stage->getDayIlluminate() : nullptr;
    return lamp && lamp->isLit();
}

const Vx::cRangeValue<float>* iSpecWorld::getStageWindDirection() const {
    const cBgDatabase* stage = currentStage();
    // The pointer leads into the stage's database entry and is not a copy, so it must not outlive
    // that entry.
    return stage ? &stage->mWindDirection : nullptr;
}

float iSpecWorld::getStageWindStrength() const {
    const cBgDatabase* stage = currentStage();
    return stage ? stage->mWindRate : 0.0f;
}

bool iSpecWorld::isKnownStage(uint32_t stageHash) const {
    const sBg* bg = sBg::get();
    // A stage is unknown only when databases are present and lack it. With nothing to check
    // against, every hash is accepted.
    return !bg || !bg->hasDatabases() || bg->getDatabase(stageHash) != nullptr;
}

void iSpecWorld::setHudText(int32_t groupId, const char* name, const char* text, uint32_t color) {
    const Vx::sHud* hud = Vx::sHud::get();
    Vx::cHudGroup* group = hud && name ? hud->findGroup(groupId) : nullptr;
    Vx::tHudBase* widget = group ? group->findHudByName(name) : nullptr;
    if (!widget) return;
    // The colour is set before the text is looked at, so a null text only recolours the widget.
    widget->mColor[0].setValue(Vx::Color(color));
    if (!text) return;
    // Only font widgets take text; for another kind the cast gives null and just the colour
    // changes.
    if (auto* font = dynamic_cast<Vx::tHudFont*>(widget)) font->setText(text);
}

void iSpecWorld::offerStatistic(const char* name, int32_t value) {
    if (Vx::sAchieve* achieve = Vx::sAchieve::get())
        achieve->setStatInt(Vx::hashString(name ? name : ""), value);
}

float hitStop_getTimeScale() {
    const iSpecWorld& world = sSpec::getWorld();
    // The game process's own delta time comes first, then the system timer's, and 1.0 when neither
    // exists.
    if (world.hasGameProcess()) return world.getGameDeltaTime();
    Vx::sTimer* timer = Vx::sTimer::get();
    return timer ? timer->getDeltaTime() : 1.0f;
}

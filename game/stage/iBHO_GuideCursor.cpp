/*
 * Drives an on-screen guide marker from the state of the rice paddy. An update first consumes the
 * one-frame request, then lets the concrete cursor choose its target, and touches the HUD script
 * only when the target or its place has changed. The script is remembered just by its task id in
 * mHudScript, so it is looked up again through sHud each time and may have ended in between. The
 * two concrete cursors fill mTarget and mPositionIndex by their own rules, and those two numbers
 * then index their tables of places and texts.
 */
#include "stage/iBHO_GuideCursor.h"

#include <bit>
#include <cstdio>

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "character/tYoruneFarm.h"
#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboManure.h"
#include "farming/cSpecTanboSoil.h"
#include "farming/iSoilwork.h"
#include "file/cResourceCsv.h"
#include "flow/sAction.h"
#include "hud/sHud.h"
#include "hud/tScriptCmdHud.h"
#include "script/ScriptCmdGroups.h"
#include "state/cSpecEvent.h"
#include "state/iEventFlag.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "widget/cHudGroup.h"
#include "widget/tHudFont.h"

namespace {

const cSpecTanbo* currentPaddy() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getTanbo() : nullptr;
}

// Reads as false when the spec, its event block or the flag itself is missing, so a negated test
// on a flag passes in that case.
bool isEventFlagSet(const char* name) {
    const sSpec* spec = sSpec::get();
    const cSpecEvent* event = spec ? spec->getEvent() : nullptr;
    const iEventFlag* flag = event ? event->findEventFlag(Vx::hashString(name)) : nullptr;
    return flag && flag->isTrue();
}

// Writes the cursor's text into the "Text" font of the script's cursor group, when both exist.
void setCursorText(tScriptCmdHud& script, const std::string& text) {
    Vx::cHudGroup* group = script.findOpenedGroup(Vx::hashString(iBHO_GuideCursor::kHudGroup));
    auto* font = group ? dynamic_cast<Vx::tHudFont*>(group->findHudByName("Text")) : nullptr;
    if (font) font->setText(text);
}

}  // namespace

void iBHO_GuideCursor::takeRequest() {
    // One showAt call lasts for one update: the request is copied and then cleared, so without a
    // fresh call the next update sets mbShown back to 0. mPoint keeps its last value while nothing
    // is shown.
    mbShown = mbRequested;
    if (mbShown) mPoint = mRequestPoint;
    mbRequested = 0;
}

void iBHO_GuideCursor::update(tBg* stage) {
    takeRequest();
    // The request is taken before this exit, so one made while no action process exists is used up
    // and does not surface later.
    if (!sAction::getAction()) return;
    // The result tells of a change, not of visibility: with the same target and place as before,
    // the script is neither moved nor retitled.
    if (!refreshTarget(stage)) return;
    updateScript();
}

void iBHO_GuideCursor::updateScript() {
    ::sHud* hud = ::sHud::get();
    if (!hud) return;
    if (isHidden()) {
        // A script that has gone by itself keeps its id here.
        if (mHudScript != 0 && hud->killScript(static_cast<int32_t>(mHudScript))) mHudScript = 0;
        return;
    }
    const Vx::Vec3 p = getPosition();
    SCRIPT_MESSAGE_T message;
    message.mTargetId = static_cast<int32_t>(mHudScript);
    message.mKind = kMoveMessage;
    message.mParams[0] = mHudScript;
    // The parameters are 32-bit integers, so the floats travel as raw bit patterns: 1.0f goes as
    // 0x3F800000. A numeric cast would lose the fraction.
    message.mParams[1] = std::bit_cast<uint32_t>(p.x);
    message.mParams[2] = std::bit_cast<uint32_t>(p.y);
    message.mParams[3] = std::bit_cast<uint32_t>(p.z);
    const std::string text = getText();
    // False both when no script was started yet and when the remembered one could not be reached;
    // either way a new script is started below.
    const bool moved = mHudScript != 0 &&
                       hud->withRunningScript(static_cast<int32_t>(mHudScript), [&](tScriptCmdHud& script) {
                           script.receiveMessage(message);
                           setCursorText(script, text);
                       });
    if (moved) return;
    Vx::cHudGroup* group = nullptr;
    tScriptCmdHud* started = hud->spawnGuideCursor(p, {}, group);
    if (!started) return;
    mHudScript = static_cast<uint32_t>(started->getTaskId());
    hud->withRunningScript(started->getTaskId(), [&](tScriptCmdHud& script) { setCursorText(script, text); });
}

// --- the soil-work cursor ---

bool cBHO_GuideCursor_Soilwork::refreshTarget(tBg* stage) {
    (void)stage;
    const cSpecTanbo* paddy = currentPaddy();
    // These values stand when there is no paddy or no open step. kNoTarget lies above 10, so
    // isHidden holds and the script is killed.
    uint8_t target = kNoTarget;
    uint8_t place = 0;
    if (paddy) {
        const auto open = [paddy](uint8_t type) { return paddy->getSoilwork(type) != nullptr; };
        const float growth = paddy->getSoil() ? paddy->getSoil()->getIneGrow().mProgress : 0.0f;
        // The order of the tests is the precedence: with several steps open, the first match wins.
        // The target indexes iSoilwork::kTypeNames and the place indexes kPlaces and kPlaceCodes,
        // so place 2 is "Place_Naya".
        if (open(iSoilwork::TYPE_SENBETSU)) {
            target = 2, place = 2;
        } else if (open(iSoilwork::TYPE_TAOKOSHI)) {
            target = 1, place = 0;
        } else if (open(iSoilwork::TYPE_IKUBYO) && growth >= kPlantingGrowth) {
            // Reached only from a growth of 0.125 up; at 0.1, or without soil, the chain goes on
            // to the steps below.
            target = 4, place = 2;
        } else if (open(iSoilwork::TYPE_YOHA)) {
            target = 4, place = 0;
        } else if (open(iSoilwork::TYPE_SYUKAKU)) {
            target = 6, place = 0;
        } else if (open(iSoilwork::TYPE_HASAGAKE)) {
            target = 7, place = 0;
        } else if (open(iSoilwork::TYPE_HASAHOSHI)) {
            target = 8, place = 1;
        } else if (open(iSoilwork::TYPE_DAKKOKU)) {
            target = 9, place = 2;
        } else if (const iSoilwork* hulling = paddy->getSoilwork(iSoilwork::TYPE_MOMISURI)) {
            target = 10, place = hulling->mTool == kWheelTool ? 3 : 2;
        }
    }
    // Both numbers are compared because target 4 occurs with place 2 and with place 0.
    const bool changed = target != mTarget || place != mPositionIndex;
    mTarget = target;
    mPositionIndex = place;
    return changed;
}

Vx::Vec3 cBHO_GuideCursor_Soilwork::getPosition() const {
    // An index of 4 or more, which the constructor would accept, falls back to place 0 instead of
    // reading past the table.
    return kPlaces[mPositionIndex < kPlaceCount ? mPositionIndex : 0];
}

std::string cBHO_GuideCursor_Soilwork::getText() const {
    const std::string place = Vx::cResourceCsv::getResourceText(
        kPlaceText, kPlaceCodes[mPositionIndex < kPlaceCount ? mPositionIndex : 0]);
    if (mTarget >= iSoilwork::TYPE_COUNT) return place;
    const std::string step = Vx::cResourceCsv::getResourceText(
        kStepText, std::string("Soilwork_") + iSoilwork::kTypeNames[mTarget]);
    return place + " (" + step + ")";
}

// --- the manuring cursor ---

bool cBHO_GuideCursor_Manuring::refreshTarget(tBg* stage) {
    (void)stage;
    uint8_t target = kNoTarget;
    uint8_t place = 0;
    const cSpecTanbo* paddy = currentPaddy();
    const cSpecTanboSoil* soil = paddy ? paddy->getSoil() : nullptr;
    const cSpecTanboManure* manure = paddy ? paddy->getManure() : nullptr;
    const bool allowed = isEventFlagSet("FreePlay") || isEventFlagSet("202_Manuring_Tutorial");
    // Needed only until "Soilwork_ManuringFirst" is set and while the ratio is strictly below
    // 0.25; a ratio of exactly 0.25 no longer counts.
    const bool needed =
        !isEventFlagSet("Soilwork_ManuringFirst") && soil && soil->getNutorientRatio() < kEnoughNutrients;
    if (allowed && needed && manure) {
        // Six elapsed hours or the acceleration flag make the manure ready to spread. This is
        // tested before mbNoticeComplete, which therefore matters just for the dip and throw
        // hints.
        if (manure->AgingBegin.getElapsedHours() >= kAgedHours ||
            (manure->SuppleParameter.mFlag & cManureParameter::FLAG_AGING_ACCEL)) {
            target = 2, place = 1;
        } else if (!manure->mbNoticeComplete) {
            const sCharacter* characters = sCharacter::get();
            const tCharacter* player = characters ? characters->getPlayer() : nullptr;
            // Only the low four bits count, so a mode of 0x13 reads as form 3. Any other character
            // or form leaves the cursor hidden.
            const uint8_t form = player ? player->mPlayerMode & 0x0F : 0;
            if (player && player->mNameHash == Vx::hashString("Yorune") && (form == 1 || form == 3)) {
                const auto* farming = dynamic_cast<const tYoruneFarm*>(player);
                if (farming && farming->mCarryManure == 1)
                    target = 1, place = 1;
                else
                    target = 0, place = 0;
            }
        }
    }
    const bool changed = target != mTarget || place != mPositionIndex;
    mTarget = target;
    mPositionIndex = place;
    return changed;
}

Vx::Vec3 cBHO_GuideCursor_Manuring::getPosition() const {
    // The mask keeps the index inside the two places; targets 1 and 2 share place 1.
    return kPlaces[mPositionIndex & 1];
}

std::string cBHO_GuideCursor_Manuring::getText() const {
    if (mTarget > 2) return {};
    return Vx::cResourceCsv::getResourceText(kText, kTargetCodes[mTarget]);
}

// Command group 35: the world-map screen's script interface. Every command works on the
// world-map task of the in-game process's stage. Landmarks and floors reach scripts as
// handles the task registered when it handed them out; a handle it did not hand out (or one
// kept after the task ended) is refused: its operands are read and the command gives 0.
#include <cstring>
#include <string>

#include "flow/sAction.h"
#include "flow/tScriptCmdWorldMap.h"
#include "graphics/sTexture.h"
#include "hud/HudScriptArgs.h"
#include "quest/cTravel.h"
#include "script/ScriptCmdGroups.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "village/cSpecNpc.h"
#include "widget/tHudTexture.h"

using Vx::tScript;
using hudScript::addressOf;
using hudScript::setBoth;
using hudScript::setFlag;
using hudScript::setResult;

namespace {

constexpr uint32_t kLastCommand = 23;
constexpr float kCollectSunAngle = 165.0f;
// The icons of villagers 0-8 for command 12.
const char* const kVillagerIcons[tScriptCmdWorldMap::kVillagerCount] = {
    "Yohamon", "Dudavi", "Duvad", "Dud", "Diveriv", "Zuro", "Diduvizo", "Dorad", "Zerozedo"};

tScriptCmdWorldMap* worldMap() {
    const sAction* action = sAction::getAction();
    return action ? action->getWorldMapTask() : nullptr;
}

using FLOOR_T = cResourceCsvWMLandmark::FLOOR_T;

const FLOOR_T* floorAt(const cLandmark* landmark, uint64_t index) {
    if (!landmark || !landmark->mpData || index >= landmark->mpData->mFloors.size()) return nullptr;
    return &landmark->mpData->mFloors[index];
}

// The texts commands 14 and 21 hand out are readable by scripts while the task lives.
uint64_t textHandle(const std::string& text) {
    const tScript::CELLS_T cells[] = {{0, text.size() + 1, true}};
    tScript::registerCells(text.c_str(), cells);
    return addressOf(text.c_str());
}

void setIcon(Vx::tHudBase* widget, uint64_t villager) {
    auto* picture = dynamic_cast<Vx::tHudTexture*>(widget);
    if (!picture || villager >= tScriptCmdWorldMap::kVillagerCount) return;
    const Vx::sTexture* textures = Vx::sTexture::get();
    const std::string path = std::string("Hud/Icon/Character/") + kVillagerIcons[villager] + ".zktex";
    const Vx::cTexture* texture = textures ? textures->findTexture(Vx::sTexture::nameToId(path)) : nullptr;
    if (!texture) return;
    picture->mLayers[0].setTexture(texture);
}

// Settles the expedition of the floor's stage: every open ticket is completed, then the
// travel progress is recounted with the paddy bonus.
void settleExpedition(const FLOOR_T& floor) {
    const sSpec* spec = sSpec::get();
    cSpecEvent* event = spec ? spec->getEvent() : nullptr;
    cTravel* travel = event ? event->findTravel(floor.mBgHash) : nullptr;
    if (!travel) return;
    for (const auto& stage : travel->getStages()) {
        for (const auto& ticket : stage->mTickets) {
            if (ticket && !ticket->mComplete) ticket->complete();
        }
    }
    event->updateTravelProgress(true);
}

}  // namespace

void scriptCmd_worldMap(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint32_t command = ip[1];
    if (command > kLastCommand) {
        script->undefinedCommand(ip);
        return;
    }
    tScriptCmdWorldMap* map = worldMap();
    switch (command) {
        case 0:
        case 4:
        case 5:
        case 8:
        case 9: {
            ip += 4;
            if (!map) {
                if (command == 9) setFlag(record, 0); else if (command == 5) setBoth(record, 0); else setResult(record, 0);
                return;
            }
            if (command == 0) setResult(record, map->mScreenMode);
            if (command == 4) setResult(record, map->handOut(map->mSelected));
            if (command == 5) setBoth(record, map->handOut(floorAt(map->mSelected, map->mSelectedFloor)));
            if (command == 8) setResult(record, static_cast<uint64_t>(static_cast<int64_t>(map->mPanelGroupId)));
            if (command == 9) {
                const sSpec* spec = sSpec::get();
                const cSpecDate* date = spec ? spec->getDate() : nullptr;
                const cSpecNpc* npc = spec ? spec->getNpc() : nullptr;
                setFlag(record, date && npc && date->mSunAngle < kCollectSunAngle && npc->countBusyCollectSlots() > 0);
            }
            return;
        }
        case 1:
        case 2:
        case 3: {
            const uint64_t v = script->getRegisterU(record, ip);
            if (script->hasFault() || !map) return;
            const auto byte = static_cast<uint8_t>(v);
            if (command == 2) map->mScriptByteA = byte;
            if (command == 3) map->mMapMode = byte;
            if (command == 1 && byte != map->mScreenMode) {
                map->mScreenMode = byte;
                if (byte == tScriptCmdWorldMap::SCREEN_CLOSED) map->select(nullptr);
            }
            return;
        }
        case 6: {
            const uint64_t text = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            uint32_t hash = 0;
            bool found = false;
            script->useText(text, [&](const char* name) {
                if (name) {
                    hash = Vx::hashString(name);
                    found = true;
                }
            });
            setResult(record, map && found ? map->handOut(map->findLandmark(hash)) : 0);
            return;
        }
        case 7: {
            const uint64_t hash = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            setResult(record, map ? map->handOut(map->findLandmark(static_cast<uint32_t>(hash))) : 0);
            return;
        }
        case 10:
        case 11: {
            const uint64_t villager = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            bool done = false;
            if (map && villager < tScriptCmdWorldMap::kVillagerCount) {
                done = command == 10 ? map->startCollect(static_cast<uint8_t>(villager))
                                     : map->endCollect(static_cast<uint8_t>(villager));
            }
            setFlag(record, done);
            return;
        }
        case 12: {
            uint64_t widget = 0, villager = 0;
            script->getRegisterRefU(record, ip, widget, villager);
            if (script->hasFault()) return;
            setIcon(hudScript::findWidget(widget), villager);
            return;
        }
        case 13:
        case 14:
        case 17: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            cLandmark* landmark = tScriptCmdWorldMap::findLandmarkHandle(handle);
            if (command == 13) {
                if (landmark) landmark->show(true);
            } else if (command == 14) {
                setResult(record, landmark ? textHandle(landmark->mpData->mCode) : 0);
            } else {
                setFlag(record, landmark && landmark->mpData->mType == cResourceCsvWMLandmark::TYPE_COLLECT);
            }
            return;
        }
        case 15: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            hudScript::cInlineReader in(script, ip);
            const char* text = in.string();
            if (!in.ok()) return;
            const cLandmark* landmark = tScriptCmdWorldMap::findLandmarkHandle(handle);
            setFlag(record, landmark && text && landmark->mpData->mCode == text);
            return;
        }
        case 16: {
            uint64_t handle = 0, index = 0;
            script->getRegisterRefU(record, ip, handle, index);
            if (script->hasFault()) return;
            const cLandmark* landmark = tScriptCmdWorldMap::findLandmarkHandle(handle);
            setResult(record, map && landmark ? map->handOut(floorAt(landmark, index)) : 0);
            return;
        }
        case 18: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            hudScript::cInlineReader in(script, ip);
            const uint32_t frames = in.word();
            const uint32_t kind = in.word();
            const float param = in.real();
            if (!in.ok()) return;
            const cLandmark* landmark = tScriptCmdWorldMap::findLandmarkHandle(handle);
            if (!map || !landmark) return;
            const Vx::Vec2 from(map->mCursor.x, map->mCursor.z);
            const Vx::Vec2 to(landmark->getPosition().x, landmark->getPosition().z);
            map->mCursorEasing.play(1, static_cast<float>(frames), static_cast<uint8_t>(kind), param, from, to, false);
            return;
        }
        case 19:
        case 20: {
            // The world-map camera's eased framing is not driven yet: the operands and inline
            // data are consumed and nothing moves.
            script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            hudScript::cInlineReader in(script, ip);
            for (int i = 0; i < (command == 19 ? 5 : 3); ++i) in.word();
            return;
        }
        case 21: {
            uint64_t at = 0, a = 0, b = 0;
            const uint64_t handle = script->getOperandAt(record, ip, at);
            script->getOperandAt(record, ip, a);
            script->getOperandAt(record, ip, b);
            if (script->hasFault()) return;
            const FLOOR_T* floor = tScriptCmdWorldMap::findFloorHandle(handle);
            script->storeOperand(a, floor ? textHandle(floor->mBgName) : 0);
            script->storeOperand(b, floor ? textHandle(floor->mLocator) : 0);
            return;
        }
        case 22:
        case 23: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            const FLOOR_T* floor = tScriptCmdWorldMap::findFloorHandle(handle);
            if (command == 22) {
                setFlag(record, floor ? floor->mbMove : 0);
            } else if (floor) {
                settleExpedition(*floor);
            }
            return;
        }
        default:
            script->undefinedCommand(ip);
            return;
    }
}

// Command group 35: the world-map screen's script interface. Every command works on the
// world-map task of the in-game process's stage. Landmarks and floors reach scripts as
// handles the task registered when it handed them out; a handle it did not hand out (or one
// kept after the task ended) is refused: its operands are read and the command gives 0.
#include <cstring>
#include <string>

#include "camera/cCameraComponentWorldMap.h"
#include "camera/tGameCamera.h"
#include "flow/sAction.h"
#include "flow/tScriptCmdWorldMap.h"
#include "graphics/sCamera.h"
#include "graphics/sTexture.h"
#include "hud/HudScriptArgs.h"
#include "math/Quaternion.h"
#include "quest/cTravel.h"
#include "script/ScriptCmdGroups.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "village/cSpecNpc.h"
#include "widget/tHudTexture.h"

using hudScript::addressOf;
using hudScript::setBoth;
using hudScript::setFlag;
using hudScript::setResult;
using Vx::tScript;

namespace {

// Highest command number the switch below has a case for. Anything above it goes to
// undefinedCommand before the map is looked up or an operand is read.
constexpr uint32_t kLastCommand = 23;
constexpr float kCollectSunAngle = 165.0f;
// Radians in one degree, so an angle of 90 becomes about 1.5708. Scripts give angles in degrees,
// while the Euler call in turnCameraTo takes radians.
constexpr float kDegree = 0.017453292f;
// The icons of villagers 0-8 for command 12.
const char* const kVillagerIcons[tScriptCmdWorldMap::kVillagerCount] = {
    "Yohamon", "Dudavi", "Duvad", "Dud", "Diveriv", "Zuro", "Diduvizo", "Dorad", "Zerozedo"};

// Null when there is no action or it has no world-map task. Commands with operands must read them
// before they give up on a null map, because ip has to end behind the instruction either way.
tScriptCmdWorldMap* worldMap() {
    const sAction* action = sAction::getAction();
    return action ? action->getWorldMapTask() : nullptr;
}

using FLOOR_T = cResourceCsvWMLandmark::FLOOR_T;

// The index stays 64 bits wide for the comparison, so a negative script value becomes a huge one
// and is refused. With three floors, 0 to 2 give a floor and 3 gives null. The result points into
// the landmark's own mFloors vector and becomes invalid if that vector reallocates.
const FLOOR_T* floorAt(const cLandmark* landmark, uint64_t index) {
    if (!landmark || !landmark->mpData || index >= landmark->mpData->mFloors.size()) return nullptr;
    return &landmark->mpData->mFloors[index];
}

// Does nothing unless the widget is a texture widget, the villager number is in range and the
// texture is found. A failed lookup therefore leaves the earlier picture and its window untouched.
// Villager 0 leads to "Hud/Icon/Character/Yohamon.zktex".
void setIcon(Vx::tHudBase* widget, uint64_t villager) {
    auto* picture = dynamic_cast<Vx::tHudTexture*>(widget);
    if (!picture || villager >= tScriptCmdWorldMap::kVillagerCount) return;
    const Vx::sTexture* textures = Vx::sTexture::get();
    const std::string path = std::string("Hud/Icon/Character/") + kVillagerIcons[villager] + ".zktex";
    const Vx::cTexture* texture = textures ? textures->findTexture(Vx::sTexture::nameToId(path)) : nullptr;
    if (!texture) return;
    picture->mLayers[0].setTexture(texture);
    // The whole picture, whatever window an earlier icon showed.
    for (auto& layer : picture->mLayers) {
        layer.mTU.setValue(0.0f);
        layer.mTV.setValue(0.0f);
        layer.mTW.setValue(1.0f);
        layer.mTH.setValue(1.0f);
    }
}

// Settles the expedition of the floor's stage: every open ticket is completed, then the
// travel progress is recounted with the paddy bonus.
void settleExpedition(const FLOOR_T& floor) {
    // Each missing link (spec, event, travel) passes a null on to the next line, so the one test
    // of travel covers all three.
    const sSpec* spec = sSpec::get();
    cSpecEvent* event = spec ? spec->getEvent() : nullptr;
    cTravel* travel = event ? event->findTravel(floor.mBgHash) : nullptr;
    if (!travel) return;
    for (const auto& stage : travel->getStages()) {
        for (const auto& ticket : stage->mTickets) {
            // Empty slots and tickets already marked complete are passed over, so complete() is
            // not called again on a finished ticket.
            if (ticket && !ticket->mComplete) ticket->complete();
        }
    }
    // Reached even when no ticket was open, so finding the travel is enough for a recount. The
    // event cannot be null here, since travel came from it.
    event->updateTravelProgress(true);
}

// The inline operands of commands 19 and 20. The frames, kind and parameter drive both camera
// easings. The angle, in degrees, and the distance are read for command 19 only and keep 0 for
// command 20.
struct CAMERA_MOVE_T {
    float mFrames = 0.0f;
    uint8_t mKind = 0;
    float mParam = 0.0f;
    float mAngle = 0.0f;
    float mDistance = 0.0f;
};

// The current camera when it is a game camera with a world-map component.
tGameCamera* worldMapCamera(cCameraComponentWorldMap** component) {
    // Falls back to camera 0 when no camera is active. A non-null result means that *component is
    // set too, so callers need to test only the returned camera.
    const Vx::sCamera* cameras = Vx::sCamera::get();
    Vx::tCamera* current = cameras ? cameras->getActiveCamera() : nullptr;
    if (!current && cameras) current = cameras->findCamera(0);
    auto* camera = dynamic_cast<tGameCamera*>(current);
    *component =
        camera ? dynamic_cast<cCameraComponentWorldMap*>(camera->findComponent("WorldMap")) : nullptr;
    return *component ? camera : nullptr;
}

// The camera leaves its component mode and eases to look at the landmark from the given
// distance, tilted by the angle; leaving the component mode keeps the view it left as the
// rest view.
void turnCameraTo(const cLandmark& landmark, const CAMERA_MOVE_T& move) {
    cCameraComponentWorldMap* component = nullptr;
    tGameCamera* camera = worldMapCamera(&component);
    if (!camera) return;
    // The mode and the present view are taken before setMoveMode and the easings touch the camera.
    // Read later, the mode would be MODE_MOVE and the test at the end could not tell where the
    // camera came from.
    const uint8_t previous = camera->getMoveMode();
    const Vx::Vec3 restPosition = camera->mPosition;
    const Vx::Vec3 restTarget = camera->mTarget;
    camera->setMoveMode(Vx::tMoveCamera::MODE_MOVE);
    const Vx::Quaternion q = Vx::Quaternion::fromEuler(Vx::Vec3(move.mAngle * kDegree, 0.0f, 0.0f));
    // The forward axis (0, 0, 1) turned by q. For an angle of 30 degrees, d is (0, -0.5, 0.866),
    // so at distance 10 the camera ends 5 above the landmark and 8.66 behind it along z.
    const Vx::Vec3 d(2.0f * (q.x * q.z + q.w * q.y), 2.0f * (q.y * q.z - q.w * q.x),
                     1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    const Vx::Vec3& at = landmark.getPosition();
    // Target and position get the same frames, kind and parameter, so the two easings run in step
    // and the view does not swing on the way.
    camera->mTargetEasing.playFromCurrent(1, move.mFrames, move.mKind, move.mParam, at, false);
    camera->mPositionEasing.playFromCurrent(1, move.mFrames, move.mKind, move.mParam, at - d * move.mDistance,
                                            false);
    // Only a move that starts in component mode records the rest view. A second command 19 while
    // the camera is already turned leaves the first record alone, so command 20 still goes back to
    // the view before the first move.
    if (previous == tGameCamera::MODE_COMPONENT) {
        component->mRestPosition = restPosition;
        component->mRestTarget = restTarget;
    }
}

// Eases both points to the rest view that turnCameraTo stored in the component, starting from
// wherever the camera is now. It sets no move mode itself.
void returnCamera(const CAMERA_MOVE_T& move) {
    cCameraComponentWorldMap* component = nullptr;
    tGameCamera* camera = worldMapCamera(&component);
    if (!camera) return;
    camera->mTargetEasing.playFromCurrent(1, move.mFrames, move.mKind, move.mParam, component->mRestTarget,
                                          false);
    camera->mPositionEasing.playFromCurrent(1, move.mFrames, move.mKind, move.mParam,
                                            component->mRestPosition, false);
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
            // These five commands have no operands: the instruction is a single word, and ip is
            // moved first so that each return below leaves it behind the instruction.
            ip += 4;
            // Without a map each command still writes its zero, through the same setter it uses
            // for a real answer, so the script does not go on with an earlier result.
            if (!map) {
                if (command == 9)
                    setFlag(record, 0);
                else if (command == 5)
                    setBoth(record, 0);
                else
                    setResult(record, 0);
                return;
            }
            if (command == 0) setResult(record, map->mScreenMode);
            if (command == 4) setResult(record, map->handOut(map->mSelected));
            // floorAt turns a missing selection or a floor number out of range into null, so no
            // separate test of mSelected is needed here.
            if (command == 5) setBoth(record, map->handOut(floorAt(map->mSelected, map->mSelectedFloor)));
            // Widened through a signed type, so a negative group id keeps its sign in the 64-bit
            // result: -1 arrives as -1, not as 4294967295.
            if (command == 8)
                setResult(record, static_cast<uint64_t>(static_cast<int64_t>(map->mPanelGroupId)));
            if (command == 9) {
                const sSpec* spec = sSpec::get();
                const cSpecDate* date = spec ? spec->getDate() : nullptr;
                const cSpecNpc* npc = spec ? spec->getNpc() : nullptr;
                // Both the date and the villagers' data must exist, the sun must be below the
                // limit, and at least one collect slot must be busy. Failing one of these gives 0.
                setFlag(record, date && npc && date->mSunAngle < kCollectSunAngle &&
                                    npc->countBusyCollectSlots() > 0);
            }
            return;
        }
        case 1:
        case 2:
        case 3: {
            // Read before the map is tested, so the operand is consumed even when there is nothing
            // to write to.
            const uint64_t v = script->getRegisterU(record, ip);
            if (script->hasFault() || !map) return;
            // Only the low byte is kept: 258 is stored as 2, and 256 as 0.
            const auto byte = static_cast<uint8_t>(v);
            if (command == 2) map->mScriptByteA = byte;
            if (command == 3) map->mMapMode = byte;
            // Setting the mode that is already set does nothing. On a change to SCREEN_CLOSED the
            // new mode is stored first and then the selection is dropped, so select() runs with
            // the closed mode in place.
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
            // The name is hashed inside the callback, which is the only place it is used. The
            // found flag separates a missing text from a name whose hash happens to be 0.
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
            // The same lookup as command 6 for a script that already has the hash; only the low 32
            // bits count.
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
            // The range test is made on the full 64-bit value, before the cast to a byte. Tested
            // after the cast, 256 would pass as villager 0.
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
            // Needs no world map: the widget comes from its own handle, and setIcon copes with one
            // that is not a texture widget.
            setIcon(hudScript::findWidget(widget), villager);
            return;
        }
        case 13:
        case 14:
        case 17: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            // The handle lookup is static and does not go through the map pointer. Commands 13 and
            // 17 therefore depend on the handle alone, while command 14 also needs the map to hand
            // out the text.
            cLandmark* landmark = tScriptCmdWorldMap::findLandmarkHandle(handle);
            if (command == 13) {
                if (landmark) landmark->show(true);
            } else if (command == 14) {
                setResult(record, landmark && map ? map->handOutText(landmark->mpData->mCode) : 0);
            } else {
                setFlag(record, landmark && landmark->mpData->mType == cResourceCsvWMLandmark::TYPE_COLLECT);
            }
            return;
        }
        case 15: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            // The reader starts where the register read left ip, so it must be made after that
            // read. The text is taken in before the handle is judged, which keeps a refused handle
            // from leaving the string to be run as code.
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
            // Two ways to 0: an unknown landmark handle stops here, and an index past the
            // landmark's floors becomes null in floorAt.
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
            // Tested only after the frames, kind and parameter have been read, so a refused handle
            // still steps over the whole instruction.
            if (!map || !landmark) return;
            // The cursor moves on the ground plane: the second component of each Vec2 carries z,
            // and height is left out. A cursor at x 3, z 8 and a landmark at x 10, z 4 give a path
            // from (3, 8) to (10, 4).
            const Vx::Vec2 from(map->mCursor.x, map->mCursor.z);
            const Vx::Vec2 to(landmark->getPosition().x, landmark->getPosition().z);
            map->mCursorEasing.play(1, static_cast<float>(frames), static_cast<uint8_t>(kind), param, from,
                                    to, false);
            return;
        }
        case 19:
        case 20: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            hudScript::cInlineReader in(script, ip);
            CAMERA_MOVE_T move;
            move.mFrames = static_cast<float>(in.word());
            move.mKind = static_cast<uint8_t>(in.word());
            move.mParam = in.real();
            // Only command 19 carries these two extra words. Reading them for command 20 would eat
            // into the instruction behind it.
            if (command == 19) {
                move.mAngle = in.real();
                move.mDistance = in.real();
            }
            // A reader that ran out leaves part of the move at its defaults, so nothing is started
            // from it.
            if (!in.ok()) return;
            if (command == 19) {
                if (const cLandmark* landmark = tScriptCmdWorldMap::findLandmarkHandle(handle))
                    turnCameraTo(*landmark, move);
            } else {
                returnCamera(move);
            }
            return;
        }
        case 21: {
            // The floor's value and the place of a: read twice from the same words.
            const uint8_t* start = ip;
            uint64_t handle = 0, unused = 0, at = 0, a = 0, b = 0;
            script->getRegisterRefU(record, ip, handle, unused);
            // Back to the start for the second read. The first pass yields the first operand as a
            // value, and this one yields the address of the second, which is where the first text
            // goes.
            ip = start;
            script->getOperandAtV(record, ip, at, a);
            // The third operand is read only once the first two are known to be good, and no
            // result is stored before all three are.
            if (script->hasFault()) return;
            script->getOperandAt(record, ip, b);
            if (script->hasFault()) return;
            const FLOOR_T* floor = tScriptCmdWorldMap::findFloorHandle(handle);
            // Both places are written even for a refused handle, and then with 0, so neither keeps
            // what it held before.
            script->storeOperand(a, floor && map ? map->handOutText(floor->mBgName) : 0);
            script->storeOperand(b, floor && map ? map->handOutText(floor->mLocator) : 0);
            return;
        }
        case 22:
        case 23: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            const FLOOR_T* floor = tScriptCmdWorldMap::findFloorHandle(handle);
            if (command == 22) {
                // A refused handle reads as 0, the same as a floor whose mbMove is not set.
                // Command 23 gives no result and simply does nothing then.
                setFlag(record, floor ? floor->mbMove : 0);
            } else if (floor) {
                settleExpedition(*floor);
            }
            return;
        }
        // Each number up to kLastCommand has a case above, so this is reached only if the constant
        // is raised without adding one.
        default:
            script->undefinedCommand(ip);
            return;
    }
}

// Command group 14: the game camera. Scripts hold its view after a cut, add and release the
// temporary adjustments that pull it toward a character, force its component selector and set
// parameters of single components. Commands act on the current game camera and do nothing
// without one. Character operands are used only while the character manager lists them; an
// adjustment handle only while the current game camera lists the adjustment, and a component
// handle only for a component of the current game camera of the class the command works on.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "camera/ScriptCmdCameraArgs.h"
#include "camera/cCameraComponentAnimation.h"
#include "camera/cCameraComponentBehind.h"
#include "camera/cCameraComponentWorldMap.h"
#include "camera/iCameraTempAdjust.h"
#include "camera/tGameCamera.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "hud/HudScriptArgs.h"
#include "script/ScriptCmdGroups.h"
#include "system/Hash.h"

using Vx::tScript;
using hudScript::cInlineReader;
using scriptCmd::addressOf;
using scriptCmd::pointerOf;

namespace {

constexpr uint32_t kLastCommand = 20;

// The id of the character a handle names, when the character manager lists it.
bool characterId(uint64_t handle, int32_t& id) {
    const sCharacter* characters = sCharacter::get();
    const auto* character = pointerOf<const tCharacter>(handle);
    if (!characters || handle == 0 || !characters->isLiveCharacter(character)) return false;
    id = static_cast<int32_t>(character->getId());
    return true;
}

// Adjustments handed to scripts, by handle, with their character ids: a handle is followed
// only while the current game camera lists that character's adjustment at that address.
std::mutex gHandleMutex;
std::unordered_map<uint64_t, int32_t> gAdjustIds;

uint64_t handOut(const iCameraTempAdjust* adjust, int32_t id) {
    if (!adjust) return 0;
    const uint64_t handle = addressOf(adjust);
    std::lock_guard lock(gHandleMutex);
    gAdjustIds[handle] = id;
    return handle;
}

// The camera's adjustment the handle names; the caller holds the camera's lock.
iCameraTempAdjust* findAdjustment(const tGameCamera& camera, uint64_t handle) {
    int32_t id = 0;
    {
        std::lock_guard lock(gHandleMutex);
        const auto it = gAdjustIds.find(handle);
        if (it == gAdjustIds.end()) return nullptr;
        id = it->second;
    }
    iCameraTempAdjust* adjust = camera.findTempAdjust(iCameraTempAdjust::KIND_CHARACTER, id);
    return addressOf(adjust) == handle ? adjust : nullptr;
}

// Adjustments made while no game camera was current: their handles go to the script, so the
// last one for each character is kept (and replaces the one before).
std::mutex gOrphanMutex;
std::map<int32_t, std::unique_ptr<iCameraTempAdjust>> gOrphans;

// Adds or updates the character adjustment and returns the one the camera now lists (the
// new one itself without a game camera).
uint64_t addAdjustment(int32_t id, const Vx::Vec3* point, const char* joint, const Vx::Vec3& jointOffset,
                       int32_t frames, float strength) {
    std::unique_ptr<iCameraTempAdjust> adjust = iCameraTempAdjust::create(iCameraTempAdjust::KIND_CHARACTER, id);
    auto* character = static_cast<cCTAdjust_Character*>(adjust.get());
    if (point) {
        character->mFront = point->x;
        character->mUp = point->y;
        character->mFar = point->z;
    } else {
        character->mJoint = joint;
        character->mJointOffset = jointOffset;
    }
    // Toward a weight of 1; a weight already there only stops.
    adjust->mWeight.playFromCurrent(Vx::iEasing::Normal, static_cast<float>(frames), Vx::iEasing::Parabolic, -1.0f,
                                    1.0f, false);
    adjust->mWeightScale = strength;
    if (tGameCamera* camera = tGameCamera::getCurrent()) {
        platform::ScopedLock lock(camera->getMutex());
        camera->setTempAdjust(std::move(adjust));
        return handOut(camera->findTempAdjust(iCameraTempAdjust::KIND_CHARACTER, id), id);
    }
    std::lock_guard lock(gOrphanMutex);
    const uint64_t handle = addressOf(adjust.get());
    gOrphans[id] = std::move(adjust);
    return handle;
}

// Calls fn(adjustment) under the camera's lock for the character's adjustment.
template <class F>
void withAdjustment(tGameCamera& camera, int32_t id, F&& fn) {
    platform::ScopedLock lock(camera.getMutex());
    if (iCameraTempAdjust* adjust = camera.findTempAdjust(iCameraTempAdjust::KIND_CHARACTER, id)) fn(*adjust);
}

// Commands 19 and 20: the named world-map component's zoom length eased.
void zoom(tGameCamera& camera, const char* name, const hudScript::EASING_BLOCK_T& m, float to, bool back) {
    platform::ScopedLock lock(camera.getMutex());
    auto* map = dynamic_cast<cCameraComponentWorldMap*>(camera.findComponent(Vx::hashString(name)));
    if (!map) return;
    Vx::cEasing<float>& easing = map->mZoom;
    if (!back) {
        easing.playFromCurrent(Vx::iEasing::Normal, m.mDuration, m.mKind, m.mParam, to, true);
    } else if (to >= 0.0f) {
        easing.play(Vx::iEasing::Normal, m.mDuration, m.mKind, m.mParam, to, map->mData.mZoomLength, true);
    } else {
        easing.playFromCurrent(Vx::iEasing::Normal, m.mDuration, m.mKind, m.mParam, map->mData.mZoomLength, true);
    }
}

// Commands 11 to 18: a component operand and what follows it.
void componentCommand(tScript* script, uint64_t* record, const uint8_t*& ip, uint32_t command) {
    uint64_t handle = 0;
    uint64_t value = 0;
    double real = 0.0;
    switch (command) {
        case 11:
        case 13:
        case 14:
            script->getRegisterRefU(record, ip, handle, value);
            break;
        case 15:
        case 16: {
            int64_t h = 0;
            script->getPointerOperand2(record, ip, h, real);
            handle = static_cast<uint64_t>(h);
            break;
        }
        default:
            handle = script->getRegisterU(record, ip);
            break;
    }
    if (script->hasFault()) return;
    cInlineReader in(script, ip);
    Vx::Vec3 offset;
    float distance = 0.0f;
    const char* name = nullptr;
    if (command == 18) {
        offset = in.vec3();
        distance = in.real();
    }
    if (command == 17 || command == 18) {
        name = in.string();
        if (!name) return;
    }
    if (!in.ok()) return;

    tGameCamera* camera = tGameCamera::getCurrent();
    if (!camera) {
        if (command == 12) scriptCmd::setBoth(record, 0);
        return;
    }
    platform::ScopedLock lock(camera->getMutex());
    switch (command) {
        case 11:
            if (auto* c = cameraScript::findComponentAt(*camera, handle)) c->mBlendFrames = static_cast<uint16_t>(value);
            return;
        case 12: {
            auto* c = cameraScript::findComponentAt<cCameraComponentAnimation>(*camera, handle);
            scriptCmd::setBoth(record, c ? addressOf(&c->mAnimation) : 0);
            return;
        }
        case 13:
            if (auto* c = cameraScript::findComponentAt<cCameraComponentAnimation>(*camera, handle)) {
                c->mDataGroups.push_back(static_cast<int32_t>(value));
            }
            return;
        case 14:
            if (auto* c = cameraScript::findComponentAt<cCameraComponentAnimation>(*camera, handle)) {
                c->mbReturnWhenDone = value != 0 ? 1 : 0;
            }
            return;
        default:
            break;
    }
    auto* behind = cameraScript::findComponentAt<cCameraComponentBehind>(*camera, handle);
    if (!behind) return;
    switch (command) {
        case 15:
            behind->mData.mDistance = static_cast<float>(real);
            return;
        case 16:
            behind->mData.mDefaultAngleV = static_cast<float>(real);
            return;
        case 17:
            behind->removeOffset(name);
            return;
        default:
            behind->addOffset(name, offset, distance);
            return;
    }
}

}  // namespace

void scriptCmd_gameCamera(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint32_t command = ip[1];
    if (command > kLastCommand) {
        script->undefinedCommand(ip);
        return;
    }
    if (command >= 11 && command <= 18) {
        componentCommand(script, record, ip, command);
        return;
    }
    switch (command) {
        case 0: {
            ip += 4;
            cInlineReader in(script, ip);
            const uint32_t frames = in.word();
            if (!in.ok()) return;
            if (tGameCamera* camera = tGameCamera::getCurrent()) {
                camera->startCutBlend(static_cast<uint16_t>(frames & 0xFFFFu));
            }
            return;
        }
        case 1:
        case 2: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            cInlineReader in(script, ip);
            const char* joint = command == 2 ? in.string() : "";
            if (!joint) return;
            const Vx::Vec3 v = in.vec3();
            const int32_t frames = in.integer();
            const float strength = in.real();
            if (!in.ok()) return;
            int32_t id = 0;
            if (!characterId(handle, id)) {
                scriptCmd::setResult(record, 0);
                return;
            }
            scriptCmd::setResult(record, addAdjustment(id, command == 1 ? &v : nullptr, joint, v, frames, strength));
            return;
        }
        case 3:
        case 4:
        case 5: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            cInlineReader in(script, ip);
            const uint32_t word = command == 5 ? 0 : in.word();
            if (!in.ok()) return;
            int32_t id = 0;
            tGameCamera* camera = tGameCamera::getCurrent();
            if (!camera || !characterId(handle, id)) return;
            if (command == 3) {
                camera->releaseTempAdjust(iCameraTempAdjust::KIND_CHARACTER, id, static_cast<uint16_t>(word & 0xFFFFu));
            } else if (command == 4) {
                withAdjustment(*camera, id, [&](iCameraTempAdjust& a) { a.setAbsoluteBits(word & 0xFu); });
            } else {
                withAdjustment(*camera, id, [](iCameraTempAdjust& a) { a.mFlags |= iCameraTempAdjust::FLAG_KEEP_ANGLE; });
            }
            return;
        }
        case 6: {
            uint64_t handle = 0;
            uint64_t chr = 0;
            script->getRegisterRefU(record, ip, handle, chr);
            if (script->hasFault()) return;
            int32_t id = 0;
            tGameCamera* camera = tGameCamera::getCurrent();
            if (!camera || !characterId(chr, id)) return;
            platform::ScopedLock lock(camera->getMutex());
            if (auto* adjust = dynamic_cast<cCTAdjust_Character*>(findAdjustment(*camera, handle))) {
                adjust->mOtherId = id;
            }
            return;
        }
        case 7:
        case 9: {
            ip += 4;
            cInlineReader in(script, ip);
            const char* name = in.string();
            if (!name) return;
            tGameCamera* camera = tGameCamera::getCurrent();
            if (command == 9) {
                if (camera) camera->forceComponent(name);
                return;
            }
            uint64_t component = 0;
            if (camera) {
                platform::ScopedLock lock(camera->getMutex());
                component = addressOf(camera->findComponent(Vx::hashString(name)));
            }
            scriptCmd::setBoth(record, component);
            return;
        }
        case 8: {
            ip += 4;
            tGameCamera* camera = tGameCamera::getCurrent();
            if (camera && camera->getSelector()) camera->reselect();
            return;
        }
        case 10: {
            ip += 4;
            bool found = false;
            if (tGameCamera* camera = tGameCamera::getCurrent()) {
                platform::ScopedLock lock(camera->getMutex());
                for (const auto& component : camera->getComponents()) {
                    if (dynamic_cast<const cCameraComponentBehind*>(component.get())) found = true;
                }
            }
            scriptCmd::setFlag(record, found ? 1 : 0);
            return;
        }
        default: {  // 19, 20
            ip += 4;
            cInlineReader in(script, ip);
            hudScript::EASING_BLOCK_T m;
            m.mDuration = static_cast<float>(in.integer());
            m.mKind = static_cast<uint8_t>(in.word());
            m.mParam = in.real();
            const float to = in.real();
            const char* name = in.string();
            if (!name) return;
            if (tGameCamera* camera = tGameCamera::getCurrent()) zoom(*camera, name, m, to, command == 20);
            return;
        }
    }
}

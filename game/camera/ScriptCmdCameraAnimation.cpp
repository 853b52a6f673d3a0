// Command group 11: camera animations played on the game camera's animation player, from
// animation files that scripts collect in numbered data groups. An animation handle is used
// only while it names the player of an animation component of the current game camera, and a
// data-group handle only while such a player lists the group; other handles do nothing and
// give 0 where the command has a result.
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "camera/ScriptCmdCameraArgs.h"
#include "camera/tGameCamera.h"
#include "graphics/cCameraAnimation.h"
#include "hud/HudScriptArgs.h"
#include "script/ScriptCmdGroups.h"

using Vx::cCamAnmDataGroup;
using Vx::cCameraAnimation;
using Vx::tScript;
using scriptCmd::addressOf;

namespace {

constexpr uint32_t kLastCommand = 8;

// Data groups handed to scripts, by handle, with their ids. A handle is followed only while a
// player lists a group of that id at that address.
std::mutex gGroupMutex;
std::unordered_map<uint64_t, uint32_t> gGroupIds;

uint64_t handOut(const cCamAnmDataGroup* group) {
    if (!group) return 0;
    const uint64_t handle = addressOf(group);
    std::lock_guard lock(gGroupMutex);
    gGroupIds[handle] = group->getId();
    return handle;
}

// Calls fn(player, group) under the camera's lock when the handle names a group that one of
// the current game camera's players lists (animation null: any player, else that one).
template <class F>
bool withGroup(uint64_t handle, const cCameraAnimation* animation, F&& fn) {
    uint32_t id = 0;
    {
        std::lock_guard lock(gGroupMutex);
        const auto it = gGroupIds.find(handle);
        if (it == gGroupIds.end()) return false;
        id = it->second;
    }
    const tGameCamera* camera = tGameCamera::getCurrent();
    if (!camera) return false;
    platform::ScopedLock lock(camera->getMutex());
    for (const auto& component : camera->getComponents()) {
        auto* owner = dynamic_cast<cCameraComponentAnimation*>(component.get());
        if (!owner || (animation && &owner->mAnimation != animation)) continue;
        cCamAnmDataGroup* group = owner->mAnimation.findDataGroup(id);
        if (group && addressOf(group) == handle) {
            fn(owner->mAnimation, *group);
            return true;
        }
    }
    return false;
}

}  // namespace

void scriptCmd_cameraAnimation(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint32_t command = ip[1];
    if (command > kLastCommand) {
        script->undefinedCommand(ip);
        return;
    }
    // Commands 7 and 8 take a group alone.
    if (command == 7 || command == 8) {
        uint64_t handle = 0;
        uint64_t dataId = 0;
        if (command == 7) {
            handle = script->getRegisterU(record, ip);
        } else {
            script->getRegisterRefU(record, ip, handle, dataId);
        }
        if (script->hasFault()) return;
        const char* path = nullptr;
        if (command == 8) {
            hudScript::cInlineReader in(script, ip);
            path = in.string();
            if (!path) return;
        }
        uint64_t id = 0;
        withGroup(handle, nullptr, [&](cCameraAnimation&, cCamAnmDataGroup& group) {
            if (command == 7) {
                id = group.getId();
            } else {
                group.addData(static_cast<uint32_t>(dataId), path);
            }
        });
        if (command == 7) scriptCmd::setResult(record, id);
        return;
    }

    uint64_t handle = 0;
    uint64_t a = 0;
    int64_t dataId = 0;
    double time = 0.0;
    switch (command) {
        case 0:
            script->getRegisterRefU(record, ip, handle, a);
            dataId = script->getRegister(record, ip);
            time = script->getFloatOperand(record, ip);
            break;
        case 1:
        case 5:
        case 6:
            script->getRegisterRefU(record, ip, handle, a);
            break;
        default:
            handle = script->getRegisterU(record, ip);
            break;
    }
    if (script->hasFault()) return;

    tGameCamera* camera = tGameCamera::getCurrent();
    if (!camera) {
        if (command == 4) scriptCmd::setResult(record, 0);
        if (command == 6) scriptCmd::setBoth(record, 0);
        return;
    }
    platform::ScopedLock lock(camera->getMutex());
    cCameraAnimation* animation = cameraScript::findAnimationAt(*camera, handle);
    if (!animation) {
        if (command == 4) scriptCmd::setResult(record, 0);
        if (command == 6) scriptCmd::setBoth(record, 0);
        return;
    }
    switch (command) {
        case 0:
            withGroup(a, animation, [&](cCameraAnimation& player, cCamAnmDataGroup& group) {
                const cCamAnmDataGroup::DATA_T* data = group.findData(static_cast<uint32_t>(dataId));
                if (data && data->mpAnimation) player.play(data, static_cast<float>(time));
            });
            return;
        case 1:
            if (a != 0) {
                animation->mPlayFlags |= cCameraAnimation::PLAY_STOPPED;
            } else {
                animation->mPlayFlags &= static_cast<uint8_t>(~cCameraAnimation::PLAY_STOPPED);
            }
            return;
        case 2:
            animation->stop();
            return;
        case 3:
            // Stays on the instruction while the animation plays.
            if ((animation->mPlayFlags & 0x3u) == 0) ip = nullptr;
            return;
        case 4:
            scriptCmd::setResult(record, handOut(animation->createDataGroup()));
            return;
        case 5:
            animation->deleteDataGroup(static_cast<uint32_t>(a));
            return;
        default:  // 6
            scriptCmd::setBoth(record, handOut(animation->findDataGroup(static_cast<uint32_t>(a))));
            return;
    }
}

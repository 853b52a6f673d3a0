// Command group 13: the key paths of a path camera (the game camera is one). Scripts build
// groups of keys, set the path time, link the next group and wait on the path. A word that
// names no path camera does nothing; the waits then go on.
#include <cstdint>

#include "camera/ScriptCmdCameraArgs.h"
#include "graphics/tPathCamera.h"
#include "hud/HudScriptArgs.h"
#include "script/ScriptCmdGroups.h"

using Vx::tPathCamera;
using Vx::tScript;
using hudScript::cInlineReader;

namespace {

constexpr uint32_t kLastCommand = 9;
// Command 7 counts times this close as equal.
constexpr float kTimeMargin = 0.00001f;

// Whether the camera is following its path and the path has not ended.
bool isOnPath(const tPathCamera& c) {
    // mbEvaluated counts as following whatever the move mode or mbPlaying say. mbEnded overrides
    // both, so command 9 stops waiting as soon as the end is marked.
    const bool following = (c.getMoveMode() == tPathCamera::MODE_PATH && c.mbPlaying != 0) || c.mbEvaluated != 0;
    return following && c.mbEnded == 0;
}

}  // namespace

// Commands 1, 3 and 4 read more inline values and finish in the first switch; the others share the
// check after it and act in the second. An undefined command leaves ip where it was, and a null ip
// means that a wait is not over yet.
void scriptCmd_pathCamera(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint32_t command = ip[1];
    if (command > kLastCommand) {
        script->undefinedCommand(ip);
        return;
    }
    // Operands first (commands 2, 5, 6, 7 and 8), then the camera word.
    int64_t group = 0;
    double value = 0.0;
    // Reading goes through a copy, so ip keeps its place until a branch sets it.
    const uint8_t* next = ip;
    switch (command) {
        case 2:
            // Command 2 is the one that fills both group and value.
            script->getPointerOperand2(record, next, group, value);
            break;
        case 5:
        case 6:
        case 7:
        case 8:
            value = script->getFloatOperand(record, next);
            break;
        default:
            // Commands 0, 1, 3, 4 and 9 have no operand to evaluate, so the cursor only steps over
            // these four bytes.
            next += 4;
            break;
    }
    // A fault while evaluating an operand still moves ip on, but no camera is touched.
    if (script->hasFault()) {
        ip = next;
        return;
    }
    cInlineReader in(script, next);
    const uint32_t word = in.word();
    const auto time = static_cast<float>(value);

    switch (command) {
        case 0:
        case 2:
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
            break;
        case 1: {
            const uint32_t index = in.word();
            const auto keyTime = static_cast<float>(in.integer());
            const Vx::Vec3 position = in.vec3();
            const Vx::Vec3 target = in.vec3();
            const float twist = in.real();
            const float fov = in.real();
            ip = next;
            if (!in.ok()) return;
            auto* camera = cameraScript::findCameraOf<tPathCamera>(word);
            // Only the low 16 bits choose the group, so 0x10002 means group 2. Without that group
            // the key is dropped.
            tPathCamera::Group* g = camera ? camera->getGroup(static_cast<uint16_t>(index & 0xFFFFu)) : nullptr;
            if (g) g->addKey(keyTime, position, target, twist, fov);
            return;
        }
        case 3: {
            const uint32_t nextGroup = in.word();
            const uint32_t repeat = in.word();
            ip = next;
            if (!in.ok()) return;
            cameraScript::forEachCamera<tPathCamera>(word, [&](tPathCamera& c) {
                // Any nonzero repeat word is stored as 1.
                c.setNext(static_cast<uint16_t>(nextGroup & 0xFFFFu), repeat != 0 ? 1 : 0);
            });
            return;
        }
        default: {  // 4
            const uint32_t repeat = in.word();
            ip = next;
            if (!in.ok()) return;
            cameraScript::forEachCamera<tPathCamera>(word, [&](tPathCamera& c) {
                // This only marks the switch as pending; the current group and the time stay as
                // they are here.
                c.mbSwitchPending = 1;
                c.mbRepeatNext = repeat != 0 ? 1 : 0;
            });
            return;
        }
    }
    if (!in.ok()) {
        ip = next;
        return;
    }
    switch (command) {
        case 0:
            ip = next;
            if (auto* camera = cameraScript::findCameraOf<tPathCamera>(word)) {
                // Clearing comes first, so the camera is left with one new group for command 1 to
                // fill.
                camera->clearGroups();
                camera->addGroup();
            }
            return;
        case 2:
        case 5:
        case 6:
            ip = next;
            cameraScript::forEachCamera<tPathCamera>(word, [&](tPathCamera& c) {
                if (command == 2) {
                    c.mCurrentGroup = static_cast<uint16_t>(group & 0xFFFF);
                    c.setTime(time);
                } else if (command == 5) {
                    c.setTime(time);
                } else {
                    // For command 6 the operand is a rate, although the variable is called time.
                    c.setTimeRate(time);
                }
            });
            return;
        case 7: {
            ip = next;
            int64_t flag = 0;
            if (const auto* camera = cameraScript::findCameraOf<tPathCamera>(word)) {
                // The flag is the sign of camera time minus operand: camera 12 against 10 gives 1,
                // 10 against 12 gives -1. Equal times and a missing camera both give 0.
                if (camera->mTime - time > kTimeMargin) flag = 1;
                if (time - camera->mTime > kTimeMargin) flag = -1;
            }
            scriptCmd::setFlag(record, static_cast<uint64_t>(flag));
            return;
        }
        case 8: {
            const auto* camera = cameraScript::findCameraOf<tPathCamera>(word);
            // Waits while the camera is short of the time, without a margin: for 30 it holds at
            // 29.5 and goes on at 30.
            ip = camera && time > camera->mTime ? nullptr : next;
            return;
        }
        default: {  // 9
            const auto* camera = cameraScript::findCameraOf<tPathCamera>(word);
            ip = camera && isOnPath(*camera) ? nullptr : next;
            return;
        }
    }
}

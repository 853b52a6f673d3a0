// Command group 10: cameras and viewports. Scripts create move cameras with a viewport and an
// optional render target of their own, and set their reset view, clip distances, shake, free
// control and the colour their target is composited with. A camera word that names no
// camera does nothing; the thread still goes on behind the arguments.
#include <bit>
#include <cstdint>

#include "camera/ScriptCmdCameraArgs.h"
#include "graphics/sCamera.h"
#include "graphics/tMoveCamera.h"
#include "hud/HudScriptArgs.h"
#include "math/Color.h"
#include "script/ScriptCmdGroups.h"
#include "system/sPause.h"
#include "system/sTask.h"

using Vx::tCamera;
using Vx::tScript;
using hudScript::cInlineReader;

namespace {

// The switch handles 0-20 by case, so this bound ensures that only 21 reaches its default branch.
constexpr uint32_t kLastCommand = 21;
constexpr uint8_t kCameraTaskList = 11;
// The shake's curve: kind 2 with this parameter, from the amplitude down to nothing.
constexpr float kShakeParam = 2.0f;

// Creates a move camera with the id unless one is registered. The registry's lock is held
// until the camera is whole, so a script on another thread that finds it by id never sees a
// camera still being built.
void createCamera(uint8_t id, const Vx::Vec4& rect, uint8_t targetMode, uint32_t targetSize) {
    Vx::sCamera* cameras = Vx::sCamera::get();
    if (!cameras) return;
    Vx::tMoveCamera* camera = nullptr;
    {
        // The lock covers the search as well as the construction, so two threads asking for the
        // same id cannot both find it free.
        Vx::cScopedLock lock(cameras);
        if (cameras->findById(id)) return;
        camera = new Vx::tMoveCamera(id);
        if (const Vx::sPause* pause = Vx::sPause::get()) {
            const uint32_t flags = pause->getFlags();
            // A camera made while the game is paused, and not being stepped, is flagged to go on
            // updating through the pause.
            if ((flags & Vx::sPause::FLAG_PAUSED) != 0 && (flags & Vx::sPause::FLAG_STEP) == 0) {
                camera->addFlags(tCamera::FLAG_KEEP_UPDATING);
            }
        }
        camera->setViewport(rect, targetMode, targetSize);
    }
    Vx::sTask* tasks = Vx::sTask::get();
    // The camera passes to the task list only if add accepts it; otherwise it is still owned here
    // and must be deleted.
    if (!tasks || !tasks->add(camera, kCameraTaskList)) delete camera;
}

// Shared by commands 13 and 14, which differ only in where their arguments come from.
void shake(uint32_t word, int32_t frames, const Vx::Vec3& amplitude) {
    cameraScript::forEachCamera(word, [&](tCamera& c) { c.startShake(frames, amplitude, kShakeParam); });
}

}  // namespace

// The command number is the instruction's second byte. Most cases step over the 4-byte head and
// let the inline reader move ip behind the arguments. All arguments are read before the ok() check
// and before any camera is looked up, so ip ends in the right place even when no camera matches.
void scriptCmd_camera(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint32_t command = ip[1];
    if (command > kLastCommand) {
        script->undefinedCommand(ip);
        return;
    }
    switch (command) {
        case 0:
        case 1:
        case 2: {
            ip += 4;
            cInlineReader in(script, ip);
            const uint32_t id = in.word();
            const float x = in.real();
            const float y = in.real();
            const float w = in.real();
            const float h = in.real();
            uint32_t size = 0;
            if (command == 1) {
                const uint32_t tw = in.word();
                const uint32_t th = in.word();
                // Packs width into the low half and height into the high half: 640 by 360 becomes
                // 0x01680280. Commands 0 and 2 carry no size words and pass 0.
                size = (tw & 0xFFFFu) | (th & 0xFFFFu) << 16;
            }
            if (!in.ok()) return;
            // Only the low byte of the id word is kept, so 0x105 creates camera 5. The command
            // number itself serves as the target mode.
            createCamera(static_cast<uint8_t>(id & 0xFFu), Vx::Vec4(x, y, w, h), static_cast<uint8_t>(command), size);
            return;
        }
        case 3: {
            ip += 4;
            cInlineReader in(script, ip);
            const uint32_t id = in.word();
            if (!in.ok()) return;
            if (tCamera* camera = cameraScript::findCamera(id)) camera->kill();
            return;
        }
        case 4: {
            ip += 4;
            cInlineReader in(script, ip);
            const uint32_t word = in.word();
            const Vx::Vec3 position = in.vec3();
            const Vx::Vec3 target = in.vec3();
            const float fov = in.real();
            const float twist = in.real();
            if (!in.ok()) return;
            cameraScript::forEachCamera(word, [&](tCamera& c) { c.setDefault(position, target, fov, twist); });
            return;
        }
        case 5:
        case 15: {
            ip += 4;
            cInlineReader in(script, ip);
            const uint32_t word = in.word();
            if (!in.ok()) return;
            // Reset and stop-shake share a case because both take nothing but the camera word.
            cameraScript::forEachCamera(word, [&](tCamera& c) {
                if (command == 5) {
                    c.reset();
                } else {
                    c.stopShake();
                }
            });
            return;
        }
        case 6:
        case 7: {
            uint64_t address = 0;
            // The destination operand comes first and this call takes ip itself, so there is no ip
            // += 4 here. The inline camera word is read from where it leaves ip.
            script->getOperandAt(record, ip, address);
            cInlineReader in(script, ip);
            const uint32_t id = in.word();
            if (!in.ok()) return;
            // With no such camera the destination keeps its old value, so a script cannot tell
            // this from a successful read.
            if (const tCamera* camera = cameraScript::findCamera(id)) {
                script->setVec3Operand(address, command == 6 ? camera->mPosition : camera->mTarget);
            }
            return;
        }
        case 8:
        case 9:
        case 10:
        case 11:
        case 20: {
            ip += 4;
            cInlineReader in(script, ip);
            const uint32_t word = in.word();
            const uint32_t a = in.word();
            // Only command 10 has a second value. Reading one for the others would swallow the
            // start of the next instruction.
            const uint32_t b = command == 10 ? in.word() : 0;
            if (!in.ok()) return;
            // The word is read raw because its meaning depends on the command: a float for 8 to
            // 10, a switch for 11, a colour for 20. As a float, 0x3F800000 is 1.0.
            const float fa = std::bit_cast<float>(a);
            cameraScript::forEachCamera(word, [&](tCamera& c) {
                switch (command) {
                    case 8: c.mNear = fa; break;
                    case 9: c.mFar = fa; break;
                    case 10:
                        c.mNear = fa;
                        c.mFar = std::bit_cast<float>(b);
                        break;
                    case 11:
                        if (a != 0) {
                            c.addFlags(tCamera::FLAG_FREE);
                        } else {
                            c.clearFlags(tCamera::FLAG_FREE);
                        }
                        break;
                    // Command 20 sets the colour outright, where 21 fades to it.
                    default: c.getFadeColorEasing().setValue(Vx::Color(a)); break;
                }
            });
            return;
        }
        case 12: {
            ip += 4;
            cInlineReader in(script, ip);
            // Here the mode comes before the camera word, the reverse of the other commands.
            const uint32_t kind = in.word();
            const uint32_t word = in.word();
            if (!in.ok()) return;
            // The whole word is compared before narrowing, so 257 falls back to mode 0 instead of
            // wrapping to 1.
            const uint8_t mode = kind <= Vx::tMoveCamera::MODE_OTHER ? static_cast<uint8_t>(kind) : 0;
            cameraScript::forEachCamera<Vx::tMoveCamera>(word, [&](Vx::tMoveCamera& c) { c.setMoveMode(mode); });
            return;
        }
        case 13: {
            ip += 4;
            cInlineReader in(script, ip);
            const uint32_t word = in.word();
            const int32_t frames = in.integer();
            const Vx::Vec3 amplitude = in.vec3();
            if (!in.ok()) return;
            shake(word, frames, amplitude);
            return;
        }
        case 14: {
            int64_t word = 0;
            int64_t frames = 0;
            // Unlike 13, this form takes its values from registers and operands, so errors show up
            // as a script fault, not through a reader's ok().
            script->getRegisterRef(record, ip, word, frames);
            // Each read moves ip, so x, y and z need statements of their own; as arguments of one
            // call their order would be unspecified.
            const auto x = static_cast<float>(script->getFloatOperand(record, ip));
            const auto y = static_cast<float>(script->getFloatOperand(record, ip));
            const auto z = static_cast<float>(script->getFloatOperand(record, ip));
            if (script->hasFault()) return;
            shake(static_cast<uint32_t>(word), static_cast<int32_t>(frames), Vx::Vec3(x, y, z));
            return;
        }
        case 16:
        case 17: {
            ip += 4;
            cInlineReader in(script, ip);
            const uint32_t word = in.word();
            const auto frames = static_cast<float>(in.integer());
            // Command 16 carries a start value ahead of the end value. Command 17 has only the end
            // value and eases from the present strength, so it can follow an unfinished change
            // without a jump.
            const float from = command == 16 ? in.real() : 0.0f;
            const float to = in.real();
            if (!in.ok()) return;
            cameraScript::forEachCamera(word, [&](tCamera& c) {
                Vx::cEasing<float>& strength = c.getShakeScale();
                if (command == 16) {
                    strength.play(Vx::iEasing::Normal, frames, Vx::iEasing::Linear, 0.0f, from, to, true);
                } else {
                    strength.playFromCurrent(Vx::iEasing::Normal, frames, Vx::iEasing::Linear, 0.0f, to, true);
                }
            });
            return;
        }
        case 18: {
            // The thread stays on this instruction while the camera moves.
            const uint8_t* next = ip + 4;
            // Reads through a copy of ip, so the real one can still be held back below.
            cInlineReader in(script, next);
            const uint32_t id = in.word();
            if (!in.ok()) {
                // After a failed read the thread moves on and does not wait on an id it never got.
                ip = next;
                return;
            }
            const auto* camera = cameraScript::findCameraOf<Vx::tMoveCamera>(id);
            // A null ip makes the thread repeat this instruction. A camera that is missing or is
            // not a move camera counts as finished, so killing it ends the wait.
            ip = camera && camera->isMoving() ? nullptr : next;
            return;
        }
        case 19: {
            ip += 4;
            cInlineReader in(script, ip);
            const uint32_t word = in.word();
            const float min = in.real();
            const float max = in.real();
            if (!in.ok()) return;
            cameraScript::forEachCamera(word, [&](tCamera& c) {
                // The two limits are stored as given, without being put in order, and the mode
                // makes the range clamp.
                c.mDistance.mMin = min;
                c.mDistance.mMax = max;
                c.mDistance.mMode = Vx::cRangeNow<float>::Clamp;
            });
            return;
        }
        default: {  // 21: the composite colour fades to the colour, or stops when it is there
            ip += 4;
            cInlineReader in(script, ip);
            const uint32_t word = in.word();
            // The easing mode and kind keep only their low byte. The six arguments are read in
            // separate statements because their order in the script is fixed.
            const auto mode = static_cast<uint8_t>(in.word());
            const auto frames = static_cast<float>(in.integer());
            const auto kind = static_cast<uint8_t>(in.word());
            const float param = in.real();
            const Vx::Color colour(in.word());
            if (!in.ok()) return;
            cameraScript::forEachCamera(word, [&](tCamera& c) {
                // Starts from the colour shown now, so a fade begun during another one carries on
                // without a jump.
                c.getFadeColorEasing().playFromCurrent(mode, frames, kind, param, colour, false);
            });
            return;
        }
    }
}

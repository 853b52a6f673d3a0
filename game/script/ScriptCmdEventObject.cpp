// Command group 37: event objects and their components. Ids, owners and placement, the script
// component's parameters, flag words, the effect groups and sound channels an object lets go
// with itself, finding objects and components, adding and removing components, messages to a
// component's running script, action prompts and crash components.
//
// An event object named by an operand is used only while sEvent lists it, a component only
// while a listed object holds it; any other handle does nothing and a result it would give is 0.
#include <bit>
#include <cmath>
#include <memory>
#include <string>

#include "audio/cAudioChannel.h"
#include "audio/sAudio.h"
#include "event/cEvComCrash.h"
#include "event/cEvComInRangeAction.h"
#include "event/cEvComModel.h"
#include "event/cEvComScript.h"
#include "event/cEventObject.h"
#include "event/iEventParam.h"
#include "event/sEvent.h"
#include "file/cResourceCsv.h"
#include "hud/HudScriptArgs.h"
#include "hud/tScriptCmdHud.h"
#include "script/EventScriptHandles.h"
#include "script/ScriptCmdGroups.h"
#include "script/tScriptCmd.h"
#include "stage/iBgObject.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/Hash.h"

using Vx::tScript;
using namespace scriptCmd;
using namespace eventScript;

namespace {

// Radians to degrees with the sign turned round: an angle of pi/2 comes out as about -90.
constexpr float kRadianToMinusDegree = -57.295776f;
// Command 27 looks its prompt key up in this table; command 34 reads the table's name from the
// script instead.
constexpr const char* kPromptTable = "Text/Event/Common.csvtxt";
// The message a component's running script receives from command 29.
constexpr int32_t kComponentMessage = 4;

// Parameter i of the object's script component; null without one or outside its list.
iEventParam* scriptParam(const cEventObject& object, int64_t i) {
    const cEvComScript* component = object.mScript;
    // With three parameters the valid i are 0 to 2, so 3 or -1 gives null.
    if (!component || i < 0 || static_cast<uint64_t>(i) >= component->mParams.size()) return nullptr;
    return component->mParams[static_cast<size_t>(i)].get();
}

// The first 32 bits of a parameter's value as they lie in it; a text has none.
uint32_t valueBits(const iEventParam& param) {
    // A vector gives its x alone. A float of 1.0 gives 0x3F800000, which command 8 hands on as the
    // integer 1065353216 and command 9 turns back into 1.0.
    switch (param.getKind()) {
        case iEventParam::KIND_FLOAT:
            return std::bit_cast<uint32_t>(static_cast<const cEventParam<float>&>(param).mValue);
        case iEventParam::KIND_VEC3:
            return std::bit_cast<uint32_t>(static_cast<const cEventParam<Vx::Vec3>&>(param).mValue.x);
        default:
            return 0;
    }
}

// A handle to the parameter's value that scripts can read and write: a number's cells are
// registered with the parameter (which drops them when it dies); a text is handed out as a
// kept copy.
uint64_t valueHandle(iEventParam& param) {
    // Cells are described by their offset from the start of the owning parameter, so the value's
    // distance from &param is worked out first; a value 16 bytes into the parameter gives offset
    // 16. The registration comes before the address is returned.
    const auto cellOf = [&param](const void* value, size_t bytes) {
        const size_t offset = static_cast<size_t>(static_cast<const uint8_t*>(value) -
                                                  reinterpret_cast<const uint8_t*>(&param));
        const tScript::CELLS_T cells[] = {{offset, bytes, false}};
        tScript::registerCells(&param, cells);
        return addressOf(value);
    };
    // The kind is what makes each static_cast below valid; a new kind needs its own case here, or
    // its handle is 0.
    switch (param.getKind()) {
        case iEventParam::KIND_FLOAT: {
            auto& value = static_cast<cEventParam<float>&>(param).mValue;
            return cellOf(&value, sizeof(value));
        }
        case iEventParam::KIND_VEC3: {
            auto& value = static_cast<cEventParam<Vx::Vec3>&>(param).mValue;
            // One cell of the vector's full size, so the single handle covers all its components.
            return cellOf(&value, sizeof(value));
        }
        case iEventParam::KIND_TEXT:
            // The text handle is detached from the parameter: a later change to the parameter's
            // text does not show in the copy already handed out.
            return addressOf(scriptCmd_keepText(static_cast<cEventParam<std::string>&>(param).mValue));
        default:
            return 0;
    }
}

// The key of the live channel at the handle; false for any other handle.
bool channelKey(uint64_t handle, int32_t& key) {
    Vx::sAudio* audio = Vx::sAudio::get();
    if (!audio || handle == 0) return false;
    // Held for the whole walk and for the reads of the channel that matches.
    Vx::cScopedLock lock(audio);
    for (const Vx::cAudioChannel* channel : audio->getChannels()) {
        // The handle is only compared with the addresses of listed channels and is never followed,
        // so an old or made-up value just finds no match.
        if (addressOf(channel) != handle) continue;
        if (!channel->isLiveChannel()) return false;
        // The serial is copied out under the lock, so the caller goes on with a number and not
        // with a channel pointer.
        key = channel->getSerial();
        return true;
    }
    return false;
}

// Removes the component from the object. The object's script slot is cleared only when it is
// that component (a component of another object never empties this object's slot); a component
// the object does not hold is not deleted.
void removeComponent(cEventObject& object, const void* component) {
    std::unique_ptr<iEventComponent> removed;
    {
        platform::ScopedLock lock(object.mMutex);
        // The script component is cast to its iEventComponent base before the comparison because
        // handles are base addresses, and a base part may lie at another address than the whole
        // object. The slot is cleared under the same lock as the list entry, so the two change
        // together.
        if (static_cast<const void*>(static_cast<iEventComponent*>(object.mScript)) == component)
            object.mScript = nullptr;
        for (auto it = object.mComponents.begin(); it != object.mComponents.end(); ++it) {
            if (it->get() != component) continue;
            // Ownership moves out before the erase; otherwise erase itself would destroy the
            // component while the lock is held.
            removed = std::move(*it);
            object.mComponents.erase(it);
            // The erase has made the iterator invalid, so the loop must end here.
            break;
        }
    }
    // Deleted outside the lock: a component's destructor may reach its object again.
}

// The component added under the object's lock; its address for the result.
uint64_t addComponent(cEventObject& object, std::unique_ptr<iEventComponent> component) {
    // Taken before the move below, which leaves the pointer empty.
    const uint64_t handle = addressOf(component.get());
    platform::ScopedLock lock(object.mMutex);
    object.addComponent(std::move(component));
    return handle;
}

// Packs the code, the object's id and two values into one message and sends it to the script that
// the object's script component is running. Without such a component, or while it runs nothing, no
// message is sent.
void sendToScript(tScript* script, cEventObject& object, int64_t code, int64_t a, int64_t b) {
    cEvComScript* component = object.mScript;
    tScriptCmdHud* running = component ? component->mRunning : nullptr;
    if (!running) return;
    SCRIPT_MESSAGE_T message;
    message.mTargetId = kComponentMessage;
    message.mKind = static_cast<int32_t>(code);
    message.mParams[0] = object.mUid;
    // Both values are cut to their low 32 bits, so -1 travels as 0xFFFFFFFF.
    message.mParams[1] = static_cast<uint32_t>(a);
    message.mParams[2] = static_cast<uint32_t>(b);
    // Lives until the function returns, so it spans the send; the message is complete before it
    // begins.
    tScript::cUnlockedCall unlocked(script);
    Vx::Task::sendMessage(running, message);
}

// The value of A and the address of B of a two-operand read.
uint64_t valueAndAddress(tScript* script, uint64_t* record, const uint8_t*& ip, uint64_t& addressB) {
    // Taken before the first getOperand call, which receives ip by reference and can move it. A
    // must be read before B for the same reason.
    uint8_t desc = ip[2];
    uint64_t addressA = 0;
    const uint64_t a = script->getOperand(record, desc, addressA, ip, false);
    script->getOperand(record, desc, addressB, ip, true);
    return a;
}

}  // namespace

// Each case reads its operands and inline strings first, then checks for a fault, and only then
// looks the handle up. A fault therefore changes no object and stores no result, and a dead handle
// still has its operands consumed, which keeps ip in step with the script. New commands should
// keep this order.
void scriptCmd_eventObject(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    // Read before the operands are, because reading them moves ip.
    const uint8_t command = ip[1];
    switch (command) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            const cEventObject* object = liveEvent(handle);
            // Stays 0 for a dead handle, which is then stored like any other value.
            uint64_t value = 0;
            if (object) {
                switch (command) {
                    case 0:
                        value = object->mUid;
                        break;
                    // Gives the owner only when it is a character. Commands 1 and 4 fall to the
                    // default and give the owner's address whatever its kind.
                    case 2:
                        value = object->mOwnerKind == cEventObject::OWNER_CHARACTER
                                    ? addressOf(object->mOwner)
                                    : 0;
                        break;
                    case 3: {
                        const iBgObject* owner = object->getBgObject();
                        value = owner ? addressOf(owner->mpStage) : 0;
                        break;
                    }
                    case 5:
                        // This is the address of a member inside the event object, so it is good
                        // only as long as the object lives.
                        value = addressOf(&object->mAttachment);
                        break;
                    default:
                        value = addressOf(object->mOwner);
                        break;
                }
            }
            // Only register 6 is written; register 3, which conditional jumps test, keeps its old
            // value.
            setResult(record, value);
            return;
        }
        case 6:
        case 7: {
            uint64_t destination = 0;
            const uint64_t handle = valueAndAddress(script, record, ip, destination);
            if (script->hasFault()) return;
            const cEventObject* object = liveEvent(handle);
            // A dead handle leaves the script's destination vector as it was.
            if (!object) return;
            if (command == 6) {
                script->setVec3Operand(destination, object->mAttachment.getPosition());
                return;
            }
            const Vx::Matrix m = object->mAttachment.getMatrix();
            // Recovers three angles from single matrix entries: an r2.y of 0.5 gives asin = 30
            // degrees, stored as -30, and an identity matrix gives zeros. asin needs r2.y within
            // -1 to 1, so the rows must be of unit length.
            const Vx::Vec3 angles(std::atan2(-m.r0.y, m.r1.y) * kRadianToMinusDegree,
                                  std::asin(m.r2.y) * kRadianToMinusDegree,
                                  std::atan2(-m.r2.x, m.r2.z) * kRadianToMinusDegree);
            script->setVec3Operand(destination, angles);
            return;
        }
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
        case 13:
        case 14: {
            int64_t handle = 0, i = 0;
            script->getRegisterRef(record, ip, handle, i);
            if (script->hasFault()) return;
            cEventObject* object = liveEvent(static_cast<uint64_t>(handle));
            // A live object without a script component leaves register 6 untouched, unlike a dead
            // handle or an index outside the list, which store 0 below.
            if (object && !object->mScript) return;
            iEventParam* param = object ? scriptParam(*object, i) : nullptr;
            if (!param || command == 14) {
                setResult(record, 0);
                return;
            }
            if (command == 8) {
                // The bits are sign-extended to 64: a parameter of -1.0 (0xBF800000) gives
                // -1082130432.
                setSigned(record, static_cast<int32_t>(valueBits(*param)));
            } else if (command == 9) {
                // The float is widened here, since setFloat stores a double.
                setFloat(record, std::bit_cast<float>(valueBits(*param)));
            } else if (command == 13) {
                // Command 13 answers for texts alone and gives 0 for numbers; commands 10, 11 and
                // 12 reach the branch below and give a handle for a value of either sort.
                const bool text = param->getKind() == iEventParam::KIND_TEXT;
                setResult(record, text ? valueHandle(*param) : 0);
            } else {
                setResult(record, valueHandle(*param));
            }
            return;
        }
        case 15:
        case 16: {
            int64_t handle = 0, bits = 0;
            script->getRegisterRef(record, ip, handle, bits);
            if (script->hasFault()) return;
            cEventObject* object = liveEvent(static_cast<uint64_t>(handle));
            if (command == 15) {
                // The result is the masked bits themselves, not 0 or 1: a status of 6 tested with
                // 4 gives 4. It goes to both registers, so a jump can test it directly.
                setBoth(record, object ? (object->mStatus & static_cast<uint32_t>(bits)) : 0);
            } else if (object) {
                object->mStatus |= static_cast<uint32_t>(bits);
            }
            return;
        }
        case 17:
        case 18:
        case 21: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            cEventObject* object = liveEvent(handle);
            if (!object) return;
            // Handled before the script component is fetched, because stopping what is attached
            // does not need one.
            if (command == 21) {
                object->stopAttached();
                return;
            }
            cEvComScript* component = object->mScript;
            if (!component) return;
            if (command == 18) {
                // This only raises the request bit; nothing is started here.
                component->mFlags |= cEvComScript::FLAG_START_REQUEST;
                return;
            }
            // The count never wraps below 0 (that would read as a limit reached for good).
            if (component->mCount > 0) --component->mCount;
            // For a globally limited script the count in the component is not the sole record. The
            // entry under the object's hash is set back to 0 too, even when the count already was
            // 0.
            if (component->mLimitFlag & cEvComScript::LIMIT_GLOBAL_ONCE) {
                sSpec* spec = sSpec::get();
                if (cSpecEvent* event = spec ? spec->getEvent() : nullptr) event->setOnce(object->mHash, 0);
            }
            return;
        }
        case 19:
        case 20: {
            uint64_t handle = 0, value = 0;
            script->getRegisterRefU(record, ip, handle, value);
            if (script->hasFault()) return;
            cEventObject* object = liveEvent(handle);
            if (!object) return;
            if (command == 19) {
                // An id of 0 is not added to the object's list.
                if (value != 0) object->addEffectId(static_cast<uint32_t>(value));
                return;
            }
            int32_t key = 0;
            // The object is given the channel's serial and not its handle; a channel that is gone
            // or no longer live adds nothing.
            if (channelKey(value, key)) object->addSoundId(static_cast<uint32_t>(key));
            return;
        }
        case 22: {
            // No register operand is read here to move ip, so the four bytes of the instruction
            // are stepped over by hand to reach the name.
            ip += 4;
            hudScript::cInlineReader in(script, ip);
            const char* name = in.string();
            if (!in.ok()) return;
            const sEvent* registry = sEvent::get();
            // The lookup goes by the name's hash alone; 0 in both registers means no such object
            // or no registry.
            setBoth(record, registry ? addressOf(registry->findByHash(Vx::hashString(name))) : 0);
            return;
        }
        case 23: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            const cEventObject* object = liveEvent(handle);
            setBoth(record, object ? addressOf(object->mScript) : 0);
            return;
        }
        case 24:
        case 25:
        case 27:
        case 28: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            hudScript::cInlineReader in(script, ip);
            const char* text = in.string();
            if (!in.ok()) return;
            cEventObject* object = liveEvent(handle);
            if (!object) {
                setResult(record, 0);
                // Commands 24 and 25 answer in both registers, so both are cleared. Commands 27
                // and 28 use register 6 alone and leave register 3 as it was, here as on success.
                if (command < 27) setFlag(record, 0);
                return;
            }
            // Commands 27 and 28 return before the lock further down is taken, because
            // addComponent locks the same mutex itself.
            if (command == 27) {
                const std::string& prompt = Vx::cResourceCsv::getResourceText(kPromptTable, text);
                setResult(record,
                          addComponent(*object, std::make_unique<cEvComInRangeAction>(object, prompt)));
                return;
            }
            if (command == 28) {
                setResult(record, addComponent(*object, std::make_unique<cEvComModel>(object, text)));
                return;
            }
            platform::ScopedLock lock(object->mMutex);
            const iEventComponent* found = nullptr;
            if (command == 24) {
                const uint32_t key = Vx::hashString(text);
                for (const auto& component : object->mComponents) {
                    // The first component with the key wins. Command 30 replaces the key, so a
                    // renamed component is found under its new name only.
                    if (component->mKey != key) continue;
                    found = component.get();
                    break;
                }
            } else {
                const uint8_t type = iEventComponent::findType(text);
                // An unknown type name gives TYPE_NONE; the search is then skipped and the answer
                // is 0.
                if (type != iEventComponent::TYPE_NONE) found = object->findComponent(type);
            }
            setBoth(record, addressOf(found));
            return;
        }
        case 26: {
            uint64_t handle = 0, component = 0;
            script->getRegisterRefU(record, ip, handle, component);
            if (script->hasFault()) return;
            cEventObject* object = liveEvent(handle);
            // The component handle needs no check of its own, since removeComponent only compares
            // it with the addresses the object holds.
            if (object && component != 0) removeComponent(*object, pointerOf<const void>(component));
            return;
        }
        case 29: {
            int64_t handle = 0, code = 0;
            script->getRegisterRef(record, ip, handle, code);
            // The two further values are read in separate statements because each read moves ip,
            // and their order must match the script's.
            const int64_t a = script->getRegister(record, ip);
            const int64_t b = script->getRegister(record, ip);
            if (script->hasFault()) return;
            if (cEventObject* object = liveEvent(static_cast<uint64_t>(handle)))
                sendToScript(script, *object, code, a, b);
            return;
        }
        case 30: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            hudScript::cInlineReader in(script, ip);
            const char* name = in.string();
            if (!in.ok()) return;
            if (iEventComponent* component = liveComponent(handle)) {
                // Name and key are changed together, since command 24 searches by the key and
                // never looks at the name.
                component->mName = name;
                component->mKey = Vx::hashString(name);
            }
            return;
        }
        case 31: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            // The type is checked along with the handle, which is what allows the cast. The answer
            // is 0 both for a wrong handle and for a component that runs nothing.
            const auto* component =
                static_cast<const cEvComScript*>(liveComponentOfType(handle, iEventComponent::TYPE_SCRIPT));
            setBoth(record, component ? addressOf(component->mRunning) : 0);
            return;
        }
        case 32:
        case 33: {
            uint64_t handle = 0, bits = 0;
            script->getRegisterRefU(record, ip, handle, bits);
            if (script->hasFault()) return;
            iEventComponent* component = liveComponent(handle);
            if (!component) return;
            // Only the low 8 bits count: 0x102 acts like 0x02.
            const auto low = static_cast<uint8_t>(bits);
            // Command 32 sets bits and command 33 clears them: with a flag of 6 and bits of 2, the
            // first leaves 6 and the second gives 4.
            component->mFlag = command == 32 ? static_cast<uint8_t>(component->mFlag | low)
                                             : static_cast<uint8_t>(component->mFlag & ~low);
            return;
        }
        case 34: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            hudScript::cInlineReader in(script, ip);
            const char* file = in.string();
            // The file name comes first, then the key; one check after both reads covers either
            // one failing.
            const char* key = in.string();
            if (!in.ok()) return;
            auto* action = static_cast<cEvComInRangeAction*>(
                liveComponentOfType(handle, iEventComponent::TYPE_IN_RANGE_ACTION));
            // The text is looked up only once a live action prompt is found.
            if (action) action->setText(Vx::cResourceCsv::getResourceText(file, key));
            return;
        }
        case 35:
        case 36:
        case 37: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            auto* crash = static_cast<cEvComCrash*>(liveComponentOfType(handle, iEventComponent::TYPE_CRASH));
            if (command == 35) {
                if (crash) crash->crash();
            } else if (command == 36) {
                // Command 36 answers in register 6 only, command 37 below in register 3 only,
                // reduced to 1 or 0 for a jump. Without a live crash component either one gives 0.
                setResult(record, crash ? static_cast<uint8_t>(crash->mCrashFlag) : 0);
            } else {
                setFlag(record, crash && crash->mHitPulse != 0 ? 1 : 0);
            }
            return;
        }
        default:
            script->undefinedCommand(ip);
            return;
    }
}

#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "event/iEventComponent.h"

class tScriptCmdHud;

// The script component: starts an event script when its trigger holds and keeps its object
// active while the script runs. So far what the event object and the registry read of it:
// the script path, the trigger and the running script; starting scripts comes with the
// component's own behaviour.
class cEvComScript : public iEventComponent {
public:
    // The trigger ("Switch").
    enum SWITCH : uint8_t {
        SWITCH_NONE = 0,
        SWITCH_INSTANT = 1,
        SWITCH_PLAYER_IN_RANGE = 2,
        SWITCH_PLAYER_IN_RANGE_ATTACK_BUTTON = 3,
        SWITCH_PLAYER_NEAR = 4,
    };

    explicit cEvComScript(cEventObject* object, std::string path = {})
        : iEventComponent(object), mPath(std::move(path)) {}
    ~cEvComScript() override = default;

    std::unique_ptr<iEventComponent> clone() const override {
        return std::unique_ptr<iEventComponent>(new cEvComScript(*this));
    }
    uint8_t getType() const override { return TYPE_SCRIPT; }

    bool isRunning() const { return mRunning != nullptr; }
    // Whether the script waits for the action button, the only trigger that the registry's
    // nearest pick serves.
    bool waitsForActionButton() const { return mSwitch == SWITCH_PLAYER_IN_RANGE_ATTACK_BUTTON; }

    std::string mPath;
    uint8_t mSwitch = SWITCH_NONE;
    // The running script task, or null; the task clears it when it ends.
    tScriptCmdHud* mRunning = nullptr;

protected:
    // A copy runs nothing yet.
    cEvComScript(const cEvComScript& other)
        : iEventComponent(other), mPath(other.mPath), mSwitch(other.mSwitch) {}
};

#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "event/iEventComponent.h"
#include "event/iEventParam.h"

class tScriptCmdHud;

// The script component: starts an event script when its trigger holds and keeps its object
// active while the script runs. So far the path with its built-in kinds, the start request,
// the once-only limits and the start itself; the player triggers, the prompt and the JSON come
// with the component's own behaviour.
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

    // The built-in kinds the file name selects.
    enum KIND : uint8_t { KIND_NONE = 0, KIND_AREA_MOVE = 1, KIND_STOPPER = 2, KIND_CATAPULT = 3 };
    // mLimitFlag bits.
    enum : uint8_t {
        LIMIT_LOCAL_ONCE = 0x01,
        LIMIT_GLOBAL_ONCE = 0x02,
        LIMIT_DENY_LEVER_LR = 0x04,
        LIMIT_PLAYER_ACT_STANDARD = 0x08,
        LIMIT_MANUAL = 0x10,
    };
    // mFlags bits.
    enum : uint32_t { FLAG_LIMIT_REACHED = 0x1, FLAG_BLOCKED = 0x2, FLAG_START_REQUEST = 0x4 };
    // The area move's text parameters, by position.
    enum : uint8_t { PARAM_BG_NAME = 0, PARAM_AREA = 1 };
    static constexpr uint8_t kHudGroupKey = 2;
    static constexpr int32_t kMessageId = 4;
    static constexpr uint8_t kTaskList = 0;

    explicit cEvComScript(cEventObject* object, std::string path = {})
        : iEventComponent(object), mPath(std::move(path)) {}
    // Ends a running script.
    ~cEvComScript() override;

    std::unique_ptr<iEventComponent> clone() const override {
        return std::unique_ptr<iEventComponent>(new cEvComScript(*this));
    }
    uint8_t getType() const override { return TYPE_SCRIPT; }

    bool isRunning() const { return mRunning != nullptr; }
    // A start request or a running script keeps the component updating while its object is
    // inactive.
    bool runsWhileInactive() const override;
    // Starts the script when asked to (see the .cpp for the steps built so far).
    void update(float dt) override;

    // The path, the kind its file name selects and that kind's parameters.
    void setPath(const std::string& path);
    // Sets a text parameter by position; nothing when the kind has no text there.
    void setTextParam(size_t index, const std::string& value);
    // The text parameter at the position, or null.
    const std::string* getTextParam(size_t index) const;
    // Whether the script waits for the action button, the only trigger that the registry's
    // nearest pick serves.
    bool waitsForActionButton() const { return mSwitch == SWITCH_PLAYER_IN_RANGE_ATTACK_BUTTON; }

    std::string mPath;
    uint8_t mKind = KIND_NONE;
    uint8_t mSwitch = SWITCH_NONE;
    uint8_t mLimitFlag = 0;
    uint8_t mLimitCount = 0;
    uint32_t mFlags = 0;
    uint32_t mCount = 0;
    // The running script task, or null; the task clears it when it ends.
    tScriptCmdHud* mRunning = nullptr;
    // The text the action prompt shows while the player may start the script; empty: the
    // prompt's own.
    std::string mPromptText;

protected:
    // A copy runs nothing yet.
    cEvComScript(const cEvComScript& other)
        : iEventComponent(other),
          mPath(other.mPath),
          mKind(other.mKind),
          mSwitch(other.mSwitch),
          mLimitFlag(other.mLimitFlag),
          mLimitCount(other.mLimitCount),
          mPromptText(other.mPromptText) {}
};

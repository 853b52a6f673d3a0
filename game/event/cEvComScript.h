#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "event/iEventComponent.h"
#include "event/iEventParam.h"

class tCharacter;
class tScriptCmdHud;

// The script component: starts an event script when its trigger holds and keeps its object
// active while the script runs. The trigger (Switch), the once-only limits and the start
// request decide when; the file name selects a built-in kind (area move, stopper, catapult)
// with its parameters; a player trigger that waits for the action button gets a prompt.
class cEvComScript : public iEventComponent {
public:
    // The trigger ("Switch").
    enum SWITCH : uint8_t {
        SWITCH_NONE = 0,
        SWITCH_INSTANT = 1,
        SWITCH_PLAYER_IN_RANGE = 2,
        SWITCH_PLAYER_IN_RANGE_ATTACK_BUTTON = 3,
        SWITCH_PLAYER_NEAR = 4,
        SWITCH_COUNT = 5,
    };
    static constexpr const char* kSwitchNames[SWITCH_COUNT] = {"None", "Instant", "Player_InRange",
                                                               "Player_InRange_AttackButton", "Player_Near"};

    // The built-in kinds the file name selects.
    enum KIND : uint8_t { KIND_NONE = 0, KIND_AREA_MOVE = 1, KIND_STOPPER = 2, KIND_CATAPULT = 3 };
    static constexpr const char* kKindNames[4] = {"-", "AreaMove", "Stopper", "Catapult"};
    // mLimitFlag bits.
    enum : uint8_t {
        LIMIT_LOCAL_ONCE = 0x01,
        LIMIT_GLOBAL_ONCE = 0x02,
        LIMIT_DENY_LEVER_LR = 0x04,
        LIMIT_PLAYER_ACT_STANDARD = 0x08,
        LIMIT_MANUAL = 0x10,
    };
    static constexpr const char* kLimitFlagNames[5] = {"LocalOnce", "GlobalOnce", "DenyLeverLR",
                                                       "PlayerActStandard", "Manual"};
    // mFlags bits.
    enum : uint32_t { FLAG_LIMIT_REACHED = 0x1, FLAG_BLOCKED = 0x2, FLAG_START_REQUEST = 0x4 };
    // The area move's parameters, by position.
    enum : uint8_t {
        PARAM_BG_NAME = 0,
        PARAM_AREA = 1,
        PARAM_SOUND = 2,
        PARAM_ON_EVENT_FLAG = 3,
        PARAM_FLAG = 4,
        PARAM_GOAL = 5,
    };
    static constexpr uint8_t kHudGroupKey = 2;
    static constexpr int32_t kMessageId = 4;
    static constexpr uint8_t kTaskList = 0;
    // The prompt a button trigger shows when neither the owner nor the data gives a text.
    static constexpr const char* kPromptTable = "Text/Event/Common.csvtxt";
    static constexpr const char* kDefaultPrompt = "InRangeAction_Look";
    // The pad's pressed bit of the decide button.
    static constexpr uint32_t kDecideBit = 1u << 27;
    // The pad assignment's actions whose buttons must differ for the decide button to start.
    static constexpr uint8_t kActionAttackW = 0;
    static constexpr uint8_t kActionDecide = 10;
    // The player's walk to an area move's goal.
    static constexpr int16_t kGoalAction = 271;
    // The tower floors whose area moves step the floor.
    static constexpr uint8_t kTowerStepFirst = 61;
    static constexpr uint8_t kTowerStepLast = 64;
    static constexpr const char* kTowerStageTag = "*Amagaeshi_";

    // The text an action prompt shows.
    class iText {
    public:
        virtual ~iText() = default;
        virtual std::string getText() const = 0;
        virtual std::unique_ptr<iText> clone() const = 0;
    };
    // A row of a text table, in the current text language.
    class cTextCsv : public iText {
    public:
        cTextCsv(std::string path, std::string code) : mPath(std::move(path)), mCode(std::move(code)) {}
        std::string getText() const override;
        std::unique_ptr<iText> clone() const override { return std::make_unique<cTextCsv>(*this); }

        std::string mPath;
        std::string mCode;
    };
    // A literal text.
    class cTextDirect : public iText {
    public:
        explicit cTextDirect(std::string text) : mText(std::move(text)) {}
        std::string getText() const override { return mText; }
        std::unique_ptr<iText> clone() const override { return std::make_unique<cTextDirect>(*this); }

        std::string mText;
    };

    static std::unique_ptr<iEventComponent> make(cEventObject& object);

    // An empty path does nothing until setPath gives one.
    explicit cEvComScript(cEventObject* object, const std::string& path = {});
    // Ends a running script.
    ~cEvComScript() override;

    // Path, kind, Switch, limits, text and parameters; no running script, request, count or
    // bound action.
    std::unique_ptr<iEventComponent> clone() const override {
        return std::unique_ptr<iEventComponent>(new cEvComScript(*this));
    }
    uint8_t getType() const override { return TYPE_SCRIPT; }
    // While the path is empty or the object inactive the limit and block bits stay set, so
    // that a prompt stays hidden.
    void preUpdate() override;
    // Decides and makes the start (see the .cpp for the steps).
    void update(float dt) override;
    // The running script waits while its object is inactive.
    void onActive(bool active) override;
    bool needsPlayerContact() const override { return !mPath.empty(); }
    bool usesGlobalOnce() const override { return (mLimitFlag & LIMIT_GLOBAL_ONCE) != 0; }
    // A start request or a running script keeps the component updating while its object is
    // inactive.
    bool runsWhileInactive() const override;
    void collectResources(std::vector<std::string>& paths) const override;
    // Nothing at all for an empty path.
    void writeInternal(std::string& out, uint8_t indent) const override;
    void readInternalChild(const picojson::object& object) override;

    bool isRunning() const { return mRunning != nullptr; }
    // Whether a start is refused this frame (limit, Manual, the event block, the Switch's
    // player condition, the lever and standard-action limits). A button trigger offers its
    // object to the registry's nearest pick while asking.
    bool isBlocked();
    // The path, the kind its file name selects and that kind's parameters; the prompt this
    // component made goes.
    void setPath(const std::string& path);
    // A literal prompt text (an existing literal is reused).
    void setText(const std::string& text);
    // The prompt text now; empty without one.
    std::string getPromptText() const { return mText ? mText->getText() : std::string(); }
    // Sets a text parameter by position; nothing when the kind has no text there.
    void setTextParam(size_t index, const std::string& value);
    // The text parameter at the position, or null.
    const std::string* getTextParam(size_t index) const;
    // Whether the script waits for the action button, the only trigger that the registry's
    // nearest pick serves.
    bool waitsForActionButton() const { return mSwitch == SWITCH_PLAYER_IN_RANGE_ATTACK_BUTTON; }
    // The area move's steps before its script starts (bound to mAction for that kind).
    void runAreaMove();

    std::string mPath;
    uint8_t mKind = KIND_NONE;
    uint8_t mSwitch = SWITCH_NONE;
    uint8_t mLimitFlag = 0;
    uint8_t mLimitCount = 0;
    std::unique_ptr<iText> mText;
    // Run just before each start; bound only for the area move.
    std::function<void()> mAction;
    // The running script task, or null; the task clears it when it ends.
    tScriptCmdHud* mRunning = nullptr;
    uint32_t mFlags = 0;
    uint32_t mCount = 0;

protected:
    cEvComScript(const cEvComScript& other);

private:
    // The start: the action, the script task and the count (steps 7-9).
    void start();
    // Switch 3's decide-button test (step 6).
    static bool isDecideRequested(tCharacter* player);
    // Removes the components this one made (its prompt).
    void removeCreated();
};

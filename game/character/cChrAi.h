#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "math/Vector.h"
#include "script/tScriptCmd.h"

class tCharacter;

// A character's AI: runs its AI script once a frame and turns what the script decides into
// virtual input (buttons and a stick) for the character's input component. The script picks
// actions by weighted chance with a memory of the last four picks, steers toward a target,
// keeps named work values and may keep the character near home.
class cChrAi {
public:
    // mFlags bits.
    static constexpr uint32_t FLAG_HOME_SET = 1u << 0;
    static constexpr uint32_t FLAG_SCRIPT_STOPPED = 1u << 1;
    static constexpr uint32_t FLAG_ALWAYS_ACTIVE = 1u << 2;
    // mButtons bits written by moveToTarget.
    static constexpr uint32_t kDirectionButtons = 0xFu;
    static constexpr uint8_t kHistoryEmpty = 255;
    static constexpr size_t kHistorySize = 4;
    // The stay-home range: horizontal and vertical distance from home.
    static constexpr float kStayHomeDistance = 300.0f;
    static constexpr float kStayHomeHeight = 100.0f;

    // One entry of an action table.
    struct ACTION_ENTRY_T {
        int32_t mAction = 0;
        float mWeight = 0.0f;
    };

    class iWork {
    public:
        virtual ~iWork() = default;
    };
    template <class T>
    class cWork : public iWork {
    public:
        explicit cWork(T value) : mValue(value) {}
        T mValue;
    };

    explicit cChrAi(tCharacter* owner = nullptr);
    ~cChrAi();
    cChrAi(const cChrAi&) = delete;
    cChrAi& operator=(const cChrAi&) = delete;

    // The frame's input, the stick, the target and the history back to their start.
    void reset();
    // Once a frame from the character's phase A.
    void update();
    // Picks an action of the table by weight, less likely the more recently it was picked;
    // 0 (logged) for an empty table.
    uint8_t selectAction(const ACTION_ENTRY_T* table, size_t count);
    // The weights selectAction draws from: each entry found in the history is scaled down
    // and what it lost is shared among the others.
    std::vector<float> weighActions(const ACTION_ENTRY_T* table, size_t count) const;
    // Steers toward mTarget through the direction buttons and the stick; true once arrived.
    bool moveToTarget();
    void setTarget(const Vx::Vec3& target) {
        mTarget = target;
        mTargetDir = Vx::Vec2();
    }
    // Operation 0 sets, 1 adds, 2 multiplies the work of the name; a new work of the call's
    // type holds the value whatever the operation.
    void setWork(uint32_t nameHash, uint8_t operation, int32_t value);
    void setWork(uint32_t nameHash, uint8_t operation, float value);
    // A missing work reads 0; a work of the other type is converted.
    int32_t getWorkInt(uint32_t nameHash) const;
    float getWorkFloat(uint32_t nameHash) const;

    void unloadScript() { mScript.reset(); }
    // The AI script at path, owned by the character, stepped once at once; nothing when no
    // file is registered at the path; a script that does not load is logged and dropped.
    void loadScript(const std::string& path, tCharacter& owner);

    // Stops every AI script (a debug switch).
    static std::atomic<bool> sbStopAll;

    tCharacter* mpOwner = nullptr;
    std::unique_ptr<tScriptCmd> mScript;
    uint32_t mFlags = 0;
    uint32_t mButtons = 0;
    // The attack skill (a database id hash) the AI chose for its special lines; 0 none.
    uint32_t mSkillId = 0;
    // NaN: no stick this frame.
    float mStickX;
    float mStickY;
    uint8_t mStayHome = 0;
    // 0 "Assault", 1 "Sniper": the kind an enemy wave gives its enemies, for their scripts.
    uint8_t mType = 0;
    Vx::Vec3 mHome;
    Vx::Vec3 mTarget;
    // The direction to the target on the first steering frame; zero while not taken.
    Vx::Vec2 mTargetDir;
    // The last four picks, most recent first.
    uint8_t mHistory[kHistorySize] = {kHistoryEmpty, kHistoryEmpty, kHistoryEmpty, kHistoryEmpty};
    std::unordered_map<uint32_t, std::unique_ptr<iWork>> mWorks;

private:
    // Whether the AI runs this frame for a character off screen or far away.
    bool isActive() const;
    void remember(int32_t action);
};

// Sways the idle joints of a model about their X axis while no animation plays, and eases
// them back once one starts. The first joint leads; the others mirror it.
class cChrAutoIdling {
public:
    explicit cChrAutoIdling(tCharacter* owner = nullptr) : mpOwner(owner) {}
    // From the character's model update, only while there are joints.
    void update();

    tCharacter* mpOwner = nullptr;
    // Joint indices of the model, in the description's order.
    std::vector<int32_t> mJoints;
    float mTimer = 0.0f;
    uint8_t mbActive = 0;
};

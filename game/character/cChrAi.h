#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/tScriptCmd.h"

class tCharacter;

// A character's AI: its AI script, stepped with the character. The AI state comes with the
// AI code; until then reset and update only count.
class cChrAi {
public:
    void reset() { mState = 0; }
    void update() { ++mUpdates; }
    void unloadScript() { mScript.reset(); }
    // The AI script at path, owned by the character, stepped once at once; nothing when no
    // file is registered at the path; a script that does not load is logged and dropped.
    void loadScript(const std::string& path, tCharacter& owner);

    std::unique_ptr<tScriptCmd> mScript;
    uint32_t mState = 0;
    // The attack skill (a database id hash) the AI chose for its special lines; 0 none.
    uint32_t mSkillId = 0;
    uint32_t mUpdates = 0;
};

// Counts a character's idle time to start an idling animation and moves the idle joints the
// model description names. Its update comes with the idling code.
class cChrAutoIdling {
public:
    void update() {}

    float mTimer = 0.0f;
    // Joint indices of the model, in the description's order.
    std::vector<int32_t> mJoints;
};

#pragma once

// Objects that break into pieces. Their records come from the "CrashObject" list of the stage
// database's "Model" member once the crash objects exist.
class iCrashObject {
public:
    virtual ~iCrashObject() = default;
    static void loadDatabase() {}
};

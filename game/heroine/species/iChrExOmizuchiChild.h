#pragma once
#include <cstdint>

#include "character/iChrEx.h"

// A head of the serpent boss: a character of its own that hangs from a joint of the body's
// neck, following it until the script takes it off.
class iChrExOmizuchiChild : public iChrEx {
public:
    // The body's joint that carries the head.
    struct PARENT_JOINT_T {
        const char* mName;
    };

    explicit iChrExOmizuchiChild(tCharacter& owner);
    ~iChrExOmizuchiChild() override;

    virtual const PARENT_JOINT_T& getParentJoint() const = 0;

    // The body by mParentCharacterId in the three teams, or null.
    tCharacter* findParent() const;
    // Binds the head at once to its joint of the body (no slide); nothing without the body.
    void attachToParent();
    void detachFromParent();

    // The script's operations on a head; any other character logs a warning and is left alone.
    static iChrExOmizuchiChild* find(tCharacter& head, const char* command);
    static void commandFindParent(tCharacter& head);
    static void commandAttachToParent(tCharacter& head);
    static void commandDetachFromParent(tCharacter& head);

    uint32_t mParentCharacterId = 0;
};

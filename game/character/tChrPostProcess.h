#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "character/cChrAttachManager.h"
#include "character/cChrThrowManager.h"
#include "math/Vector.h"
#include "system/Task.h"

class tCharacter;

// Runs after every character (task list 4): resolves what needs all characters at once
// (hits, attachments, throws, body contacts, ground and wall checks, targets, screen state),
// resets broken hit chains and marks every active character as having lived a frame. On
// request it gathers the mouth points the speech balloons hang from.
class tChrPostProcess : public Vx::Task {
public:
    static constexpr uint8_t kTaskList = 4;

    tChrPostProcess() = default;
    ~tChrPostProcess() override = default;

    void updateB() override;
    void updateC() override {}
    void draw() override {}

    // Whether the character's hit chain (hit counters and damage dealt) ends this frame.
    static bool isHitChainBroken(const tCharacter& character);
    // Whether the character takes part in the contact pass and the ground jobs.
    static bool takesPartInContacts(const tCharacter& character, bool bodyTest);
    // Moves the character's rigid body to its feet and height.
    static void followRigidBody(tCharacter& character);
    // The ground-and-wall step of the pass: each character's ground results cleared and, for
    // those that take part, its rigid body placed and its ground job queued; then the jobs run.
    static void runGroundJobs(const std::vector<tCharacter*>& characters);

    cChrThrowManager mThrowManager;
    cChrAttachManager mAttachManager;
    // Rebuilt in phase B on request; the HUD reads it in its phase C.
    std::vector<Vx::Vec3> mMouthPoints;
    std::atomic<uint8_t> mMouthRequest{0};

private:
    void updateContacts();
    void rebuildMouthPoints();
};

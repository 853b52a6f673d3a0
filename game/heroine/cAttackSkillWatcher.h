#pragma once
#include <cstdint>
#include <vector>

class cSkillAttack;

// Follows one use of an attack skill until its action has ended and every shot it fired is
// gone, collecting whether it hit and whether it defeated something; the player then turns
// that into enchant-unlock experience. Shots are kept as ids and looked up each frame, so a
// watcher never holds a shot that has been removed.
class cAttackSkillWatcher {
public:
    static constexpr uint8_t RESULT_HIT = 1u << 1;
    static constexpr uint8_t RESULT_DEFEAT = 1u << 2;

    explicit cAttackSkillWatcher(const cSkillAttack* skill = nullptr) : mSkill(skill) {}
    virtual ~cAttackSkillWatcher() = default;

    // A shot fired by the skill; an id already listed is not added twice.
    void addShot(uint32_t id);
    // Drops the ids whose shots are no longer live (each looked up under the shot list's
    // lock); true when the watcher is finished: its action is over and no shot is left.
    bool pruneShots();

    uint8_t mDone = 0;
    uint8_t mResult = 0;
    const cSkillAttack* mSkill = nullptr;
    std::vector<uint32_t> mShots;
};

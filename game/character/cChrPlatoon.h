#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "math/Vector.h"

class cChrCrowd;
class tCharacter;

// A group of characters by id: the members of a wave or of a boss's parts, optionally named
// (found again by name, as crowds are). It notices when its members are gone, kills or
// removes them together, heals the player for wiping out an unnamed wave, tells whether the
// player is near enough for its members to be targeted, and runs the update and draw
// callbacks that species code and crowds install.
class cChrPlatoon {
public:
    static constexpr uint32_t FLAG_NAMED = 1u << 0;
    // The player is within mRadius (always with radius 0); recomputed every update.
    static constexpr uint32_t FLAG_PLAYER_IN_RANGE = 1u << 1;
    // The platoon lives on with no members.
    static constexpr uint32_t FLAG_KEEP_EMPTY = 1u << 2;
    // The members' AI runs even when it would otherwise idle.
    static constexpr uint32_t FLAG_AI_ACTIVE = 1u << 3;
    // The cameras leave a platoon with this bit out of the boss view.
    static constexpr uint32_t FLAG_NO_CAMERA_FOCUS = 1u << 4;
    static constexpr const char* kFinishHealEnchant = "FinishHeal";
    static constexpr uint16_t kFinishHealSound = 917;
    static constexpr float kFinishHealSoundDistance = 1000.0f;
    // Kind of addMember: the platoon of a wave, or the named platoon.
    static constexpr uint32_t MEMBER_PLATOON = 0;
    static constexpr uint32_t MEMBER_NAMED = 1;

    using UpdateCallback = std::function<bool(cChrPlatoon&)>;
    using DrawCallback = std::function<void(cChrPlatoon&)>;

    explicit cChrPlatoon(uint32_t id = 0);
    virtual ~cChrPlatoon();
    cChrPlatoon(const cChrPlatoon&) = delete;
    cChrPlatoon& operator=(const cChrPlatoon&) = delete;

    // Once a frame from the manager (main thread); a platoon answering false is deleted.
    virtual bool update();
    bool isNamed() const { return (mFlags & FLAG_NAMED) != 0; }

    // Appends the character's id unless present, and tells the character its platoon (kind
    // 0) or named platoon (kind 1) either way.
    void addMember(tCharacter& character, uint32_t kind);
    // Watched without membership; the character is not told.
    void addWatch(const tCharacter& character);
    uint32_t getMemberCount() const;
    // Members that exist and are not dead.
    uint32_t getLiveMemberCount() const;
    // Forces the death of every member that exists and empties the list.
    void killMembers();
    // Asks every member that exists to vanish and be dropped, and empties the list.
    void removeMembers();
    // The member ids and the index of the id among them (-1 none), read under the lock.
    std::vector<uint32_t> getMembers() const;
    int32_t findMemberIndex(uint32_t id) const;
    std::recursive_mutex& getMutex() const { return mMutex; }

    uint32_t mId = 0;
    std::string mName;
    uint32_t mFlags = FLAG_PLAYER_IN_RANGE;
    Vx::Vec3 mCenter;
    float mRadius = 0.0f;
    std::vector<uint32_t> mMembers;
    std::vector<uint32_t> mWatch;
    // mCenter follows the mean position of the watched characters.
    uint8_t mTrackCenter = 0;
    // Emptying mWatch kills the members.
    uint8_t mKillOnWatchEmpty = 0;
    // Set once mWatch has been emptied.
    uint8_t mWatchEmptied = 0;
    UpdateCallback mUpdateCallback;
    DrawCallback mDrawCallback;
    std::unique_ptr<cChrCrowd> mCrowd;

private:
    void healPlayerForWipeOut();

    mutable std::recursive_mutex mMutex;
};

#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <picojson.h>

class tBg;

// One condition of a stage object ("FlagCheckers" element): four lists of event flags and
// four of stage flags (any on, all on, any off, all off), time-of-day and daily-quest flags,
// and one kind of game progress that decides in their place. The object evaluates its
// checkers every frame and is active while at least one passes.
class cBoFlagChecker {
public:
    // The list kinds of one group, in the order of both groups.
    enum LIST : uint8_t {
        LIST_ON_ANY = 0,
        LIST_ON_ALL = 1,
        LIST_OFF_ANY = 2,
        LIST_OFF_ALL = 3,
        LIST_COUNT = 4
    };
    enum GROUP : uint8_t { GROUP_EVENT = 0, GROUP_BG = 1, GROUP_COUNT = 2 };
    enum : uint8_t { EX_FLAG_DAY = 0x1, EX_FLAG_NIGHT = 0x2, EX_FLAG_DAILY = 0x4 };
    enum EX_TYPE : uint8_t {
        EX_TYPE_TIMEPASS_MINING = 0,
        EX_TYPE_TRAVEL_MASTERY = 1,
        EX_TYPE_NPC_EXIST = 2,
        EX_TYPE_HOME_LEVEL = 3,
        EX_TYPE_AIGAMO = 4,
        EX_TYPE_COUNT = 5,
        EX_TYPE_NONE = 255,
    };
    // "EventOnAny" .. "BgOffAll": group by group, list kind by list kind.
    static const char* const kListKeys[GROUP_COUNT][LIST_COUNT];
    static const char* const kExFlagNames[3];
    static const char* const kExTypeNames[EX_TYPE_COUNT];
    static const char* const kParamKeys[4];
    // The characters "NpcExist" asks for, by mExParamI[0].
    static const char* const kNpcNames[9];
    // The repair flags "HomeLevel" reads, by mExParamI[1].
    static const char* const kRepairFlags[4];
    // Mined places come back after this many game hours.
    static constexpr float kMiningHours = 12.0f;

    cBoFlagChecker() = default;
    cBoFlagChecker(const cBoFlagChecker&) = default;
    cBoFlagChecker& operator=(const cBoFlagChecker&) = default;
    virtual ~cBoFlagChecker() = default;

    // The keys present replace their fields; a list text is split at "," and each piece
    // hashed as it stands (blanks kept).
    void readJson(const picojson::object& object);
    // One element of the "FlagCheckers" array, at four tabs.
    void writeJson(std::string& out, const tBg* stage, bool last) const;
    // The per-frame test against the object's stage (null: no stage flags set); stores and
    // returns the result.
    bool evaluate(const tBg* stage);
    // The names of the hashes joined by ","; a name not found is logged and left empty.
    static std::string HashToString(uint8_t group, const std::vector<uint32_t>& hashes, const tBg* stage);

    // No names and no ex type: the writer drops such a checker unless it holds ex flags.
    bool isEmpty() const;

    std::array<std::array<std::vector<uint32_t>, LIST_COUNT>, GROUP_COUNT> mLists;
    uint8_t mExFlags = 0;
    uint8_t mExType = EX_TYPE_NONE;
    int32_t mExParamI[4] = {0, 0, 0, 0};
    bool mbResult = true;

private:
    bool passesLists(uint8_t group, const tBg* stage) const;
    bool passesExType(bool result, const tBg* stage) const;
};

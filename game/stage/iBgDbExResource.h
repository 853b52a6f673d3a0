#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <picojson.h>

#include "character/cChrDatabase.h"
#include "system/Object.h"

class cBgDatabase;

// A resource a stage loads only while its event-flag conditions hold: archives, characters,
// event resources or a cut-scene. Made from one element of a stage's "ExResource" list and
// owned by the stage's database, which loads it at most once at a time.
class iBgDbExResource : public Vx::Object {
public:
    enum : uint8_t { TYPE_ARCHIVE = 0, TYPE_CHARACTER = 1, TYPE_EVENT = 2, TYPE_CINEMA = 3 };

    // The extra condition ("Ex"): a code and its parameter.
    struct EX_CONDITION_T {
        std::string mCode;
        uint32_t mCodeHash = 0;
        std::string mParameter;
    };

    ~iBgDbExResource() override = default;

    // The resource of the element's "Type", or null for any other type. file names the
    // Define.json in the lines a member of the wrong shape gets (the member keeps its default).
    static std::unique_ptr<iBgDbExResource> create(const picojson::object& object, const std::string& file);

    virtual uint8_t getType() const = 0;
    virtual void readResource(cBgDatabase& database) { (void)database; }
    virtual void freeResource(cBgDatabase& database) { (void)database; }

    // Every "FlagOnAll" flag exists and is set, no "FlagOffAny" flag is set, and the extra
    // condition, when there is one, is "HomeImaOnly" with the parameter the flag
    // "HomeImaOnly_Mode" asks for (1 "Dinner", 2 "Meeting").
    bool isAvailable() const;

    std::vector<uint32_t> mFlagsOnAll;
    std::vector<uint32_t> mFlagsOffAny;
    std::unique_ptr<EX_CONDITION_T> mpExCondition;

protected:
    // The common keys, then the kind's own.
    void read(const picojson::object& object, const std::string& file);
    virtual void readOwn(const picojson::object& object, const std::string& file) = 0;
};

// "Archive": archives read asynchronously and released by path.
class cBgDbExResourceArchive : public iBgDbExResource {
public:
    uint8_t getType() const override { return TYPE_ARCHIVE; }
    void readResource(cBgDatabase& database) override;
    void freeResource(cBgDatabase& database) override;
    std::vector<std::string> mPaths;  // "Path"

protected:
    void readOwn(const picojson::object& object, const std::string& file) override;
};

// "Character": characters with their colour variants.
class cBgDbExResourceCharacter : public iBgDbExResource {
public:
    uint8_t getType() const override { return TYPE_CHARACTER; }
    void readResource(cBgDatabase& database) override;
    void freeResource(cBgDatabase& database) override;
    std::vector<RELATED_CHARACTER_T> mCharacters;  // "Character"

protected:
    void readOwn(const picojson::object& object, const std::string& file) override;
};

// "Event": event resources requested under the stage's name hash.
class cBgDbExResourceEvent : public iBgDbExResource {
public:
    uint8_t getType() const override { return TYPE_EVENT; }
    void readResource(cBgDatabase& database) override;
    void freeResource(cBgDatabase& database) override;
    std::vector<uint32_t> mEvents;  // "Event", as hashes

protected:
    void readOwn(const picojson::object& object, const std::string& file) override;
};

// "Cinema": a cut-scene loaded from a cut; freeing it frees whatever cut-scene is current.
class cBgDbExResourceCinema : public iBgDbExResource {
public:
    uint8_t getType() const override { return TYPE_CINEMA; }
    void readResource(cBgDatabase& database) override;
    void freeResource(cBgDatabase& database) override;
    uint32_t mNameHash = 0;  // "Name"
    uint8_t mBeginCut = 1;   // "mBeginCut"

protected:
    void readOwn(const picojson::object& object, const std::string& file) override;
};

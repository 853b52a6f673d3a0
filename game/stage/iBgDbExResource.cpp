/*
 * Builds a stage's conditional resources from JSON and passes their loading and freeing to the
 * file, character, resource or cut-scene manager. create picks the subclass, read fills the shared
 * conditions and then calls readOwn for the keys of that kind. readResource does not check
 * isAvailable itself, so the caller has to ask first. No load results are kept here: loading and
 * freeing both work from the same parsed members, which must not change in between.
 */
#include "stage/iBgDbExResource.h"

#include "character/sCharacter.h"
#include "event/sCinema.h"
#include "file/cPath.h"
#include "file/sFile.h"
#include "file/sResource.h"
#include "stage/BgJsonShape.h"
#include "stage/cBgDatabase.h"
#include "state/cSpecEvent.h"
#include "state/iEventFlag.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"

namespace {

constexpr const char* kWho = "iBgDbExResource";
// isAvailable compares this with a hash made by Vx::hashString at load time, so both functions
// must give the same value for the same text.
constexpr uint32_t kHomeImaOnly = Vx::hashStringConst("HomeImaOnly");

// Gives one hash for each piece that splitString returns, in order and without removing
// duplicates.
std::vector<uint32_t> hashList(const std::string& text) {
    std::vector<uint32_t> hashes;
    for (const std::string& name : Vx::splitString(text, ',')) hashes.push_back(Vx::hashString(name));
    return hashes;
}

// A missing event block or flag counts as not set, which fails a "FlagOnAll" entry but satisfies a
// "FlagOffAny" one.
bool isFlagSet(const cSpecEvent* event, uint32_t hash) {
    const iEventFlag* flag = event ? event->findEventFlag(hash) : nullptr;
    return flag && flag->isTrue();
}

}  // namespace

std::unique_ptr<iBgDbExResource> iBgDbExResource::create(const picojson::object& object,
                                                         const std::string& file) {
    std::string type;
    if (!bgJson::getText(type, object, "Type", kWho, file)) return nullptr;
    std::unique_ptr<iBgDbExResource> resource;
    if (type == "Archive") {
        resource = std::make_unique<cBgDbExResourceArchive>();
    } else if (type == "Character") {
        resource = std::make_unique<cBgDbExResourceCharacter>();
    } else if (type == "Event") {
        resource = std::make_unique<cBgDbExResourceEvent>();
    } else if (type == "Cinema") {
        resource = std::make_unique<cBgDbExResourceCinema>();
    } else {
        return nullptr;
    }
    // read ends in the virtual readOwn, so it has to run on the finished subclass object; called
    // from the base constructor it could not reach the override.
    resource->read(object, file);
    return resource;
}

void iBgDbExResource::read(const picojson::object& object, const std::string& file) {
    std::string text;
    if (bgJson::getText(text, object, "FlagOnAll", kWho, file)) mFlagsOnAll = hashList(text);
    if (bgJson::getText(text, object, "FlagOffAny", kWho, file)) mFlagsOffAny = hashList(text);
    // Only the first element of "Ex" is used. A missing or empty list leaves mpExCondition null,
    // and isAvailable then judges by the flags alone.
    if (const picojson::array* ex = bgJson::getArray(object, "Ex", kWho, file); ex && !ex->empty()) {
        if (const picojson::object* block = bgJson::elementObject(ex->front(), "Ex", kWho, file)) {
            auto condition = std::make_unique<EX_CONDITION_T>();
            // Without a readable "mCode" the hash stays 0, yet the condition is still attached, so
            // isAvailable tests it instead of skipping it.
            if (bgJson::getText(condition->mCode, *block, "mCode", kWho, file))
                condition->mCodeHash = Vx::hashString(condition->mCode);
            bgJson::getText(condition->mParameter, *block, "mParameter", kWho, file);
            mpExCondition = std::move(condition);
        }
    }
    readOwn(object, file);
}

bool iBgDbExResource::isAvailable() const {
    const sSpec* spec = sSpec::get();
    const cSpecEvent* event = spec ? spec->getEvent() : nullptr;
    // An empty list passes, so a resource with no flags and no extra condition is available at all
    // times.
    for (const uint32_t hash : mFlagsOnAll) {
        if (!isFlagSet(event, hash)) return false;
    }
    for (const uint32_t hash : mFlagsOffAny) {
        if (isFlagSet(event, hash)) return false;
    }
    if (!mpExCondition) return true;
    if (mpExCondition->mCodeHash != kHomeImaOnly) return false;
    // Without an event block the mode is 0, which fails like any other value than 1 or 2.
    const int32_t mode = event ? event->getIntByName("HomeImaOnly_Mode") : 0;
    if (mode == 1) return mpExCondition->mParameter == "Dinner";
    if (mode == 2) return mpExCondition->mParameter == "Meeting";
    return false;
}

// --- archives ---

void cBgDbExResourceArchive::readOwn(const picojson::object& object, const std::string& file) {
    std::string text;
    // A text such as "a,b" gives two paths, which are read and released in that order.
    if (bgJson::getText(text, object, "Path", kWho, file)) mPaths = Vx::splitString(text, ',');
}

void cBgDbExResourceArchive::readResource(cBgDatabase& database) {
    (void)database;
    Vx::sFile* files = Vx::sFile::get();
    if (!files) return;
    for (const std::string& path : mPaths) files->read(Vx::cPath(path));
}

void cBgDbExResourceArchive::freeResource(cBgDatabase& database) {
    (void)database;
    Vx::sFile* files = Vx::sFile::get();
    if (!files) return;
    // Release goes by the full path, so it has to be built through Vx::cPath from the same entry
    // that was read.
    for (const std::string& path : mPaths) files->releaseByPath(Vx::cPath(path).getFullPath());
}

// --- characters ---

void cBgDbExResourceCharacter::readOwn(const picojson::object& object, const std::string& file) {
    std::string text;
    if (bgJson::getText(text, object, "Character", kWho, file)) mCharacters = chr_parseCharacterList(text);
}

void cBgDbExResourceCharacter::readResource(cBgDatabase& database) {
    (void)database;
    sCharacter* characters = sCharacter::get();
    for (const RELATED_CHARACTER_T& character : mCharacters) {
        // A missing character manager is logged like a failed read, once for each character, and a
        // failure does not stop the rest of the list.
        if (!characters || !characters->readResource(character.mNameHash, character.mColors, 0))
            VX_WARNING("cBgDbExResourceCharacter::readResource: Character read failed (%s)",
                       character.mName.c_str());
    }
}

void cBgDbExResourceCharacter::freeResource(cBgDatabase& database) {
    (void)database;
    sCharacter* characters = sCharacter::get();
    if (!characters) return;
    // The same name hash and colours as in readResource identify what to free.
    for (const RELATED_CHARACTER_T& character : mCharacters)
        characters->freeResource(character.mNameHash, character.mColors);
}

// --- event resources ---

void cBgDbExResourceEvent::readOwn(const picojson::object& object, const std::string& file) {
    std::string text;
    if (bgJson::getText(text, object, "Event", kWho, file)) mEvents = hashList(text);
}

void cBgDbExResourceEvent::readResource(cBgDatabase& database) {
    sResource* resources = sResource::get();
    if (!resources) return;
    // The stage's name hash goes along as a signed number with the same bits, so a hash of
    // 0xFFFFFFFF is passed as -1. The release below names the event alone.
    for (const uint32_t event : mEvents)
        resources->requestEventResource(event, static_cast<int32_t>(database.mNameHash));
}

void cBgDbExResourceEvent::freeResource(cBgDatabase& database) {
    (void)database;
    sResource* resources = sResource::get();
    if (!resources) return;
    for (const uint32_t event : mEvents) resources->releaseEventResource(event);
}

// --- cut-scenes ---

void cBgDbExResourceCinema::readOwn(const picojson::object& object, const std::string& file) {
    std::string text;
    if (bgJson::getText(text, object, "Name", kWho, file)) mNameHash = Vx::hashString(text);
    // When the key is missing, mBeginCut keeps its default of 1.
    if (bgJson::getText(text, object, "mBeginCut", kWho, file)) mBeginCut = Vx::parseIntBase0<uint8_t>(text);
}

void cBgDbExResourceCinema::readResource(cBgDatabase& database) {
    (void)database;
    if (sCinema* cinema = sCinema::get()) cinema->load({mNameHash, mBeginCut});
}

void cBgDbExResourceCinema::freeResource(cBgDatabase& database) {
    (void)database;
    if (sCinema* cinema = sCinema::get()) cinema->stopRunning();
}

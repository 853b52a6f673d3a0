/*
 * Decides where the villagers, pets and placed animals belong and puts their characters on the
 * running stage. The schedule pass picks one row for each villager; deploying then turns that
 * row's place into a spawn request, or dismisses the character when its place is not on this
 * stage. Pets take the same spawn path with a spot from a day or night list, while placed animals
 * are rebuilt from stored records. Rows have to be chosen before villagers are deployed, because
 * deploying reads the current row. Pet kinds, script contexts and the waiting idle id are
 * file-level state shared by all instances.
 */
#include "village/cSpecNpc.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "character/cChrAi.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "character/tChrPreProcess.h"
#include "farming/cSpecTanbo.h"
#include "file/cResourceCsv.h"
#include "file/cResourceCsvText.h"
#include "quest/cResourceCsvQuest.h"
#include "stage/sBg.h"
#include "stage/tBgHomeOut.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/StringUtil.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"
#include "village/cNpcWorkCollect.h"
#include "village/cResourceCsvNpcSchedule.h"

namespace {

constexpr const char* kPetPath = "Param/Game/Schedule/Pet.json";
constexpr const char* kGameTextPath = "Text/Game.csvtxt";
constexpr const char* kTanboTextPath = "Text/Tanbo/Tanbo.csvtxt";
constexpr uint32_t kMemberErrorColour = 0xFFFF4040;
constexpr uint32_t kDuckColour = 0xFF40FF40;
// The villager's index in kPeopleNames, which is also its bit in the member masks. Reordering the
// names without changing this constant would tie the New Year ducks to another villager.
constexpr uint8_t kDiveriv = 4;
// Bounds the repeated schedule passes. Rows may depend on who is free, so two villagers could keep
// flipping each other's state, and without a limit the loop would not end.
constexpr uint8_t kMaxSchedulePasses = 8;
// The paddy's growing step, during which the ducks may stay out.
constexpr uint8_t kGrowingSoilwork = 5;
// Village characters are made from enemy-type records on the player's side, so that no
// opponent count takes them in.
constexpr uint8_t kVillageTeam = 0;

// Raised after a kind has been stored in gPetKinds. It counts successful setups, not distinct
// pets, so setting up the same index twice adds two.
std::atomic<uint32_t> gPetKindSetups{0};
NPC_PET_KIND_T gPetKinds[cSpecNpc::kPetCount];

std::string trim(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

// A member of a pet element as text: missing gives false quietly, another JSON type is
// logged and gives false.
bool petText(const picojson::object& object, const char* key, std::string& out, size_t pet) {
    const picojson::value* value = Vx::jsonFind(object, key);
    if (!value) return false;
    if (!value->is<std::string>()) {
        VX_ERROR("cSpecNpcPet::setupKind: Json type error : %s of pet %zu is not text (%s)", key, pet,
                 kPetPath);
        return false;
    }
    out = value->get<std::string>();
    return true;
}

// "O" allows the position's season or weather, any other letter forbids it; positions past
// the text are allowed.
uint8_t maskOf(const std::string& text) {
    // Starts with all four bits allowed and clears one for each letter other than "O". "OXOO"
    // clears bit 1 and gives 13; an empty text leaves 15, and letters after the fourth are
    // ignored.
    uint8_t mask = 0x0F;
    for (size_t i = 0; i < text.size() && i < 4; ++i) {
        if (text[i] != 'O') mask = static_cast<uint8_t>(mask & ~(1u << i));
    }
    return mask;
}

// Each member is optional, and a missing one leaves the field as the new spot had it, except the
// animation number, which is set to 0 first. The shared text buffer is read only after petText
// returned true, so a value left from an earlier member is not used by mistake.
void readSpot(const picojson::object& object, cSpecNpcPet::DEPLOY_T& spot, size_t pet) {
    std::string text;
    if (petText(object, "Flag", text, pet)) {
        // No flag word has a meaning here: "-" stands for none, and any other word is logged
        // without changing the spot.
        for (const std::string& piece : Vx::splitString(text, ',')) {
            const std::string word = trim(piece);
            if (word != "-") VX_WARNING("cSpecNpcPet DEPLOY_T: Unknown flag (%s)\n", word.c_str());
        }
    }
    if (petText(object, "Season", text, pet)) spot.mSeasonMask = maskOf(text);
    if (petText(object, "Weather", text, pet)) spot.mWeatherMask = maskOf(text);
    if (petText(object, "mBg", text, pet)) {
        spot.mBg = text;
        spot.mBgHash = Vx::hashString(text);
    }
    if (petText(object, "Translate", text, pet)) {
        // Zeroed so that a short list still gives defined numbers: "1,2" logs a warning and places
        // the spot at 1, 2, 0 with angle 0. Numbers after the fourth are dropped.
        float values[4] = {};
        size_t count = 0;
        for (const std::string& piece : Vx::splitString(text, ',')) {
            if (count == 4) break;
            values[count++] = std::strtof(piece.c_str(), nullptr);
        }
        if (count < 4) VX_WARNING("cSpecNpcPet DEPLOY_T: Translate needs four numbers (%s)", text.c_str());
        spot.mPosition = Vx::Vec3{values[0], values[1], values[2]};
        spot.mAngle = values[3];
    }
    // 0 is a real request, not "no animation": the spawn step treats only negative numbers as
    // none, so a pet without a known word here is asked to play action 0.
    spot.mAnmNo = 0;
    if (petText(object, "AnmNo", text, pet)) {
        if (text == "Sit") spot.mAnmNo = 241;
        if (text == "Sleep") spot.mAnmNo = 242;
    }
}

void readSpots(const picojson::object& element, const char* key, std::vector<cSpecNpcPet::DEPLOY_T>& out,
               size_t pet) {
    // Cleared before any check, so a missing key or a wrong type leaves an empty list, which later
    // means that the pet has no spot for that half of the day.
    out.clear();
    const picojson::value* value = Vx::jsonFind(element, key);
    if (!value) return;
    if (!value->is<picojson::array>()) {
        VX_ERROR("cSpecNpcPet::setupKind: Json type error : %s of pet %zu is not an array (%s)", key, pet,
                 kPetPath);
        return;
    }
    const picojson::array& spots = value->get<picojson::array>();
    for (size_t i = 0; i < spots.size(); ++i) {
        if (!spots[i].is<picojson::object>()) {
            VX_ERROR("cSpecNpcPet::setupKind: Json type error : %s[%zu] of pet %zu is not an object (%s)",
                     key, i, pet, kPetPath);
            // A broken element is skipped, not kept as an empty spot, so the positions of later
            // spots move down by one and the pattern number chooses among the good ones.
            continue;
        }
        out.emplace_back();
        readSpot(spots[i].get<picojson::object>(), out.back(), pet);
    }
}

const cSpecDate* currentDate() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getDate() : nullptr;
}

const cSpecEvent* currentEvent() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getEvent() : nullptr;
}

constexpr uint8_t kZuro = 5;
std::atomic<uint32_t> gIdlePending{0};
// Guards gContexts. The map holds borrowed script pointers that are compared for identity in this
// file, so an entry does not keep its script alive.
std::mutex gContextMutex;
std::unordered_map<uint32_t, const tScriptCmd*> gContexts;
constexpr uint32_t kHeroine = Vx::hashStringConst("Yorune");
constexpr uint32_t kKamo = Vx::hashStringConst("Kamo");
constexpr uint32_t kUshi = Vx::hashStringConst("Ushi");
constexpr uint32_t kDemoIdle = Vx::hashStringConst("Anm_Demo_Idle");
// The move mode of a heroine whose move target was taken away.
constexpr uint32_t kIdleMoveMode = 6;
// The script message that carries an AI command with its target list.
constexpr int32_t kAiCommandMessage = 1;

// Whether the running stage task's stage is the hash; with alternates also when the hash names
// one of its two alternate stages (its home base and repair stages).
bool isStageRunning(uint32_t stage, bool alternates = true) {
    const sBg* bg = sBg::get();
    const tBg* task = bg ? bg->getCurrentTask() : nullptr;
    // Hash 0 is refused up front; otherwise an unset stage name could match a database whose
    // alternate stage hash is also 0.
    if (!task || stage == 0) return false;
    const cBgDatabase& database = task->getDatabase();
    if (database.mNameHash == stage) return true;
    return alternates && (database.mHomeBaseHash == stage || database.mRepairHash == stage);
}

// Sent away: the control state becomes 2, unless the character is already leaving (2) or
// held (3).
void sendAway(tCharacter& character) {
    const uint8_t state = character.mPlayerMode & 0x0F;
    if (state == 2 || state == 3) return;
    // Only the low four bits hold the control state; the high four are carried over. For example
    // 0x31 becomes 0x32.
    character.mPlayerMode = static_cast<uint8_t>((character.mPlayerMode & 0xF0) | 2);
}

tChrPreProcess* preProcess() {
    const sCharacter* characters = sCharacter::get();
    return characters ? static_cast<tChrPreProcess*>(characters->mPreProcess) : nullptr;
}

// Deleted through the character manager's removal list at its next pass.
void removeCharacter(tCharacter& character) {
    if (tChrPreProcess* process = preProcess()) {
        // The request goes by id and is carried out later, so the character may still be found on
        // the stage after this call. That is why a redeployed villager has its removal cancelled
        // first.
        process->requestRemove(character.getId());
    } else if (character.mRemove < 2) {
        character.mRemove = 2;
    }
}

void cancelRemoval(tCharacter& character) {
    if (tChrPreProcess* process = preProcess()) process->cancelRemove(character.getId());
}

// A character an event script placed goes with the script's context; any other is sent away.
void dismiss(tCharacter& character, const tScriptCmd* context) {
    if (context && cSpecNpc::getStageEventContext(character.getId()) == context)
        removeCharacter(character);
    else
        sendAway(character);
}

// The stage event of the character's kind on the running stage: made anew when its script
// changed, dropped when the stage has none.
void rebuildStageEvent(tCharacter& character) {
    character.createStageEvent();
}

tCharacter* createEnemyType(const std::string& name, uint8_t colour, const Vx::Vec3& position, float rotation,
                            int32_t anmNo) {
    sCharacter* characters = sCharacter::get();
    if (!characters) return nullptr;
    cChrCreateParamEnemy param(kVillageTeam, name.c_str());
    param.mColor = colour;
    param.mPos = position;
    param.mAngle = Vx::Vec3(0.0f, rotation, 0.0f);
    // A negative number leaves the action at the parameter's own default, so callers without an
    // animation pass -1.
    if (anmNo >= 0) param.mAction = static_cast<int16_t>(anmNo);
    return characters->createCharacterInstance(param);
}

}  // namespace

// --- pets ---

void cSpecNpcPet::setupKind(size_t index, const picojson::object& element) {
    if (index >= cSpecNpc::kPetCount) {
        VX_WARNING("cSpecNpcPet::setupKind: no pet %zu", index);
        return;
    }
    // The kind is built in a local and moved into the table at the end, which replaces the old
    // entry whole. Pointers to spots of the old entry, as returned by chooseDeploySpot, are
    // invalid from then on.
    NPC_PET_KIND_T kind;
    if (petText(element, "mName", kind.mName, index)) kind.mNameHash = Vx::hashString(kind.mName);
    if (const picojson::value* colour = Vx::jsonFind(element, "mColorVariation")) {
        if (colour->is<double>() || colour->is<std::string>()) {
            uint32_t value = 0;
            Vx::jsonGetU32(value, element, "mColorVariation");
            kind.mColorVariation = static_cast<uint8_t>(value);
        } else {
            VX_ERROR(
                "cSpecNpcPet::setupKind: Json type error : mColorVariation of pet %zu is not a number (%s)",
                index, kPetPath);
        }
    }
    readSpots(element, "Day", kind.mDay, index);
    readSpots(element, "Night", kind.mNight, index);
    gPetKinds[index] = std::move(kind);
    gPetKindSetups.fetch_add(1);
}

uint32_t cSpecNpcPet::getKindSetupCount() {
    return gPetKindSetups.load();
}

const NPC_PET_KIND_T* cSpecNpcPet::getKind(size_t index) {
    return index < cSpecNpc::kPetCount ? &gPetKinds[index] : nullptr;
}

void cSpecNpcPet::clearKinds() {
    // Empties the entries but leaves the setup counter alone, so that counter cannot tell whether
    // kinds are loaded now.
    for (NPC_PET_KIND_T& kind : gPetKinds) kind = {};
}

bool isPetDeployUsable(const cSpecNpcPet::DEPLOY_T& spot) {
    const cSpecDate* date = currentDate();
    if (!date) return false;
    // The low two bits of the month select the season bit, so month 2 tests bit 2 of the season
    // mask. The weather is reduced the same way, and both bits must be set.
    const uint8_t season = static_cast<uint8_t>(date->mDate.mMonth & 3);
    // The calendar answers sun on a stage whose time is stopped.
    const uint8_t weather = static_cast<uint8_t>(date->getWeather() & 3);
    return (spot.mSeasonMask & (1u << season)) && (spot.mWeatherMask & (1u << weather));
}

const cSpecNpcPet::DEPLOY_T* cSpecNpcPet::chooseDeploySpot() const {
    const NPC_PET_KIND_T* kind = getKind(mIndex);
    const cSpecDate* date = currentDate();
    if (!kind || !date) return nullptr;
    const std::vector<DEPLOY_T>& list = date->isDaytime() ? kind->mDay : kind->mNight;
    if (list.empty()) return nullptr;
    // The pattern picks the preferred spot; only if season or weather rule it out does the choice
    // move to the usable ones. With pattern 5 and three spots, index 2 is tried first; if just the
    // other two are usable, 5 % 2 takes the second of them. Returns null when none fits.
    const DEPLOY_T& spot = list[mPattern % list.size()];
    if (isPetDeployUsable(spot)) return &spot;
    std::vector<const DEPLOY_T*> usable;
    for (const DEPLOY_T& other : list) {
        if (isPetDeployUsable(other)) usable.push_back(&other);
    }
    return usable.empty() ? nullptr : usable[mPattern % usable.size()];
}

void cSpecNpcPet::registRestraint(const std::string& name) {
    const uint32_t hash = Vx::hashString(name);
    // A name is held once however often it is registered, so a single release frees it. There is
    // no count of nested holds.
    if (std::find(std::begin(mRestraints), std::end(mRestraints), hash) != std::end(mRestraints)) return;
    // Takes the first zero slot, since zero marks a free one. When all slots are taken the
    // restraint is logged and not stored, and the pet stays as free as its other restraints leave
    // it.
    for (uint32_t& slot : mRestraints) {
        if (slot == 0) {
            slot = hash;
            return;
        }
    }
    const NPC_PET_KIND_T* kind = getKind(mIndex);
    VX_WARNING("cSpecNpcPet::registRestraint: count overflow (%s <- %s)", kind ? kind->mName.c_str() : "",
               name.c_str());
}

void cSpecNpcPet::releaseRestraint(const std::string& name) {
    const uint32_t hash = Vx::hashString(name);
    for (uint32_t& slot : mRestraints) {
        if (slot == hash) slot = 0;
    }
}

bool cSpecNpcPet::isRestrained() const {
    return std::any_of(std::begin(mRestraints), std::end(mRestraints),
                       [](uint32_t slot) { return slot != 0; });
}

// --- villagers ---

const char* const cSpecNpc::kPeopleNames[kPeopleCount] = {
    "Yohamon", "Dudavi", "Duvad", "Dud", "Diveriv", "Zuro", "Diduvizo", "Dorad", "Zerozedo"};

const cResourceCsvNpcScheduleData::PLACE_T* cSpecNpcPeople::getSchedulePlaceEntry() const {
    if (!mpCurrentRow || mpCurrentRow->mPlaces.empty()) return nullptr;
    // Running total of the percentages, compared with the villager's fixed seed from 0 to 99. With
    // places of 30 and 70, seed 29 takes the first (30 > 29) and seed 30 the second (100 > 30).
    // The seed stays the same between calls, so the answer does too until the row changes.
    uint32_t sum = 0;
    for (const cResourceCsvNpcScheduleData::PLACE_T& place : mpCurrentRow->mPlaces) {
        sum += place.mPercent;
        if (sum > mSchedulePlaceSeed) return &place;
    }
    // Reached when the percentages add up to no more than the seed, for example 40 and 20 with
    // seed 75. The last place takes the remainder.
    return &mpCurrentRow->mPlaces.back();
}

const cResourceCsvWMLandmark::LANDMARK_T* cSpecNpcPeople::getSchedulePlace() const {
    const sBg* bg = sBg::get();
    const cResourceCsvWMLandmark* landmarks = bg ? bg->getWorldmapLandmarks() : nullptr;
    if (!landmarks) return nullptr;
    // A villager without a row counts as idle here, so a gathering errand can show its own
    // landmark even when no schedule applies. Bit 0 of mNpcF switches this off and leaves the
    // scheduled place.
    const bool idle = !mpCurrentRow || (mpCurrentRow->mFlags & cResourceCsvNpcScheduleData::FLAG_IDLE);
    if (!(mNpcF & 1u) && idle && mpWork && mpWork->getType() == iNpcWork::kTypeCollect)
        return landmarks->findLandmark(static_cast<const cNpcWorkCollect&>(*mpWork).mPlaceHash);
    const cResourceCsvNpcScheduleData::PLACE_T* entry = getSchedulePlaceEntry();
    // An entry exists only when there is a current row, which is why the row's flags can be read
    // below without another null check.
    const cBgDatabase* stage = entry ? bg->getDatabase(entry->mBgName) : nullptr;
    if (!stage) return nullptr;
    // A stage's landmark is the one its place name codes.
    const bool shown = (mpCurrentRow->mFlags & cResourceCsvNpcScheduleData::FLAG_WORLD_MAP_ICON) ||
                       stage->mPlaceName == "Home";
    return shown ? landmarks->findLandmark(Vx::hashString(stage->mPlaceName)) : nullptr;
}

cSpecNpcPeople::cSpecNpcPeople(uint8_t index)
    : mIndex(index), mSchedulePlaceSeed(static_cast<uint8_t>(Vx::randomInt(0, 99))) {}

cSpecNpc::cSpecNpc() {
    for (uint8_t i = 0; i < kPeopleCount; ++i) {
        // The array elements are default constructed, so each one gets its index here. The index
        // links a villager to its name and mask bit, and the later code relies on it being the
        // array position.
        mPeoples[i].mIndex = i;
        mPeoples[i].mSchedulePlaceSeed = static_cast<uint8_t>(Vx::randomInt(0, 99));
    }
    for (uint8_t i = 0; i < kPetCount; ++i) mPets[i] = cSpecNpcPet(i);
}

cSpecNpc::~cSpecNpc() {
    for (cSpecNpcPeople& people : mPeoples) people.mpWork.reset();
}

namespace {
std::atomic<uint32_t> gPeopleSetupCount{0};
}  // namespace

void cSpecNpcPeople::setup() {
    gPeopleSetupCount.fetch_add(1);
}

uint32_t cSpecNpcPeople::getSetupCount() {
    return gPeopleSetupCount.load();
}

// Free means available for a quest or other work. Bit 0 of mNpcF or a row without the idle flag
// makes a villager busy; after that a gathering errand still leaves it free, while any other work
// does not.
bool cSpecNpcPeople::isFree() const {
    if (mNpcF & 1u) return false;
    if (mpCurrentRow && !(mpCurrentRow->mFlags & cResourceCsvNpcScheduleData::FLAG_IDLE)) return false;
    return !mpWork || mpWork->getType() == iNpcWork::kTypeCollect;
}

void cSpecNpcPeople::endWork() {
    if (!mpWork) return;
    // The work is told to finish while the villager still owns it, and is deleted after. The
    // update step drops ended work without this call.
    mpWork->finish();
    mpWork.reset();
}

tCharacter* cSpecNpcPeople::deploy(tScriptCmd* context) {
    ++mDeployCount;
    sCharacter* characters = sCharacter::get();
    if (!characters) return nullptr;
    const char* name = cSpecNpc::kPeopleNames[mIndex];
    // Looked up before the place is tested, because both outcomes need it: at the right stage it
    // is moved and reused, elsewhere it is dismissed.
    tCharacter* existing = characters->findCharacterNamed(name, true);
    const cResourceCsvNpcScheduleData::PLACE_T* place = getSchedulePlaceEntry();
    const bool idleRow = mpCurrentRow && (mpCurrentRow->mFlags & cResourceCsvNpcScheduleData::FLAG_IDLE);
    // A villager idling on a gathering errand is away on the world map.
    const bool atPlace = (mNpcF & 1u) || !idleRow || !mpWork;
    if (atPlace && place && isStageRunning(place->mBgName)) {
        NPC_SPAWN_REQUEST_T request;
        request.mpCharacter = existing;
        request.mName = name;
        request.mColorVariation = place->mColorVariation;
        if (mIndex == kZuro) {
            const cSpecEvent* event = currentEvent();
            if (event && event->getFlagByName("707_Hoshidama")) request.mColorVariation = 1;
        }
        request.mPosition = place->mPosition;
        request.mRotation = place->mRotate;
        request.mAnmNo = static_cast<int16_t>(place->mAnmNo);
        // The character may still be queued for removal from an earlier dismissal. Without this it
        // would be placed now and deleted at the manager's next pass.
        if (existing) cancelRemoval(*existing);
        return spawnCharacterInternal(request);
    }
    if (existing) dismiss(*existing, context);
    return nullptr;
}

tCharacter* cSpecNpcPeople::spawnCharacterInternal(const NPC_SPAWN_REQUEST_T& request) {
    sCharacter* characters = sCharacter::get();
    if (!characters) return nullptr;
    tCharacter* character = request.mpCharacter;
    // An existing character is moved and its movement and AI are reset, so it does not walk on
    // towards an old target. Otherwise the database and colour are checked and a new one is made.
    // Null means that nothing was placed.
    if (character) {
        character->setPosition(request.mPosition);
        character->mAngle.y = request.mRotation;
        character->resetMove(true);
        if (character->mAi) character->mAi->reset();
        if (request.mAnmNo >= 0) character->mActionRequest = {1, static_cast<int16_t>(request.mAnmNo)};
    } else {
        const cChrDatabase* database = characters->findDatabase(Vx::hashString(request.mName));
        if (!database) {
            VX_WARNING("cSpecNpcPeople::spawnCharacterInternal: Database not found %s\n",
                       request.mName.c_str());
            return nullptr;
        }
        if (request.mColorVariation >= database->mColorResources.size()) {
            VX_WARNING("cSpecNpcPeople::spawnCharacterInternal: Color variation overflow %s:%d\n",
                       request.mName.c_str(), request.mColorVariation);
            return nullptr;
        }
        const cChrDbResource* colour = database->getColorResource(request.mColorVariation);
        // Loads the colour's resource when nobody holds it yet. A failed read is logged, and
        // creation is still tried, so the result depends on createEnemyType.
        if (!colour || colour->getRefCount() == 0) {
            if (!characters->readResourceByName(request.mName, request.mColorVariation, 1))
                VX_WARNING("cSpecNpcPeople::spawnCharacterInternal: Character read failed (%s)",
                           request.mName.c_str());
        }
        character = createEnemyType(request.mName, request.mColorVariation, request.mPosition,
                                    request.mRotation, request.mAnmNo);
        if (!character) return nullptr;
    }
    // Both paths end here, so moved and new characters alike are set on the ground and get the
    // stage event of the stage now running.
    character->putOnGround(2);
    rebuildStageEvent(*character);
    return character;
}

void cSpecNpc::updateSchedules() {
    ++mScheduleUpdateCount;
    const cSpecDate* date = currentDate();
    const uint8_t slot = date ? date->mTimeRangeKind : 0;
    // A snapshot of who is free under the rows of the last update, one bit per villager. Row
    // conditions read this mask and not the villagers, whose rows are being replaced during the
    // pass.
    uint32_t freeMask = 0;
    for (const cSpecNpcPeople& people : mPeoples) {
        if (people.isFree()) freeMask |= 1u << people.mIndex;
    }
    uint8_t pass = 0;
    bool changed = true;
    while (changed && pass < kMaxSchedulePasses) {
        changed = false;
        ++pass;
        for (cSpecNpcPeople& people : mPeoples) {
            people.mpCurrentRow = nullptr;
            if (!people.mpSchedule) continue;
            const std::vector<cResourceCsvNpcScheduleData>& rows = people.mpSchedule->getDatas();
            // Searched from the last row to the first, so where several rows are valid the later
            // one in the table wins. General rows therefore belong before the special ones.
            for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
                if (row->isValid(people, slot, freeMask)) {
                    // Points into the schedule's own row vector, so the row is valid only as long
                    // as that table is kept unchanged.
                    people.mpCurrentRow = &*row;
                    break;
                }
            }
            // Without a row the villager keeps the freedom it had.
            if (!people.mpCurrentRow) continue;
            const uint32_t bit = 1u << people.mIndex;
            // A villager whose freedom differs from the mask flips its bit. Those after it in this
            // pass already see the new value, those before it only in another pass, hence the
            // repeat. If villager 3 changes in pass 1, pass 2 is needed, and it is the last if
            // nothing flips.
            if (people.isFree() != ((freeMask & bit) != 0)) {
                freeMask ^= bit;
                changed = true;
            }
        }
    }
    mScheduleLastPasses = pass;
}

void cSpecNpc::update() {
    for (cSpecNpcPeople& people : mPeoples) {
        // Work whose update returns false has ended and is deleted. This comes before the date
        // check, so errands advance even when there is no date.
        if (people.mpWork && !people.mpWork->update()) people.mpWork.reset();
    }
    sSpec* spec = sSpec::get();
    const cSpecDate* date = spec ? spec->getDate() : nullptr;
    if (!date) return;

    // The first year is left out, so the yearly duck exchange starts at the turn to year 2, and
    // only while the duck house is open.
    if ((date->mFlags & cSpecDate::FLAG_NEW_YEAR) && date->mDate.mYear > 1 && isKachikugoyaOpen()) {
        const sBg* bg = sBg::get();
        tBgHomeOut* home = tBgHomeOut::asHomeOut(bg ? bg->getCurrentTask() : nullptr);
        if (mPeoples[kDiveriv].isFree()) {
            // Bit value 2 remembers a New Year at which this villager was busy. The next one at
            // which he is free reads it to choose the text and then clears it, so the text must be
            // chosen before the flag changes.
            const char* key = (mAigamoFlag & 2u) ? "Aigamo_New" : "Aigamo_New_Change";
            sSpec::getWorld().addMsgLog(Vx::cResourceCsv::getResourceText(kTanboTextPath, key), kDuckColour,
                                        0, 0);
            mAigamoFlag = static_cast<uint8_t>(mAigamoFlag & ~2u);
            // The home stage may not be the one running. The message and the flag change
            // regardless; only the visible ducks depend on the stage.
            if (home) home->spawnDucks();
        } else {
            mAigamoFlag = static_cast<uint8_t>(mAigamoFlag | 2u);
            if (home) home->resetAigamoDoor();
        }
    }

    if (mDucksOut.load() == 1) {
        // Requires both the change of day and night and the night itself, since the same flag is
        // also up at sunrise.
        const bool nightfall = (date->mFlags & cSpecDate::FLAG_DAYNIGHT_CHANGED) && !date->isDaytime();
        const cSpecTanbo* tanbo = spec->getTanbo();
        // Without paddy data this is false, so the ducks are called in, just as when the paddy
        // leaves its growing step.
        const bool growing = tanbo && tanbo->getCurrentSoilwork() == kGrowingSoilwork;
        if (nightfall || !growing) mDucksOut.exchange(0);
    }
}

bool cSpecNpc::checkQuestMembers(uint16_t mask, uint32_t questHash) const {
    bool busy = false;
    // Bit i of the mask is villager i of kPeopleNames, so mask 5 asks for the first and third. One
    // who is not free is enough to fail; an empty mask passes.
    for (uint8_t i = 0; i < kPeopleCount; ++i) {
        if ((mask & (1u << i)) && !mPeoples[i].isFree()) {
            busy = true;
            break;
        }
    }
    if (!busy) return true;
    // Hash 0 makes this a silent query: the result is the same, but no message is shown to the
    // player.
    if (questHash == 0) return false;

    const uint8_t language = Vx::cResourceCsvText::getVariantLanguage();
    std::string questName;
    if (const cSpecEvent* event = currentEvent()) {
        for (const cResourceCsvQuest* table : event->mQuestTables) {
            const cResourceQuest* quest = table ? table->findQuest(questHash) : nullptr;
            if (!quest) continue;
            // A language outside the name table falls back to entry 0. The first table that knows
            // the quest decides; if none does, the name stays empty in the message.
            questName = quest->mNames[language < cResourceQuest::kLanguageCount ? language : 0];
            break;
        }
    }
    std::string members;
    for (uint8_t i = 0; i < kPeopleCount; ++i) {
        // Lists the villagers the quest asks for, whether or not they are the busy ones. Each name
        // is wrapped in tildes, so mask 5 gives "~Yohamon~~Duvad~".
        if (mask & (1u << i)) members += std::string("~") + kPeopleNames[i] + "~";
    }
    std::string text = Vx::cResourceCsv::getResourceText(kGameTextPath, "Quest_NextError_Member", language);
    Vx::replaceFirst(text, "~Quest~", questName);
    Vx::replaceFirst(text, "~Member~", members);
    sSpec::getWorld().addMsgLog(text, kMemberErrorColour, 0, 0);
    return false;
}

bool cSpecNpc::isKachikugoyaOpen() {
    const cSpecEvent* event = currentEvent();
    if (!event) return false;
    if (event->getFlagByName("FreePlay")) return true;
    if (!event->getFlagByName("499_Sub_Diveriv_Kachikugoya")) return false;
    // Once the quest flag is set the house is open at every home level except 1, where the repair
    // flag is needed as well. Free play skips all of this.
    return event->getIntByName("Home_Level") != 1 || event->getFlagByName("699_Repair_Kachiku");
}

bool cSpecNpc::isUshiOpen() {
    const cSpecEvent* event = currentEvent();
    if (!event) return false;
    return event->getFlagByName("FreePlay") || event->getIntByName("699_Sub_Diveriv_Ushi") > 0 ||
           event->getFlagByName("699_Sub_Diveriv_Ushi_End");
}

// --- pets of the village ---

uint32_t cSpecNpc::pickFreePets(uint8_t group, uint8_t n) const {
    if (group > 1) return 0;
    uint32_t mask = 0;
    uint8_t picked = 0;
    for (uint8_t offset = 0; offset < cSpecNpcPet::kGroupSize && picked < n; ++offset) {
        const cSpecNpcPet& pet = mPets[group * cSpecNpcPet::kGroupSize + offset];
        if (pet.isRestrained() || pet.mState != cSpecNpcPet::STATE_PRESENT) continue;
        mask |= 1u << offset;
        ++picked;
    }
    return mask;
}

// Looks at the first pet group only; each pet of it that is not present takes one gathering slot.
uint8_t cSpecNpc::countBusyCollectSlots() const {
    uint8_t busy = 0;
    for (uint8_t k = 0; k < cSpecNpcPet::kGroupSize; ++k)
        busy += mPets[k].mState != cSpecNpcPet::STATE_PRESENT ? 1 : 0;
    return busy;
}

uint8_t cSpecNpc::countPresentDogs() const {
    uint8_t count = 0;
    for (uint8_t i = 0; i < cSpecNpcPet::kGroupSize; ++i) {
        if (mPets[i].getReportedState() != 0) ++count;
    }
    return count;
}

PLACED_ANIMAL_T& cSpecNpc::registPlacedAnimal(const std::string& name, uint8_t flag) {
    const uint32_t hash = Vx::hashString(name);
    if (PLACED_ANIMAL_T* record = findPlacedAnimal(hash)) {
        // Registering a known name again replaces its flag but keeps the stored position, angle
        // and animation. This keeps one record per name, which the search by hash relies on.
        record->mFlag = flag;
        return *record;
    }
    PLACED_ANIMAL_T& record = mPlacedAnimals.emplace_back();
    record.mHash = hash;
    record.mFlag = flag;
    return record;
}

PLACED_ANIMAL_T* cSpecNpc::findPlacedAnimal(uint32_t hash) {
    for (PLACED_ANIMAL_T& record : mPlacedAnimals) {
        if (record.mHash == hash) return &record;
    }
    return nullptr;
}

bool cSpecNpc::setPlacedAnimal(uint32_t hash, const Vx::Vec3& position, float angle, int16_t anmNo) {
    // The animal must have been registered before; an unknown hash changes nothing and gives
    // false. The character on the stage moves only when the record is next spawned.
    PLACED_ANIMAL_T* record = findPlacedAnimal(hash);
    if (!record) return false;
    record->mPosition = position;
    record->mAngle = angle;
    record->mAnmNo = anmNo;
    return true;
}

// --- village characters on the stage ---

tCharacter* cSpecNpcPet::findCharacter() const {
    const NPC_PET_KIND_T* kind = getKind(mIndex);
    const sCharacter* characters = sCharacter::get();
    if (!kind || !characters) return nullptr;
    for (size_t team = 0; team < sCharacter::kTeamCount; ++team) {
        for (tCharacter* member : characters->getTeam(team).getMembers()) {
            // Kinds can share a name and differ by colour, so both have to match. Only the low
            // four bits of the character's colour are compared.
            if (member->mNameHash == kind->mNameHash && (member->mColor & 0x0F) == kind->mColorVariation)
                return member;
        }
    }
    return nullptr;
}

tCharacter* cSpecNpcPet::deploy() {
    ++mDeployCount;
    const DEPLOY_T* spot = chooseDeploySpot();
    const NPC_PET_KIND_T* kind = getKind(mIndex);
    if (!spot || !kind) return nullptr;
    tCharacter* character = findCharacter();
    // Asks for the exact stage, without the home base and repair alternates that villagers accept,
    // and for a pet that is present. Otherwise a character still on the stage is sent away.
    if (mState == STATE_PRESENT && isStageRunning(spot->mBgHash, false)) {
        NPC_SPAWN_REQUEST_T request;
        request.mpCharacter = character;
        request.mName = kind->mName;
        request.mColorVariation = kind->mColorVariation;
        request.mPosition = spot->mPosition;
        request.mRotation = spot->mAngle;
        request.mAnmNo = spot->mAnmNo;
        return cSpecNpcPeople::spawnCharacterInternal(request);
    }
    if (character) sendAway(*character);
    return nullptr;
}

tCharacter* cSpecNpc::spawnPlacedAnimal(const PLACED_ANIMAL_T& record) {
    sCharacter* characters = sCharacter::get();
    if (!characters) return nullptr;
    // A character already there is reused, so repeated refreshes do not add a second one. It gets
    // the recorded place and a reset AI before the script message, so the command is not wiped by
    // the reset.
    if (tCharacter* character = characters->findCharacterByName(record.mHash, false)) {
        character->setPosition(record.mPosition);
        character->mAngle.y = record.mAngle;
        character->resetMove(true);
        if (character->mAi) character->mAi->reset();
        if (record.mAnmNo >= 0) character->mActionRequest = {1, record.mAnmNo};
        // The AI's command whose target list is the character alone: to its AI script.
        if (character->mAi && character->mAi->mScript)
            character->mAi->mScript->receiveMessage(
                tCharacter::SCRIPT_MESSAGE_T(kAiCommandMessage, 0, {character->getId()}));
        rebuildStageEvent(*character);
        return character;
    }
    const cChrDatabase* database = characters->findDatabase(record.mHash);
    if (!database) {
        VX_WARNING("cSpecNpc::spawnPlacedAnimal: Database not found (0x%08x)", record.mHash);
        return nullptr;
    }
    tCharacter* character =
        createEnemyType(database->mName, 0, record.mPosition, record.mAngle, record.mAnmNo);
    // Creation can fail, in which case null is returned and no stage event is built.
    if (character) rebuildStageEvent(*character);
    return character;
}

void cSpecNpc::clearCharacters(uint16_t keepMask, tScriptCmd* context) {
    const sCharacter* characters = sCharacter::get();
    if (characters) {
        std::vector<uint32_t> names;
        for (uint8_t i = 0; i < kPeopleCount; ++i) {
            // The keep mask spares villagers only; pets and the animals added below are cleared
            // whatever it holds.
            if (!(keepMask & (1u << i))) names.push_back(Vx::hashString(kPeopleNames[i]));
        }
        names.push_back(kKamo);
        names.push_back(kUshi);
        for (const PLACED_ANIMAL_T& record : mPlacedAnimals) names.push_back(record.mHash);
        // Pets are matched by pointer and not by name, because findCharacter also tells their
        // colours apart. A name match alone could take in another character of the same kind.
        std::vector<tCharacter*> pets;
        for (const cSpecNpcPet& pet : mPets) {
            if (tCharacter* character = pet.findCharacter()) pets.push_back(character);
        }
        for (size_t team = 0; team < sCharacter::kTeamCount; ++team) {
            // A copy: a removal request never changes the team, but the walk stays safe if it did.
            const std::vector<tCharacter*> members = characters->getTeam(team).getMembers();
            for (tCharacter* member : members) {
                // Already being removed, so it is not dismissed a second time.
                if (member->mRemove >= 2) continue;
                const bool village =
                    std::find(names.begin(), names.end(), member->mNameHash) != names.end() ||
                    std::find(pets.begin(), pets.end(), member) != pets.end();
                if (village) dismiss(*member, context);
            }
        }
    }
    resetPlayerIdle();
}

void cSpecNpc::resetPlayerIdle() {
    const sCharacter* characters = sCharacter::get();
    tCharacter* player = characters ? characters->getPlayer() : nullptr;
    // Acts only for the heroine and only if her id is the one waiting. The id stays stored when a
    // condition fails, so a later call can still do the reset.
    if (!player || player->mNameHash != kHeroine || gIdlePending.load() != player->getId()) return;
    const uint8_t mode = player->mPlayerMode & 0x0F;
    if (mode != 1 && mode != 3) return;
    // The old target and the idle animation are handled together: without dropping the target she
    // would keep a place to walk to while standing idle. When the animation cannot start at once,
    // the request is left in mAnmPlay.
    player->mMoveTarget->reset();
    player->mMoveMode = kIdleMoveMode;
    CHR_ANM_REQUEST_T request;
    request.mLoop = 1;
    request.mKey = kDemoIdle;
    request.mSpeed = 1.0f;
    if (player->canStartAnimationRequest())
        chrMove_applyAnimationRequest(request, *player);
    else
        player->mAnmPlay = request;
    gIdlePending.store(0);
}

void cSpecNpc::setPlayerIdlePending(uint32_t characterId) {
    gIdlePending.store(characterId);
}

uint32_t cSpecNpc::getPlayerIdlePending() {
    return gIdlePending.load();
}

void cSpecNpc::setStageEventContext(uint32_t characterId, const tScriptCmd* context) {
    std::lock_guard lock(gContextMutex);
    // Null removes the entry, so ending a script's hold and setting a new one go through the same
    // call. Afterwards the character counts as unowned and dismiss sends it away.
    if (context)
        gContexts[characterId] = context;
    else
        gContexts.erase(characterId);
}

const tScriptCmd* cSpecNpc::getStageEventContext(uint32_t characterId) {
    std::lock_guard lock(gContextMutex);
    const auto it = gContexts.find(characterId);
    return it == gContexts.end() ? nullptr : it->second;
}

// The order matters at the start: schedules first, so villagers are deployed by the rows of the
// present time range. Villagers get no script context here, so one that is out of place is sent
// away and not removed at once. The idle reset comes last and does nothing unless an id is
// waiting.
void cSpecNpc::refreshVillage() {
    updateSchedules();
    for (cSpecNpcPeople& people : mPeoples) people.deploy(nullptr);
    for (cSpecNpcPet& pet : mPets) pet.deploy();
    for (const PLACED_ANIMAL_T& record : mPlacedAnimals) spawnPlacedAnimal(record);
    if (const sBg* bg = sBg::get()) {
        if (tBg* stage = bg->getCurrentTask()) stage->placeAnimals();
    }
    resetPlayerIdle();
}

/*
 * Carries the villagers, the pets and the duck flags between the running village and the save.
 * captureFrom fills plain records from a cSpecNpc and applyTo writes them back, rebuilding a
 * collecting errand as a new object; writeJson and readJson turn the records into JSON and back.
 * Records are matched by position alone: names are written to the file but not used for reading.
 * Restoring depends on its order, with villagers before pets and the schedule update at the end.
 */
#include "village/cBackupSpecNpc.h"

#include <cstdio>
#include <memory>

#include "state/cBackupJsonReader.h"
#include "state/sSpec.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"
#include "village/cNpcWorkCollect.h"
#include "village/cSpecNpc.h"

namespace {

const cBackupJsonReader kJson{"cBackupSpecNpc::readJson"};

// The loops below index the village's arrays with this block's own counts, so a change to only one
// side stops the build.
static_assert(cBackupSpecNpc::kPeopleCount == cSpecNpc::kPeopleCount);
static_assert(cBackupSpecNpc::kPetCount == cSpecNpc::kPetCount);

void readPeople(const picojson::object& from, NPC_PEOPLE_SAVE_T& to) {
    kJson.getU32(to.mNpcF, from, "mNpcF");
    kJson.getNarrow(to.mSchedulePlaceSeed, from, "mSchedulePlaceSeed");
    kJson.getNarrow(to.mWorkType, from, "mWorkType");
    kJson.getNarrow(to.mWC_State, from, "mWC_State");
    kJson.getU32(to.mWC_LandmarkHash, from, "mWC_LandmarkHash");
    kJson.getNarrow(to.mWC_DogId, from, "mWC_DogId");
    kJson.getFloat(to.mWC_BeginTime, from, "mWC_BeginTime");
    kJson.getS32(to.mWC_BeginDay, from, "mWC_BeginDay");
    kJson.getNarrow(to.mWC_UpdateSection, from, "mWC_UpdateSection");
    kJson.getNarrow(to.mWC_GetCount, from, "mWC_GetCount");
}

// "Restraint": decimal values each followed by a space; a piece that is no whole 32-bit
// number is logged and skipped.
void readRestraint(const std::string& text, std::vector<uint32_t>& out) {
    out.clear();
    for (const std::string& piece : Vx::splitString(text, ' ')) {
        // The writer puts a space after each value, so "12 34 " splits into 12, 34 and an empty
        // last piece, which is not an error.
        if (piece.empty()) continue;
        const char* end = nullptr;
        const int64_t value = Vx::parseIntBase0<int64_t>(piece.c_str(), &end);
        // The whole piece must be used up and fit 32 bits: "12a", -1 and 4294967296 are each
        // logged and skipped.
        if (end != piece.c_str() + piece.size() || value < 0 || value > 0xFFFFFFFFll) {
            VX_ERROR("cBackupSpecNpc::readJson: Restraint piece is not a number (%s)", piece.c_str());
            continue;
        }
        out.push_back(static_cast<uint32_t>(value));
    }
}

void readPet(const picojson::object& from, NPC_PET_SAVE_T& to) {
    kJson.getNarrow(to.mState, from, "mState");
    kJson.getNarrow(to.mPattern, from, "mPattern");
    // writeJson leaves the member out for a pet without restraints. Clearing first makes such a
    // pet load with none, instead of keeping those the record held before.
    to.mRestraint.clear();
    if (kJson.isValue(from, "Restraint")) {
        std::string text;
        kJson.getString(text, from, "Restraint");
        readRestraint(text, to.mRestraint);
    }
}

// Reads the objects of a list member into the records in order; elements past the records
// are ignored and elements that are no objects keep their record's values.
template <class Record, size_t N, class Read>
void readList(const picojson::object& object, const char* name, Record (&records)[N], Read read) {
    bool keep = false;
    const picojson::array* array = kJson.listMember(object, name, keep);
    if (!array) return;
    if (array->size() > N) VX_WARNING("cBackupSpecNpc::readJson: %s past the %zuth are ignored", name, N);
    // When the list is shorter than the records, the remaining records keep their values.
    for (size_t i = 0; i < array->size() && i < N; ++i) {
        if (!(*array)[i].is<picojson::object>()) {
            VX_ERROR("cBackupSpecNpc::readJson: Json type error : %s[%zu] is not an object", name, i);
            continue;
        }
        read((*array)[i].get<picojson::object>(), records[i]);
    }
}

}  // namespace

// Indices 0 to 4 give Inu0 to Inu4 and 5 to 9 give Neko0 to Neko4; pet 7, for example, is Neko2.
std::string cBackupSpecNpc::getPetName(uint8_t pet) {
    char name[16];
    std::snprintf(name, sizeof(name), "%s%d", pet < 5 ? "Inu" : "Neko", pet % 5);
    return name;
}

void cBackupSpecNpc::captureFrom(const cSpecNpc& spec) {
    for (uint8_t i = 0; i < kPeopleCount; ++i) {
        const cSpecNpcPeople& people = spec.mPeoples[i];
        NPC_PEOPLE_SAVE_T& record = mPeoples[i];
        // The reset gives a villager without an errand the default work fields, instead of those
        // left from an earlier capture.
        record = {};
        record.mNpcF = people.mNpcF;
        record.mSchedulePlaceSeed = people.mSchedulePlaceSeed;
        if (people.mpWork) {
            record.mWorkType = people.mpWork->getType();
            // The errand fills in its own fields, while the type is stored here because applyTo
            // decides by it whether to rebuild one.
            people.mpWork->capture(record);
        }
    }
    for (uint8_t i = 0; i < kPetCount; ++i) {
        const cSpecNpcPet& pet = spec.mPets[i];
        NPC_PET_SAVE_T& record = mPets[i];
        record.mState = pet.mState;
        record.mPattern = pet.mPattern;
        record.mRestraint.clear();
        for (const uint32_t hash : pet.mRestraints) {
            // A zero marks a free slot and is not saved. The positions are not kept either: a hash
            // in slot 1 with slot 0 free returns in slot 0.
            if (hash != 0) record.mRestraint.push_back(hash);
        }
    }
    mAigamoFlag = spec.mAigamoFlag;
}

// The block does not hold mDucksOut, the villagers' mScriptCounter or the placement records, so
// none of these is copied back here.
void cBackupSpecNpc::applyTo(cSpecNpc& spec) const {
    // The villagers first: a work replaced here hands its dog back, and the pets' saved states
    // then have the last word.
    for (uint8_t i = 0; i < kPeopleCount; ++i) {
        cSpecNpcPeople& people = spec.mPeoples[i];
        const NPC_PEOPLE_SAVE_T& record = mPeoples[i];
        people.mNpcF = record.mNpcF;
        people.mSchedulePlaceSeed = record.mSchedulePlaceSeed;
        // The current errand is dropped before the type is checked, so a villager saved without
        // one does not keep the errand from the running game.
        people.mpWork.reset();
        // Only the collecting errand can be rebuilt. With any other saved type the villager is
        // left without one.
        if (record.mWorkType != iNpcWork::kTypeCollect) continue;
        cSpecNpcPet* dog = nullptr;
        // Dogs are the first group of pets, so the id must be below kGroupSize. With an id outside
        // it the errand is still rebuilt, with a null dog and a warning.
        if (record.mWC_DogId < cSpecNpcPet::kGroupSize) {
            dog = &spec.mPets[record.mWC_DogId];
        } else {
            VX_WARNING("cBackupSpecNpc::apply: no dog %u (%s)", static_cast<unsigned>(record.mWC_DogId),
                       cSpecNpc::kPeopleNames[i]);
        }
        // The place name is not saved; it is found again from the landmark hash.
        auto work = std::make_unique<cNpcWorkCollect>(
            i, record.mWC_LandmarkHash, cNpcWorkCollect::findPlaceName(record.mWC_LandmarkHash), dog);
        // The progress is written after construction, so the saved values replace whatever the
        // constructor set. The villager receives the errand only when it is complete.
        work->mState = record.mWC_State;
        work->mBeginTime = record.mWC_BeginTime;
        work->mBeginDay = record.mWC_BeginDay;
        work->mUpdateSection = record.mWC_UpdateSection;
        work->mGetCount = record.mWC_GetCount;
        people.mpWork = std::move(work);
    }
    for (uint8_t i = 0; i < kPetCount; ++i) {
        cSpecNpcPet& pet = spec.mPets[i];
        const NPC_PET_SAVE_T& record = mPets[i];
        pet.mState = record.mState;
        pet.mPattern = record.mPattern;
        // All slots are cleared first, so a shorter saved list leaves no old hash behind. Saved
        // hashes beyond kRestraintCount are dropped.
        for (uint32_t& slot : pet.mRestraints) slot = 0;
        for (size_t k = 0; k < record.mRestraint.size() && k < cSpecNpcPet::kRestraintCount; ++k)
            pet.mRestraints[k] = record.mRestraint[k];
    }
    spec.mAigamoFlag = mAigamoFlag;
    // This runs last, when villagers, pets and duck flags all hold their saved values.
    spec.updateSchedules();
}

void cBackupSpecNpc::capture() {
    withSpecPart(
        "cBackupSpecNpc::capture", [](sSpec& spec) { return spec.getNpc(); },
        [this](auto& part) { captureFrom(part); });
}

void cBackupSpecNpc::apply() {
    withSpecPart(
        "cBackupSpecNpc::apply", [](sSpec& spec) { return spec.getNpc(); },
        [this](auto& part) { applyTo(part); });
}

void cBackupSpecNpc::writeJson(std::string& text, uint8_t indent) {
    Vx::cJsonWriteScope scope(text, kName, indent);
    const uint8_t depth = indent + 1;
    {
        Vx::cJsonWriteScopeSqBrace people(text, "People", depth);
        for (uint8_t i = 0; i < kPeopleCount; ++i) {
            // The third argument marks the last element: with nine villagers it is true for i = 8.
            Vx::cJsonWriteScopeBrace element(text, depth + 1, i + 1 == kPeopleCount);
            const uint8_t at = depth + 2;
            const NPC_PEOPLE_SAVE_T& record = mPeoples[i];
            // The name helps someone reading the file. Reordering the elements by hand would give
            // the records to other villagers, since readJson goes by position.
            Vx::jsonWriteString(text, "Name", cSpecNpc::kPeopleNames[i], at, ",");
            Vx::jsonWriteU32(text, "mNpcF", record.mNpcF, at, ",");
            Vx::jsonWriteU8(text, "mSchedulePlaceSeed", record.mSchedulePlaceSeed, at, ",");
            Vx::jsonWriteU8(text, "mWorkType", record.mWorkType, at, ",");
            Vx::jsonWriteU8(text, "mWC_State", record.mWC_State, at, ",");
            Vx::jsonWriteU32(text, "mWC_LandmarkHash", record.mWC_LandmarkHash, at, ",");
            Vx::jsonWriteU8(text, "mWC_DogId", record.mWC_DogId, at, ",");
            Vx::jsonWriteFloat(text, "mWC_BeginTime", record.mWC_BeginTime, at, ",");
            Vx::jsonWriteS32(text, "mWC_BeginDay", record.mWC_BeginDay, at, ",");
            Vx::jsonWriteU16(text, "mWC_UpdateSection", record.mWC_UpdateSection, at, ",");
            Vx::jsonWriteU8(text, "mWC_GetCount", record.mWC_GetCount, at, "");
        }
    }
    {
        Vx::cJsonWriteScopeSqBrace pets(text, "Pet", depth);
        for (uint8_t i = 0; i < kPetCount; ++i) {
            Vx::cJsonWriteScopeBrace element(text, depth + 1, i + 1 == kPetCount);
            const uint8_t at = depth + 2;
            const NPC_PET_SAVE_T& record = mPets[i];
            Vx::jsonWriteString(text, "Name", getPetName(i), at, ",");
            if (!record.mRestraint.empty()) {
                std::string restraint;
                // Each value is followed by a space, so 12 and 34 become "12 34 ", the form
                // readRestraint splits again.
                for (const uint32_t hash : record.mRestraint) restraint += std::to_string(hash) + " ";
                Vx::jsonWriteString(text, "Restraint", restraint, at, ",");
            }
            Vx::jsonWriteU8(text, "mState", record.mState, at, ",");
            Vx::jsonWriteU8(text, "mPattern", record.mPattern, at, "");
        }
    }
    Vx::jsonWriteU8(text, "mAigamoFlag", mAigamoFlag, depth, "");
}

void cBackupSpecNpc::readJson(const picojson::object& root) {
    const picojson::object* object = findObject(root, kName, {"People", "Pet", "mAigamoFlag"});
    if (!object) return;
    // Both lists are read over the existing records, so what the save does not supply is not reset
    // here beforehand.
    readList(*object, "People", mPeoples, readPeople);
    readList(*object, "Pet", mPets, readPet);
    kJson.getNarrow(mAigamoFlag, *object, "mAigamoFlag");
}

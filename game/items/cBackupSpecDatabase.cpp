/*
 * Moves the inventory state between a cSpecDb, plain records and JSON text. For a save, capture
 * fills the block's public members and writeJson prints them; for a load, readJson fills the same
 * members and apply hands them to the state. Each pair shares nothing but those members, so
 * capture has to run before writeJson, and readJson before apply. Items and skills are held
 * through base class pointers: writing goes through the virtual writeJson, while reading first
 * needs createRecord to pick the class from the item code.
 */
#include "items/cBackupSpecDatabase.h"

#include "items/cSpecDb.h"
#include "items/iDatabase.h"
#include "state/cBackupJsonReader.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/sLogger.h"

namespace {

const cBackupJsonReader kJson{"cBackupSpecDatabase::readJson"};

// Works on any list of pointers to records, so mItems, mGranary and mSkills share it although
// their element types differ. The virtual writeJson adds the members of the actual class.
template <class List>
void writeRecords(std::string& text, const char* name, const List& records, uint8_t depth) {
    cBackupJsonReader::writeObjects(text, name, records, depth,
                                    [&text](const auto& record, uint8_t at) { record->writeJson(text, at); });
}

}  // namespace

// The copying is left to cSpecDb, which gets the whole block. A new member therefore needs
// handling there as well as in writeJson and readJson.
void cBackupSpecDatabase::captureFrom(const cSpecDb& spec) {
    spec.writeBackup(*this);
}

void cBackupSpecDatabase::applyTo(cSpecDb& spec) const {
    spec.readBackup(*this);
}

// The first lambda picks the cSpecDb out of the game state and the second copies it, so
// captureFrom stays usable with a part that is not the game's own.
void cBackupSpecDatabase::capture() {
    withSpecPart(
        "cBackupSpecDatabase::capture", [](sSpec& spec) { return spec.getDb(); },
        [this](auto& part) { captureFrom(part); });
}

void cBackupSpecDatabase::apply() {
    withSpecPart(
        "cBackupSpecDatabase::apply", [](sSpec& spec) { return spec.getDb(); },
        [this](auto& part) { applyTo(part); });
}

// The separator is passed by hand for the single values: "," after a value that has a successor,
// "" after the last one. readJson finds members by name, so the order here matters only for the
// separators.
void cBackupSpecDatabase::writeJson(std::string& text, uint8_t indent) {
    Vx::cJsonWriteScope scope(text, kName, indent);
    const uint8_t depth = indent + 1;
    writeRecords(text, "Items", mItems, depth);
    writeRecords(text, "Granary", mGranary, depth);
    cBackupJsonReader::writeTexts(text, "CollectingItems", mCollectingItems, depth);
    cBackupJsonReader::writeObjects(text, "TimeMining", mTimeMining, depth,
                                    [&text](const TIME_MINING_T& pair, uint8_t at) {
                                        // The hash is written with the hex writer but read back
                                        // with getU32, so both forms have to stay compatible.
                                        Vx::jsonWriteHex(text, "mBgHash", pair.mBgHash, at, ",");
                                        Vx::jsonWriteFloat(text, "mTime", pair.mTime, at, "");
                                    });
    cBackupJsonReader::writeObjects(text, "Trade", mTrade, depth, [&text](const TRADE_T& goods, uint8_t at) {
        Vx::jsonWriteString(text, "mGoods", goods.mGoods, at, ",");
        Vx::jsonWriteU16(text, "mStock", goods.mStock, at, ",");
        Vx::jsonWriteU16(text, "mBuy", goods.mBuy, at, "");
    });
    cBackupJsonReader::writeNumbers(text, "AlreadyItems", mAlreadyItems, depth);
    cBackupJsonReader::writeNumbers(text, "AlreadyGrowShikons", mAlreadyGrowShikons, depth);
    cBackupJsonReader::writeNumbers(text, "NewItems", mNewItems, depth);
    writeRecords(text, "Skills", mSkills, depth);
    Vx::jsonWriteU32(text, "mItemHandle", mItemHandle, depth, ",");
    Vx::jsonWriteS32(text, "mCollectingDay", mCollectingDay, depth, ",");
    Vx::jsonWriteHex(text, "mCollectingMember", mCollectingMember, depth, ",");
    Vx::jsonWriteS32(text, "mTradeDay", mTradeDay, depth, ",");
    // The empty separator ends the object. A value added after this one needs a "," here.
    Vx::jsonWriteU32(text, "mKohaku", mKohaku, depth, "");
}

std::unique_ptr<cBackupSpecDatabase_Item> cBackupSpecDatabase::createRecord(const std::string& code) {
    const size_t colon = code.find(':');
    // Requires the first colon at index 1: "M:Wood:3" passes, while "Wood:3" (index 4), ":3"
    // (index 0) and an empty code (not found) give null. It also guarantees that code[0] exists
    // below.
    if (colon != 1) return nullptr;
    switch (iDatabase::categoryOfLetter(code[0])) {
        case 1:
        case 2:
            return std::make_unique<cBackupSpecDatabase_Food>();
        case 3:
            return std::make_unique<cBackupSpecDatabase_Weapon>();
        case 4:
            return std::make_unique<cBackupSpecDatabase_Equip>();
        case 5:
            return std::make_unique<cBackupSpecDatabase_Shikon>();
        case 7:
            return std::make_unique<cBackupSpecDatabase_SkillAttack>();
        case 8:
            return std::make_unique<cBackupSpecDatabase_SkillSoilwork>();
        // 255 is the one category turned away here; other categories without a class of their own
        // fall to the plain record, which keeps just the code and the handle.
        case 255:
            return nullptr;
        default:
            return std::make_unique<cBackupSpecDatabase_Item>();
    }
}

void cBackupSpecDatabase::readJson(const picojson::object& root) {
    const picojson::object* found = findObject(root, kName,
                                               {"Items", "Granary", "CollectingItems", "TimeMining", "Trade",
                                                "AlreadyItems", "AlreadyGrowShikons", "NewItems", "Skills"});
    // Without the block nothing is touched, and the members keep the values they had before the
    // call.
    if (!found) return;
    const picojson::object& object = *found;
    // Shared by "Items" and "Skills". The class of a record follows from the letter of its code,
    // not from the list it stands in.
    auto readItems = [&object](const char* name,
                               std::vector<std::unique_ptr<cBackupSpecDatabase_Item>>& out) {
        bool keep = false;
        const picojson::array* array = kJson.listMember(object, name, keep);
        // With keep set the old list stays as it is. Without keep the list is emptied first, even
        // when there is no array to read from.
        if (keep) return;
        out.clear();
        if (!array) return;
        kJson.eachObject(*array, name, [&out](const picojson::object& element) {
            std::string code;
            kJson.getString(code, element, "mCode");
            // The code is read ahead of the record because it decides which class to create;
            // readJson then reads it again into mCode.
            std::unique_ptr<cBackupSpecDatabase_Item> record = createRecord(code);
            if (!record) {
                VX_WARNING("cBackupSpecDatabase::readJson: Item code error (%s)", code.c_str());
                // Leaves only the lambda, so one bad code drops that element and the following
                // ones are still read.
                return;
            }
            record->readJson(element);
            out.push_back(std::move(record));
        });
    };
    readItems("Items", mItems);
    kJson.readObjects(object, "Granary", mGranary,
                      [](const picojson::object& from, std::unique_ptr<cBackupSpecDatabase_ReserveFood>& to) {
                          // Granary stacks have one fixed class, so no code is checked here. The
                          // record has to be created before it can read itself.
                          to = std::make_unique<cBackupSpecDatabase_ReserveFood>();
                          to->readJson(from);
                      });
    kJson.readTexts(object, "CollectingItems", mCollectingItems);
    kJson.readObjects(object, "TimeMining", mTimeMining, [](const picojson::object& from, TIME_MINING_T& to) {
        kJson.getU32(to.mBgHash, from, "mBgHash");
        kJson.getFloat(to.mTime, from, "mTime");
    });
    kJson.readObjects(object, "Trade", mTrade, [](const picojson::object& from, TRADE_T& to) {
        kJson.getString(to.mGoods, from, "mGoods");
        kJson.getNarrow(to.mStock, from, "mStock");
        kJson.getNarrow(to.mBuy, from, "mBuy");
    });
    kJson.readNumbers(object, "AlreadyItems", mAlreadyItems);
    kJson.readNumbers(object, "AlreadyGrowShikons", mAlreadyGrowShikons);
    kJson.readNumbers(object, "NewItems", mNewItems);
    readItems("Skills", mSkills);
    kJson.getU32(mItemHandle, object, "mItemHandle");
    kJson.getS32(mCollectingDay, object, "mCollectingDay");
    kJson.getNarrow(mCollectingMember, object, "mCollectingMember");
    kJson.getS32(mTradeDay, object, "mTradeDay");
    kJson.getU32(mKohaku, object, "mKohaku");
}

/*
 * Checks, counts and takes the items a quest asks for, using the cSpecDb of the current sSpec. A
 * cQuestRequire passes isSatisfied and consume on to its datas in list order. An item data can
 * also make an int value for the quest, which syncValue later finds by name hash and hands to
 * updateValue for a fresh count. Without a database nothing is satisfied, taken or counted.
 */
#include "quest/cQuestRequire.h"

#include "items/cSpecDb.h"
#include "quest/cQuest.h"
#include "quest/cQuestValue.h"
#include "state/sSpec.h"
#include "system/Hash.h"

namespace {

cSpecDb* specDb() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getDb() : nullptr;
}

}  // namespace

iQuestRequireData::iQuestRequireData(std::string name)
    : mName(std::move(name)), mNameHash(Vx::hashString(mName)) {}

std::unique_ptr<iQuestValue> iQuestRequireData::createValue(cQuest&) const {
    return nullptr;
}

void iQuestRequireData::syncValue(const std::vector<std::unique_ptr<iQuestValue>>& values) const {
    for (const std::unique_ptr<iQuestValue>& value : values) {
        if (value->getNameHash() == mNameHash) {
            updateValue(*value);
            return;
        }
    }
}

void iQuestRequireData::updateValue(iQuestValue&) const {}

cQuestRequireDataItem::cQuestRequireDataItem(const iDatabase& first, uint16_t count)
    : iQuestRequireData(makeName(first)), mCount(count) {
    mpItems[0] = &first;
}

std::string cQuestRequireDataItem::makeName(const iDatabase& entry) {
    // A category past the name table gives a name of just the space and the code, instead of
    // reading outside the array.
    const uint8_t category = entry.getCategory();
    return std::string(category < iDatabase::kCategoryCount ? iDatabase::kCategoryNames[category] : "") +
           " " + entry.mCodeText;
}

bool cQuestRequireDataItem::isSatisfied() const {
    const cSpecDb* db = specDb();
    if (!db) return false;
    for (const iDatabase* item : mpItems) {
        if (item && db->getItemCount(item) >= mCount) return true;
    }
    return false;
}

// Does not test isSatisfied itself, so a short stock is still taken. With a count of 5 and 3 of
// the first item removed, 2 remain for the second.
void cQuestRequireDataItem::consume() {
    cSpecDb* db = specDb();
    if (!db) return;
    int32_t remaining = mCount;
    for (const iDatabase* item : mpItems) {
        if (remaining <= 0) break;
        // The inventory's objects of the item in order, then for foods the granary; what
        // could not be taken is left to the next item.
        if (item) remaining = db->removeItemByDatabase(item, remaining, true);
    }
}

uint16_t cQuestRequireDataItem::countOwned() const {
    const cSpecDb* db = specDb();
    if (!db) return 0;
    uint16_t sum = 0;
    for (const iDatabase* item : mpItems) {
        // The cast brings the int sum back to 16 bits, so 65535 and 1 give 0.
        if (item) sum = static_cast<uint16_t>(sum + db->getItemCount(item));
    }
    return sum;
}

// The value carries this data's name because syncValue matches on its hash.
std::unique_ptr<iQuestValue> cQuestRequireDataItem::createValue(cQuest& quest) const {
    return std::make_unique<cQuestValue<int>>(quest, getName(), countOwned(), mCount);
}

void cQuestRequireDataItem::updateValue(iQuestValue& value) const {
    // Only the int value that createValue makes holds the count.
    if (auto* counted = dynamic_cast<cQuestValue<int>*>(&value)) counted->setCurrent(countOwned());
}

bool cQuestRequire::isSatisfied() const {
    for (const std::unique_ptr<iQuestRequireData>& data : mDatas) {
        if (!data->isSatisfied()) return false;
    }
    return true;
}

void cQuestRequire::consume() const {
    for (const std::unique_ptr<iQuestRequireData>& data : mDatas) data->consume();
}

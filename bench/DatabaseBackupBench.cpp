/*
 * Times a full round trip of a large inventory: captured, written as JSON text, parsed, read into
 * a second backup object and applied to the same database. Both benchmarks share one inventory
 * that is built on first use and then kept for the whole process. The round trip writes its result
 * back, so each iteration starts from what the one before restored. The baseline captures once
 * outside its timed loop and repeats just the writing and parsing, so the gap between the two is
 * the cost of capturing, reading and rebuilding.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <picojson.h>

#include "items/cBackupSpecDatabase.h"
#include "items/cItemMainFood.h"
#include "items/cSpecDb.h"
#include "items/iEquip.h"
#include "items/iEquipDatabase.h"
#include "items/iSkill.h"
#include "state/sSpec.h"

namespace {

// A game state whose inventory holds 300 objects of every record class: 60 materials, 10 key
// items, 40 foods and 30 dishes with main foods, 20 shikons, 50 pieces of equipment with four
// enchant records each, 30 granary stacks of 20 units and 60 skills.
struct Inventory {
    Inventory() {
        mSpec = std::make_unique<sSpec>();
        cSpecDb& db = *mSpec->getDb();
        // One counter numbers the entries of all categories, so no two share a row: 40 foods, 60
        // materials, 10 keys, 30 dishes, 20 shikons, 50 equips and 60 skills take rows 0 to 269.
        uint16_t row = 0;
        auto entry = [&](uint8_t category, const std::string& code) {
            return db.registDatabase(makeDatabaseEntry(category, code, row++));
        };
        // The result is cast without a check by the callers below, so the category given to the
        // entry must be the one whose item class the caller casts to.
        auto add = [&](const iDatabase* added, uint16_t count) {
            cSpecDb::ITEM_ADD_T request;
            request.mpDatabase = added;
            request.mCount = count;
            request.mFlags = 0x7F;
            return db.addItem(request);
        };
        // The food entries come first because the foods, the dishes and the granary stacks below
        // all point to them.
        std::vector<const iDatabase*> foods;
        for (int i = 0; i < 40; ++i) foods.push_back(entry(1, "Food_" + std::to_string(i)));
        for (int i = 0; i < 60; ++i) add(entry(0, "Mat_" + std::to_string(i)), 5);
        for (int i = 0; i < 10; ++i) add(entry(6, "Key_" + std::to_string(i)), 1);
        for (const iDatabase* food : foods) static_cast<cItemMainFood*>(add(food, 3))->mpMainFood = foods[0];
        for (int i = 0; i < 30; ++i) {
            auto* dish = static_cast<cItemMainFood*>(add(entry(2, "Dish_" + std::to_string(i)), 2));
            // Dish i points to food i, so there must be at least as many foods as dishes.
            dish->mpMainFood = foods[static_cast<size_t>(i)];
        }
        // The shikon entries have no levels: their data stays locked, as a restored one would be.
        for (int i = 0; i < 20; ++i) {
            auto* shikon = static_cast<cItemEnchant*>(add(entry(5, "Shikon_" + std::to_string(i)), 1));
            shikon->mSend.mLevel = iItemDataEnchantDynamic::kLocked;
            shikon->mSend.mProgress = {5, 6, 7, 8};
        }
        for (int i = 0; i < 50; ++i) {
            // Even numbers get category 4 and odd ones category 3, 25 of each.
            auto* equipEntry = static_cast<iEquipDatabase*>(
                db.registDatabase(makeDatabaseEntry(i % 2 ? 3 : 4, "Equip_" + std::to_string(i), row++)));
            // The entry's slots are filled before the piece is added from it.
            for (uint8_t k = 0; k < iEquip::kSlotCount; ++k) equipEntry->mSlots[k].mKind = 0x100u + k;
            equipEntry->mFixedSlotCount = iEquip::kSlotCount;
            auto* equip = static_cast<iEquip*>(add(equipEntry, 1));
            for (auto& slot : equip->mSlots) slot.mProgress = {1, 2, 3, 4};
        }
        // Granary stacks do not pass through add, so each takes its handle from the database here
        // and is then moved into it.
        for (int i = 0; i < 30; ++i) {
            auto stack = std::make_unique<cReserveFood>(foods[static_cast<size_t>(i)], db.newHandle());
            stack->setCount(20);
            db.insertGranary(std::move(stack));
        }
        for (int i = 0; i < 30; ++i) {
            const iDatabase* attack = entry(7, "Attack_" + std::to_string(i));
            db.mSkills.push_back(std::make_unique<cSkillAttack>(attack, db.newHandle()));
            const iDatabase* soil = entry(8, "Soil_" + std::to_string(i));
            db.mSkills.push_back(std::make_unique<cSkillSoilwork>(soil, db.newHandle()));
        }
        // Sorting waits until everything is in, so the first capture already sees the sorted
        // order.
        db.sortItems();
    }
    std::unique_ptr<sSpec> mSpec;
};

// The benchmark library may call a benchmark function several times, and the static keeps those
// calls from building the inventory again. Both callers reach it before their timed loop.
Inventory& inventory() {
    static Inventory inventory;
    return inventory;
}

void BM_DatabaseBackup(benchmark::State& state) {
    cSpecDb& db = *inventory().mSpec->getDb();
    size_t bytes = 0;
    for (auto _ : state) {
        cBackupSpecDatabase captured;
        captured.captureFrom(db);
        // The brace here and the small member added after the block make the written text one
        // complete JSON object; the block's own text ends with a comma, which needs a member after
        // it.
        std::string text = "{";
        captured.writeJson(text, 1);
        text += "\"_f\":0}";
        picojson::value root;
        picojson::parse(root, text);
        cBackupSpecDatabase read;
        read.readJson(root.get<picojson::object>());
        read.applyTo(db);
        bytes = text.size();
    }
    // Every round trip must give back the same inventory, so each one writes the same text.
    cBackupSpecDatabase check;
    check.captureFrom(db);
    std::string again = "{";
    check.writeJson(again, 1);
    again += "\"_f\":0}";
    // 210 is 60 materials, 10 keys, 40 foods, 30 dishes, 20 shikons and 50 equips; granary stacks
    // and skills are held apart. The texts are compared by length alone.
    if (db.getItemSize() != 210 || db.getGranary().size() != 30 || again.size() != bytes)
        state.SkipWithError("the inventory did not survive");
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_DatabaseBackup)->Unit(benchmark::kMicrosecond);

// The same records written with the same writers and parsed back with picojson into plain
// structs: no item objects are captured or rebuilt.
void BM_DatabaseBackup_Baseline(benchmark::State& state) {
    cBackupSpecDatabase captured;
    captured.captureFrom(*inventory().mSpec->getDb());
    struct PLAIN_T {
        std::string mCode;
        uint32_t mHandle = 0;
        std::vector<std::string> mValues;
    };
    for (auto _ : state) {
        std::string text = "{";
        captured.writeJson(text, 1);
        text += "\"_f\":0}";
        picojson::value root;
        picojson::parse(root, text);
        // This refers into root, so it is valid just for this iteration.
        const picojson::object& block =
            root.get<picojson::object>().at("SpecDatabase").get<picojson::array>()[0].get<picojson::object>();
        std::vector<PLAIN_T> records;
        for (const char* list : {"Items", "Granary", "Skills"}) {
            for (const picojson::value& element : block.at(list).get<picojson::array>()) {
                // The reference is used only until the next record is added, because growing the
                // vector may move the records.
                PLAIN_T& plain = records.emplace_back();
                for (const auto& [name, value] : element.get<picojson::object>()) {
                    if (name == "mCode") {
                        plain.mCode = value.get<std::string>();
                    } else if (name == "mHandle") {
                        // Handles are written as decimal text, and stoul throws if the text is not
                        // a number.
                        plain.mHandle = static_cast<uint32_t>(std::stoul(value.get<std::string>()));
                    } else if (name == "Enchants") {
                        // The values of all slots go into one flat list, without their names.
                        for (const picojson::value& slot : value.get<picojson::array>()) {
                            for (const auto& [slotName, slotValue] : slot.get<picojson::object>())
                                plain.mValues.push_back(slotValue.get<std::string>());
                        }
                    } else if (value.is<std::string>()) {
                        // Members that are neither strings nor one of the names above are passed
                        // over.
                        plain.mValues.push_back(value.get<std::string>());
                    }
                }
            }
        }
        benchmark::DoNotOptimize(records);
    }
}
BENCHMARK(BM_DatabaseBackup_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace

/*
 * Measures what it costs to credit a worn outfit's enchant unlock conditions with a fixed stream
 * of messages, against a flat-array version of the same matching. One Wearer builds the database
 * entries, items, messages and counters, and both benchmarks get it through wearer(), so they work
 * on the same slots. The measured path goes from each message through sendEnchantUnlockXp. The
 * baseline first flattens the slots' conditions into entries that point at the same progress
 * counters, then loops over those for each message. Both end by reading progress(), which keeps
 * the counting from being dropped as unused.
 */
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AllocCounter.h"
#include "character/cChrDatabase.h"
#include "file/cPath.h"
#include "items/cSpecDb.h"
#include "items/iEnchantUnlock.h"
#include "items/iEquip.h"
#include "items/iEquipDatabase.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecLock.h"
#include "state/sSpec.h"
#include "system/Hash.h"

namespace {

constexpr size_t kMessages = 1000;
constexpr uint8_t kItems = 5;

// The tokens of the slots' next levels, three a slot, cycled over the 20 slots.
const char* const kTokens[] = {"Xp:EDName:Boar/1000000000",
                               "Xp:ItemGet:M:Wood/1000000000",
                               "Xp:SkillAttack-Hit:Spin/1000000000",
                               "Xp:EatMenu/1000000000",
                               "Xp:EDGenus:Fly/1000000000",
                               "Xp:ItemDrop/1000000000",
                               "Xp:SkillAttack-Finish:Spin/1000000000"};
constexpr size_t kTokenCount = sizeof(kTokens) / sizeof(kTokens[0]);

// Five worn items of four locked slots each, every slot's first level asking for three deeds;
// 1,000 messages of the four kinds the heroine's deeds send.
struct Wearer {
    Wearer() : mBoar("Boar", Vx::cPath("Character/Enemy/Boar.json")) {
        // A bit mask with bit 2 set; the baseline tests the genus it reads from this database
        // against 1u << key.
        mBoar.mGenus = 1u << 2;
        mSpec = std::make_unique<sSpec>();
        cSpecDb& db = *mSpec->getDb();
        mWood = std::make_unique<cDbItem>(db.registDatabase(makeDatabaseEntry(0, "Wood", 0)), 1);
        mSpin = std::make_unique<cDbItem>(db.registDatabase(makeDatabaseEntry(7, "Spin", 0)), 2);
        // Runs on across slots and items instead of restarting, so neighbouring slots differ: the
        // first slot gets tokens 0, 1, 2, the second 3, 4, 5 and the third 6, 0, 1.
        size_t token = 0;
        for (uint8_t i = 0; i < kItems; ++i) {
            std::unique_ptr<iEquipDatabase> entry;
            const std::string code = "Gear_" + std::to_string(i);
            if (i < 2)
                entry = std::make_unique<cWeaponDatabase>(code, i);
            else
                entry = std::make_unique<cArmorDatabase>(code, i);
            // The slots must be filled while the entry is still held here, since registDatabase
            // takes it over and hands back only a const pointer.
            for (cItemDataEnchantDbEquip& slot : entry->mSlots) {
                ENCHANT_DEF_T definition;
                definition.mKind = Vx::hashString("Fire");
                definition.mLevels.push_back({0, 0, {}});
                for (int c = 0; c < 3; ++c)
                    definition.mLevels[0].mUnlockTokens.push_back(kTokens[token++ % kTokenCount]);
                slot.set(definition);
            }
            const iDatabase* registered = db.registDatabase(std::move(entry));
            const uint32_t handle = 100 + i;
            std::unique_ptr<iEquip> item;
            if (i < 2)
                item = std::make_unique<cWeapon>(registered, handle);
            else
                item = std::make_unique<cArmor>(registered, handle);
            item->set(handle);
            // The database takes the item over, so owned and the pointer kept in mItems are
            // borrowed and last only as long as mSpec keeps the item.
            cDbItem* owned = db.insertItem(std::move(item));
            mSpec->getCharacter()->equipItem(i, owned, false);
            // The downcast holds because each item was made above as a cWeapon or cArmor and held
            // as an iEquip.
            mItems[i] = static_cast<iEquip*>(owned);
        }
        mDestroy = std::make_unique<cEUXpMsg_EnemyDestroy>(&mBoar, 0);
        mItemGet = std::make_unique<cEUXpMsg_ItemGet>(mWood.get(), 2);
        mSkill = std::make_unique<cEUXpMsg_SkillAttack>(0, mSpin.get());
        mEat = std::make_unique<cEUXpMsg_EatMenu>(1);
        const iEnchantUnlockXpMessage* kinds[] = {mDestroy.get(), mItemGet.get(), mSkill.get(), mEat.get()};
        // Mixes the kinds in a pattern of twelve, starting 0, 3, 2, 2, 1, 0, 0, 3, so the type
        // changes often but every run sees the same order. The shares are uneven: 1,000 messages
        // come to 333 enemy, 166 item, 334 skill and 167 meal messages.
        for (size_t m = 0; m < kMessages; ++m) mMessages.push_back(kinds[(m * 7 + m / 3) % 4]);
    }
    // Adds the 32-bit counters in 64 bits, so the total can't wrap even when single counters are
    // large.
    uint64_t progress() const {
        uint64_t sum = 0;
        for (const iEquip* item : mItems) {
            for (const auto& slot : item->mSlots) {
                for (uint32_t p : slot.mProgress) sum += p;
            }
        }
        return sum;
    }

    // Declaration order matters, as members are destroyed in reverse: the messages go before the
    // enemy and items they were built from, and mWood and mSpin go before the mSpec whose database
    // holds their entries.
    cChrDatabase mBoar;
    std::unique_ptr<sSpec> mSpec;
    std::unique_ptr<cDbItem> mWood, mSpin;
    std::array<iEquip*, kItems> mItems = {};
    std::unique_ptr<iEnchantUnlockXpMessage> mDestroy, mItemGet, mSkill, mEat;
    // Borrowed pointers: the 1,000 entries repeat the four message objects owned just above.
    std::vector<const iEnchantUnlockXpMessage*> mMessages;
};

// Built on the first call and kept until the program ends, so setup is paid once. Progress is not
// reset between runs or benchmarks; the counters go on from where the last run left them.
Wearer& wearer() {
    static Wearer w;
    return w;
}

void BM_EnchantUnlockXp(benchmark::State& state) {
    Wearer& w = wearer();
    cSpecCharacter& heroine = *w.mSpec->getCharacter();
    uint64_t allocs = 0;
    for (auto _ : state) {
        // Counting covers just the message loop, so allocations made by the benchmark library
        // between iterations stay out of the figure.
        yoha::bench::startCountingAllocs();
        for (const iEnchantUnlockXpMessage* message : w.mMessages) heroine.sendEnchantUnlockXp(*message);
        allocs += yoha::bench::stopCountingAllocs();
    }
    benchmark::DoNotOptimize(w.progress());
    // Iterations times kMessages is the number of messages sent: 50 allocations over 10 iterations
    // would show as 0.005.
    state.counters["allocs_per_message"] =
        static_cast<double>(allocs) / static_cast<double>(state.iterations() * kMessages);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kMessages));
}
BENCHMARK(BM_EnchantUnlockXp)->Unit(benchmark::kMicrosecond);

// The same 20 slots x 3 conditions as a flat array of (mode, key, counter), matched with a
// switch on the message type, under the same game-state lock per message.
void BM_EnchantUnlockXp_Baseline(benchmark::State& state) {
    Wearer& w = wearer();
    struct ENTRY_T {
        uint8_t mMode;
        uint32_t mKey;
        uint32_t* mpCounter;
    };
    // Built before timing starts, so the type checks and pointer chasing below are not part of the
    // baseline's cost.
    std::vector<ENTRY_T> entries;
    for (iEquip* item : w.mItems) {
        for (auto& slot : item->mSlots) {
            for (const iEnchantUnlock* unlock : slot.mLevels[0].mUnlocks) {
                // The static_cast checks nothing at run time, so it relies on each condition in
                // kTokens being an Xp one.
                const iEUV* value = static_cast<const cEnchantUnlockXp*>(unlock)->mpValue.get();
                // Stays 0 for a value that matches none of the casts below. The meal case needs no
                // key, since it matches on the mode alone.
                uint32_t key = 0;
                if (auto* name = dynamic_cast<const cEUV_EnemyDestroy_Name*>(value)) key = name->mNameHash;
                if (auto* genus = dynamic_cast<const cEUV_EnemyDestroy_Genus*>(value)) key = genus->mGenus;
                if (auto* get = dynamic_cast<const cEUV_ItemGet*>(value)) key = get->mCode;
                if (auto* skill = dynamic_cast<const cEUV_SkillAttack*>(value))
                    key = skill->mCode + skill->mSubType;
                // The counter is found through the condition's own mIndex, not its place in the
                // list, and its address is kept so that a match writes straight into the slot.
                entries.push_back({value->getMode(), key, &slot.mProgress[unlock->mIndex]});
            }
        }
    }
    for (auto _ : state) {
        for (const iEnchantUnlockXpMessage* message : w.mMessages) {
            // Taken inside the message loop and released at the end of each pass; one lock around
            // the whole loop would make the baseline cheaper than the code it is compared with.
            cSpecLock lock;
            switch (message->getType()) {
                case iEnchantUnlockXpMessage::TYPE_ENEMY_DESTROY: {
                    const auto& m = static_cast<const cEUXpMsg_EnemyDestroy&>(*message);
                    // The low four bits of the colour pick the genus mask, read once per message
                    // and not once per entry.
                    const uint32_t genus = m.mpDatabase->getGenus(m.mColor & 0x0F);
                    for (ENTRY_T& e : entries) {
                        // A key of 0 matches any enemy; otherwise the name hashes must be equal.
                        if (e.mMode == 0 && (e.mKey == 0 || e.mKey == m.mpDatabase->mNameHash))
                            ++*e.mpCounter;
                        if (e.mMode == 1 && (genus & (1u << e.mKey))) ++*e.mpCounter;
                    }
                    break;
                }
                case iEnchantUnlockXpMessage::TYPE_ITEM_GET: {
                    const auto& m = static_cast<const cEUXpMsg_ItemGet&>(*message);
                    for (ENTRY_T& e : entries) {
                        // Adds the message's count where the enemy and skill cases add one, so a
                        // single message can move the counter by several.
                        if (e.mMode == 2 && e.mKey == m.mpItem->getDatabase()->mCode)
                            *e.mpCounter += m.mCount;
                    }
                    break;
                }
                case iEnchantUnlockXpMessage::TYPE_SKILL_ATTACK: {
                    const auto& m = static_cast<const cEUXpMsg_SkillAttack&>(*message);
                    // Built with the same sum as the entry keys, so one integer comparison covers
                    // both skill code and subtype.
                    const uint32_t key = m.mpSkill->getDatabase()->mCode + m.mSubType;
                    for (ENTRY_T& e : entries) {
                        if (e.mMode == 6 && e.mKey == key) ++*e.mpCounter;
                    }
                    break;
                }
                case iEnchantUnlockXpMessage::TYPE_EAT_MENU: {
                    const auto& m = static_cast<const cEUXpMsg_EatMenu&>(*message);
                    for (ENTRY_T& e : entries) {
                        if (e.mMode == 7) *e.mpCounter += m.mCount;
                    }
                    break;
                }
                default:
                    break;
            }
        }
    }
    benchmark::DoNotOptimize(w.progress());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kMessages));
}
BENCHMARK(BM_EnchantUnlockXp_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace

/*
 * Builds a game state whose inventory, skills, trade and gathering records all hold recognisable
 * values, and prints such a state as text so that two of them can be compared. fillInventory()
 * makes the state and describe() prints it; freshState() swaps in an unfilled one and load()
 * applies JSON to whichever state is current, so a second describe() shows what came through. The
 * sound engine is separate and optional: mEngine and mAudio stay null until startAudio() runs,
 * which played() and TearDown() allow for.
 */
#pragma once
#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "InventoryTestSupport.h"
#include "file/GameReadCallbacks.h"
#include "framework/audio/AudioTestSupport.h"
#include "game/file/GameTableSupport.h"
#include "game/state/GameSaveTestSupport.h"
#include "items/cBackupSpecDatabase.h"
#include "sound/sAudio.h"
#include "state/cSpecPlayData.h"

namespace yoha::test {

// The inventory fixture with the save manager, rice kinds, a two-slot weapon and a filled
// inventory: a worn weapon with a placed shikon and slot progress, armour, a material, a
// key item, a dish with its main food, dated granary stacks, skills (some learned), trade
// goods and gathering records.
class DatabaseBackupFixture : public GameSaveFixtureOf<InventoryFixture> {
protected:
    // mMoreRows is set before the base SetUp() runs, so that the extra rows are already there when
    // the tables are made.
    void SetUp() override {
        mMoreRows = [](uint8_t category, tools::cCsvTableWriter& table) {
            if (category == 1) {
                table.addRow(named("Grain_Genmai", {{"Price", "2"}, {"Life", "0"}}));
                table.addRow(named("Grain_Buzukimai", {{"Price", "3"}, {"Life", "0"}}));
                // Life 0 is what makes this the stack without day records in fillInventory().
                table.addRow(named("Grain_Hakumai", {{"Price", "5"}, {"Life", "0"}}));
            } else if (category == 3) {
                // Line n of each cell belongs to slot n: slot 0 is Fire and waits for a count of
                // 3, slot 1 is an empty slot and its '-' means no condition.
                table.addRow(named("Twin_1H", {{"Enchant_Kind", "Fire\nempty"},
                                               {"Enchant_Level0", "1\n1"},
                                               {"Enchant_Unlock0", "Xp:EDName/3\n-"}}));
            } else if (category == 8) {
                table.addRow(named("Taokoshi_B", {{"Group", "1"}}));
            }
        };
        GameSaveFixtureOf<InventoryFixture>::SetUp();
    }

    void TearDown() override {
        // Without a task scheduler the channels are the fixture's to delete, once the
        // engine has killed them.
        std::vector<Vx::cAudioChannel*> channels;
        // The pointers are copied out first because the channel list belongs to the engine and
        // goes with it. Without startAudio() the copy stays empty.
        if (mEngine) channels.assign(mEngine->getChannels().begin(), mEngine->getChannels().end());
        // The reverse of the order in startAudio(). The channels come last, since the engine still
        // uses them while it shuts down.
        mAudio.reset();
        mEngine.reset();
        for (Vx::cAudioChannel* channel : channels) delete channel;
        GameSaveFixtureOf<InventoryFixture>::TearDown();
    }

    // The sound engine on the null output with the game's pool 0 up to the sound id. There is
    // no task scheduler: it would take the stages the tests make as its own tasks.
    void startAudio(uint16_t sound) {
        mEngine = std::make_unique<Vx::sAudio>(
            Vx::nAudio::SETTING_T{100, 1, 0, 8},
            std::make_unique<Vx::cAudioXA2>(std::make_unique<platform::NullAudioOutput>(2)));
        mAudio = std::make_unique<sAudio>();
        // Ids 0 through sound are filled, so that the entry exists when setDecoder() is called:
        // startAudio(5) adds six entries and gives only the last one a decoder.
        for (uint16_t id = 0; id <= sound; ++id)
            mAudio->getPool(0).addEntry(std::make_unique<Vx::cAudioDatabase>());
        mAudio->getPool(0).setDecoder(sound, std::make_unique<PcmDecoder>(1, 4800));
    }
    // Frames pass: the engine plays a sound again only once it has left its history.
    void passFrames() {
        // Needs startAudio() first, as mEngine is used directly.
        for (int i = 0; i < 3; ++i) mEngine->getHistory().age();
    }
    // The sounds of the game's pool 0 played so far.
    std::vector<uint16_t> played() const {
        // The ids come in the order of the engine's channel list, and channels playing from other
        // pools are skipped. Before startAudio() the result is empty.
        std::vector<uint16_t> ids;
        if (!mEngine) return ids;
        for (const Vx::cAudioChannel* channel : mEngine->getChannels()) {
            if (channel->getPool() == &mAudio->getPool(0)) ids.push_back(channel->getSoundId());
        }
        return ids;
    }

    // A fresh game state with the same tables, as a loaded game starts from.
    void freshState() {
        // The new state needs setupDb() again before items can be looked up. mWeapon, mShikon and
        // mArmor are not renewed here and still hold the addresses from fillInventory().
        mSpec.reset();
        makeSpec();
        setupDb();
    }

    void fillInventory() {
        // The dates below are relative to day 20: the granary units were stored on days 18 to 20,
        // trade and gathering happened on day 19.
        setToday(20);
        mWeapon = static_cast<cWeapon*>(add(3, "Sword_1H", 1, 0x7F));
        mShikon = static_cast<cItemEnchant*>(add(5, "Shikon_A", 1, 0x7F));
        mWeapon->setEnchant(1, mShikon);
        mWeapon->mSlots[0].mLevel = 0;
        // Written after setEnchant(), so these are the values left whatever the placement does.
        // The slot and the shikon get different counters, so describe() shows it if one is
        // restored into the other.
        mWeapon->mSlots[0].mProgress = {7, 0, 2, 0};
        mShikon->mSend.mProgress = {3, 4, 0, 0};
        mWeapon->mEnemyDestroy = 321;
        mArmor = static_cast<iEquip*>(add(4, "Robe", 1, 0x7F));
        add(0, "Wood", 12, 0x7F);
        add(6, "Aburadama", 1, 0x7F);
        auto* dish = static_cast<cItemMainFood*>(add(2, "Staple_Onigiri", 3, 0x7F));
        dish->mpMainFood = find(1, "Grain_Rice");
        heroine().equipItem(0, mWeapon, true);
        heroine().equipItem(2, mArmor, true);

        // Granary: a spoiling stack with units of three days, one that never spoils.
        auto deer = std::make_unique<cReserveFood>(find(1, "Meat_Deer"), db().newHandle());
        deer->setCount(3);
        // One unit for each of the three counted, as stored day and days left: with today at 20,
        // the unit from day 18 has 0 left and today's has 2.
        deer->mUnits = {{18, 0}, {19, 1}, {20, 2}};
        db().insertGranary(std::move(deer));
        auto rice = std::make_unique<cReserveFood>(find(1, "Grain_Hakumai"), db().newHandle());
        // The count is 20 while mUnits stays empty, so describe() prints this stack without any
        // day records.
        rice->setCount(20);
        db().insertGranary(std::move(rice));

        db().addKohaku(4321, false);
        db().mAlreadyGrowShikons = {11, 12};
        db().mNewItems = {mShikon->getHandle()};
        // No Stone is in the inventory, so this key cannot be worked out from the items and has to
        // be saved by itself.
        db().mAlreadyItems.insert(cSpecDb::getAlreadyKey(find(0, "Stone")));

        auto* dash = static_cast<cSkillAttack*>(db().findSkill(7, Vx::hashString("Dash")));
        // The learned level and the chosen level differ, so that a mix-up of the two shows in the
        // text as L and S.
        dash->mLevel = 3;
        dash->mSettingLevel = 2;
        dash->mXp = 345;
        auto* taokoshi = static_cast<cSkillSoilwork*>(db().findSkill(8, Vx::hashString("Taokoshi_A")));
        taokoshi->learn(false);

        db().getTrade().getGoods() = {{find(1, "Meat_Boar"), 5, 2}, {find(0, "Stone"), 9, 0}};
        db().getTrade().setTradeDay(19);
        db().mCollectingItems = {{0, Vx::hashString("Wood"), 4}, {1, Vx::hashString("Meat_Boar"), 1}};
        db().mCollectingDay = 19;
        db().mCollectingMember = 0x05;
        // Both times are exact in binary and fit the stream's six default digits, so they print as
        // 470.5 and 300.25 with no rounding.
        db().mTimeMining[0] = {Vx::hashString("Cove"), 470.5f};
        db().mTimeMining[1] = {Vx::hashString("Hill"), 300.25f};
        // Sorting comes last because describe() prints the items in list order.
        db().sortItems();
    }

    static std::string slotText(const iItemDataEnchantDynamic& slot) {
        std::ostringstream out;
        // std::hex stays set on a stream, so std::dec follows at once. The level is an 8-bit
        // number and would print as a character without int().
        out << std::hex << slot.mKind << std::dec << " L" << int(slot.mLevel) << " P" << slot.mProgress[0]
            << "," << slot.mProgress[1] << "," << slot.mProgress[2] << "," << slot.mProgress[3];
        return out.str();
    }

    // Everything the block keeps, as lines of text.
    std::string describe() {
        std::ostringstream out;
        cSpecDb& d = db();
        out << "counter " << d.getHandleCounter() << " kohaku " << d.getKohaku() << "\n";
        for (const cDbItem* item : d.getItems()) {
            out << "item " << item->getDatabase()->getItemCode(item->getCount()) << " #" << item->getHandle();
            if (const auto* food = dynamic_cast<const cItemMainFood*>(item))
                out << " main " << (food->mpMainFood ? food->mpMainFood->mCodeText : "-");
            if (const auto* weapon = dynamic_cast<const cWeapon*>(item))
                out << " destroy " << weapon->mEnemyDestroy;
            // A weapon passes this cast as well as the one before it, so its line has both the
            // destroy count and the slots.
            if (const auto* equip = dynamic_cast<const iEquip*>(item)) {
                for (const auto& slot : equip->mSlots) {
                    out << " [" << slotText(slot) << " o" << slot.mhOwnerItem << "/" << int(slot.mOwnerSlot)
                        << " s" << slot.mhSendItem << "]";
                }
            }
            // A placed shikon's link is printed from both ends, as 's' in the slot and 'e' here,
            // so a link restored on one side only changes the text.
            if (const auto* shikon = dynamic_cast<const cItemEnchant*>(item)) {
                out << " [" << slotText(shikon->mSend) << " o" << shikon->mSend.mhOwnerItem << " e"
                    << shikon->mSend.mhEquipItem << "/" << int(shikon->mSend.mEquipSlot) << "]";
            }
            if (item->getOwner()) out << " worn";
            out << "\n";
        }
        for (const auto& stack : d.getGranary()) {
            out << "granary " << stack->getDatabase()->getItemCode(stack->getCount()) << " #"
                << stack->getHandle() << " main " << (stack->mpMainFood ? stack->mpMainFood->mCodeText : "-");
            for (const auto& unit : stack->mUnits) out << " " << unit.mStored << "/" << int(unit.mDaysLeft);
            out << "\n";
        }
        // Copied and sorted so that the text depends on what the two sets hold and not on their
        // iteration order.
        std::vector<uint32_t> already(d.mAlreadyItems.begin(), d.mAlreadyItems.end());
        std::vector<uint32_t> grow(d.mAlreadyGrowShikons.begin(), d.mAlreadyGrowShikons.end());
        std::sort(already.begin(), already.end());
        std::sort(grow.begin(), grow.end());
        out << "already";
        for (uint32_t key : already) out << " " << key;
        out << "\ngrow";
        for (uint32_t key : grow) out << " " << key;
        out << "\nnew";
        for (uint32_t handle : d.mNewItems) out << " " << handle;
        out << "\n";
        for (const auto& skill : d.mSkills) {
            const auto* learned = static_cast<const iSkill*>(skill.get());
            out << "skill " << skill->getDatabase()->mCodeText << " L" << int(learned->mLevel);
            if (const auto* attack = dynamic_cast<const cSkillAttack*>(learned))
                out << " S" << int(attack->mSettingLevel) << " X" << attack->mXp;
            if (const auto* soil = dynamic_cast<const cSkillSoilwork*>(learned))
                out << " A" << soil->mbActive;
            out << "\n";
        }
        out << "trade day " << d.getTrade().getTradeDay();
        for (const auto& line : d.getTrade().getGoods())
            out << " " << line.mpDatabase->mCodeText << " " << line.mCount << "/" << line.mReserved;
        out << "\ncollecting day " << d.mCollectingDay << " members " << int(d.mCollectingMember);
        for (const cItemData& record : d.mCollectingItems)
            out << " " << int(record.mCategory) << ":" << record.mCode << ":" << int(record.mCount);
        out << "\nmining";
        for (const auto& pair : d.mTimeMining) out << " " << pair.mBgHash << "@" << pair.mTime;
        out << "\nequipment";
        // An empty equipment place prints as -1. The handle is widened to a signed 64-bit number
        // first, so a large unsigned one cannot be taken for it.
        for (const cDbItem* item : heroine().mEquipment)
            out << " " << (item ? int64_t(item->getHandle()) : -1);
        out << "\n";
        return out.str();
    }

    // Reads the members into a fresh block and applies it to the game state.
    void load(const std::string& members) {
        // members is the inside of a JSON object, without its braces.
        const std::string text = "{\"SpecDatabase\":[{" + members + "}]}";
        picojson::value root;
        const std::string error = picojson::parse(root, text);
        // A failed assertion leaves load() only: nothing is applied, but the calling test goes on.
        ASSERT_TRUE(error.empty()) << error << "\n" << text;
        cBackupSpecDatabase block;
        // The block is given the whole root object and finds its own "SpecDatabase" key in it.
        block.readJson(root.get<picojson::object>());
        block.applyTo(db());
    }

    std::unique_ptr<Vx::sAudio> mEngine;
    std::unique_ptr<sAudio> mAudio;
    // Plain pointers to items added by fillInventory(), null before that.
    cWeapon* mWeapon = nullptr;
    cItemEnchant* mShikon = nullptr;
    iEquip* mArmor = nullptr;
};

}  // namespace yoha::test

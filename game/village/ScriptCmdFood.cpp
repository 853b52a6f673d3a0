// Command group 29: hunger, the five dinner menus, food processing, the food buffs and the
// dinner-table scene with its dishes and table talk. Menu slots, diner indices and table-talk
// characters are checked; menu and dish handles reach only the food state's own menus and the
// dishes of the scene that lives now. A refused index or handle consumes the operands, changes
// nothing and leaves 0.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "character/cChrSpeak.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "hud/HudScreenVillage.h"
#include "hud/HudScriptArgs.h"
#include "items/cFoodDatabase.h"
#include "items/cSpecDb.h"
#include "items/iDatabase.h"
#include "model/cModel.h"
#include "script/ScriptCmdGroups.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"
#include "village/cDinner.h"
#include "village/cFoodBuff.h"
#include "village/cFoodMenu.h"
#include "village/cSpecFood.h"

using Vx::tScript;
using namespace scriptCmd;

namespace {

// Accepted by command 12 beside the real slots 0 to 4 and passed on to setMenu unchanged. isSlot
// refuses it, so no other command can use it to index mMenus.
constexpr uint8_t kFirstEmptySlot = 0x80;
// Game hours after a meal during which the dinner counts as just eaten.
constexpr double kDinnerHours = 6.0;
// Must equal the number of kTalkers entries, since tableTalk checks its index against this and not
// against the table.
constexpr uint8_t kTalkerCount = 6;

// A table-talk speaker: the name by which the character is looked up, and the voice number its
// line is queued with.
struct TALKER_T {
    const char* mName;
    int16_t mVoice;
};
constexpr TALKER_T kTalkers[kTalkerCount] = {{"Yorune", 1079}, {"Yohamon", 1107}, {"Dudavi", 1051},
                                             {"Duvad", 1026},  {"Dud", 1133},     {"Diveriv", 1000}};

// Null until the game state exists. Callers read their operands before they test it, so the script
// position ends up the same with or without a food state.
cSpecFood* getFood() {
    sSpec* spec = sSpec::get();
    return spec ? spec->getFood() : nullptr;
}

// The count asked for of one goods line on a trade screen's order sheet, moved by a signed step
// and kept within the count's range.
void changeTradeCount(int64_t groupId, uint64_t line, int8_t delta) {
    // The line must exist both in the order sheet and in the goods list, as the two are sized
    // separately. A missing state, group or order ends the call without a change.
    sSpec* spec = sSpec::get();
    Vx::cHudGroup* group = spec && spec->getDb() ? hudScript::findGroup(groupId) : nullptr;
    cTrade::TRADE_ORDER_T* order = group ? HudScreen::findTradeOrder(*group) : nullptr;
    if (!order || line >= order->mBuyCounts.size() || line >= spec->getDb()->getTrade().getGoods().size()) return;
    uint16_t& count = order->mBuyCounts[line];
    // The sum is formed in 32 bits and clamped before it is narrowed, so it can't wrap: 0 with a
    // step of -1 stays 0, and 65535 with a step of 1 stays 65535.
    count = static_cast<uint16_t>(std::clamp<int32_t>(count + delta, 0, 0xFFFF));
}

// Takes the operand in its full signed width, so negative and very large numbers are refused
// before a caller narrows them to a slot byte.
bool isSlot(int64_t slot) {
    return slot >= 0 && slot < cSpecFood::kMenuCount;
}

// A menu handle while it names one of the food state's menus: the five slots, the edit
// buffer or an offered choice.
cFoodMenu* liveMenu(cSpecFood& food, uint64_t handle) {
    // The handle is only compared with the addresses of existing menus, never dereferenced, so a
    // stale or made-up number ends in null. Do the same for any new kind of menu handle.
    if (handle == 0) return nullptr;
    for (cFoodMenu& menu : food.mMenus) {
        if (addressOf(&menu) == handle) return &menu;
    }
    if (addressOf(&food.mSpareMenu) == handle) return &food.mSpareMenu;
    for (cFoodMenu& menu : food.mChoices) {
        if (addressOf(&menu) == handle) return &menu;
    }
    return nullptr;
}

// A dish handle while it is a dish of the live scene's place settings.
cDish* liveDish(cSpecFood& food, uint64_t handle) {
    // Same scheme as liveMenu: the handle is matched against the dishes of the scene that exists
    // now, and without a scene nothing matches.
    if (!food.mpDinner || handle == 0) return nullptr;
    for (cTableware& setting : food.mpDinner->mTablewares) {
        for (cDish& dish : setting.mDishes) {
            if (addressOf(&dish) == handle) return &dish;
        }
    }
    return nullptr;
}

// The place setting of a diner index while the scene lives.
cTableware* settingOf(cSpecFood& food, uint32_t index) {
    if (!food.mpDinner || index >= nDinner::kDinerCount) return nullptr;
    return &food.mpDinner->mTablewares[index];
}

uint8_t dishKind(const cFoodMenu& menu) {
    // A menu without a dish entry reads as kind 0, the same as a dish of kind 0. Callers that must
    // tell them apart test isEmpty first, as command 44 does.
    return menu.mpDatabase ? menu.mpDatabase->mSubCategory : 0;
}

// 0; 1 when the dinner was eaten less than six game hours ago (unless the flag word says not
// to wait); 2 when the scenario's time limit comes before tomorrow's sunrise.
int64_t dinnerState(const cSpecFood& food) {
    const sSpec* spec = sSpec::get();
    const cSpecDate* date = spec ? spec->getDate() : nullptr;
    if (!date) return 0;
    int64_t state = 0;
    const double now = date->getGameHours();
    // Bit 4 of the flag word lifts the wait. With a last dinner at hour 100, hour 105.9 gives
    // state 1 and hour 106 no longer does.
    if (!(food.mFlags & 4u) && now - food.mLastDinnerHour < kDinnerHours) state = 1;
    const float limit = getScenarioLimitTime(*date);
    // A negative limit means that the scenario has none.
    if (limit >= 0.0f) {
        // Midnight at the start of tomorrow, in game hours: day index 10 gives 264. With sunrise
        // at 5, a limit of 268 lies before 269 and gives state 2.
        const double tomorrow = (static_cast<double>(date->mDate.getDayIndex()) + 1.0) * 24.0;
        // Tested last on purpose of order: 2 replaces 1 when both hold, so a script sees the time
        // limit rather than the recent meal.
        if (limit < tomorrow + date->getSunriseHour(1)) state = 2;
    }
    return state;
}

// Whether the slot holds the cooking (none for an empty code) and, when a main food code is
// given, that main food.
bool menuMatches(const cFoodMenu& menu, const std::string& cooking, const std::string& mainFood) {
    // An empty cooking code asks for an empty slot, while a given one needs an exact match of the
    // code text. The main food is looked at only after this part holds.
    const bool dish = cooking.empty() ? menu.isEmpty() : (menu.mpDatabase && menu.mpDatabase->mCodeText == cooking);
    if (!dish || mainFood.empty()) return dish;
    return menu.mpMainFood && menu.mpMainFood->mCodeText == mainFood;
}

bool hasFlaggedIngredient(const cSpecFood& food, uint64_t bits, uint64_t kind) {
    for (const cFoodMenu& menu : food.mMenus) {
        // A kind above 4 turns the kind filter off. The operand is unsigned here, so a script's -1
        // arrives as a huge number and also means any kind.
        if (menu.isEmpty() || (kind <= 4 && dishKind(menu) != kind)) continue;
        for (const cFoodStuffUse& use : menu.mUses) {
            // The flags exist only on cFoodDatabase entries; a use whose entry is of another type,
            // or null, gives null here and is passed over.
            const auto* entry = dynamic_cast<const cFoodDatabase*>(use.mpDatabase);
            if (entry && (entry->mFoodFlags & bits) != 0) return true;
        }
    }
    return false;
}

bool hasIngredientText(const cSpecFood& food, const char* text) {
    for (const cFoodMenu& menu : food.mMenus) {
        for (const cFoodStuffUse& use : menu.mUses) {
            // A substring search, unlike the exact comparison in menuMatches: a text that is only
            // part of an ingredient's code is enough.
            if (use.mpDatabase && use.mpDatabase->mCodeText.find(text) != std::string::npos) return true;
        }
    }
    return false;
}

// The smallest dish kind among the offered choices, counted down from 4; 0 without choices.
uint8_t smallestChoiceKind(const cSpecFood& food) {
    if (food.mChoices.empty()) return 0;
    // Starting from 4 also caps the result: if the choices have kinds 5 and 6 only, the answer is
    // 4. One choice without a dish entry brings it down to 0.
    uint8_t kind = 4;
    for (const cFoodMenu& menu : food.mChoices) kind = std::min(kind, dishKind(menu));
    return kind;
}

// The character of the table-talk index says its line when its speech takes a class-0 request.
void tableTalk(uint32_t index) {
    const sCharacter* characters = sCharacter::get();
    if (!characters || index >= kTalkerCount) return;
    tCharacter* character = characters->findCharacterNamed(kTalkers[index].mName);
    cChrSpeak* speak = character ? character->getSpeak() : nullptr;
    // Asked before the line is queued, so a character whose speech refuses the request simply
    // stays silent; nothing is kept for later.
    if (!speak || !speak->canRequest(0)) return;
    speak->addData(std::make_unique<cChrSpeak::cData>(0, kTalkers[index].mVoice));
}

// The strings of 10 and 12: cooking code and main food code.
bool twoStrings(tScript* script, const uint8_t*& ip, std::string& first, std::string& second) {
    const uint8_t* next = nullptr;
    const char* a = scriptCmd_inlineString(script, ip, next);
    if (!a) return false;
    // The end of the first string is the start of the second, so next serves as input and output
    // here.
    const char* b = scriptCmd_inlineString(script, next, next);
    if (!b) return false;
    first = a;
    second = b;
    ip = next;
    return true;
}

// Commands with one integer operand.
void integerCommand(tScript* script, uint64_t* record, const uint8_t*& ip, uint32_t command) {
    // Read before the command is told apart, so the operand is consumed even when the food state
    // is absent or the slot is refused.
    const int64_t a = script->getRegister(record, ip);
    if (script->hasFault()) return;
    cSpecFood* food = getFood();
    switch (command) {
        case 2:
            if (food) food->mbHungryPause = a != 0;
            return;
        case 11:
            // The handle is the menu's address, which liveMenu later recognises for commands 13,
            // 22 to 25.
            setResult(record, food && isSlot(a) ? addressOf(&food->mMenus[a]) : 0);
            return;
        case 16:
            if (food && isSlot(a)) food->collectMenuChoices(static_cast<uint8_t>(a));
            return;
        case 17:
            // Commands 17 and 18 are a pair: 17 copies a slot into the edit buffer, 18 copies the
            // buffer back into a slot. Changes to the buffer don't touch the slot until then.
            if (food && isSlot(a)) food->mSpareMenu = food->mMenus[a];
            return;
        case 18:
            if (food && isSlot(a)) food->mMenus[a] = food->mSpareMenu;
            return;
        case 19:
            if (food) food->mbKeepMenus = a != 0;
            return;
        case 22:
        case 23:
        case 24: {
            const cFoodMenu* menu = food ? liveMenu(*food, static_cast<uint64_t>(a)) : nullptr;
            if (!menu) {
                setResult(record, 0);
                return;
            }
            if (command == 22) setResult(record, addressOf(menu->mpDatabase));
            if (command == 23) setSigned(record, menu->countMakeable());
            // A negative count is reported as 0, so a script can use the result directly as a
            // quantity.
            if (command == 24) setSigned(record, std::max(0, menu->countProcessing()));
            return;
        }
        case 44: {
            const cFoodMenu* menu = food && isSlot(a) ? &food->mMenus[a] : nullptr;
            // -1 marks an empty or refused slot, because 0 is a valid dish kind.
            setSigned(record, menu && !menu->isEmpty() ? dishKind(*menu) : -1);
            return;
        }
        default:
            return;
    }
}

// Commands on the scene's diners by an inline index: 32-37 and 39.
void dinerCommand(tScript* script, uint64_t* record, const uint8_t*& ip, uint32_t command) {
    uint32_t words[2] = {};
    // Command 33 carries two words, a diner and a dish; the others carry one.
    const uint32_t count = command == 33 ? 2 : 1;
    if (!inlineWords(script, ip, words, count, 1)) return;
    // Steps over the command word and its inline words: 12 bytes for command 33, 8 for the rest.
    // This happens before the scene is looked up, so a missing scene doesn't shift the script.
    ip += 4 * (count + 1);
    cSpecFood* food = getFood();
    cDinner* dinner = food ? food->mpDinner.get() : nullptr;
    switch (command) {
        case 32:
            // Only the low byte selects the speaker, so 256 is taken as 0; tableTalk refuses what
            // is still out of range.
            if (dinner) tableTalk(words[0] & 0xFFu);
            return;
        case 33:
            if (dinner) dinner->talkAboutDish(static_cast<uint8_t>(words[0]), static_cast<uint8_t>(words[1]));
            return;
        case 34: {
            // No scene counts as finished, so a script that polls this flag can go on after the
            // dinner is gone. A bad index during a scene gives 0 instead.
            if (!dinner) {
                setFlag(record, 1);
                return;
            }
            const cTableware* setting = settingOf(*food, words[0]);
            bool ready = setting != nullptr;
            if (setting) {
                // One unfinished dish is enough to turn the answer to 0.
                for (const cDish& dish : setting->mDishes) ready = ready && dish.isFinished();
            }
            setFlag(record, ready);
            return;
        }
        case 35: {
            cTableware* setting = food ? settingOf(*food, words[0]) : nullptr;
            // Not a plain query: chooseNextDish is run on the diner's setting, and the flag says
            // whether it came back with a dish.
            setFlag(record, setting && setting->chooseNextDish() != nDinner::kNone);
            return;
        }
        case 36: {
            cTableware* setting = food ? settingOf(*food, words[0]) : nullptr;
            // The bound check keeps a value that names no dish from being used as an index; the
            // script then gets handle 0.
            const bool chosen = setting && setting->mCurrentDish < nDinner::kDishCount;
            setBoth(record, chosen ? addressOf(&setting->mDishes[setting->mCurrentDish]) : 0);
            return;
        }
        case 37: {
            // -1 stands for no scene here and in command 39, while a refused index during a scene
            // gives 0.
            if (!dinner) {
                setSigned(record, -1);
                return;
            }
            const cTableware* setting = settingOf(*food, words[0]);
            setSigned(record, setting ? static_cast<int8_t>(setting->mCurrentDish) : 0);
            return;
        }
        case 39:
            if (!dinner) {
                setSigned(record, -1);
                return;
            }
            // The stored byte is read back as signed, so a byte of 200 written by command 40 comes
            // out as -56.
            setSigned(record, words[0] < food->mDinnerBytes.size() ? static_cast<int8_t>(food->mDinnerBytes[words[0]]) : 0);
            return;
        default:
            return;
    }
}

}  // namespace

void scriptCmd_food(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    // The second byte of the command word picks the command within the group. It must be read
    // before an operand moves ip.
    const uint32_t command = ip[1];
    if (command > 44) {
        script->undefinedCommand(ip);
        return;
    }
    switch (command) {
        case 1: {
            const double hungry = script->getFloatOperand(record, ip);
            if (script->hasFault()) return;
            if (cSpecFood* food = getFood()) food->mHungry = static_cast<float>(hungry);
            return;
        }
        case 2:
        case 11:
        case 16:
        case 17:
        case 18:
        case 19:
        case 22:
        case 23:
        case 24:
        case 44:
            integerCommand(script, record, ip, command);
            return;
        case 10:
        case 12: {
            const int64_t slot = script->getRegister(record, ip);
            if (script->hasFault()) return;
            std::string cooking, mainFood;
            if (!twoStrings(script, ip, cooking, mainFood)) return;
            cSpecFood* food = getFood();
            if (command == 10) {
                setFlag(record, food && isSlot(slot) && menuMatches(food->mMenus[slot], cooking, mainFood));
                return;
            }
            // Besides the five slots, only the value 0x80 gets through to setMenu. Both fit a
            // byte, so the cast below loses nothing.
            if (!food || (!isSlot(slot) && slot != kFirstEmptySlot)) return;
            food->setMenu(static_cast<uint8_t>(slot), cooking, mainFood.empty() ? nullptr : &mainFood);
            return;
        }
        case 13:
        case 14:
        case 25:
        case 26:
        case 42:
        case 43: {
            uint64_t a = 0, b = 0;
            // Handled apart from its neighbours because its second operand is a floating-point
            // change, not an integer register.
            if (command == 43) {
                int64_t dishHandle = 0;
                double change = 0.0;
                script->getPointerOperand2(record, ip, dishHandle, change);
                if (script->hasFault()) return;
                cSpecFood* food = getFood();
                cDish* dish = food ? liveDish(*food, static_cast<uint64_t>(dishHandle)) : nullptr;
                if (dish) dish->changeAmount(static_cast<float>(change));
                return;
            }
            script->getRegisterRefU(record, ip, a, b);
            if (script->hasFault()) return;
            // Takes a third operand, the step, and works on the trade order, so it is dealt with
            // before the food state is needed. The step is cut to a signed byte: 200 acts as -56.
            if (command == 26) {
                const int64_t delta = script->getRegister(record, ip);
                if (script->hasFault()) return;
                changeTradeCount(static_cast<int64_t>(a), b, static_cast<int8_t>(delta));
                return;
            }
            cSpecFood* food = getFood();
            if (!food) {
                // Command 14 is the only one left here that answers, so it alone needs a result
                // without a food state.
                if (command == 14) setFlag(record, 0);
                return;
            }
            if (command == 13) {
                if (!isSlot(static_cast<int64_t>(b))) return;
                // Handle 0 means clear the slot, and the menu lock can forbid it. It has to be
                // caught before liveMenu, which returns null for 0.
                if (a == 0) {
                    if (!cSpecFood::lockMenus.load()) food->mMenus[b].clear();
                    return;
                }
                if (const cFoodMenu* menu = liveMenu(*food, a)) {
                    // Copied out first because the source may be the very slot that is written.
                    const cFoodMenu copy = *menu;
                    food->mMenus[b] = copy;
                }
                return;
            }
            if (command == 14) {
                setFlag(record, hasFlaggedIngredient(*food, a, b));
                return;
            }
            if (command == 25) {
                const cFoodMenu* menu = liveMenu(*food, a);
                const int64_t n = static_cast<int64_t>(b);
                // Zero and negative amounts do nothing. Larger ones are capped before the cast, so
                // a 64-bit number can't turn negative in 32 bits.
                if (menu && n > 0) menu->executeProcessing(static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX)));
                return;
            }
            // 42: the meshes of the dish's variant.
            cDish* dish = liveDish(*food, a);
            if (dish && dish->mModel) selectVariantMeshes(*dish->mModel, static_cast<uint32_t>(b));
            return;
        }
        case 15:
        case 27: {
            const uint8_t* next = nullptr;
            // These two have no register operand, so the string starts right after the 4-byte
            // command word. ip moves only once the string has been read.
            const char* text = scriptCmd_inlineString(script, ip + 4, next);
            if (!text) return;
            ip = next;
            cSpecFood* food = getFood();
            if (command == 15) setFlag(record, food && hasIngredientText(*food, text));
            if (command == 27) setResult(record, specFoodBuff_getEnchantLevel(text));
            return;
        }
        case 28: {
            const int64_t level = script->getRegister(record, ip);
            if (script->hasFault()) return;
            const uint8_t* next = nullptr;
            const char* code = scriptCmd_inlineString(script, ip, next);
            if (!code) return;
            ip = next;
            // The level is clamped rather than truncated, so an outsized number keeps its sign.
            specFoodBuff_addEnchant(code, static_cast<int32_t>(std::clamp<int64_t>(level, INT32_MIN, INT32_MAX)));
            return;
        }
        case 32:
        case 33:
        case 34:
        case 35:
        case 36:
        case 37:
        case 39:
            dinerCommand(script, record, ip, command);
            return;
        case 38:
        case 40: {
            // The index sits in the command word itself and has to be fetched before getRegister
            // moves ip on.
            const uint32_t index = ip[2];
            const int64_t a = script->getRegister(record, ip);
            if (script->hasFault()) return;
            cSpecFood* food = getFood();
            if (!food || index >= food->mDinnerBytes.size()) return;
            if (command == 38) {
                const auto bit = static_cast<uint8_t>(1u << index);
                // One bit per diner byte: index 2 gives bit 4, so a mask of 1 becomes 5 when set
                // and returns to 1 when cleared.
                food->mDinnerMask = static_cast<uint8_t>(a != 0 ? food->mDinnerMask | bit : food->mDinnerMask & ~bit);
            } else {
                food->mDinnerBytes[index] = static_cast<uint8_t>(a);
            }
            return;
        }
        default:
            break;
    }

    // The rest take no operand.
    ip += 4;
    cSpecFood* food = getFood();
    // Answered before the food state is tested, so the result is 255 with or without one.
    if (command == 41) {
        setResult(record, 255);
        return;
    }
    if (!food) {
        // The commands that answer get their zero here, command 8 as a flag and the rest as a
        // plain result. A new command with a result must be added to this list.
        if (command == 8) setFlag(record, 0);
        if (command == 0 || command == 3 || command == 9 || command == 20) setResult(record, 0);
        return;
    }
    switch (command) {
        case 0:
            setFloat(record, food->mHungry);
            return;
        case 3:
            setSigned(record, dinnerState(*food));
            return;
        case 4:
            food->clearMenus();
            return;
        case 5:
            food->prepareMenus();
            return;
        case 6:
            // Slot 0 is left out. Each other slot is offered to placeMenu until it returns false,
            // 16 times at the most; the work is done in the loop condition, so the body is empty.
            for (uint8_t slot = 1; slot < cSpecFood::kMenuCount; ++slot) {
                for (int i = 0; i < 16 && food->placeMenu(slot); ++i) {
                }
            }
            return;
        case 7:
            food->eatDinner();
            return;
        case 8:
            // The counterpart of command 9: the same count, reduced to whether it is zero.
            setFlag(record, food->countMenus(true) == 0);
            return;
        case 9:
            setResult(record, food->countMenus(true));
            return;
        case 20:
            setResult(record, smallestChoiceKind(*food));
            return;
        case 21:
            food->checkDinnerAchievements();
            return;
        case 29:
            food->deleteDinner();
            return;
        case 30:
            food->createDinner();
            return;
        case 31:
            if (food->mpDinner) food->mpDinner->startTableTalk();
            return;
        default:
            return;
    }
}

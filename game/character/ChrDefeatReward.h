#pragma once
#include <cstdint>
#include <functional>
#include <vector>

class cResourceCsvEnemyDropData;
class tCharacter;

// One amber pickup of a defeat: its item name and the amber it carries.
struct AMBER_DROP_T {
    const char* mName = nullptr;
    uint32_t mAmount = 0;
};

// The amber after the heroine's KohakuPlus and KohakuMinus enchant values (percent): scaled
// by (1 + plus) x (1 - minus), changed by at least 1 when the scale is not 1.
int64_t chr_applyAmberEnchants(int64_t amber, float plus, float minus);
// The pickups of the amber at the level's nutrient value: medium ones, then large ones, then
// small ones for the rest (2 to 5 random pieces from 5 up, else pieces of 1). Mode bit 1
// divides 10 or more by 10 first.
std::vector<AMBER_DROP_T> chr_splitAmber(uint32_t amber, float level, uint8_t mode);
// Whether the drop group applies to the defeated character: its name, colour and body
// masks, level range, time of day and stage.
bool chr_dropGroupApplies(const cResourceCsvEnemyDropData& group, const tCharacter& character, uint16_t level,
                          bool daytime, uint32_t stageId);

class cChrAbilityContents;

// "SetAttackFromPlayerDefense": the character's attack follows the heroine's defence, user
// words 0 and 1 its base and floor, word 2 (when above 0) a cap of the defence; false ends
// the contents while the game's control flags hold bit 21 or 22.
bool chr_setAttackFromPlayerDefense(tCharacter& character, cChrAbilityContents& contents);
// The contents update callable of the name for the character; empty for an unknown name.
std::function<bool(cChrAbilityContents&)> chr_findContentsUpdate(const char* name, tCharacter& character);

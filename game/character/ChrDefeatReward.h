#pragma once
#include <cstdint>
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

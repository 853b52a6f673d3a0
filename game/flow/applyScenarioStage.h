#pragma once
#include <cstdint>

// Brings the paddy, inventory, money, equipment and skill slots up to a scenario
// stage (0 to 13).
void applyScenarioStage(uint8_t stage);

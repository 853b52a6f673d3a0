#pragma once
#include <cstdint>

namespace Vx {
class cHudGroup;
}  // namespace Vx

class cSpecTanboIne;

// What the paddy and rice screens share with the soilwork script commands.
namespace HudScreen {

// How fillIneStatus shows the rice.
enum INE_STATUS_MODE : uint8_t {
    INE_STATUS_PLAIN = 0,    // the growing rice
    INE_STATUS_COMPARE = 1,  // the rice harvested last (data set 0) under the growing rice (data set 1)
    INE_STATUS_DAILY = 2,    // the growing rice with the day's gains and the nutrient notice
};

// Writes the paddy's rice into the group: its chart and level, its phase and the year; the
// daily report adds each quality's gain since the day before and warns of a starving soil
// (the warning's two lines go to the message line until the first manuring).
void fillIneStatus(Vx::cHudGroup& group, uint8_t mode);

// The heroine's parameter a rice quality (0-5) gives: Hp, Strength, Vital, Eat, Luck, Magic.
int32_t getIneParameter(const cSpecTanboIne& rice, uint8_t quality);

}  // namespace HudScreen

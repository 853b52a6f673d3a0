#pragma once
#include <cstdint>

#include "script/tScript.h"

// Group 36: models: scale, opacity, materials and their colours, dynamic bones, joint
// attachments, transform offsets, the animation player and its waits, the layered animation
// and colour fades.
void scriptCmd_model(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 49: a character's model and animations, joints, draw and colour fades, foot wear,
// accessories and face (commands 0-71), and dolls with their parts (72-85).
void scriptCmd_characterModel(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);

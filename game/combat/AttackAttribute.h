#pragma once
#include <cstdint>

class cAttackData;
class tCharacter;

// The attribute a block hits with: its own, or for "Auto" the attacking character's weapon
// kind (a character without a weapon kind answers its own attack attribute). Without either,
// "Auto" is logged and hits as Strike.
uint8_t resolveAttackAttribute(const cAttackData& block, const tCharacter* character);

#pragma once
#include <cstdint>

class tCharacter;
namespace nDinner {
class cDataChopsticks;
}
namespace Vx {
class cModel;
}

// Sets the record's joints of the model from the character's joints, each with the link's
// offset and angles: flag bit 0 puts them into the character's hand, without it they go back
// to rest. The caller holds the character's model for the call.
void fitModelToCharacter(Vx::cModel& model, const nDinner::cDataChopsticks& record, const tCharacter& character,
                         uint8_t flag);

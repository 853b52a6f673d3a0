#include "village/cSpecNpc.h"

#include "system/cRandomPool.h"

const char* const cSpecNpc::kPeopleNames[kPeopleCount] = {
    "Yohamon", "Dudavi", "Duvad", "Dud", "Diveriv", "Zuro", "Diduvizo", "Dorad", "Zerozedo"};

cSpecNpcPeople::cSpecNpcPeople(uint8_t index)
    : mIndex(index), mSchedulePlaceSeed(static_cast<uint8_t>(Vx::randomInt(0, 99))) {}

cSpecNpc::cSpecNpc() {
    for (uint8_t i = 0; i < kPeopleCount; ++i) mPeoples[i] = cSpecNpcPeople(i);
    for (uint8_t i = 0; i < kPetCount; ++i) mPets[i] = cSpecNpcPet(i);
}

/*
 * Forwards to cTableware::attachChopsticks with only bit 0 of flag, so the other bits change
 * nothing.
 */
#include "village/fitModelToCharacter.h"

#include "village/cDinner.h"

void fitModelToCharacter(Vx::cModel& model, const nDinner::cDataChopsticks& record, const tCharacter& character,
                         uint8_t flag) {
    cTableware::attachChopsticks(model, record, &character, (flag & 1) != 0);
}

#include "event/cEvComInRangeAction.h"

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "event/cEventObject.h"

void cEvComInRangeAction::update(float dt) {
    (void)dt;
    const sCharacter* characters = sCharacter::get();
    const tCharacter* player = characters ? characters->getPlayer() : nullptr;
    mbShown = player && mEventObject && mEventObject->contains(player->mCenter);
}

#include "character/iChrCreateParam.h"

#include "flow/sAction.h"

iChrCreateParam::iChrCreateParam() {
    // A demo in progress starts characters in their demo action.
    const iGame* game = iGame::get();
    const auto* action = dynamic_cast<const sAction*>(game);
    if (action && (action->mDemo.mFlags & 1u)) mAction = 271;
}

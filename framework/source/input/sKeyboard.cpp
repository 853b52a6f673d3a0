#include "input/sKeyboard.h"

namespace Vx {

cKey* sKeyboard::findKey(int32_t code) {
    auto it = mKeys.find(code);
    return it == mKeys.end() ? nullptr : &it->second;
}

cKey& sKeyboard::getOrCreateKey(int32_t code) {
    return mKeys[code];
}

bool sKeyboard::isHeld(int32_t code) {
    const cKey* key = findKey(code);
    return key && key->mDown;
}

bool sKeyboard::isPressed(int32_t code) {
    const cKey* key = findKey(code);
    return key && key->mTrigger;
}

bool sKeyboard::isRepeat(int32_t code) {
    const cKey* key = findKey(code);
    return key && key->mRepeat;
}

bool sKeyboard::heldNow(int32_t code) {
    sKeyboard* keyboard = get();
    return keyboard && keyboard->isHeld(code);
}

bool sKeyboard::pressedNow(int32_t code) {
    sKeyboard* keyboard = get();
    return keyboard && keyboard->isPressed(code);
}

bool sKeyboard::repeatNow(int32_t code) {
    sKeyboard* keyboard = get();
    return keyboard && keyboard->isRepeat(code);
}

}  // namespace Vx

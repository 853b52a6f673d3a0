#include "character/tCharacter.h"

void tCharacter::setPosition(const Vx::Vec3& position) {
    mPosition = position;
    mMatrix.r3.x = position.x;
    mMatrix.r3.y = position.y;
    mMatrix.r3.z = position.z;
}

bool chrMove_applyAnimationRequest(const CHR_ANM_REQUEST_T& request, tCharacter& character) {
    if (request.mKey == 0xFFFFFFFFu) return false;
    character.mAnmRequest = 0xFFFFFFFFu;
    character.mAnmRequestBlend = 6;
    character.mAnmPlaying = request;
    ++character.mAnmPlayCount;
    if (request.mNextKey != 0xFFFFFFFFu) {
        character.mAnmRequest = request.mNextKey;
        character.mAnmRequestBlend = request.mNextBlend;
    }
    return true;
}

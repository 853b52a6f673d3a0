#include "character/tCharacter.h"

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

#include "flow/GameParameters.h"

GAME_PARAM_T& getGameParam() {
    static GAME_PARAM_T params;
    return params;
}

#pragma once

class cChrStatus;
class tCharacter;
struct LIFE_STEP_T;

// The frame's step of every life of the status: the parts in creation order, then the main
// life (a part's death charges the main life before it steps).
void stepStatusLives(cChrStatus& status, tCharacter& character, const LIFE_STEP_T& step);

#pragma once
#include <cstdint>

class tCharacter;

// Plays the part of the heroine's own character script while her kind has none that loads her
// model: when she is made without a model, her model comes from the database's model rule
// ("<model name><colour>.zkmdl" in the colour's folder) with the kind's animations; from then
// on, each frame, the held directions walk her at her second move speed with "Anm_Walk", and
// without them she stands with "Anm_Idle". A heroine whose script loaded a model is left to it.
class cPlayerStandIn {
public:
    static constexpr uint8_t kWalkSpeedIndex = 1;
    static constexpr float kAnimationBlend = 6.0f;

    // Loads her model when she has none; true when it did, and the stand-in then drives her.
    bool adopt(tCharacter& player);
    // Forgets the heroine it drove (she went, or another one came).
    void release() { mpPlayer = nullptr; }
    bool drives(const tCharacter* player) const { return player && player == mpPlayer; }
    // One frame of walking or standing for the heroine it drives; nothing for anyone else.
    void update(tCharacter* player);

private:
    void play(tCharacter& player, const char* name);

    const tCharacter* mpPlayer = nullptr;
};

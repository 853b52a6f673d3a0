#pragma once
#include <cstdint>

#include "character/iChrEx.h"

class iChrCollision;

// The river fish: pitches with its swim, bites onto the body part of the character it hit
// and rides along with it while that character lives.
class cChrExAyu : public iChrEx {
public:
    explicit cChrExAyu(tCharacter& owner);
    ~cChrExAyu() override;

    // Lets go of what it bit.
    void reset() override;
    // Eases its pitch toward its swimming direction while it moves or attacks.
    void updateA() override;
    // While biting: onto the bitten volume's centre, and the model posed there.
    void updateB() override;

    // Bites onto the enabled volume of the character its first attack hit that lies nearest
    // the hit point; nothing while that attack has not hit anyone.
    void bite();
    void releaseBite();
    // The bitten character still exists in a team, is not being removed and is not dead.
    bool isBiting() const;

    uint32_t mBittenId = 0;
    // One of the bitten character's hit volumes; compared with its list before use.
    const iChrCollision* mpBittenPart = nullptr;
};

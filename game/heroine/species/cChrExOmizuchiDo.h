#pragma once
#include "heroine/species/iChrExOmizuchiChild.h"

// The serpent boss's earth head, on the neck joint "Root_Neck_Tsuchi".
class cChrExOmizuchiDo : public iChrExOmizuchiChild {
public:
    explicit cChrExOmizuchiDo(tCharacter& owner);
    ~cChrExOmizuchiDo() override;

    const PARENT_JOINT_T& getParentJoint() const override;
};

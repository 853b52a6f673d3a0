/*
 * Gives the shared head behaviour its neck joint, held in a static so the returned reference stays
 * valid.
 */
#include "heroine/species/cChrExOmizuchiDo.h"

cChrExOmizuchiDo::cChrExOmizuchiDo(tCharacter& owner) : iChrExOmizuchiChild(owner) {}

cChrExOmizuchiDo::~cChrExOmizuchiDo() = default;

const iChrExOmizuchiChild::PARENT_JOINT_T& cChrExOmizuchiDo::getParentJoint() const {
    static constexpr PARENT_JOINT_T kJoint{"Root_Neck_Tsuchi"};
    return kJoint;
}

#include "character/tCharacter.h"

void tCharacter::setPosition(const Vx::Vec3& position) {
    mPosition = position;
    mMatrix.r3.x = position.x;
    mMatrix.r3.y = position.y;
    mMatrix.r3.z = position.z;
}

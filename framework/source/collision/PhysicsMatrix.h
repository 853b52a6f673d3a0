#pragma once
#include <LinearMath/btTransform.h>

#include "math/Matrix.h"

namespace Vx {

// Engine frames are row-vector matrices, Bullet's are column-vector transforms: Bullet's basis
// is the transpose of the engine's upper 3 x 3 and the origin is the translation row.
inline btTransform toBtTransform(const Matrix& m) {
    const btMatrix3x3 basis(m.r0.x, m.r1.x, m.r2.x,  //
                            m.r0.y, m.r1.y, m.r2.y,  //
                            m.r0.z, m.r1.z, m.r2.z);
    return btTransform(basis, btVector3(m.r3.x, m.r3.y, m.r3.z));
}

inline Matrix toMatrix(const btTransform& t) {
    const btMatrix3x3& b = t.getBasis();
    const btVector3& o = t.getOrigin();
    return Matrix(Vec4(b[0].x(), b[1].x(), b[2].x(), 0.0f), Vec4(b[0].y(), b[1].y(), b[2].y(), 0.0f),
                  Vec4(b[0].z(), b[1].z(), b[2].z(), 0.0f), Vec4(o.x(), o.y(), o.z(), 1.0f));
}

}  // namespace Vx

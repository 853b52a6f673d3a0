#include "graphics/iPrim.h"

namespace Vx {

cPrimPlane::cPrimPlane(const Matrix& matrix, const Vec2& size, Color color, uint32_t flags)
    : iPrim(flags), mColor(color) {
    const Vec3 t = matrix.getTranslation();
    const Vec3 a{matrix.r0.x, matrix.r0.y, matrix.r0.z};
    const Vec3 b{matrix.r2.x, matrix.r2.y, matrix.r2.z};
    mCorners[0] = t - a * size.x - b * size.y;
    mCorners[1] = t - a * size.x + b * size.y;
    mCorners[2] = t + a * size.x - b * size.y;
    mCorners[3] = t + a * size.x + b * size.y;
}

cPrimPlane::cPrimPlane(const Vec3& center, const Vec3& direction, const Vec2& size, Color color, uint32_t flags)
    : iPrim(flags), mColor(color) {
    const Matrix m = Matrix::fromDirection(AxisY, direction);
    const Vec3 a{m.r0.x, m.r0.y, m.r0.z};
    const Vec3 b{m.r2.x, m.r2.y, m.r2.z};
    mCorners[0] = center - a * size.y - b * size.x;
    mCorners[1] = center - a * size.y + b * size.x;
    mCorners[2] = center + a * size.y - b * size.x;
    mCorners[3] = center + a * size.y + b * size.x;
}

}  // namespace Vx

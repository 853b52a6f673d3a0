#pragma once
#include <cstdint>

#include "math/Matrix.h"
#include "math/Vector.h"
#include "system/Task.h"

// A field object placed by position and two angles: its world matrix, rebuilt on request, and
// this frame's view test against the current camera.
class iDynamicObject : public Vx::Task {
public:
    iDynamicObject() = default;
    ~iDynamicObject() override = default;

    // Builds the matrix when asked to, then the view test.
    void updateA() override;
    // Not culled and the stage not hidden.
    virtual bool isDrawable() const;
    // The rotation from the two angles with the position as translation; valid from then on.
    virtual void buildMatrix();
    // Behind the current camera, or the view-radius sphere wholly outside its frustum. Not
    // culled without a camera.
    bool isCulled() const;

    Vx::Vec3 mPosition;
    // Degrees: pitch, then yaw.
    float mAngles[2] = {0.0f, 0.0f};
    Vx::Matrix mMatrix;
    // 1 once the matrix matches the position and angles; a mover sets 0 to ask for a rebuild.
    float mMatrixValid = 1.0f;
    float mViewRadius = 100.0f;
    uint8_t mbCulled = 0;
};

#pragma once
#include "math/Vector.h"

class iBgObject;

// The light-space quad of an Occluder object: its four plane corners in the clip space of the
// first shadow cascade, the edges between them in x and y, and the least depth. Objects whose
// corners all lie behind such quads cast no shadow.
class cBoOccluder {
public:
    cBoOccluder() = default;
    virtual ~cBoOccluder() = default;

    // Refreshed from the object's plane corners while shadows are on; stale otherwise. Kinds
    // without plane corners leave the quad as it is.
    void update(const iBgObject& object);
    // Recomputes edges and the least depth from the corners.
    void setCorners(const Vx::Vec3 (&corners)[4]);
    // Whether the light-space point lies behind the quad.
    bool hides(const Vx::Vec3& point) const;

    Vx::Vec3 mCorners[4];
    Vx::Vec3 mEdges[4];
    float mLeastDepth = 2.0f;
};

#pragma once

#include "math/Color.h"

// The materials stage objects draw their own geometry with. Each family's shaders and
// constant buffer are made once by the stage manager's set-up; they come with the materials.
class iBoMaterial {
public:
    virtual ~iBoMaterial() = default;

    // "mColor"; the scene tables' object values write it.
    Vx::ColorF mColor{1.0f, 1.0f, 1.0f, 1.0f};
};

class cBoMaterialConstant : public iBoMaterial {
public:
    static void setupShared() {}
};

// Both river kinds (flowing and falling) share one family.
class iBoMaterialRiver : public iBoMaterial {
public:
    static void setupShared() {}
};

class cBoMaterialWaterfall : public iBoMaterial {
public:
    static void setupShared() {}
};

#pragma once
#include <vector>

#include "collision/sPhysics.h"

// The game's physics manager over the framework's physics world; its model list starts
// empty.
class sPhysics : public Vx::sPhysics, public Vx::GlobalInstance<sPhysics> {
public:
    using Vx::GlobalInstance<sPhysics>::get;

    sPhysics() = default;
    ~sPhysics() override = default;

    size_t getModelCount() const { return mModels.size(); }

private:
    std::vector<void*> mModels;
};

#pragma once
#include <cstdint>

#include "math/Vector.h"
#include "system/Task.h"

class cNaturalResource;

// A natural resource of the game state shown in the world, to be caught by the heroine (an
// insect, a fruit). So far it keeps what the stages give it: the resource's kind (name hash),
// its place, its position and whether it is shown; catching and drawing come with its own
// behaviour.
class tCatchableObject : public Vx::Task {
public:
    explicit tCatchableObject(const cNaturalResource& resource);
    ~tCatchableObject() override = default;

    // The kind's name hash (the table row's).
    uint32_t mKind = 0;
    // The stage the resource belongs to (its zone's stage hash).
    uint32_t mPlace = 0;
    uint32_t mHandle = 0;
    Vx::Vec3 mPosition;
    bool mbShown = true;
};

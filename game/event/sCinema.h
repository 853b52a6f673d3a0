#pragma once
#include "system/Singleton.h"

// The cut-scene database; empty until it is read with the common resources.
class sCinema : public Vx::Singleton, public Vx::GlobalInstance<sCinema> {
public:
    sCinema() = default;
    ~sCinema() override = default;
};

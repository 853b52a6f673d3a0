#pragma once
#include "system/Singleton.h"

// The stage database and the live stages; the database is read with the common resources.
class sBg : public Vx::Singleton, public Vx::GlobalInstance<sBg> {
public:
    sBg() = default;
    ~sBg() override = default;
};

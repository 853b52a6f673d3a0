#pragma once
#include "system/Singleton.h"

// The registry of stage events; empty at start.
class sEvent : public Vx::Singleton, public Vx::GlobalInstance<sEvent> {
public:
    sEvent() = default;
    ~sEvent() override = default;
};

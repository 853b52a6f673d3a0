#pragma once
#include "farming/cSpecTanboIne.h"

// The paddy's field. So far it holds the growing crop; the field's own state (nutrients,
// dryness, living things, rice hills) joins it with the rice year's simulation.
class cSpecTanboSoil {
public:
    cSpecTanboIneGrow& getIneGrow() { return mIneGrow; }
    const cSpecTanboIneGrow& getIneGrow() const { return mIneGrow; }

private:
    cSpecTanboIneGrow mIneGrow;
};

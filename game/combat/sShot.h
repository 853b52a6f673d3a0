#pragma once
#include <cstdint>
#include <vector>

#include "system/Singleton.h"

// The shots in flight; empty until the attacks fire any.
class sShot : public Vx::Singleton, public Vx::GlobalInstance<sShot> {
public:
    sShot() = default;
    ~sShot() override = default;

    size_t getShotCount() const { return mShots.size(); }

private:
    std::vector<void*> mShots;
    uint32_t mIdCounter = 0;
};

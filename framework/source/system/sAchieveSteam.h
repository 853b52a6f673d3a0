#pragma once
#include "system/sAchieve.h"

namespace Vx {

// The achievements reported to the storefront client when its connection started
// (sDrmSteam); with no client they stay local.
class sAchieveSteam : public sAchieve {
public:
    sAchieveSteam();
    ~sAchieveSteam() override = default;

    platform::StoreUserStats* getUserStats() const override { return mpUserStats; }
    // Whether the client's user statistics are in use.
    bool hasUserStats() const { return mpUserStats != nullptr; }

private:
    platform::StoreUserStats* mpUserStats = nullptr;
};

}  // namespace Vx

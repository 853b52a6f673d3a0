#pragma once
#include "system/Singleton.h"

namespace Vx {

// The achievements and the statistics they are measured on. Its tables come with the
// common resources.
class sAchieve : public Singleton, public GlobalInstance<sAchieve> {
public:
    sAchieve() = default;
    ~sAchieve() override = default;

    virtual void onLoaded() {}
};

// The achievements reported to the storefront client when its connection started; with no
// client they stay local.
class sAchieveSteam : public sAchieve {
public:
    sAchieveSteam();
    ~sAchieveSteam() override = default;

    // Whether the client's user statistics are in use.
    bool hasUserStats() const { return mpUserStats != nullptr; }

private:
    void* mpUserStats = nullptr;
};

}  // namespace Vx

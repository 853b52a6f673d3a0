#pragma once
#include <memory>

#include "stage/tBgDungeon.h"

class tSoil;

// The ruined village: a dungeon stage that carries a paddy soil field at the village's field
// origin, 12 lower. The stage holds the soil until start queues it in the stage's task list;
// from then on the scheduler owns it and the stage keeps a pointer until kill.
class tBgHomeOutRuin : public tBgDungeon {
public:
    static constexpr Vx::Vec3 kSoilPosition{0.0f, 2012.0f, 0.0f};

    explicit tBgHomeOutRuin(cBgDatabase& database);
    ~tBgHomeOutRuin() override;

    bool load() override;
    void start() override;
    void kill() override;

    tSoil* getSoil() const { return mpSoil; }

private:
    std::unique_ptr<tSoil> mpSoilHeld;
    tSoil* mpSoil = nullptr;
};

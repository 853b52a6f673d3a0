#pragma once
#include "stage/tBg.h"

// The ordinary field and dungeon stage, and the base of every named location: the stage's own
// load, its models and objects, then its scene table.
class tBgDungeon : public tBg {
public:
    explicit tBgDungeon(cBgDatabase& database) : tBg(database) {}
    bool load() override;
};

#pragma once
#include "stage/tBg.h"

// The ordinary field and dungeon stage, and the base of every named location: the stage's own
// load, its models and objects, then its scene table.
class tBgDungeon : public tBg {
public:
    explicit tBgDungeon(cBgDatabase& database) : tBg(database) {}
    bool load() override;
};

// Named locations whose own behaviour comes with their Parts; until then plain dungeon stages.
class tBgHomeFumoto : public tBgDungeon {
public:
    using tBgDungeon::tBgDungeon;
};
class tBgMiyakoHanasaka : public tBgDungeon {
public:
    using tBgDungeon::tBgDungeon;
};
class tBgMiyakoRoukaA : public tBgDungeon {
public:
    using tBgDungeon::tBgDungeon;
};
class tBgMokuMainBoss : public tBgDungeon {
public:
    using tBgDungeon::tBgDungeon;
};

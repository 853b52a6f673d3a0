#pragma once
#include "stage/tBgDungeon.h"

// The heroine's home base and every stage of the home village. So far a dungeon stage that
// answers isHome and its music choice; its seasonal music, collect report and catchables come
// with its Part.
class tBgHome : public tBgDungeon {
public:
    using tBgDungeon::tBgDungeon;
    bool isHome() const override { return true; }
    // The home music from the story flags: an index into the music pool, or 255 for the
    // seasonal music.
    static uint8_t selectHomeBgm();
};

// Home rooms whose own behaviour comes with their Parts.
class tBgHomeIma : public tBgHome {
public:
    using tBgHome::tBgHome;
};
class tBgHomeNaya : public tBgHome {
public:
    using tBgHome::tBgHome;
};
class tBgHomeSuisha : public tBgHome {
public:
    using tBgHome::tBgHome;
};

#pragma once
#include <cstdint>

#include "stage/iBgSeason.h"

// The seasonal objects of the home village's stages. So far they carry their season and, for
// the home base, the two music tracks of its season; the music, ambience and scenery they
// drive come with their own behaviour.

// A home base stage's season: its number and the music pool's day and night tracks.
class cBgSeasonHome : public iBgSeason {
public:
    cBgSeasonHome(tBg* stage, uint8_t season, uint8_t dayTrack, uint8_t nightTrack)
        : iBgSeason(stage), mSeason(season), mDayTrack(dayTrack), mNightTrack(nightTrack) {}
    uint8_t getSeason() const override { return mSeason; }

    uint8_t mSeason;
    uint8_t mDayTrack;
    uint8_t mNightTrack;
};

// The village outdoors' season, one class per season.
class iBgSeasonHomeOut : public iBgSeason {
public:
    using iBgSeason::iBgSeason;
};
class cBgSeasonHomeOutSpring : public iBgSeasonHomeOut {
public:
    using iBgSeasonHomeOut::iBgSeasonHomeOut;
    uint8_t getSeason() const override { return 0; }
};
class cBgSeasonHomeOutSummer : public iBgSeasonHomeOut {
public:
    using iBgSeasonHomeOut::iBgSeasonHomeOut;
    uint8_t getSeason() const override { return 1; }
};
class cBgSeasonHomeOutAutumn : public iBgSeasonHomeOut {
public:
    using iBgSeasonHomeOut::iBgSeasonHomeOut;
    uint8_t getSeason() const override { return 2; }
};
class cBgSeasonHomeOutWinter : public iBgSeasonHomeOut {
public:
    using iBgSeasonHomeOut::iBgSeasonHomeOut;
    uint8_t getSeason() const override { return 3; }
};

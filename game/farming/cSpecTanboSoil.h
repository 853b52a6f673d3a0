#pragma once
#include <cstdint>

#include "farming/cSpecTanboIne.h"

// The paddy's field: its dryness, salt, immunity and three nutrients, the growing crop and
// the rice hills' counters. The plough map, stones, living things, hills and bundles and the
// per-frame update join it with the rice year's simulation.
class cSpecTanboSoil {
public:
    enum NUTORIENT : uint8_t { NUTORIENT_N, NUTORIENT_P, NUTORIENT_K, NUTORIENT_COUNT };
    static constexpr double kNutorientMax = 9999.0;

    cSpecTanboSoil();
    virtual ~cSpecTanboSoil() = default;
    cSpecTanboSoil(const cSpecTanboSoil&) = delete;
    cSpecTanboSoil& operator=(const cSpecTanboSoil&) = delete;

    // A new rice year: salt gone, the crop reset, no hills. Nutrients, dryness and
    // immunity stay.
    void resetYear();
    void update() {}

    cSpecTanboIneGrow& getIneGrow() { return mIneGrow; }
    const cSpecTanboIneGrow& getIneGrow() const { return mIneGrow; }
    // Hills planted, standing (not cut) and cut.
    uint16_t getInakabuCount() const { return mInakabuCount; }

    float mDry = 1.0f;
    float mSalt = 0.0f;
    float mImmunity = 0.0f;
    float mImmunityBegin = 0.0f;
    double Nutorient[NUTORIENT_COUNT] = {};
    // While nutrients are held fixed (assist bit 1), the share of the capacity they stay at.
    float mFixedNutorientRatio = 0.5f;
    // Holds the nutrients fixed (assist bit 1); a debug switch kept in the configuration.
    bool mbFixedNutorient = false;

    uint16_t mInakabuCount = 0;
    uint16_t mInakabuStandCount = 0;
    uint16_t mInakabuCutCount = 0;

private:
    cSpecTanboIneGrow mIneGrow;
};

#pragma once

// The paddy's manure: what was spread and how long it still acts. Its making, aging and
// effect join it with the manure's own work.
class cSpecTanboManure {
public:
    cSpecTanboManure() = default;
    virtual ~cSpecTanboManure() = default;
    cSpecTanboManure(const cSpecTanboManure&) = delete;
    cSpecTanboManure& operator=(const cSpecTanboManure&) = delete;

    void update() {}
};

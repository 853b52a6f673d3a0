#pragma once
#include <cstdint>

// The record of one rice year's work. Each step's figures, the growth records and the skip
// penalties join it with the steps that write them.
class cSpecTanboResult {
public:
    cSpecTanboResult() { reset(); }
    virtual ~cSpecTanboResult() = default;
    cSpecTanboResult(const cSpecTanboResult&) = delete;
    cSpecTanboResult& operator=(const cSpecTanboResult&) = delete;

    // Every field back to its value before the year's first work.
    void reset() { mMomisuri_SeimaiBuai = 0; }

    // Polish grade of the hulled rice, 0 ("Momi") to 11 ("Hakumai").
    uint8_t mMomisuri_SeimaiBuai = 0;
};

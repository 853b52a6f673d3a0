#pragma once
#include <cstdint>

// One damage state of the growing crop: mid-season drainage (the one good state), the growth
// disorders and the diseases. Its onset (0..1) rises and falls with the paddy's conditions and
// weighs on the crop's qualities; the crop owns one record per type.
class cSpecTanboIneState {
public:
    enum TYPE : uint8_t {
        TYPE_NAKABOSHI,
        TYPE_TOCHOU,
        TYPE_DESUKUMI,
        TYPE_TOUFUKU,
        TYPE_ENGAI,
        TYPE_KOUONSHOGAI,
        TYPE_KAJYOSEIIKU,
        TYPE_SHIRATAMAI,
        TYPE_DOUWAREMAI,
        TYPE_IMOCHI,
        TYPE_SHIMAHAGARE,
        TYPE_SUSU,
        TYPE_TSUBOGARE,
        TYPE_HANTENMAI,
        TYPE_BAKANAE,
        TYPE_COUNT,
    };

    explicit cSpecTanboIneState(uint8_t type = TYPE_NAKABOSHI) : mType(type) {}

    uint8_t getType() const { return mType; }
    // A new crop carries no damage.
    void reset() {
        mFlag = 0;
        mOnset = 0.0;
        mTrend = 0;
    }

    uint32_t mFlag = 0;   // bit 0: the salt-water seed selection has been counted (Engai)
    double mOnset = 0.0;  // 0..1
    int8_t mTrend = 0;    // +1 rising, -1 falling, 0 still (not saved)

private:
    uint8_t mType;
};

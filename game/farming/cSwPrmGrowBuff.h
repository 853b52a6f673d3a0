#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "farming/iSoilworkParameter.h"

// The growth buffs ("Param/Game/SoilworkGrowBuff.csv"): per living thing ("Live_" + name)
// and damage state ("State_" + name), six quality multipliers where 1 changes nothing.
class cSwPrmGrowBuff : public iSoilworkParameter {
public:
    enum BUFF_KIND : uint8_t { BUFF_LIVE, BUFF_STATE };

    static constexpr const char* kPath = "Param/Game/SoilworkGrowBuff.csv";

    uint8_t getKind() const override { return KIND_GROW_BUFF; }
    const char* getPath() const override { return kPath; }
    std::unique_ptr<ROW_T> createRow(const std::string& name, uint32_t code,
                                     const Vx::cResourceCsv::ROW_T& row) const override;

    // The codes of the living things and damage states in their lists' order, as the paddy
    // makes them at set-up; apply's index picks among them.
    void setCodes(std::vector<uint32_t> live, std::vector<uint32_t> state) {
        mLiveCodes = std::move(live);
        mStateCodes = std::move(state);
    }
    const std::vector<uint32_t>& getLiveCodes() const { return mLiveCodes; }
    const std::vector<uint32_t>& getStateCodes() const { return mStateCodes; }

    // values[i] += (row value i - 1) * weight for the row of living thing (BUFF_LIVE) or
    // damage state (BUFF_STATE) number index. Another kind, an index past its list or a
    // missing row is logged and changes nothing.
    void apply(float (&values)[kQualityCount], uint8_t kind, uint32_t index, float weight) const;

private:
    std::vector<uint32_t> mLiveCodes;
    std::vector<uint32_t> mStateCodes;
};

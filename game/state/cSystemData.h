#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "state/iBackupData.h"

// The blocks of the system file, in their fixed order: achievements, then the system block.
class cSystemData {
public:
    static constexpr size_t kBlockCount = 2;

    cSystemData();
    // Default blocks, then filled from a save body (see iBackupData::fromBody).
    cSystemData(const char* text, size_t size);
    virtual ~cSystemData() = default;
    cSystemData(const cSystemData&) = delete;
    cSystemData& operator=(const cSystemData&) = delete;

    std::string toJson() const;
    void capture();
    // Applies the blocks of that kind, in order.
    void apply(uint8_t kind);

    const std::array<std::unique_ptr<iBackupData>, kBlockCount>& getBlocks() const { return mBlocks; }

private:
    std::array<std::unique_ptr<iBackupData>, kBlockCount> mBlocks;
};

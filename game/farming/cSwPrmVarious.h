#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "farming/iSoilworkParameter.h"

// The paddy's assorted constants ("Param/Game/SoilworkVarious.csv"): column 1 names the
// type, "int" (base prefixes allowed) or "float"; column 2 holds the numbers separated by
// spaces. A row of another type, or without numbers, is unusable and reads as missing.
class cSwPrmVarious : public iSoilworkParameter {
public:
    enum TYPE : uint8_t { TYPE_INT, TYPE_FLOAT };

    struct VARIOUS_T : ROW_T {
        using ROW_T::ROW_T;
        float getFloat(size_t i) const override;
        int32_t getInt(size_t i) const;
        size_t size() const { return mType == TYPE_INT ? mInts.size() : mFloats.size(); }

        uint8_t mType = TYPE_FLOAT;
        std::vector<int32_t> mInts;  // TYPE_INT
        std::vector<float> mFloats;  // TYPE_FLOAT
    };

    static constexpr const char* kPath = "Param/Game/SoilworkVarious.csv";

    uint8_t getKind() const override { return KIND_VARIOUS; }
    const char* getPath() const override { return kPath; }
    std::unique_ptr<ROW_T> createRow(const std::string& name, uint32_t code,
                                     const Vx::cResourceCsv::ROW_T& row) const override;

    // The first number, or element i, read as the type the caller expects (a row of the
    // other type is converted); 0 when the row is missing or the list is shorter.
    float getFloat(uint32_t code) const { return getFloatElement(code, 0); }
    int32_t getInt(uint32_t code) const { return getIntElement(code, 0); }
    float getFloatElement(uint32_t code, size_t i) const;
    int32_t getIntElement(uint32_t code, size_t i) const;
    // The row of a code, or null.
    const VARIOUS_T* findVarious(uint32_t code) const { return static_cast<const VARIOUS_T*>(find(code)); }
};

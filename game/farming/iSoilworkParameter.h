#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "file/cResourceCsv.h"

// One of the paddy's five tuning tables: rows of numbers keyed by the hashString of the code
// name in the CSV's first column. Filled once from its resident CSV resource, then only read
// (lookups take no lock). A missing row reads as 0 everywhere.
class iSoilworkParameter {
public:
    enum KIND : uint8_t {
        KIND_VARIOUS,
        KIND_GROW,
        KIND_GROW_BUFF,
        KIND_LIVE,
        KIND_STATE,
        KIND_COUNT,
    };
    // Yield, Taste, Hardness, Viscose, Appearance, Fragrance.
    static constexpr size_t kQualityCount = 6;

    struct ROW_T {
        ROW_T(std::string name, uint32_t code) : mName(std::move(name)), mCode(code) {}
        virtual ~ROW_T() = default;
        // Value i as a float; 0 past the row's end.
        virtual float getFloat(size_t i) const = 0;

        std::string mName;
        uint32_t mCode = 0;
    };
    // A fixed number of float values.
    template <size_t N>
    struct FLOATS_T : ROW_T {
        using ROW_T::ROW_T;
        float getFloat(size_t i) const override { return i < N ? mValues[i] : 0.0f; }
        std::array<float, N> mValues{};
    };

    iSoilworkParameter() = default;
    virtual ~iSoilworkParameter() = default;
    iSoilworkParameter(const iSoilworkParameter&) = delete;
    iSoilworkParameter& operator=(const iSoilworkParameter&) = delete;

    virtual uint8_t getKind() const = 0;
    virtual const char* getPath() const = 0;
    // The row of one CSV row, or null when the row holds nothing usable.
    virtual std::unique_ptr<ROW_T> createRow(const std::string& name, uint32_t code,
                                             const Vx::cResourceCsv::ROW_T& row) const = 0;

    // Fills the table from its CSV among the file manager's built resources, once: a table
    // that already holds rows is left as it is. A missing file leaves it empty (logged).
    // A code seen twice keeps its first row, even when that one was unusable.
    void load();

    // The row of a code, or null (also for a code whose CSV row was unusable).
    const ROW_T* find(uint32_t code) const;
    // The row's first value, 0 when the row is missing.
    float getFirst(uint32_t code) const;
    // low + (high - low) * x over the row's first two values; 0 when the row is missing.
    float getInterpolated(uint32_t code, float x) const;

    // Codes held, unusable rows included.
    size_t getCount() const { return mRows.size(); }

    // A decimal number; text that is no number reads as 0.
    static float readFloat(const std::string& cell);

protected:
    // Columns 1..N as decimals, each multiplied by scale.
    template <size_t N>
    static std::unique_ptr<ROW_T> readFloats(const std::string& name, uint32_t code,
                                             const Vx::cResourceCsv::ROW_T& row, float scale) {
        auto out = std::make_unique<FLOATS_T<N>>(name, code);
        for (size_t i = 0; i < N; ++i) {
            out->mValues[i] = readFloat(row.getCell(static_cast<int32_t>(i + 1))) * scale;
        }
        return out;
    }

private:
    std::unordered_map<uint32_t, std::unique_ptr<ROW_T>> mRows;
};

#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "file/cResourceCsv.h"
#include "math/cRangeValue.h"

// The cells of one data row of a scene table, looked up by column name. A column the table
// lacks reads as an empty cell; a cell holding only blanks counts as empty too, since that is
// what the converter writes for an empty cell between two commas.
struct RCBS_CELLS_T {
    const Vx::cResourceCsv& mTable;
    const Vx::cResourceCsv::ROW_T& mRow;
    // The table's file, for the log lines of bad cells.
    const std::string& mFile;
    // Non-zero: the table's own number, unique among the tables read. Parts read from the
    // same column of one table carry the same column key (0 when this is 0), so a working
    // row can tell a part of its own layout without comparing names.
    uint64_t mTableKey = 0;

    uint64_t columnKey(size_t column) const { return mTableKey ? mTableKey + column : 0; }

    bool hasColumn(const std::string& name) const;
    const std::string& cell(const std::string& name) const;
    bool isEmpty(const std::string& name) const;
    // A decimal number; a cell without one reads as 0.
    float number(const std::string& name) const;

    static bool isBlank(const std::string& cell);
    // Up to count blank-separated floats; the number read.
    static uint32_t readFloats(const std::string& cell, float* out, uint32_t count);
    // "R G B A", each integer with its own base prefix ("0x" hex, leading 0 octal) and kept
    // in 8 bits, as 0xAARRGGBB. False when the cell holds fewer than four numbers.
    static bool readColor(const std::string& cell, uint32_t& out);
    // The blend-mode word's index, 255 for a word not in the list.
    static uint8_t readBlendMode(const std::string& cell);

    // A colour cell into out; an empty cell keeps out, a short one is logged and keeps it.
    void colorCell(const std::string& name, uint32_t& out) const;
};

// The blend-mode words a scene table may name, index 0 to 13.
inline constexpr uint8_t kRcbsBlendModeCount = 14;
extern const char* const kRcbsBlendModes[kRcbsBlendModeCount];

// Per 8-bit channel a + (b - a) t, truncated toward zero.
uint32_t blendPackedColor(uint32_t a, uint32_t b, float t);

namespace Vx {
class cColorCinesco;
}

// One mask mesh of the colour-cinesco block.
class iRCBSFD_CC_Mesh {
public:
    enum KIND : uint8_t { KIND_PLANE = 0, KIND_RING = 1, KIND_FLIP_RING = 2 };

    virtual ~iRCBSFD_CC_Mesh() = default;
    virtual uint8_t getKind() const = 0;
    // Toward a mesh of the same kind; the caller checks the kind.
    virtual void blend(const iRCBSFD_CC_Mesh& target, float t);
    // Into the filter's mesh at that position; the filter's meshes are of this kind.
    virtual void apply(Vx::cColorCinesco& filter, uint32_t index) const;
    virtual std::unique_ptr<iRCBSFD_CC_Mesh> clone() const = 0;
    // Values of a mesh of the same kind.
    virtual void copyFrom(const iRCBSFD_CC_Mesh& source);

    // A mesh of the kind read from the cells named "ColorCinesco_Mesh" + part + "_...".
    static std::unique_ptr<iRCBSFD_CC_Mesh> create(uint8_t kind, const RCBS_CELLS_T& cells,
                                                   const std::string& part);

    float mScale = 0.0f;
    uint8_t mBlendMode = 255;

protected:
    virtual void read(const RCBS_CELLS_T& cells, const std::string& prefix);
};

// Colours CO, LO, RO, CI, LI, RI.
class cRCBSFD_CC_MeshPlane : public iRCBSFD_CC_Mesh {
public:
    uint8_t getKind() const override { return KIND_PLANE; }
    void blend(const iRCBSFD_CC_Mesh& target, float t) override;
    void apply(Vx::cColorCinesco& filter, uint32_t index) const override;
    std::unique_ptr<iRCBSFD_CC_Mesh> clone() const override;
    void copyFrom(const iRCBSFD_CC_Mesh& source) override;

    uint32_t mColors[6] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu};

protected:
    void read(const RCBS_CELLS_T& cells, const std::string& prefix) override;
};

class cRCBSFD_CC_MeshRing : public iRCBSFD_CC_Mesh {
public:
    uint8_t getKind() const override { return KIND_RING; }
    void blend(const iRCBSFD_CC_Mesh& target, float t) override;
    void apply(Vx::cColorCinesco& filter, uint32_t index) const override;
    std::unique_ptr<iRCBSFD_CC_Mesh> clone() const override;
    void copyFrom(const iRCBSFD_CC_Mesh& source) override;

    uint32_t mOuter = 0;
    uint32_t mInner = 0;
    Vx::cRangeValue<float> mHueOffset{0.0f, 0.0f};

protected:
    void read(const RCBS_CELLS_T& cells, const std::string& prefix) override;
};

class cRCBSFD_CC_MeshFlipRing : public iRCBSFD_CC_Mesh {
public:
    uint8_t getKind() const override { return KIND_FLIP_RING; }
    void blend(const iRCBSFD_CC_Mesh& target, float t) override;
    void apply(Vx::cColorCinesco& filter, uint32_t index) const override;
    std::unique_ptr<iRCBSFD_CC_Mesh> clone() const override;
    void copyFrom(const iRCBSFD_CC_Mesh& source) override;

    uint32_t mOuter = 0;
    uint32_t mInner = 0;

protected:
    void read(const RCBS_CELLS_T& cells, const std::string& prefix) override;
};

// A post-filter block of a row.
class iRCBS_FilterData {
public:
    enum KIND : uint8_t { KIND_COLOR_CINESCO = 0, KIND_GOD_RAY = 1 };

    virtual ~iRCBS_FilterData() = default;
    // Values of a block of the same kind.
    virtual void copyFrom(const iRCBS_FilterData& source) = 0;
    virtual uint8_t getKind() const = 0;
    virtual std::unique_ptr<iRCBS_FilterData> clone() const = 0;
    // Toward a block of the same kind.
    virtual void blend(const iRCBS_FilterData& target, float t) = 0;
    // Into the running filter; nothing when the renderer has none.
    virtual void apply() const = 0;
};

class cRCBSFD_ColorCinesco : public iRCBS_FilterData {
public:
    // The degrees of a table cell to the radians the block keeps.
    static constexpr float kDegToRad = 0.017453292f;

    // From the row's "ColorCinesco_..." cells; an unknown mesh word is logged and read as
    // "Plane".
    explicit cRCBSFD_ColorCinesco(const RCBS_CELLS_T& cells);
    cRCBSFD_ColorCinesco(const cRCBSFD_ColorCinesco& other);

    void copyFrom(const iRCBS_FilterData& source) override;
    uint8_t getKind() const override { return KIND_COLOR_CINESCO; }
    std::unique_ptr<iRCBS_FilterData> clone() const override;
    void blend(const iRCBS_FilterData& target, float t) override;
    void apply() const override;
    uint8_t getMeshKind() const { return mpMeshes[0] ? mpMeshes[0]->getKind() : 0; }

    float mSpace = 0.0f;
    float mRotate = 0.0f;  // radians
    float mRotateRadius = 0.0f;
    std::unique_ptr<iRCBSFD_CC_Mesh> mpMeshes[2];  // top, bottom
};

class cRCBSFD_GodRay : public iRCBS_FilterData {
public:
    explicit cRCBSFD_GodRay(const RCBS_CELLS_T& cells);
    cRCBSFD_GodRay(const cRCBSFD_GodRay& other) = default;

    void copyFrom(const iRCBS_FilterData& source) override;
    uint8_t getKind() const override { return KIND_GOD_RAY; }
    std::unique_ptr<iRCBS_FilterData> clone() const override;
    void blend(const iRCBS_FilterData& target, float t) override;
    void apply() const override;
    bool hasCenter() const;

    float mCenter[2];  // NaN: not set
    uint8_t mBlendMode = 3;
    float mPower = 0.25f;
    float mColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float mToneExposure;  // NaN: not set
};

// The two post-filter slots of a row: 0 colour cinesco, 1 god rays.
class cRCBS_Filter {
public:
    cRCBS_Filter() = default;
    cRCBS_Filter(const cRCBS_Filter& other);

    // The slots the table has columns for; null when it has neither.
    static std::unique_ptr<cRCBS_Filter> read(const RCBS_CELLS_T& cells);

    // Per slot: values when both hold the same kind, else a clone of the source's (or none).
    void copyFrom(const cRCBS_Filter& source);
    // Slots both hold.
    void blend(const cRCBS_Filter& target, float t);
    // copyFrom(a) then blend(b, t).
    void copyBlend(const cRCBS_Filter& a, const cRCBS_Filter& b, float t);
    void apply() const;

    std::unique_ptr<iRCBS_FilterData> mpSlots[2];
};

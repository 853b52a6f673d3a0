#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace Zarnik {

// One element record of a vertex-format table: semantic number, semantic index, element
// format number, input slot, byte offset or -1 to append after the slot's previous element.
// A record whose semantic is -1 ends a format.
struct INPUT_ELEMENT_RECORD_T {
    int32_t semantic;
    int32_t semanticIndex;
    int32_t format;
    int32_t slot;
    int32_t offset;
};

enum ESemantic : int32_t {
    SEMANTIC_POSITION = 0,
    SEMANTIC_NORMAL = 1,
    SEMANTIC_TANGENT = 2,
    SEMANTIC_BINORMAL = 3,
    SEMANTIC_COLOR = 4,
    SEMANTIC_TEXCOORD = 5,
    SEMANTIC_PSIZE = 6,
    SEMANTIC_COUNT = 7,
};

enum EElementFormat : int32_t {
    ELEMENT_FLOAT1 = 0,
    ELEMENT_FLOAT2 = 1,
    ELEMENT_FLOAT3 = 2,
    ELEMENT_FLOAT4 = 3,
    ELEMENT_UBYTE4_UNORM = 4,
    ELEMENT_FORMAT_COUNT = 5,
};

// One input element with its offset resolved.
struct INPUT_ELEMENT_T {
    int32_t semantic;
    uint32_t semanticIndex;
    int32_t format;
    uint32_t slot;
    uint32_t offset;
};

// The input elements and per-slot strides of a list of vertex formats.
class CInputLayoutData {
public:
    static constexpr uint32_t kMaxElements = 16;
    static constexpr uint32_t kStrideSlots = 4;
    static constexpr uint32_t kMaxSlots = 16;

    // Reads formatCount formats from the records, each ended by a record whose semantic is
    // -1. Records with an unknown semantic, format or slot, and elements past 16, are left
    // out of their format.
    CInputLayoutData(const INPUT_ELEMENT_RECORD_T* records, uint32_t formatCount);

    // The layer's 32 formats (see EVertexFormat).
    static const CInputLayoutData& standard();
    // The element records of the 32 standard formats, each format ended by a -1 record.
    static std::vector<INPUT_ELEMENT_RECORD_T> standardRecords();

    uint32_t getFormatCount() const { return static_cast<uint32_t>(mElements.size()); }
    const std::vector<INPUT_ELEMENT_T>& getElements(uint32_t format) const { return mElements.at(format); }
    // Stride of slots 0-3; 0 for other slots and unknown formats.
    uint32_t getStride(uint32_t format, uint32_t slot) const;

    static const char* semanticName(int32_t semantic);
    static uint32_t elementSize(int32_t format);
    // Shader input location of a semantic: POSITION 0, NORMAL 1, TANGENT 2, BINORMAL 3,
    // COLOR 4-5, TEXCOORD 6-13, PSIZE 14. -1 when the pair has no location.
    static int32_t attributeLocation(int32_t semantic, uint32_t semanticIndex);

private:
    std::vector<std::vector<INPUT_ELEMENT_T>> mElements;
    std::vector<std::array<uint32_t, kStrideSlots>> mStrides;
};

}  // namespace Zarnik

/*
 * Turns flat runs of vertex element records into per-format element lists with resolved byte
 * offsets and per-slot strides. The constructor consumes one run per format; standardRecords
 * generates such runs from the format flags, and standard parses them once into a shared instance.
 * The static lookups check their range first, so an unknown number gives an empty name, size 0 or
 * location -1.
 */
#include "device/InputLayoutData.h"

#include "device/RenderTypes.h"

namespace Zarnik {

CInputLayoutData::CInputLayoutData(const INPUT_ELEMENT_RECORD_T* records, uint32_t formatCount) {
    mElements.resize(formatCount);
    mStrides.resize(formatCount);
    const INPUT_ELEMENT_RECORD_T* record = records;
    for (uint32_t format = 0; format < formatCount && records != nullptr; ++format) {
        // The end of the last element in each slot, restarted for each format. A FLOAT3 and then a
        // FLOAT2 appended to slot 0 land at offsets 0 and 12.
        std::array<uint32_t, kMaxSlots> appendAt{};
        auto& elements = mElements[format];
        for (; record->semantic != -1; ++record) {
            const INPUT_ELEMENT_RECORD_T& r = *record;
            if (r.semantic < 0 || r.semantic >= SEMANTIC_COUNT || r.format < 0 ||
                r.format >= ELEMENT_FORMAT_COUNT || r.slot < 0 || r.slot >= static_cast<int32_t>(kMaxSlots) ||
                r.semanticIndex < 0 || elements.size() >= kMaxElements) {
                // A skipped record moves neither appendAt nor the stride, so elements appended
                // later close up over it.
                continue;
            }
            const uint32_t slot = static_cast<uint32_t>(r.slot);
            const uint32_t offset = r.offset < 0 ? appendAt[slot] : static_cast<uint32_t>(r.offset);
            const uint32_t size = elementSize(r.format);
            elements.push_back({r.semantic, static_cast<uint32_t>(r.semanticIndex), r.format, slot, offset});
            appendAt[slot] = offset + size;
            // Slots 4 and up may hold elements but have no stride entry, so the index must be
            // tested first.
            if (slot < kStrideSlots) mStrides[format][slot] += size;
        }
        ++record;  // past the end record
    }
}

uint32_t CInputLayoutData::getStride(uint32_t format, uint32_t slot) const {
    if (format >= mStrides.size() || slot >= kStrideSlots) return 0;
    return mStrides[format][slot];
}

const char* CInputLayoutData::semanticName(int32_t semantic) {
    static const char* const kNames[SEMANTIC_COUNT] = {"POSITION", "NORMAL",   "TANGENT", "BINORMAL",
                                                       "COLOR",    "TEXCOORD", "PSIZE"};
    return semantic >= 0 && semantic < SEMANTIC_COUNT ? kNames[semantic] : "";
}

uint32_t CInputLayoutData::elementSize(int32_t format) {
    static const uint32_t kSizes[ELEMENT_FORMAT_COUNT] = {4, 8, 12, 16, 4};
    return format >= 0 && format < ELEMENT_FORMAT_COUNT ? kSizes[format] : 0;
}

int32_t CInputLayoutData::attributeLocation(int32_t semantic, uint32_t semanticIndex) {
    struct Range {
        int32_t base;
        uint32_t count;
    };
    // First location and number of locations per semantic: TEXCOORD 3 gives 6 + 3 = 9, while
    // TEXCOORD 8 is past its count and gives -1.
    static const Range kRanges[SEMANTIC_COUNT] = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {6, 8}, {14, 1}};
    if (semantic < 0 || semantic >= SEMANTIC_COUNT || semanticIndex >= kRanges[semantic].count) return -1;
    return kRanges[semantic].base + static_cast<int32_t>(semanticIndex);
}

std::vector<INPUT_ELEMENT_RECORD_T> CInputLayoutData::standardRecords() {
    // The defaults buffer in slot 4 holds (0, 0, 0, 0) then (1, 1, 1, 1): attributes a
    // format lacks read zero, a missing colour reads opaque white.
    constexpr int32_t kDefaults = 4;
    constexpr int32_t kAppend = -1;
    std::vector<INPUT_ELEMENT_RECORD_T> records;
    for (int32_t f = 0; f < VF_COUNT; ++f) {
        const int32_t geometry = f & VF_GEOMETRY_MASK;
        const bool slot1 = (f & VF_SLOT1) != 0;
        // With the flag, position and the normal set move to slot 1 while colour and texture
        // coordinates stay in slot 0. Geometry 1 stays in slot 0, and there the flag widens the
        // position from two floats to four.
        const int32_t geometrySlot = slot1 && geometry != 1 ? 1 : 0;
        if (geometry == 1) {
            records.push_back({SEMANTIC_POSITION, 0, slot1 ? ELEMENT_FLOAT4 : ELEMENT_FLOAT2, 0, kAppend});
        } else {
            records.push_back({SEMANTIC_POSITION, 0, ELEMENT_FLOAT3, geometrySlot, kAppend});
        }
        for (int32_t semantic : {SEMANTIC_NORMAL, SEMANTIC_TANGENT, SEMANTIC_BINORMAL}) {
            const bool present = semantic == SEMANTIC_NORMAL ? geometry >= 2 : geometry == 3;
            if (present) {
                records.push_back({semantic, 0, ELEMENT_FLOAT3, geometrySlot, kAppend});
            } else {
                records.push_back({semantic, 0, ELEMENT_FLOAT4, kDefaults, 0});
            }
        }
        if (f & VF_COLOR) {
            records.push_back({SEMANTIC_COLOR, 0, ELEMENT_UBYTE4_UNORM, 0, kAppend});
        } else {
            records.push_back({SEMANTIC_COLOR, 0, ELEMENT_FLOAT4, kDefaults, 16});
        }
        if (f & VF_TEXCOORD) {
            records.push_back({SEMANTIC_TEXCOORD, 0, ELEMENT_FLOAT2, 0, kAppend});
        } else {
            records.push_back({SEMANTIC_TEXCOORD, 0, ELEMENT_FLOAT4, kDefaults, 0});
        }
        records.push_back({-1, 0, 0, 0, 0});
    }
    return records;
}

const CInputLayoutData& CInputLayoutData::standard() {
    // Built on the first call, with initialization guarded by the language. The temporary records
    // can go afterwards because the constructor copies what it keeps.
    static const CInputLayoutData sStandard = [] {
        const auto records = standardRecords();
        return CInputLayoutData(records.data(), VF_COUNT);
    }();
    return sStandard;
}

}  // namespace Zarnik

/*
 * Checks the tables that turn a vertex format number into slots, offsets and strides. Most tests
 * read the built-in set of 32 formats, one builds its own set from raw records, and the last
 * checks shader locations. No device is opened. The rule behind the built-in set is that a format
 * lists the same six semantics, and what its vertices lack is read from slot 4.
 */
#include <gtest/gtest.h>

#include "device/InputLayoutData.h"
#include "device/RenderTypes.h"

namespace {

using Zarnik::CInputLayoutData;

TEST(InputLayoutData, StandardFormatsHaveTheirSlotStrides) {
    // Slot 0 and slot 1 strides of formats 0-31.
    const uint32_t kStrides[32][2] = {
        {12, 0}, {8, 0},  {24, 0}, {48, 0}, {16, 0}, {12, 0}, {28, 0},  {52, 0}, {20, 0},  {16, 0}, {32, 0},
        {56, 0}, {24, 0}, {20, 0}, {36, 0}, {60, 0}, {0, 12}, {16, 0},  {0, 24}, {0, 48},  {4, 12}, {20, 0},
        {4, 24}, {4, 48}, {8, 12}, {24, 0}, {8, 24}, {8, 48}, {12, 12}, {28, 0}, {12, 24}, {12, 48}};
    const CInputLayoutData& data = CInputLayoutData::standard();
    ASSERT_EQ(data.getFormatCount(), 32u);
    for (uint32_t format = 0; format < 32; ++format) {
        SCOPED_TRACE(format);
        // A format may be split over two slots: format 28 has 12 bytes in each, while format 12
        // keeps all 24 in slot 0.
        EXPECT_EQ(data.getStride(format, 0), kStrides[format][0]);
        EXPECT_EQ(data.getStride(format, 1), kStrides[format][1]);
        EXPECT_EQ(data.getStride(format, 2), 0u);
        EXPECT_EQ(data.getStride(format, 4), 0u);  // the defaults slot has no stride
    }
}

TEST(InputLayoutData, EveryFormatDeclaresAllSixSemanticsInOrder) {
    const CInputLayoutData& data = CInputLayoutData::standard();
    for (uint32_t format = 0; format < 32; ++format) {
        const auto& elements = data.getElements(format);
        ASSERT_EQ(elements.size(), 6u) << format;
        // The place in the list equals the semantic's number, so other tests can index elements by
        // semantic.
        for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(elements[i].semantic, i) << format;
    }
}

TEST(InputLayoutData, GeometryPlacementAndDefaults) {
    const CInputLayoutData& data = CInputLayoutData::standard();
    // Format 17: a four-float position in slot 0.
    const auto& f17 = data.getElements(17);
    EXPECT_EQ(f17[0].format, Zarnik::ELEMENT_FLOAT4);
    EXPECT_EQ(f17[0].slot, 0u);
    // Formats 16, 18 and 19 carry their geometry in slot 1.
    for (uint32_t format : {16u, 18u, 19u}) {
        EXPECT_EQ(data.getElements(format)[0].slot, 1u) << format;
    }
    EXPECT_EQ(data.getElements(19)[3].slot, 1u);
    // The fourth vector of three floats: 3 * 12 = 36, ending at the stride of 48.
    EXPECT_EQ(data.getElements(19)[3].offset, 36u);
    // Format 28: colour then coordinates packed in slot 0, position in slot 1.
    const auto& f28 = data.getElements(28);
    EXPECT_EQ(f28[4].slot, 0u);
    EXPECT_EQ(f28[4].offset, 0u);
    EXPECT_EQ(f28[5].slot, 0u);
    EXPECT_EQ(f28[5].offset, 4u);
    // Missing attributes come from slot 4: colour at 16 (white), the rest at 0 (zero).
    const auto& f0 = data.getElements(0);
    // Format 0 carries a position alone, so elements 1 to 5 all fall back to the defaults.
    for (int i = 1; i < 6; ++i) {
        EXPECT_EQ(f0[i].slot, 4u);
        EXPECT_EQ(f0[i].format, Zarnik::ELEMENT_FLOAT4);
        EXPECT_EQ(f0[i].offset, i == Zarnik::SEMANTIC_COLOR ? 16u : 0u);
    }
}

TEST(InputLayoutData, CustomRecordsAppendOffsetsAndSkipBadElements) {
    // Semantic -1 ends a format, so these records describe two. Offset -1 places an element right
    // after the previous one in its slot.
    const Zarnik::INPUT_ELEMENT_RECORD_T records[] = {
        {Zarnik::SEMANTIC_POSITION, 0, Zarnik::ELEMENT_FLOAT3, 0, -1},
        {Zarnik::SEMANTIC_TEXCOORD, 1, Zarnik::ELEMENT_FLOAT2, 0, -1},
        {99, 0, Zarnik::ELEMENT_FLOAT2, 0, -1},                      // unknown semantic
        {Zarnik::SEMANTIC_COLOR, 0, 7, 0, -1},                       // unknown format
        {Zarnik::SEMANTIC_NORMAL, 0, Zarnik::ELEMENT_FLOAT3, 2, 8},  // explicit offset in slot 2
        {-1, 0, 0, 0, 0},
        {Zarnik::SEMANTIC_PSIZE, 0, Zarnik::ELEMENT_FLOAT1, 0, -1},
        {-1, 0, 0, 0, 0},
    };
    CInputLayoutData data(records, 2);
    ASSERT_EQ(data.getFormatCount(), 2u);
    const auto& first = data.getElements(0);
    ASSERT_EQ(first.size(), 3u);
    // The bad records take no room: had the unknown semantic's two floats counted, the stride of
    // slot 0 would be 28, not 20.
    EXPECT_EQ(first[1].offset, 12u);
    EXPECT_EQ(first[2].offset, 8u);
    EXPECT_EQ(data.getStride(0, 0), 20u);
    EXPECT_EQ(data.getStride(0, 2), 12u);
    EXPECT_EQ(data.getStride(1, 0), 4u);
    // A format number past the end gives 0, not an error.
    EXPECT_EQ(data.getStride(7, 0), 0u);
}

TEST(InputLayoutData, SemanticsHaveFixedShaderLocations) {
    EXPECT_EQ(CInputLayoutData::attributeLocation(Zarnik::SEMANTIC_POSITION, 0), 0);
    EXPECT_EQ(CInputLayoutData::attributeLocation(Zarnik::SEMANTIC_COLOR, 0), 4);
    EXPECT_EQ(CInputLayoutData::attributeLocation(Zarnik::SEMANTIC_COLOR, 1), 5);
    EXPECT_EQ(CInputLayoutData::attributeLocation(Zarnik::SEMANTIC_TEXCOORD, 0), 6);
    EXPECT_EQ(CInputLayoutData::attributeLocation(Zarnik::SEMANTIC_TEXCOORD, 7), 13);
    // Coordinate sets take location 6 + index up to 13; index 8 would land on 14, which belongs to
    // PSIZE.
    EXPECT_EQ(CInputLayoutData::attributeLocation(Zarnik::SEMANTIC_TEXCOORD, 8), -1);
    EXPECT_EQ(CInputLayoutData::attributeLocation(Zarnik::SEMANTIC_PSIZE, 0), 14);
    EXPECT_STREQ(CInputLayoutData::semanticName(Zarnik::SEMANTIC_BINORMAL), "BINORMAL");
}

}  // namespace

/*
 * Checks how the blend mode table is built and indexed, and how factor and operation numbers
 * translate to GL enums. Only GL constants are used here, and no GPU fixture is set up.
 */
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include "device/BlendModes.h"

namespace {

using Zarnik::BLEND_MODE_T;
using Zarnik::CBlendModeTable;

TEST(BlendModes, TableHoldsBuiltinModesThenDefaultsOrTheCallersModes) {
    const CBlendModeTable defaults(nullptr, CBlendModeTable::kUseDefaults);
    ASSERT_EQ(defaults.size(), 14);
    EXPECT_FALSE(defaults.get(0).isEnabled());
    EXPECT_EQ(defaults.get(1).psVariant, 1);
    EXPECT_TRUE(defaults.get(2).isEnabled());
    EXPECT_EQ(defaults.get(2).alphaDest, Zarnik::BLEND_INV_SRC_ALPHA);
    const int32_t variants[14] = {0, 1, 0, 0, 0, 3, 4, 2, 5, 5, 5, 2, 0, 0};
    for (int32_t mode = 0; mode < 14; ++mode) EXPECT_EQ(defaults.get(mode).psVariant, variants[mode]) << mode;
    EXPECT_EQ(defaults.get(12).colorOp, Zarnik::BLEND_OP_MIN);
    EXPECT_EQ(defaults.get(13).alphaOp, Zarnik::BLEND_OP_MAX);

    const BLEND_MODE_T mine[2] = {{0x100, 1, 0, 0, 1, 0, 0, 0}, {1, 6, 0, 0, 8, 0, 0, 3}};
    const CBlendModeTable custom(mine, 2);
    // Three built-in modes come first, so the caller's two make 5 and start at number 3.
    ASSERT_EQ(custom.size(), 5);
    EXPECT_FALSE(custom.get(3).isEnabled());  // only the low byte of the first word counts
    EXPECT_EQ(custom.get(4).colorSrc, Zarnik::BLEND_DEST_COLOR);

    // A negative count adds no caller modes and leaves the three built-in ones.
    EXPECT_EQ(CBlendModeTable(mine, -5).size(), 3);
    // An index past either end gives entry 0 itself, hence the comparison of addresses.
    EXPECT_EQ(&custom.get(99), &custom.get(0));
    EXPECT_EQ(&custom.get(-1), &custom.get(0));
}

TEST(BlendModes, FactorsAndOperationsTranslateToTheGpuValues) {
    const uint32_t factors[10] = {GL_ZERO,      GL_ONE,
                                  GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR,
                                  GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
                                  GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR,
                                  GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA};
    // The array index is the factor's number, so this pins the numbering: 4 must give
    // GL_SRC_ALPHA.
    for (int32_t f = 0; f < 10; ++f) EXPECT_EQ(Zarnik::translateBlendFactor(f), factors[f]) << f;
    // One past the last factor falls back to GL_ONE; an unknown operation, below, falls back to
    // GL_FUNC_ADD.
    EXPECT_EQ(Zarnik::translateBlendFactor(10), static_cast<uint32_t>(GL_ONE));
    const uint32_t ops[5] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
    for (int32_t op = 0; op < 5; ++op) EXPECT_EQ(Zarnik::translateBlendOp(op), ops[op]) << op;
    EXPECT_EQ(Zarnik::translateBlendOp(-1), static_cast<uint32_t>(GL_FUNC_ADD));
}

}  // namespace

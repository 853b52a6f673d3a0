/*
 * Checks how the grass resource loads and edits its data, on files written in memory. The loading
 * tests alter a generated field or its bytes, build a resource from it and compare header, blades
 * and cells; for damaged files they also look for the message in the log. The item tests feed a
 * step, and where needed a pad or keyboard trigger, to editItem, then check the header value and
 * in most cases the line that printItem queues.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "debug/cDebugMenuItem.h"
#include "device/Buffer.h"
#include "file/cFileContents.h"
#include "graphics/cResourceGrass.h"
#include "graphics/cTexture.h"
#include "graphics/sPrint.h"
#include "graphics/sTexture.h"
#include "grass/cGrassWriter.h"
#include "input/cPadButton.h"
#include "input/sKeyboard.h"
#include "input/sPad.h"
#include "support/TempDir.h"
#include "system/sLogger.h"
#include "texture/TexturePack.h"

namespace {

using Grass = Vx::cResourceGrass;
using namespace yoha::tools;

// Callers often pass a temporary vector that is gone by the next statement, so the resource must
// hold its own copy of whatever the tests read later. The path turns up in the log messages.
std::unique_ptr<Grass> build(const std::vector<uint8_t>& bytes, const char* path = "Stage/Grass00.grs") {
    return std::make_unique<Grass>(bytes.data(), bytes.size(), path);
}

TEST(ResourceGrass, CellsFollowTheBladesInRowMajorOrderWithTheHeaderValues) {
    GRASS_DESC_T d = makeGrassField(3, 2, 2);
    // Only some fields are changed. The second size component and the lower end of the size range
    // keep the generated values, 60 and 0.7, which shows that each value is read from its own
    // place.
    d.size[0] = 12.5f;
    d.sizeRange[1] = 2.0f;
    d.windCycle = 0.25f;
    d.textureId = 0xABCD1234u;
    d.uvSegment[1] = 4;
    d.geometry = 3;
    d.shadowReceive = 0;
    d.extra[62] = 0x5A;
    const auto grass = build(writeGrass(d));
    const Grass::HEADER_T& h = grass->getHeader();
    EXPECT_EQ(h.mColumns, 3);
    EXPECT_EQ(h.mRows, 2);
    EXPECT_FLOAT_EQ(h.mSize[0], 12.5f);
    EXPECT_FLOAT_EQ(h.mSize[1], 60.0f);
    EXPECT_FLOAT_EQ(h.mSizeRange.mMin, 0.7f);
    EXPECT_FLOAT_EQ(h.mSizeRange.mMax, 2.0f);
    EXPECT_FLOAT_EQ(h.mWindCycle, 0.25f);
    EXPECT_EQ(h.mTextureId, 0xABCD1234u);
    EXPECT_EQ(h.mUvSegment[1], 4);
    EXPECT_EQ(h.mGeometry, 3);
    EXPECT_EQ(h.mShadowReceive, 0);
    EXPECT_EQ(h.mExtra[62], 0x5A);
    EXPECT_EQ(std::memcmp(h.mHead, "GRS0", 4), 0);

    // 3 * 2 cells with 2 blades each.
    ASSERT_EQ(grass->getBlades().size(), 12u);
    for (size_t b = 0; b < 12; ++b) EXPECT_EQ(grass->getBlades()[b], d.blades[b]) << b;
    ASSERT_EQ(grass->getCells().size(), 6u);
    for (size_t c = 0; c < 6; ++c) {
        SCOPED_TRACE(c);
        const Vx::GRASS_CELL_T& cell = grass->getCells()[c];
        EXPECT_EQ(cell.mIndices, d.cells[c].indices);
        // Row-major: cell (row r, column k) is at r * columns + k.
        EXPECT_FLOAT_EQ(cell.mBounds[0], static_cast<float>(c % 3) * 100.0f);
        // Cells are 100 apart. Cell 4 has column 4 % 3 = 1 and row 4 / 3 = 1, so its bounds start
        // at 100, 100.
        EXPECT_FLOAT_EQ(cell.mBounds[1], static_cast<float>(c / 3) * 100.0f);
        EXPECT_EQ(std::memcmp(cell.mExtra, d.cells[c].extra, 8), 0);
    }
    EXPECT_NE(grass->getVertexBuffer(), nullptr);
    EXPECT_EQ(grass->getVertexBuffer()->getByteSize(), 12u * 48u);
}

TEST(ResourceGrass, AGridWithoutCellsOrBladesKeepsTheHeaderOnly) {
    struct Case {
        const char* name;
        GRASS_DESC_T desc;
        size_t cells;
    };
    // Only the grid and its cells are emptied. The 12 blades stay in the description, yet the
    // resource is expected to hold none of them.
    GRASS_DESC_T noColumns = makeGrassField(2, 2, 3);
    noColumns.columns = 0;
    noColumns.cells.clear();
    GRASS_DESC_T noRows = makeGrassField(2, 2, 3);
    noRows.rows = 0;
    noRows.cells.clear();
    const Case cases[] = {
        {"0 columns", noColumns, 0},
        {"0 rows", noRows, 0},
        {"cells without blades", makeGrassField(3, 2, 0), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GRASS_DESC_T desc = c.desc;
        // A value set after generation shows that the header is still read when there is nothing
        // to draw.
        desc.windBending = 3.0f;
        const auto grass = build(writeGrass(desc));
        EXPECT_FLOAT_EQ(grass->getHeader().mWindBending, 3.0f);
        EXPECT_TRUE(grass->getBlades().empty());
        EXPECT_EQ(grass->getVertexBuffer(), nullptr);
        EXPECT_EQ(grass->getCells().size(), c.cells);
        for (const Vx::GRASS_CELL_T& cell : grass->getCells()) EXPECT_TRUE(cell.mIndices.empty());
    }
}

TEST(ResourceGrass, DamagedFilesAreLoggedAndGiveNoBlades) {
    // The log is read back from this directory under the logger's name, so both objects must exist
    // before the first resource is built.
    yoha::test::TempDir dir(true);
    Vx::sLogger logger("GrassTest");
    const std::vector<uint8_t> field = writeGrass(makeGrassField(2, 2, 1));
    // Bytes are dropped from the end, where the last cell lies: 1 byte cuts into its index list,
    // and 3 bytes reach its record.
    const auto cut = [](std::vector<uint8_t> bytes, size_t drop) {
        bytes.resize(bytes.size() - drop);
        return bytes;
    };
    GRASS_DESC_T tooMany = makeGrassField(2, 2, 1);
    // Forty records of 48 bytes from byte 140 would need 2060 bytes, while the file holds four
    // blades.
    tooMany.bladeCount = 40;
    GRASS_DESC_T badIndex = makeGrassField(2, 2, 1);
    // Four blades have the indices 0 to 3, so 4 is the first one out of range.
    badIndex.cells[3].indices[0] = 4;
    std::vector<uint8_t> farOffset = field;
    const uint16_t offset = 60000;
    // The blade offset is the 16-bit value in the last two bytes of the 140-byte header.
    std::memcpy(farOffset.data() + 138, &offset, 2);
    GRASS_DESC_T wide = makeGrassField(2, 2, 1);
    // With 2 rows this claims 120000 cells, though the file has records for 4.
    wide.columns = 60000;
    // 300 * 300 gives 90000 cells, and none of their records are written.
    GRASS_DESC_T emptyGrid = makeGrassField(300, 300, 0);
    emptyGrid.cells.clear();
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint16_t columns;  // the header's value, 0 when it was not taken
        const char* logged;
    } const cases[] = {
        {"shorter than the header", std::vector<uint8_t>(field.begin(), field.begin() + 139), 0,
         "shorter than its header (139 bytes)"},
        {"blade records leave the file", writeGrass(tooMany), 2, "40 blades at 140 leave the file"},
        {"blade offset past the end", farOffset, 2, "4 blades at 60000 leave the file"},
        {"the last index leaves the file", cut(field, 1), 2, "the 1 indices of cell 3 leave the file"},
        {"the last cell record leaves the file", cut(field, 3), 2, "cell 3 of 4 leaves the file"},
        {"an index past the blades", writeGrass(badIndex), 2, "cell 3 names blade 4 of 4"},
        {"more cells than records fit", writeGrass(wide), 60000, "120000 cells leave the file"},
        {"a grid of empty cells past the cap", writeGrass(emptyGrid), 300, "90000 cells leave the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto grass = build(c.bytes, "Stage/Damaged.grs");
        // The header survives every damage except a file too short to hold it. Blades and cells
        // are dropped as a whole, even where the first cells could be read.
        EXPECT_EQ(grass->getHeader().mColumns, c.columns);
        EXPECT_TRUE(grass->getBlades().empty());
        EXPECT_EQ(grass->getVertexBuffer(), nullptr);
        EXPECT_TRUE(grass->getCells().empty());
        // The log grows from case to case under the same path, so each case looks for its own
        // message. The logger is still open, so a line must have reached the file by the time the
        // resource is built.
        const std::string log = yoha::test::TempDir::read(dir / "GrassTest.log");
        EXPECT_NE(log.find(std::string(c.logged) + ": Stage/Damaged.grs"), std::string::npos) << log;
    }
    // The defaults of a file too short to hold a header.
    const auto empty = build({});
    EXPECT_FLOAT_EQ(empty->getHeader().mSize[1], 60.0f);
    EXPECT_FLOAT_EQ(empty->getHeader().mSizeRange.mMax, 1.3f);
    EXPECT_EQ(empty->getHeader().mGeometry, 1);
    EXPECT_EQ(empty->getHeader().mShadowReceive, 1);
    EXPECT_EQ(empty->getHeader().mUvSegment[0], 1);
}

class GrassItems : public ::testing::Test {
protected:
    GrassItems() : mGrass(build(writeGrass(makeGrassField(2, 1, 3)))) {}

    // Ending the frame first drops lines queued by earlier calls. The rest are joined, because one
    // item may be printed in several pieces.
    std::string printed(Vx::cDebugMenuItem& item, bool selected) {
        mPrint.endFrame();
        mGrass->printItem(item, selected, 0xFFFF8080u);
        std::string text;
        for (const Vx::sPrint::COMMAND_T& line : mPrint.getCommands()) text += line.mText;
        return text;
    }

    // The resource is never handed these objects but finds them by itself, so they must exist
    // while an item is edited or printed. Declared before the grass, they also outlive it.
    Vx::sPrint mPrint;
    Vx::sPad mPad;
    Vx::sKeyboard mKeyboard;
    std::unique_ptr<Grass> mGrass;
};

TEST_F(GrassItems, EditsStepTheirValueAndPrintTheirLine) {
    using H = Grass::HEADER_T;
    struct Case {
        const char* name;
        uint32_t id;
        int32_t step;
        // When true, the decide button is pressed during the edit. It moves to the item's second
        // component, and the step applies to that one in the same call: 1 + 2 = 3 for the uv
        // segment.
        bool decide;
        std::function<void(H&)> before;
        std::function<float(const H&)> value;
        float expected;
        const char* text;
    };
    // Limits differ by item. Geometry has the values 0 to 4 and wraps at both ends, while the
    // others stop: a bending of 0.005 less 0.01 becomes 0, and a size range of 0.7 less 100 * 0.01
    // becomes 0.01. Shadow receive toggles whatever the size of the step.
    const Case cases[] = {
        {"geometry 4 up wraps to 0", Grass::ITEM_GEOMETRY, 1, false, [](H& h) { h.mGeometry = 4; },
         [](const H& h) { return h.mGeometry; }, 0, "Geometry    : 0/4 Single\n"},
        {"geometry 0 down wraps to 4", Grass::ITEM_GEOMETRY, -1, false, [](H& h) { h.mGeometry = 0; },
         [](const H& h) { return h.mGeometry; }, 4, "Geometry    : 4/4 Cross4\n"},
        {"uv segment 1 down stays 1", Grass::ITEM_UV_SEGMENT, -1, false, [](H&) {},
         [](const H& h) { return h.mUvSegment[0]; }, 1, "UvSegment   : 1,1\n"},
        {"decide switches to the second uv segment", Grass::ITEM_UV_SEGMENT, 2, true, [](H&) {},
         [](const H& h) { return h.mUvSegment[1]; }, 3, "UvSegment   : 1,3\n"},
        {"wind bending 0.005 down stops at 0", Grass::ITEM_WIND_BENDING, -1, false,
         [](H& h) { h.mWindBending = 0.005f; }, [](const H& h) { return h.mWindBending; }, 0,
         "WindBending : 0.00 [rate]\n"},
        {"wind cycle by 0.01 a step", Grass::ITEM_WIND_CYCLE, 3, false, [](H&) {},
         [](const H& h) { return h.mWindCycle; }, 1.03f, "WindCycle   : 1.03 [rate]\n"},
        {"size adds the step to its first component", Grass::ITEM_SIZE, 5, false, [](H&) {},
         [](const H& h) { return h.mSize[0]; }, 35, "Size          : 35.00,60.00\n"},
        {"decide switches the size component", Grass::ITEM_SIZE, -10, true, [](H&) {},
         [](const H& h) { return h.mSize[1]; }, 50, "Size          : 30.00,50.00\n"},
        {"shadow receive toggles", Grass::ITEM_SHADOW_RECEIVE, -2, false, [](H&) {},
         [](const H& h) { return h.mShadowReceive; }, 0, "Shadow Receive : Off\n"},
        {"size range stops at 0.01", Grass::ITEM_SIZE_RANGE, -100, false, [](H&) {},
         [](const H& h) { return h.mSizeRange.mMin; }, 0.01f, "Size Range  :  0.01~ 1.30\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new resource and a new item for each case keep edited values, and a component chosen
        // by decide, from carrying over.
        mGrass = build(writeGrass(makeGrassField(2, 1, 3)));
        c.before(mGrass->getHeader());
        Vx::cDebugMenuItem item(static_cast<int32_t>(c.id));
        mPad.getMerged().mTrigger = c.decide ? Vx::cPadButton::kOk : 0;
        mGrass->editItem(item, c.step);
        // The trigger is cleared by hand, since no pad update runs here and the next edit would
        // see the button pressed again.
        mPad.getMerged().mTrigger = 0;
        EXPECT_FLOAT_EQ(c.value(mGrass->getHeader()), c.expected);
        EXPECT_EQ(printed(item, false), c.text);
    }
}

TEST_F(GrassItems, SizeRangeDrawsEveryBladeFactorAgainAndTheBufferFollows) {
    Vx::cDebugMenuItem item(static_cast<int32_t>(Grass::ITEM_SIZE_RANGE));
    // A redraw puts a new buffer in place, so comparing with this one tells whether the blades
    // were uploaded again.
    const auto before = mGrass->getVertexBuffer();
    // No step: the range and the blades stand.
    mGrass->editItem(item, 0);
    EXPECT_EQ(mGrass->getVertexBuffer(), before);
    EXPECT_FLOAT_EQ(mGrass->getBladeSize(0), 1.0f);
    // The maximum, selected by decide, up to 2.0; every factor drawn within the range.
    mPad.getMerged().mTrigger = Vx::cPadButton::kOk;
    // 70 steps of 0.01 take the maximum from 1.3 to 2.0.
    mGrass->editItem(item, 70);
    mPad.getMerged().mTrigger = 0;
    EXPECT_FLOAT_EQ(mGrass->getHeader().mSizeRange.mMax, 2.0f);
    bool changed = false;
    for (size_t b = 0; b < mGrass->getBlades().size(); ++b) {
        const float size = mGrass->getBladeSize(b);
        EXPECT_GE(size, 0.7f);
        EXPECT_LE(size, 2.0f);
        // The generated blades start at a factor of 1.0, which also lies within the range, so a
        // single blade that differs is enough.
        changed = changed || size != 1.0f;
    }
    EXPECT_TRUE(changed);
    ASSERT_NE(mGrass->getVertexBuffer(), nullptr);
    EXPECT_NE(mGrass->getVertexBuffer(), before);
    EXPECT_EQ(printed(item, true), "Size Range  :  0.70~ 2.00\n");
}

TEST_F(GrassItems, TheTextureLineAppliesItsNameOnEnter) {
    Vx::sTexture textures;
    tools::TEXTURE_DESC_T desc;
    desc.width = desc.height = 2;
    // 2 * 2 pixels of 4 bytes make the 16 bytes of image data.
    const std::vector<uint8_t> image = tools::packTextureImage(desc, {std::vector<uint8_t>(16, 0x7F)});
    Vx::cFileContents entry(Vx::cPath("Texture/Grass.zktex"), 1, 1, image.size());
    ASSERT_TRUE(entry.createBuffer());
    std::memcpy(entry.getBuffer(), image.data(), image.size());
    auto* texture = new Vx::cTexture(entry);  // registered, owned by the registry

    Vx::cDebugMenuItem item(static_cast<int32_t>(Grass::ITEM_TEXTURE));
    item.mText = "Texture/Grass.zktex";
    // A value set by hand, so that both a kept and a replaced id can be told apart below.
    mGrass->getHeader().mTextureId = 77;
    // Typing without Enter changes nothing.
    mGrass->editItem(item, 0);
    EXPECT_EQ(mGrass->getHeader().mTextureId, 77u);
    // The trigger stays set through the whole loop, so every edit there acts on Enter.
    mKeyboard.getOrCreateKey(Vx::sKeyboard::KEY_ENTER).mTrigger = 1;
    // The cases build on each other. The second expects the id that the first one set, and the
    // third then clears it to 0.
    struct Case {
        const char* name;
        const char* text;
        uint8_t apply;
        uint32_t expected;
    } const cases[] = {
        {"registered, applied", "Texture/Grass.zktex", 1, texture->getId()},
        {"unknown and no such file: kept", "Texture/None.zktex", 1, texture->getId()},
        {"not applied: none", "Texture/Grass.zktex", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        item.mText = c.text;
        item.mApply = c.apply;
        mGrass->editItem(item, 0);
        EXPECT_EQ(mGrass->getHeader().mTextureId, c.expected);
    }
    // The line prints the item's text rather than the texture in use, as the id is 0 by now. Only
    // the selected item shows the hint.
    EXPECT_EQ(printed(item, true), "Texture     : \"Texture/Grass.zktex\"  (Enter to apply)\n");
    EXPECT_EQ(printed(item, false), "Texture     : \"Texture/Grass.zktex\"  \n");
}

}  // namespace

/*
 * Compares the grass vertex buffer, read back from GL, with the blade records byte for byte. It
 * does so once against the file just loaded and once against the records in memory after an edit
 * of the size range.
 */
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cstring>
#include <vector>

#include "../../device/GpuFixture.h"
#include "debug/cDebugMenuItem.h"
#include "device/Buffer.h"
#include "graphics/cResourceGrass.h"
#include "grass/cGrassWriter.h"

namespace {

using Grass = Vx::cResourceGrass;

// Reads the contents back from GL, so the context of the fixture must be current.
std::vector<uint8_t> bufferBytes(const Zarnik::CImmutableBuffer& buffer) {
    std::vector<uint8_t> bytes(buffer.getByteSize());
    glGetNamedBufferSubData(buffer.getBuffer(), 0, static_cast<GLsizeiptr>(bytes.size()), bytes.data());
    return bytes;
}

std::vector<uint8_t> bladeBytes(const Grass& grass) {
    std::vector<uint8_t> bytes;
    for (const auto& blade : grass.getBlades()) bytes.insert(bytes.end(), blade.begin(), blade.end());
    return bytes;
}

class GrassBufferGpu : public yoha::test::GpuFixture {};

// The grass drawing reads the buffer: it holds the blade records, also after Size Range drew
// the blades' size factors again.
TEST_F(GrassBufferGpu, TheVertexBufferHoldsTheBladeRecords) {
    // 3 * 2 cells of 4 blades make 24 records of 48 bytes, which start at byte 140 of the file.
    const std::vector<uint8_t> file = yoha::tools::writeGrass(yoha::tools::makeGrassField(3, 2, 4));
    Grass grass(file.data(), file.size(), "Stage/Grass01.grs");
    ASSERT_NE(grass.getVertexBuffer(), nullptr);
    EXPECT_EQ(bufferBytes(*grass.getVertexBuffer()),
              std::vector<uint8_t>(file.begin() + 140, file.begin() + 140 + 24 * 48));

    Vx::cDebugMenuItem range(static_cast<int32_t>(Grass::ITEM_SIZE_RANGE));
    grass.editItem(range, 5);
    const std::vector<uint8_t> redrawn = bladeBytes(grass);
    // Without this check the last comparison would also pass if the edit had changed nothing.
    EXPECT_NE(std::vector<uint8_t>(file.begin() + 140, file.begin() + 140 + 24 * 48), redrawn);
    EXPECT_EQ(bufferBytes(*grass.getVertexBuffer()), redrawn);
}

}  // namespace

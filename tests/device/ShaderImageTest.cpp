/*
 * Checks the reader of packed shader images on plain bytes, with no device. Good images come from
 * packShaderImage or are laid out by hand in sharedTextImage, and the damage tests then overwrite
 * 64-bit fields or cut the bytes short. The offsets followed here count from the position of their
 * own field: the vertex part from 0x00, the pixel part from 0x10, the entry array from the start
 * of the pixel part. Damaged input must end in a CGraphicsException whose text begins with the
 * failing stage, from readShaderImage and createShader alike.
 */
#include "device/ShaderImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "device/CGraphicsException.h"
#include "graphics/Graphics2dShaders.h"
#include "shader/ShaderPack.h"

namespace {

const char* const kVertex = "#version 450 core\nvoid main() {}\n";
const char* const kGeometry = "#version 450 core\nlayout(points) in;\nvoid main() {}\n";
const char* const kPixel = "#version 450 core\nvoid main() {}\n";

// Stores the low byte first whatever the host's byte order, and needs no alignment: 0x0102 becomes
// 02 01 and six zero bytes. The caller keeps at + 7 inside the image.
void putU64(std::vector<uint8_t>& image, size_t at, uint64_t value) {
    for (int i = 0; i < 8; ++i) image[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// Reverses putU64. It starts at the highest byte, so each shift makes room for the next lower one.
uint64_t getU64(const std::vector<uint8_t>& image, size_t at) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | image[at + static_cast<size_t>(i)];
    return value;
}

TEST(ShaderImage, ReadsTheProgramsTheWriterPacked) {
    const auto image = tools::packShaderImage(kVertex, kGeometry, {kPixel, "#version 450 core\n// 1\n"});
    const Zarnik::SHADER_IMAGE_T programs = Zarnik::readShaderImage(image.data(), image.size());
    EXPECT_EQ(programs.mVertex, kVertex);
    EXPECT_EQ(programs.mGeometry, kGeometry);
    ASSERT_EQ(programs.mPixels.size(), 2u);
    EXPECT_EQ(programs.mPixels[1], "#version 450 core\n// 1\n");

    // The top bit of the entry count is the memory-image flag and does not count.
    auto flagged = tools::packShaderImage(kVertex, "", {kPixel});
    // The stored offset is relative to 0x10, so 0x10 is added to get a position in the image. The
    // entry count lies 8 bytes into the part.
    const size_t pixelPart = 0x10 + getU64(flagged, 0x10);
    putU64(flagged, pixelPart + 8, getU64(flagged, pixelPart + 8) | (1ull << 63));
    const auto read = Zarnik::readShaderImage(flagged.data(), flagged.size());
    EXPECT_TRUE(read.mGeometry.empty());
    EXPECT_EQ(read.mPixels.size(), 1u);
}

TEST(ShaderImage, VariantsPutTheirDefineAfterTheVersionLine) {
    const auto variants = tools::makeVariants("#version 450 core\nvoid main() {}\n", 3);
    ASSERT_EQ(variants.size(), 3u);
    // Numbering starts at 0, so the third variant is 2. GLSL lets only comments and white space
    // stand before the version line, so the define has to come after it.
    EXPECT_EQ(variants[2], "#version 450 core\n#define VARIANT 2\nvoid main() {}\n");
}

TEST(ShaderImage, DamagedImagesThrowWithTheFailingStage) {
    const auto good = tools::packShaderImage(kVertex, kGeometry, {kPixel});
    const size_t vertexPart = getU64(good, 0x00);
    const size_t pixelPart = 0x10 + getU64(good, 0x10);
    const size_t entries = pixelPart + getU64(good, pixelPart);
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* stage;
    };
    const char* vertexText = "ID3D11Device::CreateVertexShader is failed.";
    const char* geometryText = "ID3D11Device::CreateGeometryShader is failed.";
    const char* pixelText = "ID3D11Device::CreatePixelShader is failed.";
    // Each row damages a fresh copy of the good image in one way. The values near the top of the
    // 64-bit range aim at sums that wrap. A pixel offset of ~0 - 4 added to its entry's position
    // lands 5 bytes before that entry, inside the image. 0x0FFFFFFFFFFFFFFF entries of 16 bytes
    // come to 2^64 - 16, which wraps once the array's position is added. Comparing such a sum with
    // the image size would let both through.
    const Case cases[] = {
        {"empty", [](auto& i) { i.clear(); }, vertexText},
        {"header cut short", [](auto& i) { i.resize(12); }, vertexText},
        {"vertex part past the end", [](auto& i) { putU64(i, 0, i.size() + 1); }, vertexText},
        {"vertex part offset wraps", [](auto& i) { putU64(i, 0, ~0ull); }, vertexText},
        {"vertex part without its references", [](auto& i) { putU64(i, 0, i.size() - 8); }, vertexText},
        {"vertex program longer than the image", [&](auto& i) { putU64(i, vertexPart + 8, i.size()); },
         vertexText},
        {"vertex program is compiled bytes",
         [&](auto& i) { std::memcpy(&i[vertexPart + getU64(i, vertexPart)], "DXBC", 4); }, vertexText},
        {"geometry program past the end", [&](auto& i) { putU64(i, vertexPart + 48, i.size()); },
         geometryText},
        {"pixel part past the end", [](auto& i) { putU64(i, 0x10, i.size()); }, pixelText},
        {"entry array past the end", [&](auto& i) { putU64(i, pixelPart, i.size()); }, pixelText},
        {"entry count leaves the image", [&](auto& i) { putU64(i, pixelPart + 8, 0x0FFFFFFFFFFFFFFFull); },
         pixelText},
        {"no pixel program", [&](auto& i) { putU64(i, pixelPart + 8, 0); }, pixelText},
        {"pixel program offset wraps", [&](auto& i) { putU64(i, entries, ~0ull - 4); }, pixelText},
        {"pixel program cut short", [](auto& i) { i.resize(i.size() - 40); }, pixelText},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> image = good;
        c.damage(image);
        try {
            // The empty image goes in as null with size 0, so the reader has to check the size
            // before it touches the pointer.
            Zarnik::readShaderImage(image.empty() ? nullptr : image.data(), image.size());
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const Zarnik::CGraphicsException& e) {
            // A search that may start only at position 0 is a starts-with test, so further detail
            // may follow the stage text.
            EXPECT_EQ(std::string(e.what()).rfind(c.stage, 0), 0u) << c.what << ": " << e.what();
        }
        // createShader refuses before it makes anything, so this needs no device.
        EXPECT_THROW(Zarnik::createShader(image.data(), image.size()), Zarnik::CGraphicsException) << c.what;
    }
}

// A vertex program and `entries` pixel entries that all point at one pixel text of `textBytes`.
std::vector<uint8_t> sharedTextImage(uint64_t entries, size_t textBytes) {
    // Positions for two entries and a 64-byte text: the 33-byte vertex text starts at 96, the
    // pixel part at 132, the entry array at 148 and the shared text at 180, which makes the image
    // 244 bytes long.
    const std::string vertex = kVertex;
    std::string pixel = "#version 450 core\n";
    pixel.resize(textBytes, ' ');
    const size_t vertexPart = 32;
    const size_t vertexText = vertexPart + 64;
    // From 1 to 4 zero bytes follow the text: 33 bytes grow to 36, and a length already divisible
    // by 4 gains a full 4.
    const size_t pixelPart = vertexText + vertex.size() + 4 - vertex.size() % 4;
    const size_t entryArray = pixelPart + 16;
    const size_t text = entryArray + 16 * entries;
    // The zero fill leaves the geometry fields of the vertex part at 0, which reads as no geometry
    // program.
    std::vector<uint8_t> image(text + pixel.size(), 0);
    putU64(image, 0x00, vertexPart);
    putU64(image, vertexPart, vertexText - vertexPart);
    putU64(image, vertexPart + 8, vertex.size());
    std::memcpy(&image[vertexText], vertex.data(), vertex.size());
    putU64(image, 0x10, pixelPart - 0x10);
    putU64(image, pixelPart, entryArray - pixelPart);
    putU64(image, pixelPart + 8, entries);
    for (uint64_t i = 0; i < entries; ++i) {
        const size_t entry = entryArray + 16 * i;
        // The offset counts from the entry itself, so it shrinks by 16 per entry while the target
        // stays the same: 32 and then 16 for two entries.
        putU64(image, entry, text - entry);
        putU64(image, entry + 8, pixel.size());
    }
    std::memcpy(&image[text], pixel.data(), pixel.size());
    return image;
}

TEST(ShaderImage, ProgramsLongerTogetherThanTheImageAreRefused) {
    // 4,096 entries over one 1 MiB text: 4 GiB of programs from a 1.1 MB image.
    const std::vector<uint8_t> shared = sharedTextImage(4096, 1u << 20);
    ASSERT_GT(shared.size(), 1'100'000u);
    try {
        Zarnik::readShaderImage(shared.data(), shared.size());
        ADD_FAILURE() << "no exception";
    } catch (const Zarnik::CGraphicsException& e) {
        EXPECT_EQ(std::string(e.what()).rfind("ID3D11Device::CreatePixelShader is failed.", 0), 0u)
            << e.what();
    }
    // Sharing is no fault while the copies fit in the image's size: two entries over one
    // 64-byte text do (244 bytes), eight do not (546 bytes of programs from 340).
    const std::vector<uint8_t> two = sharedTextImage(2, 64);
    // The copies come to 33 + 2 * 64 = 161 bytes, which is under the image's 244.
    EXPECT_EQ(Zarnik::readShaderImage(two.data(), two.size()).mPixels.size(), 2u);
    const std::vector<uint8_t> eight = sharedTextImage(8, 64);
    EXPECT_THROW(Zarnik::readShaderImage(eight.data(), eight.size()), Zarnik::CGraphicsException);

    // The program's own images still load.
    for (int32_t kind = 2; kind < 15; ++kind) {
        const Vx::graphics2d::IMAGE_T image = Vx::graphics2d::image(kind);
        EXPECT_NO_THROW(Zarnik::readShaderImage(image.data, image.size)) << kind;
    }
    const Vx::graphics2d::IMAGE_T composite = Vx::graphics2d::compositeImage();
    EXPECT_NO_THROW(Zarnik::readShaderImage(composite.data, composite.size));
}

}  // namespace

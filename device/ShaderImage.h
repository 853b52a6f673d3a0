#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zarnik {

class CInputLayoutData;
class CShader;

// The programs of a shader image (.zkshd): little-endian, self-relative offsets, GLSL text
// where the compiled programs stood.
//   0x00 u64 offset of the vertex part (from 0x00), 0x08 u64 its size (not read),
//   0x10 u64 offset of the pixel part (from 0x10), 0x18 u64 its size (not read).
//   Vertex part: four references {u64 offset from the reference, u64 size}: 0 the vertex
//   program, 1 and 2 unused, 3 the geometry program (size 0: none).
//   Pixel part: u64 offset (from the part) of the entry array, u64 entry count; each entry
//   {u64 offset from the entry, u64 size} is pixel variant i.
// The top bit of every u64 count or size is a flag and masked off; program sizes use their
// low 32 bits.
struct SHADER_IMAGE_T {
    std::string mVertex;
    std::string mGeometry;  // empty: no geometry program
    std::vector<std::string> mPixels;
};

// Reads the programs, checking every offset, size and count against the image. Throws
// CGraphicsException with the failing stage's text ("ID3D11Device::CreateVertexShader is
// failed.", "...CreateGeometryShader...", "...CreatePixelShader...") when something leaves
// the image, when there is no pixel program, when a program is not GLSL text (a compiled
// program from elsewhere cannot run here), or when the programs together are longer than
// the image (entries sharing text would otherwise be copied without bound; a debug line
// says so). Nothing is read past the image.
SHADER_IMAGE_T readShaderImage(const void* image, size_t size);

// A shader from an image; the image may be freed afterwards. Without format data the
// layer's 32 vertex formats are used. Damaged images throw before any GPU object is made.
std::shared_ptr<CShader> createShader(const void* image, size_t size,
                                      const CInputLayoutData* formats = nullptr);

}  // namespace Zarnik

#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// A shader image (.zkshd) of GLSL texts: the 32-byte header, the vertex part (four 16-byte
// references, then the vertex program, then the geometry program when there is one), the
// pixel part (entry array offset and count, the entries, then the programs), each program
// aligned to 4 bytes. An empty geometry text leaves the geometry reference empty.
std::vector<uint8_t> packShaderImage(const std::string& vertex, const std::string& geometry,
                                     const std::vector<std::string>& pixels);

// The one text n times, each with "#define VARIANT i" after its "#version" line.
std::vector<std::string> makeVariants(const std::string& pixel, uint32_t count);

}  // namespace tools

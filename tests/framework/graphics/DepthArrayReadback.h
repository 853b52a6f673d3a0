#pragma once
// The depths of one slice of a depth array, read straight from the texture (a slice view
// reads as an array, which the colour copy programs cannot sample).
#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#include "device/RenderTarget.h"

namespace yoha::test {

// Rows from the top, as the targets are drawn (origin at the top left).
inline std::vector<float> readDepthSlice(const Zarnik::CTextureData& array, int slice) {
    const int w = array.getWidth();
    const int h = array.getHeight();
    std::vector<float> depths(static_cast<size_t>(w) * h, -1.0f);
    glGetTextureSubImage(array.getTexture(), 0, 0, 0, slice, w, h, 1, GL_DEPTH_COMPONENT, GL_FLOAT,
                         static_cast<GLsizei>(depths.size() * sizeof(float)), depths.data());
    return depths;
}

}  // namespace yoha::test

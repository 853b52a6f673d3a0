#include "graphics/sTexture.h"

#include "device/RenderTarget.h"
#include "graphics/sRenderer.h"
#include "system/Hash.h"

namespace Vx {

uint32_t sTexture::nameToId(const std::string& name) {
    if (name == "FB") return 1;
    if (name == "RS") return 2;
    if (name == "Depth") return 3;
    if (name.empty()) return 0;
    std::string upper = name;
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return fnv1a32(upper.data(), upper.size());
}

const Zarnik::CViewBase* sTexture::getTextureView(uint32_t id) const {
    sRenderer* renderer = sRenderer::get();
    switch (id) {
        case 0:
            return nullptr;
        case 1:
            return renderer ? renderer->requestCapture() : nullptr;
        case 2:
            return renderer ? renderer->copyScreen() : nullptr;
        case 3:
            return renderer ? renderer->getCapturedDepth().get() : nullptr;
        default:
            return nullptr;
    }
}

}  // namespace Vx

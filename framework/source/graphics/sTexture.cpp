#include "graphics/sTexture.h"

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

const Zarnik::CViewBase* sTexture::getTextureView(uint32_t /*id*/) const {
    return nullptr;
}

}  // namespace Vx

/*
 * Links a texture and its owning resource by mutual pointers, and cuts the link before deleting
 * the texture.
 */
#include "file/cResourceTexture.h"

#include "graphics/cTexture.h"

namespace Vx {

cResourceTexture::cResourceTexture(cTexture* texture) : mpTexture(texture) {
    if (mpTexture) mpTexture->mpOwner = this;
}

cResourceTexture::~cResourceTexture() {
    if (mpTexture) {
        mpTexture->mpOwner = nullptr;
        delete mpTexture;
    }
}

}  // namespace Vx

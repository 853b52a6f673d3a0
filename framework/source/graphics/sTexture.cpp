/*
 * Maps texture ids to live textures and answers view lookups from that map or from the renderer.
 * Ids come from nameToId: 0 to 3 are reserved and not looked up in the map, the rest are name
 * hashes. Map changes and lookups take the singleton's lock, while the system texture slots are
 * atomics, which unregisterTexture empties when their texture leaves.
 */
#include "graphics/sTexture.h"

#include "device/FileTexture.h"
#include "graphics/cTexture.h"
#include "graphics/sRenderer.h"
#include "system/Hash.h"

namespace Vx {

namespace {
const char* const kKindNames[sTexture::kKindCount] = {"Unknown",   "Diffuse", "Specular", "Normal", "FrsRgh",
                                                      "EnvSphere", "EnvCube", "Toon",     "Mask"};
}  // namespace

sTexture::sTexture() {
    for (uint32_t kind = 1; kind < kKindCount; ++kind) mSuffixes[kind] = std::string("_") + kKindNames[kind];
}

sTexture::~sTexture() {
    while (true) {
        cTexture* texture = nullptr;
        {
            // The lock ends with this block, before the delete, because the deletion comes back
            // through unregisterTexture, which takes the lock itself.
            cScopedLock lock(this);
            if (mRegistry.empty()) break;
            texture = mRegistry.begin()->second;
        }
        const size_t before = getRegisteredCount();
        delete texture;
        // A texture whose entry was taken over by another one cannot remove that entry.
        if (getRegisteredCount() == before) {
            cScopedLock lock(this);
            // Searched by pointer, which reads nothing from the deleted texture. Left in the map,
            // the entry could be picked by the next round and deleted twice.
            for (auto it = mRegistry.begin(); it != mRegistry.end(); ++it) {
                if (it->second == texture) {
                    mRegistry.erase(it);
                    break;
                }
            }
        }
    }
}

uint32_t sTexture::nameToId(const std::string& name) {
    // Compared before upper-casing, so "FB" is 1 while "fb" is hashed; "body" and "BODY" share one
    // id.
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

cTexture* sTexture::findTexture(uint32_t id) const {
    if (id < 4) return nullptr;
    cScopedLock lock(this);
    const auto found = mRegistry.find(id);
    return found == mRegistry.end() ? nullptr : found->second;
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
        default: {
            cScopedLock lock(this);
            const auto found = mRegistry.find(id);
            return found == mRegistry.end() ? nullptr : found->second->getView().get();
        }
    }
}

void sTexture::registerTexture(cTexture* texture) {
    if (!texture) return;
    cScopedLock lock(this);
    mRegistry[texture->getId()] = texture;
    mTotalBytes += texture->getFileSize();
}

void sTexture::unregisterTexture(const cTexture* texture) {
    if (!texture) return;
    cScopedLock lock(this);
    mRegistry.erase(texture->getId());
    mTotalBytes -= texture->getFileSize();
    for (std::atomic<cTexture*>& system : mSystemTextures) {
        // Set anew for each slot, because a failed exchange overwrites it with the slot's value. A
        // slot that holds another texture keeps it.
        cTexture* expected = const_cast<cTexture*>(texture);
        system.compare_exchange_strong(expected, nullptr);
    }
}

size_t sTexture::getRegisteredCount() const {
    cScopedLock lock(this);
    return mRegistry.size();
}

}  // namespace Vx

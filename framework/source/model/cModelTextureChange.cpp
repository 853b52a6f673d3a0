/*
 * Replaces textures directly in a live model's material lists and can put the remembered ones
 * back. The factory turns material names into indices, and the constructor records the slots that
 * restoring will write. Variants are then filled one texture at a time, and both changing and
 * restoring go through the same bounds-checked write. The model and the textures are held as raw
 * pointers, so they must stay alive while this object is used.
 */
#include "model/cModelTextureChange.h"

#include <algorithm>

#include "graphics/cTexture.h"
#include "graphics/sTexture.h"
#include "model/cModel.h"
#include "system/sLogger.h"

namespace Vx {

cModelTextureChange* cModel::createTextureChange(const char* const* names, uint32_t count,
                                                 const uint8_t kinds[3]) {
    std::vector<uint8_t> found;
    for (uint32_t n = 0; n < count; ++n) {
        const char* name = names && names[n] ? names[n] : "";
        // The materials' own names, in material order; the first of equal names wins.
        const auto it = std::find_if(mMaterials.begin(), mMaterials.end(),
                                     [name](const MATERIAL_SB_T& m) { return m.mName.view() == name; });
        const size_t index = static_cast<size_t>(it - mMaterials.begin());
        // Indices are stored in a byte, so a match at position 256 or later is treated like a
        // missing name. A bad name is logged and skipped, and the rest still count.
        if (it == mMaterials.end() || index > 255) {
            VX_WARNING("cModelTextureChange: Material Not Found (%s, %s)", mPathText.c_str(), name);
            continue;
        }
        found.push_back(static_cast<uint8_t>(index));
    }
    // Null means that no name gave a usable material; otherwise the caller owns the new object.
    if (found.empty()) return nullptr;
    return new cModelTextureChange(this, found, kinds, 3);
}

cModelTextureChange::cModelTextureChange(cModel* model, const std::vector<uint8_t>& materials,
                                         const uint8_t* kinds, uint64_t kindCount)
    : mpModel(model) {
    for (uint8_t material : materials) {
        ENTRY_T entry;
        entry.mMaterial = material;
        if (entry.mMaterial < mpModel->mMaterials.size()) {
            const std::vector<cTexture*>& list = mpModel->mMaterials[entry.mMaterial].mTextures;
            for (uint64_t k = 0; k < kindCount; ++k) {
                const uint8_t slot = findKind(entry.mMaterial, kinds[k]);
                // The texture in place at this moment is what restore() writes back, so
                // construction must come before any change to the material.
                if (slot != 255) entry.mSlots.push_back({slot, list[slot]});
            }
        }
        mMaterials.push_back(std::move(entry));
    }
}

uint8_t cModelTextureChange::findKind(uint8_t material, uint8_t kind) const {
    if (material >= mpModel->mMaterials.size()) return 255;
    const std::vector<cTexture*>& list = mpModel->mMaterials[material].mTextures;
    // 255 is the mark for "not found", so the search ends at position 254, the last one a slot
    // byte can name.
    for (size_t k = 0; k < list.size() && k < 255; ++k) {
        if (list[k] && list[k]->getKind() == kind) return static_cast<uint8_t>(k);
    }
    return 255;
}

void cModelTextureChange::write(uint8_t material, const SLOT_T& slot) {
    // Checked at every write, because the model's lists may have another length than when the slot
    // was recorded.
    if (slot.mSlot == 255 || !slot.mpTexture || material >= mpModel->mMaterials.size()) return;
    std::vector<cTexture*>& list = mpModel->mMaterials[material].mTextures;
    if (slot.mSlot < list.size()) list[slot.mSlot] = slot.mpTexture;
}

void cModelTextureChange::addTexture(int32_t variant, uint32_t textureId) {
    // Indexing creates the variant even when the texture is missing, so change() then accepts the
    // id though it may write nothing.
    std::vector<ENTRY_T>& entries = mVariants[variant];
    sTexture* registry = sTexture::get();
    cTexture* texture = registry ? registry->findTexture(textureId) : nullptr;
    for (const ENTRY_T& changed : mMaterials) {
        auto it = std::find_if(entries.begin(), entries.end(),
                               [&](const ENTRY_T& e) { return e.mMaterial == changed.mMaterial; });
        if (it == entries.end()) {
            entries.push_back(ENTRY_T{changed.mMaterial, {}});
            // push_back may move the array, so the iterator is taken again.
            it = entries.end() - 1;
        }
        if (!texture) continue;
        // This searches the model's current list. A variant already in place does not upset it,
        // since each replacement has the kind of the texture it displaced.
        const uint8_t slot = findKind(changed.mMaterial, texture->getKind());
        if (slot == 255) continue;
        auto pair = std::find_if(it->mSlots.begin(), it->mSlots.end(), [slot](const SLOT_T& s) { return s.mSlot == slot; });
        if (pair == it->mSlots.end()) {
            it->mSlots.push_back({slot, texture});
        } else {
            // The last texture registered for a slot wins.
            pair->mpTexture = texture;
        }
    }
}

bool cModelTextureChange::change(int32_t variant) {
    const auto found = mVariants.find(variant);
    if (found == mVariants.end()) return false;
    mCurrentVariant = variant;
    for (const ENTRY_T& changed : mMaterials) {
        const auto it = std::find_if(found->second.begin(), found->second.end(),
                                     [&](const ENTRY_T& e) { return e.mMaterial == changed.mMaterial; });
        if (it == found->second.end()) continue;
        for (const SLOT_T& slot : it->mSlots) write(changed.mMaterial, slot);
    }
    return true;
}

void cModelTextureChange::restore() {
    for (const ENTRY_T& changed : mMaterials) {
        for (const SLOT_T& slot : changed.mSlots) write(changed.mMaterial, slot);
    }
    mCurrentVariant = -1;
}

}  // namespace Vx

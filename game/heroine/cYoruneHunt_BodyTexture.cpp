/*
 * Swaps the textures of two material groups to match a body item. create has to run first, because
 * apply skips a change that was not made.
 */
#include "heroine/cYoruneHunt_BodyTexture.h"

#include "graphics/sTexture.h"
#include "items/iEquipDatabase.h"
#include "model/cModel.h"
#include "model/cModelTextureChange.h"

namespace {

const char* const kGarmentMaterials[] = {"Yrn_Body_Kimono_Mat", "Yrn_Body_Hakama_Mat",
                                         "Yrn_Body_Yukigutsu_Mat", "Yrn_Body_Suzu_Mat"};
const char* const kSashMaterials[] = {"Yrn_Nuki_Mat", "Yrn_Nuki_Himo_Mat"};
// Diffuse, specular and the fresnel-roughness map: three slots per material.
constexpr uint8_t kTextureKinds[3] = {1, 4, 2};

}  // namespace

cYoruneHunt_BodyTexture::cYoruneHunt_BodyTexture() = default;
// Defined here because deleting the held changes needs the full cModelTextureChange type, which
// the header only forward-declares.
cYoruneHunt_BodyTexture::~cYoruneHunt_BodyTexture() = default;

void cYoruneHunt_BodyTexture::create(Vx::cModel& model) {
    mChanges[0].reset(model.createTextureChange(kGarmentMaterials, 4, kTextureKinds));
    mChanges[1].reset(model.createTextureChange(kSashMaterials, 2, kTextureKinds));
}

void cYoruneHunt_BodyTexture::apply(const iDatabase* entry) {
    const auto* armor = dynamic_cast<const cArmorDatabase*>(entry);
    // The cast yields null for a null entry or another item type, and the short-circuit then keeps
    // armor from being dereferenced.
    const bool own = !armor || armor->mCode == kOwnTexturesCode || !armor->mpBodyTextures;
    for (uint32_t i = 0; i < kChangeCount; ++i) {
        Vx::cModelTextureChange* change = mChanges[i].get();
        if (!change) continue;
        // Restoring comes before the own-textures check, so switching back to that item also
        // removes the previous outfit.
        change->restore();
        if (own) continue;
        // Names 1-3 of the item's list go to the garments, 4-6 to the sash.
        for (const std::string& name : armor->mpBodyTextures->mPaths[i])
            change->addTexture(0, Vx::sTexture::nameToId(name));
        change->change(0);
    }
}

#pragma once
#include <cstdint>

namespace Vx {

class cAnimation;
class cModel;
class cPartsAnimation;

// Every model instance in existence, so that an address handed in from outside (a script's
// handle) is followed only when it names a live model or a part a live model owns: its
// animation player, a player or layer of its parts animations, a material record or a
// transform offset. The model registers itself when made and leaves when deleted; any thread.
namespace modelRegistry {

void add(const cModel* model);
void remove(const cModel* model);

cModel* findModel(uint64_t address);
// The player (main, or either of a parts layer's two) of a live model.
cAnimation* findAnimation(uint64_t address);
cPartsAnimation* findPartsAnimation(uint64_t address);
// A material record (cModel::MATERIAL_SB_T) of a live model, as the record's address.
void* findMaterial(uint64_t address);
// A transform offset (cModel::TRANSFORM_OFFSET_T) a live model holds now.
void* findTransformOffset(uint64_t address);

}  // namespace modelRegistry
}  // namespace Vx

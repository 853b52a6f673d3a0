#include "combat/tCatchableObject.h"

#include "file/cResourceCsvNaturalResource.h"
#include "state/cNaturalResource.h"

tCatchableObject::tCatchableObject(const cNaturalResource& resource)
    : mKind(resource.mpRow ? resource.mpRow->mNameHash : 0),
      mPlace(resource.mpZone ? resource.mpZone->mBgNameHash : 0),
      mHandle(resource.mHandle),
      mPosition(resource.mPosition) {}

#include "combat/cResourceAttack.h"

#include "file/cFileContents.h"
#include "file/cPath.h"

cResourceAttack::cResourceAttack(const uint8_t* data, size_t size, const Vx::cPath& path)
    : mPath(path.getFullPath()), mBytes(data, data ? data + size : data) {}

void cFileReadCbAttack::build(Vx::cFileContents& entry) const {
    entry.setResource(
        new cResourceAttack(entry.getBuffer(), static_cast<size_t>(entry.getSize()), entry.getPath()));
    entry.releaseBuffer();
}

#include "combat/cResourceShot.h"

#include "file/cFileContents.h"
#include "file/cPath.h"

cResourceShot::cResourceShot(const uint8_t* data, size_t size, const Vx::cPath& path)
    : mPath(path.getFullPath()), mBytes(data, data ? data + size : data) {}

void cFileReadCbShot::build(Vx::cFileContents& entry) const {
    entry.setResource(
        new cResourceShot(entry.getBuffer(), static_cast<size_t>(entry.getSize()), entry.getPath()));
    entry.releaseBuffer();
}

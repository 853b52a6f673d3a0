#include "stage/cResourceCsvBgScene.h"

#include <algorithm>

cResourceCsvBgScene::cResourceCsvBgScene(const char* text, uint32_t size, const Vx::cPath& path)
    : Vx::cResourceCsv(text, size, path), mBytes(text, text ? text + size : text) {}

void cFileReadCbCsvBgScene::build(Vx::cFileContents& entry) const {
    const uint64_t size = std::min<uint64_t>(entry.getSize(), UINT32_MAX);
    entry.setResource(new cResourceCsvBgScene(reinterpret_cast<const char*>(entry.getBuffer()),
                                              static_cast<uint32_t>(size), entry.getPath()));
    entry.releaseBuffer();
}

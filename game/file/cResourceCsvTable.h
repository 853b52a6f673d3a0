#pragma once
#include <algorithm>
#include <cstdint>

#include "file/cFileContents.h"
#include "file/cFileReadCb.h"

// The build shared by the game's CSV table callbacks: the table is constructed from the
// entry's bytes and path, analysed by its initialize, stored in the entry, and the raw
// buffer is released.
template <class T>
void buildCsvTable(Vx::cFileContents& entry) {
    // Tables are far below 4 GiB; a larger file is read as far as 32 bits reach.
    const uint64_t size = std::min<uint64_t>(entry.getSize(), UINT32_MAX);
    auto* table =
        new T(reinterpret_cast<const char*>(entry.getBuffer()), static_cast<uint32_t>(size), entry.getPath());
    table->initialize();
    entry.setResource(table);
    entry.releaseBuffer();
}

// A CSV table callback for one kind, building T.
template <class T, uint32_t Kind>
class cFileReadCbCsvTable : public Vx::cFileReadCbCsv {
public:
    static constexpr uint32_t kKind = Kind;
    bool accepts(uint32_t kind) const override { return kind == kKind; }
    void build(Vx::cFileContents& entry) const override { buildCsvTable<T>(entry); }
};

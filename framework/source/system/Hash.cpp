/*
 * Turns names and paths into 32-bit keys through the header's two folds, the table-driven one
 * seeded with the length and FNV-1.
 */
#include "system/Hash.h"

#include <cstring>

namespace Vx {

static_assert(detail::kHashTable[1] == 0x04C11DB7u && detail::kHashTable[255] == 0xB1F740B4u);

uint32_t hashString(std::string text) {
    return detail::hashBytes(text.data(), text.size());
}

uint32_t hashPath(std::string_view path) {
    return detail::fnv1Bytes(path.data(), path.size());
}

uint32_t fnv1a32(const void* data, size_t size) {
    if (!data) return 0;
    return detail::fnv1Bytes(static_cast<const char*>(data), size);
}

uint32_t hashNameFnv(const char* text) {
    if (!text) return 0;
    const char* dot = std::strrchr(text, '.');
    // "a.b.c" hashes "a.b"; ".x" hashes no bytes and gives the offset basis.
    const size_t size = dot ? static_cast<size_t>(dot - text) : std::strlen(text);
    return detail::fnv1Bytes(text, size);
}

}  // namespace Vx

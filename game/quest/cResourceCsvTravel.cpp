#include "quest/cResourceCsvTravel.h"

#include "file/cPath.h"

cResourceCsvTravel::cResourceCsvTravel(const char* text, uint32_t size, const Vx::cPath& path)
    : Vx::cResourceCsv(text, size, path), mName(path.getNameWithoutExt()), mNameHash(Vx::hashString(mName)) {}

void cResourceCsvTravel::initialize() {
    // The rows stay: the travel builds its tickets from them.
}

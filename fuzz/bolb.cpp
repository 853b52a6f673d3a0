// Layer-belt point files: the bytes as a belt file, every belt looked up by its id.
#include <cstddef>
#include <cstdint>

#include "file/cResourceBolbPoint.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const cResourceBolbPoint resource(data, size);
    size_t sum = resource.isLoaded();
    for (const cResourceBolbPoint::BELT_T& belt : resource.getBelts()) {
        const cResourceBolbPoint::BELT_T* found = resource.findBelt(belt.mId);
        sum += found->mVertices.size() + found->mIndices.size();
        for (const uint16_t index : belt.mIndices) sum += index;
    }
    volatile auto sink = sum;  // keep the reads
    (void)sink;
    return 0;
}

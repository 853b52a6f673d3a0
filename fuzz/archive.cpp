// Archives (.arc): the reader's inspect path over the whole image, then the same bytes as a
// file of the data root read through the file manager, so that regist unpacks them and the
// loader and dearchive threads hand the members over and build them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "file/cResourceArchive.h"
#include "file/sFile.h"
#include "support/FuzzSupport.h"

namespace {

constexpr const char* kPath = "Arc/input.arc";

Vx::sFile* gFile = nullptr;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yoha::fuzz::enterTempFolder();
    // Two loaders and two dearchive workers, so members are handed between threads.
    if (!gFile) gFile = new Vx::sFile(2);

    std::vector<Vx::cResourceArchive::MEMBER_INFO_T> members;
    std::string message;
    Vx::cResourceArchive::inspect(data, size, members, &message);

    yoha::fuzz::writeDataFile(kPath, data, size);
    const int32_t handle = gFile->read(Vx::cPath(kPath));
    gFile->waitIdle();
    if (handle >= 0) gFile->release(handle);
    // Releasing the archive releases its members. Anything still registered (a member that
    // names the archive itself keeps it alive) goes with the manager, so the next input
    // starts from an empty registry.
    if (gFile->getEntryCount() != 0) {
        delete gFile;
        gFile = nullptr;
    }
    return 0;
}

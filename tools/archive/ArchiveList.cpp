/*
 * Reads an archive file into memory, has it inspected, and prints the members found before
 * reporting whether the archive as a whole was accepted.
 */
#include "ArchiveList.h"

#include <cstdio>
#include <string>
#include <vector>

#include "device/CFileException.h"
#include "device/Files.h"
#include "file/cResourceArchive.h"

int listArchive(const char* path) {
    if (!path || !*path) {
        std::fprintf(stderr, "yoha-arc: list needs an archive file\n");
        return 1;
    }
    std::vector<uint8_t> bytes;
    try {
        Zarnik::readFile(path, bytes);
    } catch (const Zarnik::CFileException&) {
        std::fprintf(stderr, "yoha-arc: %s: cannot read the file\n", path);
        return 1;
    }
    std::vector<Vx::cResourceArchive::MEMBER_INFO_T> members;
    std::string message;
    // A false result can still come with members, so the verdict is kept and acted on only after
    // the listing.
    const bool whole = Vx::cResourceArchive::inspect(bytes.data(), bytes.size(), members, &message);
    for (const Vx::cResourceArchive::MEMBER_INFO_T& member : members) {
        std::printf("%s\t%u\t%u\n", member.mName.c_str(), member.mSize, static_cast<unsigned>(member.mPass));
    }
    if (!whole) {
        std::fprintf(stderr, "yoha-arc: %s: refused\n%s\n", path, message.c_str());
        return 1;
    }
    return 0;
}

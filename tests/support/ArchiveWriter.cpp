/*
 * Builds a resource archive in memory as a header, a directory of fixed-size entries and one
 * shared data area. Each member is appended to the data area while its entry is filled in; the
 * header follows once the totals are known. Scrambling works on each member's bytes, and
 * compression then packs the whole area.
 */
#include "support/ArchiveWriter.h"

#include <lz4.h>

#include <cstring>
#include <stdexcept>

namespace yoha::test {

// Overwrites in place, in the machine's byte order. The string is not grown, so all four bytes
// from that position must already exist.
void putU32(std::string& bytes, size_t at, uint32_t value) {
    std::memcpy(bytes.data() + at, &value, sizeof(value));
}

std::string writeArchive(const std::vector<ArchiveMember>& members, const ArchiveOptions& options) {
    using Vx::cResourceArchive;
    std::string data;
    std::vector<cResourceArchive::ENTRY_T> directory;
    for (const ArchiveMember& member : members) {
        cResourceArchive::ENTRY_T entry{};
        // A name of exactly the field's size is refused too, so the zeroed entry keeps at least
        // one terminating zero.
        if (member.mName.size() >= sizeof(entry.mName)) throw std::invalid_argument("member name too long");
        std::memcpy(entry.mName, member.mName.data(), member.mName.size());
        // Offsets count from the start of the unpacked data area, not of the file: members of 3
        // and 5 bytes get offsets 0 and 3.
        entry.mOffset = static_cast<uint32_t>(data.size());
        entry.mSize = static_cast<uint32_t>(member.mBytes.size());
        entry.mFlags = member.mPass ? cResourceArchive::ENTRY_FLAG_PASS1 : 0;
        directory.push_back(entry);
        std::string bytes = member.mBytes;
        if (options.mbScramble) {
            // XOR with the same byte undoes itself. As packing comes later, a reader must unpack
            // first and then unscramble.
            for (char& c : bytes) c = static_cast<char>(c ^ options.mScrambleByte);
        }
        data += bytes;
    }

    cResourceArchive::HEAD_T head{};
    std::memcpy(head.mMagic, cResourceArchive::kMagic, sizeof(head.mMagic));
    head.mVersion = options.mVersion;
    head.mFlags = static_cast<uint16_t>((options.mbScramble ? cResourceArchive::FLAG_SCRAMBLE : 0) |
                                        (options.mbLz4 ? cResourceArchive::FLAG_LZ4 : 0));
    head.mCount = static_cast<uint32_t>(members.size());
    // Taken before compression replaces the data: for members of 3 and 5 bytes it stays 8,
    // whatever the packed size.
    head.mUnpackSize = static_cast<uint32_t>(data.size());

    if (options.mbLz4) {
        // LZ4_compressBound gives the worst-case size, so data that does not shrink still fits.
        std::string packed(static_cast<size_t>(LZ4_compressBound(static_cast<int>(data.size()))), '\0');
        const int size = LZ4_compress_default(data.data(), packed.data(), static_cast<int>(data.size()),
                                              static_cast<int>(packed.size()));
        if (size <= 0) throw std::runtime_error("LZ4 compression failed");
        packed.resize(static_cast<size_t>(size));
        data = packed;
    }

    // The structures are copied as raw memory, so their layout in cResourceArchive is the file
    // layout.
    std::string out(reinterpret_cast<const char*>(&head), sizeof(head));
    out.append(reinterpret_cast<const char*>(directory.data()), directory.size() * sizeof(directory[0]));
    out += data;
    return out;
}

}  // namespace yoha::test

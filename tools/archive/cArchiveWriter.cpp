/*
 * Turns named byte buffers into one archive image: a 16-byte header, one 112-byte directory entry
 * per member, then the data area. Adding runs in two steps: `admit` normalises the name and makes
 * every check without changing the writer, then `append` stores the member. `mNames` mirrors the
 * names in `mMembers` and `mDataSize` is the sum of their sizes; the later checks and the header
 * rely on both staying in step. `build` only reads this state, so it can be called repeatedly and
 * between additions.
 */
#include "archive/cArchiveWriter.h"

#include <lz4.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace yoha::tools {

namespace {

// Low byte first whatever the host's byte order: 0x1234 is stored as 34 12.
void putU16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void putU32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Control bytes (a NUL above all) would cut or garble the one-line message.
std::string quoted(std::string_view name) {
    // A name holding a, NUL, b is shown as "a\x00b". Bytes from 0x80 up pass through unchanged, so
    // UTF-8 names stay readable.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text = "\"";
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            text += "\\x";
            text += kHex[byte >> 4];
            text += kHex[byte & 0xF];
        } else {
            text += c;
        }
    }
    return text + "\"";
}

}  // namespace

std::string normaliseArchiveName(std::string_view name) {
    const std::string shown = quoted(name);
    // The directory stores names NUL-terminated, so an embedded NUL would cut the stored name
    // short.
    if (name.find('\0') != std::string_view::npos) {
        throw ToolError("archive member " + shown + ": the name holds a NUL byte");
    }
    // The parts are views into the caller's name, joined only at the end. For `a\.\b/../c.png` the
    // list goes a; a, b; a; a, c.png, and the result is `a/c.png`.
    std::vector<std::string_view> parts;
    size_t start = 0;
    // With `<=` an empty name or a trailing separator still gives one last, empty part, which is
    // dropped below; `start` then passes the end and the loop stops.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view part = name.substr(start, end - start);
        if (part == "..") {
            if (parts.empty()) {
                throw ToolError("archive member " + shown + ": the name climbs above the data root");
            }
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    // A trailing separator names a folder; a member is a file.
    const bool namesFolder = !name.empty() && (name.back() == '/' || name.back() == '\\');
    // Also catches names that cancel out, such as `a/..`.
    if (parts.empty() || namesFolder) {
        throw ToolError("archive member " + shown + ": the name does not name a file");
    }
    std::string result;
    for (const std::string_view part : parts) {
        if (!result.empty()) result += '/';
        result += part;
    }
    // Measured after normalising, so a long spelling that shrinks enough is accepted. `build`
    // copies the name into its field without a check of its own and depends on this limit.
    if (result.size() > kArchiveMaxNameLength) {
        throw ToolError("archive member " + quoted(result) + ": the name is " +
                        std::to_string(result.size()) + " bytes long, at most " +
                        std::to_string(kArchiveMaxNameLength) + " fit");
    }
    return result;
}

std::string cArchiveWriter::admit(std::string_view name, size_t size, uint32_t pass) const {
    std::string normalised = normaliseArchiveName(name);
    const std::string shown = quoted(normalised);
    if (pass > 1) {
        throw ToolError("archive member " + shown + ": pass " + std::to_string(pass) + " is not 0 or 1");
    }
    // Compared in normalised form, so `a\b` clashes with `a/b`; letter case still tells names
    // apart.
    if (mNames.contains(normalised)) {
        throw ToolError("archive member " + shown + ": the name is already in the archive");
    }
    if (mMembers.size() >= std::numeric_limits<uint32_t>::max()) {
        throw ToolError("archive member " + shown + ": too many members for the archive's count field");
    }
    // Offsets and sizes are u32, and the LZ4 block takes at most LZ4_MAX_INPUT_SIZE bytes.
    const uint64_t limit = mOptions.lz4 ? uint64_t{LZ4_MAX_INPUT_SIZE} : std::numeric_limits<uint32_t>::max();
    // Subtracting keeps the test from overflowing, and `mDataSize` cannot exceed the limit because
    // each earlier member passed the same test. Without LZ4, when 4294967290 bytes are held, 5
    // more fit and 6 are refused.
    if (size > limit - mDataSize) {
        throw ToolError("archive member " + shown + ": " + std::to_string(size) +
                        " bytes do not fit; the data area holds at most " + std::to_string(limit) + " bytes" +
                        (mOptions.lz4 ? " with LZ4" : "") + " and already holds " +
                        std::to_string(mDataSize));
    }
    return normalised;
}

void cArchiveWriter::append(std::string name, std::vector<uint8_t> bytes, uint32_t pass) {
    // Read before the move below empties the vector.
    const size_t size = bytes.size();
    mMembers.push_back({std::move(name), std::move(bytes), pass});
    try {
        mNames.insert(mMembers.back().name);
    } catch (...) {
        // Takes the member back when the name set cannot grow, so both containers still agree; the
        // size is only added once nothing can throw any more.
        mMembers.pop_back();
        throw;
    }
    mDataSize += size;
}

void cArchiveWriter::add(std::string_view name, std::span<const uint8_t> bytes, uint32_t pass) {
    std::string normalised = admit(name, bytes.size(), pass);
    append(std::move(normalised), std::vector<uint8_t>(bytes.begin(), bytes.end()), pass);
}

void cArchiveWriter::add(std::string_view name, std::string_view bytes, uint32_t pass) {
    add(name, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), pass);
}

void cArchiveWriter::add(std::string_view name, std::vector<uint8_t>&& bytes, uint32_t pass) {
    // The caller's buffer is moved from only after `admit` accepts, so a refused member leaves it
    // intact.
    std::string normalised = admit(name, bytes.size(), pass);
    append(std::move(normalised), std::move(bytes), pass);
}

std::vector<uint8_t> cArchiveWriter::build() const {
    // Two members put the start of the data area at 16 + 2 * 112 = 240.
    const size_t directoryEnd = kArchiveHeadSize + kArchiveEntrySize * mMembers.size();
    std::vector<uint8_t> archive(directoryEnd, 0);

    uint8_t* head = archive.data();
    std::memcpy(head, kArchiveMagic, sizeof kArchiveMagic);
    putU16(head + kArchiveHeadVersionAt, kArchiveVersion);
    putU16(head + kArchiveHeadFlagsAt, static_cast<uint16_t>((mOptions.scramble ? kArchiveFlagScrambled : 0) |
                                                             (mOptions.lz4 ? kArchiveFlagLz4 : 0)));
    putU32(head + kArchiveHeadCountAt, static_cast<uint32_t>(mMembers.size()));
    putU32(head + kArchiveHeadUnpackedAt, static_cast<uint32_t>(mDataSize));

    std::vector<uint8_t> data;
    data.reserve(mDataSize);
    for (size_t i = 0; i < mMembers.size(); ++i) {
        const ArchiveMember& member = mMembers[i];
        uint8_t* entry = archive.data() + kArchiveHeadSize + kArchiveEntrySize * i;
        std::memcpy(entry, member.name.data(), member.name.size());  // the rest stays 0: the NUL
        // Offsets count from the start of the unpacked data area, not of the file: members of 5
        // and 3 bytes get offsets 0 and 5. The limit in `admit` keeps these casts from losing
        // bits.
        putU32(entry + kArchiveEntryOffsetAt, static_cast<uint32_t>(data.size()));
        putU32(entry + kArchiveEntrySizeAt, static_cast<uint32_t>(member.bytes.size()));
        putU32(entry + kArchiveEntryFlagsAt, member.pass == 1 ? kArchiveEntryFlagSecondPass : 0);

        const size_t at = data.size();
        data.insert(data.end(), member.bytes.begin(), member.bytes.end());
        // Scrambling comes before compression, so a reader has to unpack first and XOR afterwards.
        // Only the bytes just appended are touched; a second XOR would restore the earlier ones.
        if (mOptions.scramble) {
            std::for_each(data.begin() + static_cast<std::ptrdiff_t>(at), data.end(),
                          [](uint8_t& b) { b ^= kArchiveScrambleByte; });
        }
    }

    if (!mOptions.lz4) {
        archive.insert(archive.end(), data.begin(), data.end());
        return archive;
    }
    // Fits an int because `admit` held the total to LZ4_MAX_INPUT_SIZE.
    const int dataSize = static_cast<int>(data.size());
    const int bound = LZ4_compressBound(dataSize);
    // Room for the worst case, trimmed to the packed size below. The resize may move the buffer,
    // so `head` must not be used after it.
    archive.resize(directoryEnd + static_cast<size_t>(bound));
    // An empty data area still becomes a valid (one-byte) block; LZ4 wants a real pointer.
    const uint8_t none = 0;
    const uint8_t* source = data.empty() ? &none : data.data();
    const int packed =
        LZ4_compress_default(reinterpret_cast<const char*>(source),
                             reinterpret_cast<char*>(archive.data() + directoryEnd), dataSize, bound);
    if (packed <= 0) {
        throw ToolError("LZ4 compression of the " + std::to_string(data.size()) + "-byte data area failed");
    }
    archive.resize(directoryEnd + static_cast<size_t>(packed));
    return archive;
}

}  // namespace yoha::tools

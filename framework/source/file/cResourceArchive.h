#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "file/iResource.h"

namespace Vx {

class cFileContents;

// An archive (.arc): a 16-byte header, a directory of 112-byte entries and a data area
// that may be one LZ4 block and whose members may be scrambled. regist validates it,
// unpacks it and registers every member as an ordinary entry of the file manager,
// spread over the dearchive threads in two passes; the archive holds one reference on
// each member and releases them all when it is deleted.
class cResourceArchive : public iResource {
public:
    // Every byte of scrambled member data is XORed with this value. The archive writer
    // includes this header, so writer and reader cannot disagree.
    static constexpr uint8_t kScrambleByte = 0x6B;
    static constexpr char kMagic[4] = {'K', 'V', 'R', '0'};
    static constexpr uint16_t kVersion = 3;
    static constexpr uint16_t FLAG_SCRAMBLE = 0x0001;     // header: member data scrambled
    static constexpr uint16_t FLAG_LZ4 = 0x0002;          // header: data area is one LZ4 block
    static constexpr uint32_t ENTRY_FLAG_PASS1 = 0x0002;  // entry: registered in the second pass
    static constexpr size_t kNameSize = 96;
    // An LZ4 block cannot expand by more than this factor (a match length grows by at
    // most 255 per input byte); a larger unpacked size is a broken header, and refusing
    // it keeps a few bytes of file from asking for gigabytes.
    static constexpr uint64_t kMaxLz4Ratio = 255;

#pragma pack(push, 1)
    struct HEAD_T {
        char mMagic[4];
        uint16_t mVersion;
        uint16_t mFlags;
        uint32_t mCount;
        uint32_t mUnpackSize;

        // True for magic "KVR0" and version 3; logs the reason otherwise.
        bool isValid() const;
        // The same test, with the message instead of a log line.
        bool check(std::string* message) const;
    };
    struct ENTRY_T {
        char mName[kNameSize];  // NUL-terminated path relative to the data root
        uint32_t mOffset;       // in the (unpacked) data area
        uint32_t mSize;
        uint32_t mFlags;
        uint32_t mReserved;
    };
#pragma pack(pop)
    static_assert(sizeof(HEAD_T) == 16);
    static_assert(sizeof(ENTRY_T) == 112);

    // One member as the reader sees it.
    struct MEMBER_INFO_T {
        std::string mName;
        uint32_t mSize = 0;
        uint8_t mPass = 0;
    };

    explicit cResourceArchive(cFileContents* entry);
    ~cResourceArchive() override;
    cResourceArchive(const cResourceArchive&) = delete;
    cResourceArchive& operator=(const cResourceArchive&) = delete;

    // Unpacks the entry's bytes and registers every member; false (with the reason
    // logged) for an archive refused whole, or one with no members.
    bool regist();

    // Reads an archive without the file manager, with the checks and the LZ4 decoding
    // of regist: the members regist would register, in directory order. False when the
    // archive or any member is refused; message then receives the reasons, one a line.
    // An archive with no members is valid.
    static bool inspect(const uint8_t* bytes, size_t size, std::vector<MEMBER_INFO_T>& out,
                        std::string* message = nullptr);

    // Opens an archive for streamed reading: the open file (a descriptor) and the header
    // and directory bytes; -1 when it cannot be opened or is not an archive. The caller
    // closes the file and reads members through the directory, which are neither
    // unscrambled nor unpacked on this path.
    static int openFileForStream(const std::string& path, std::vector<uint8_t>& directory);

    cFileContents* getEntry() const {
        return mpEntry;
    }
    uint32_t getHandle() const {
        return mHandle;
    }
    // A registered member's handle (dearchive workers, under the archive's own lock).
    void addMember(uint32_t handle);
    std::vector<uint32_t> getMembers() const;

private:
    struct LAYOUT_T;
    enum class LayoutResult { Refused, Empty, Ready };
    using Report = std::function<void(bool isError, const std::string& text)>;
    static LayoutResult readLayout(const uint8_t* bytes, size_t size, const std::string& where, LAYOUT_T& out,
                                   const Report& report);

    cFileContents* mpEntry;
    uint32_t mHandle;
    mutable std::mutex mMembersLock;
    std::vector<uint32_t> mMembers;
};

}  // namespace Vx

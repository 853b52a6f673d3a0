// Sound archives: the input registered as a streaming archive, then every member opened
// through the framework's file hooks and read in pieces, with seeks past both ends.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/cAudioDecoderWav.h"
#include "support/AudioFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace cb = Vx::nFrameworkAudioCb;
    yoha::fuzz::audioEngine();
    yoha::fuzz::writeDataFile("AudioFuzz.arc", data, size);
    cb::addArchiveFile("AudioFuzz.arc");
    std::vector<std::string> names;
    if (const cb::ARCHIVE_T* archive = cb::findArchive("AudioFuzz.arc")) {
        for (const auto& member : archive->mMembers) {
            if (names.size() == 64) break;
            names.push_back(member.first);
        }
    }
    std::vector<uint8_t> buffer(1000);
    for (const std::string& name : names) {
        Vx::cAudioDatabase entry;
        entry.mPath = name;
        entry.mArchivePath = "AudioFuzz.arc";
        Vx::cAudioDecoderWav carrier;
        if (!cb::fileHandle(&carrier, "dataWin/" + name, &entry)) continue;
        while (cb::read(&carrier, buffer.data(), 7, buffer.size() / 7) != 0) {
        }
        cb::seek(&carrier, -5, Zarnik::CFilesTypes::End);
        cb::read(&carrier, buffer.data(), 1, buffer.size());
        cb::seek(&carrier, -100000, Zarnik::CFilesTypes::Current);
        cb::read(&carrier, buffer.data(), 3, 2);
        cb::tell(&carrier);
    }
    cb::clearArchives();
    return 0;
}

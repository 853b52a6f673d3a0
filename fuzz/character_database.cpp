// The character database: the character list, one character file, the character parameters
// and the heroine's file, one after another, split at the separator line "--next--"; a file the input
// does not reach is missing from the data folder. The character file lies at kCharacterPath;
// a few small archives lie beside it for lists and resources that name them. The database is
// set up, then every record's resources are read and freed for colours 0 to 3 and 255, and
// the manager's destructor frees what is left. Two more parts, when the input has them, are
// the files of the two kinds whose "Ex" object makes a species block.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "archive/cArchiveWriter.h"
#include "character/sCharacter.h"
#include "file/sFile.h"
#include "support/FuzzSupport.h"

namespace {

constexpr const char* kCharacterPath = "Character/Enemy/Fuzz.json";
// The heroine's file reads the player block of its "Ex"; the two species files theirs.
const char* const kFiles[] = {cChrDatabase::kListPath,          kCharacterPath, sCharacter::kParamPath,
                              "Character/Enemy/Aburamushi.json", "Character/Boss/Zerozedo.json",
                              "Character/PC/Yorune.json"};
const char* const kArchives[] = {"Character/Fuzz/Common.arc", "Character/Fuzz/Common_En.arc",
                                 "Character/Fuzz/Color00.arc", "Character/Fuzz/Color01.arc"};
const uint8_t kColors[] = {0, 1, 2, 3, 255};

struct Harness {
    Harness() {
        yoha::fuzz::enterTempFolder();
        for (const char* archive : kArchives) {
            yoha::tools::cArchiveWriter writer;
            const std::string path(archive);
            writer.add(path.substr(0, path.size() - 4) + ".txt", std::string_view("x"));
            const std::vector<uint8_t> bytes = writer.build();
            yoha::fuzz::writeDataFile(archive, bytes.data(), bytes.size());
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Harness harness;
    yoha::fuzz::writeDataFiles(data, size, kFiles);
    // A fresh file manager each time: archives flagged to stay loaded would otherwise carry
    // over into the next input.
    Vx::sFile file(1);
    {
        sCharacter characters;
        characters.setupDatabase();
        std::vector<uint32_t> kinds;
        for (const auto& [hash, record] : characters.mDatabases) kinds.push_back(hash);
        for (const uint32_t kind : kinds) {
            for (const uint8_t color : kColors) {
                characters.readResource(kind, {color}, color & 1);
                characters.readResource(kind, {color, 0}, 0);
                characters.freeResource(kind, {color});
            }
            characters.readResource(kind, {}, 0);
        }
        file.waitIdle();
    }
    file.waitIdle();
    return 0;
}

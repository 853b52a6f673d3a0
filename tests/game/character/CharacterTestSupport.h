#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "archive/cArchiveWriter.h"
#include "character/CharacterFileWriter.h"

namespace yoha::test {

// Writes one data file under the data root (a fixture's writeData).
using WriteData = std::function<void(const std::string& relative, const std::string& bytes)>;

// An archive made by the archive writer whose one member is the archive's path with ".txt"
// in place of ".arc": once the archive is in, that member is registered too.
inline std::string characterArchive(const std::string& archivePath) {
    tools::cArchiveWriter writer;
    writer.add(archivePath.substr(0, archivePath.size() - 4) + ".txt", std::string_view("x"));
    const std::vector<uint8_t> bytes = writer.build();
    return std::string(bytes.begin(), bytes.end());
}

// A kind with a common archive "Character/<name>/Common.arc" and one archive per colour
// "Character/<name>/ColorNN.arc".
inline tools::CharacterFileDesc simpleCharacter(const std::string& name, int colors) {
    tools::CharacterFileDesc desc;
    desc.mResources.push_back({{{"ArchivePath", "Character/" + name + "/Common.arc"}}, {}});
    for (int c = 0; c < colors; ++c) {
        const std::string file = std::string(c < 10 ? "Color0" : "Color") + std::to_string(c) + ".arc";
        desc.mResources.push_back({{{"ArchivePath", "Character/" + name + "/" + file}}, {}});
    }
    return desc;
}

// Writes the character file "Character/<folder>/<name>.json" and every archive its
// resources name; the file's path in the list.
inline std::string writeCharacter(const WriteData& write, const std::string& folder, const std::string& name,
                                  const tools::CharacterFileDesc& desc) {
    const std::string path = "Character/" + folder + "/" + name + ".json";
    write(path, tools::writeCharacterFile(desc));
    for (const tools::CharacterResourceDesc& resource : desc.mResources) {
        for (const auto& [key, text] : resource.mKeys) {
            if (key != "ArchivePath") continue;
            size_t start = 0;
            while (start < text.size()) {
                size_t comma = text.find(',', start);
                if (comma == std::string::npos) comma = text.size();
                const std::string archive = text.substr(start, comma - start);
                if (!archive.empty()) write(archive, characterArchive(archive));
                start = comma + 1;
            }
        }
    }
    return path;
}

inline void writeCharacterList(const WriteData& write, const std::vector<std::string>& paths) {
    write("Resource/ResList_Character.json", tools::writeCharacterList(paths));
}

}  // namespace yoha::test

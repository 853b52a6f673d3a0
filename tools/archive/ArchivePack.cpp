/*
 * Turns a folder into an archive writer holding every regular file below it except an optional
 * excluded one. The files are first collected and sorted by archive name, then read one by one and
 * added with a pass number chosen from the name. Failures to walk the folder or read a file end in
 * a ToolError.
 */
#include "archive/ArchivePack.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace yoha::tools {

namespace {

std::vector<uint8_t> readWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ToolError("cannot read " + file.string());
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw ToolError("cannot read " + file.string());
    return bytes;
}

}  // namespace

uint32_t archivePassFor(std::string_view name) {
    constexpr std::string_view kModel = ".zkmdl";
    if (name.size() < kModel.size()) return 0;
    const std::string_view tail = name.substr(name.size() - kModel.size());
    const bool model = std::equal(tail.begin(), tail.end(), kModel.begin(), [](char a, char b) {
        // The cast is needed because tolower is undefined for negative char values. Case is
        // ignored, so "A.ZKMDL" gives pass 1.
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
    return model ? 1 : 0;
}

cArchiveWriter packFolder(const std::filesystem::path& folder, ArchiveOptions options,
                          const std::filesystem::path& exclude) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        throw ToolError(folder.string() + " is not a folder");
    }

    std::vector<std::pair<std::string, std::filesystem::path>> files;
    try {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file()) continue;
            // Compares the files themselves, so another spelling of the path still matches; an
            // excluded file that does not exist matches nothing.
            if (!exclude.empty() && std::filesystem::equivalent(entry.path(), exclude, error)) continue;
            files.emplace_back(entry.path().lexically_relative(folder).generic_string(), entry.path());
        }
    } catch (const std::filesystem::filesystem_error& failure) {
        throw ToolError("cannot walk " + folder.string() + ": " + failure.code().message() + " (" +
                        failure.path1().string() + ")");
    }
    // Directory order is unspecified; sorting makes the member order repeatable.
    std::sort(files.begin(), files.end());

    cArchiveWriter writer(options);
    for (const auto& [name, path] : files) {
        writer.add(name, readWholeFile(path), archivePassFor(name));
    }
    return writer;
}

}  // namespace yoha::tools

// The replay driver of the test build: feeds a fuzz target every file of the folders (or the
// single files) named on its command line, in name order, the way libFuzzer would run them.
// A missing folder is skipped (a target may have no regressions yet); no input at all is a
// failure, since every target keeps seeds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path = std::filesystem::absolute(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) {
            files.push_back(path);
            continue;
        }
        if (!std::filesystem::is_directory(path, ec)) continue;
        std::vector<std::filesystem::path> found;
        for (const auto& item : std::filesystem::directory_iterator(path, ec)) {
            if (item.is_regular_file(ec)) found.push_back(item.path());
        }
        std::sort(found.begin(), found.end());
        files.insert(files.end(), found.begin(), found.end());
    }
    if (files.empty()) {
        std::fprintf(stderr, "replay: no inputs found\n");
        return 1;
    }
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    for (const std::filesystem::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::fprintf(stderr, "replay: %s (%zu bytes)\n", file.c_str(), bytes.size());
        // libFuzzer never hands a target a null pointer, even for an empty input.
        static const uint8_t kEmpty = 0;
        const uint8_t* data = bytes.empty() ? &kEmpty : reinterpret_cast<const uint8_t*>(bytes.data());
        LLVMFuzzerTestOneInput(data, bytes.size());
    }
    std::fprintf(stderr, "replay: %zu inputs, no fault\n", files.size());
    return 0;
}

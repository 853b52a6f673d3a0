/*
 * Creates a uniquely named folder, can make it the process's working folder, and undoes both at
 * destruction; entered objects must be destroyed in reverse order of creation for each to restore
 * the right folder.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace yoha::test {

TempDir::TempDir(bool enter) {
    // mkdtemp replaces the six X characters in place, so it needs a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "yoha-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    mPath = pattern;
    if (enter) {
        mPrevious = std::filesystem::current_path();
        std::filesystem::current_path(mPath);
        mEntered = true;
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    // Steps out of the folder before deleting it; the error_code overloads keep a failed cleanup
    // from throwing out of the destructor.
    if (mEntered) std::filesystem::current_path(mPrevious, ec);
    std::filesystem::remove_all(mPath, ec);
}

std::filesystem::path TempDir::write(const std::string& relative, const std::string& bytes) const {
    std::filesystem::path file = mPath / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
}

std::string TempDir::read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace yoha::test

#pragma once
#include <filesystem>
#include <string>

namespace yoha::test {

// A fresh folder under the system temp folder, removed with everything in it at
// destruction. With enter = true it is also the working folder meanwhile.
class TempDir {
public:
    explicit TempDir(bool enter = false);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return mPath; }
    std::filesystem::path operator/(const std::string& name) const { return mPath / name; }

    // Writes a file below the folder (creating its folders); returns its path.
    std::filesystem::path write(const std::string& relative, const std::string& bytes) const;
    // Reads a whole file; empty when it is missing.
    static std::string read(const std::filesystem::path& file);

private:
    std::filesystem::path mPath;
    std::filesystem::path mPrevious;
    bool mEntered = false;
};

}  // namespace yoha::test

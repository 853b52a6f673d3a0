#pragma once
#include <exception>
#include <string>

namespace Zarnik {

// Thrown by the file functions when a file cannot be opened (or read whole).
class CFileException : public std::exception {
public:
    // path: as the caller gave it, before any prefix is resolved.
    explicit CFileException(const std::string& path);

    const char* what() const noexcept override { return mMessage.c_str(); }
    const std::string& getPath() const { return mPath; }

private:
    std::string mPath;
    std::string mMessage;
};

}  // namespace Zarnik

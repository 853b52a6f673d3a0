/*
 * Builds the message once, so what() returns text the exception owns.
 */
#include "device/CFileException.h"

namespace Zarnik {

CFileException::CFileException(const std::string& path)
    : mPath(path), mMessage("Can't file open.\nFile:" + path) {}

}  // namespace Zarnik

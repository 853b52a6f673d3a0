#pragma once
#include <string>

namespace platform {

// Full path of the running program (from /proc/self/exe); empty when it cannot be read.
std::string getExecutablePath();
// Folder of the running program, without a trailing separator; empty when unknown.
std::string getExecutableFolder();

// The user's home folder: $HOME, else the password database's entry, else ".".
std::string getHomeFolder();
// The user's documents folder: $XDG_DOCUMENTS_DIR when it is an absolute path, else
// <home>/Documents. Never ends with a separator (unless it is "/").
std::string getDocumentsFolder();
// The folder shared by all users' documents. A desktop Linux has none, so it is the
// user's documents folder too.
std::string getCommonDocumentsFolder();

}  // namespace platform

#pragma once
#include <picojson.h>

#include <functional>
#include <string>

// Reads one block of a stage definition file: the member `block` of the root object, an
// array whose object elements are handed to `apply` in order. A root, block or element of the
// wrong JSON type is logged under `who` with the file's name and skipped; the file is released
// afterwards whichever way it was found.
void readBgParamBlock(const std::string& path, const char* block, const char* who,
                      const std::function<void(const picojson::object&)>& apply);

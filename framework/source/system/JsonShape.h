#pragma once
#include <string>

#include <picojson.h>

// Shape checks shared by the readers of data files and save blocks. The program's files store
// every value as text, so a scalar member may be a JSON string or a number; a member or an
// element of another shape is logged as a type error, naming the reader (who) and the file,
// and skipped: what it would have set keeps its default, and nothing throws. An empty file
// name (save blocks read from memory) leaves the "(file)" part out of the line.
namespace Vx::jsonShape {

// The member as text (a number in its text form); false when absent or of another shape.
bool getText(std::string& out, const picojson::object& object, const char* key, const char* who,
             const std::string& file);
// Whether the member is present as a scalar the framework's getters read.
bool isValue(const picojson::object& object, const char* key, const char* who, const std::string& file);
// The member's array or object; null when absent or of another shape.
const picojson::array* getArray(const picojson::object& object, const char* key, const char* who,
                                const std::string& file);
const picojson::object* getObject(const picojson::object& object, const char* key, const char* who,
                                  const std::string& file);
// An element of the named list as an object or as text; null or false for another shape.
const picojson::object* elementObject(const picojson::value& element, const char* list, const char* who,
                                      const std::string& file);
bool elementText(std::string& out, const picojson::value& element, const char* list, const char* who,
                 const std::string& file);

}  // namespace Vx::jsonShape

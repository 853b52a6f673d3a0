#pragma once
#include <picojson.h>

#include <string>

#include "system/JsonGetters.h"
#include "system/JsonShape.h"
#include "system/sLogger.h"

// The stage readers' names for the framework's shape checks (system/JsonShape.h): a member or
// element of the wrong JSON type is logged with the file's name and skipped.
namespace bgJson {

using Vx::jsonShape::elementObject;
using Vx::jsonShape::elementText;
using Vx::jsonShape::getArray;
using Vx::jsonShape::getObject;
using Vx::jsonShape::getText;
using Vx::jsonShape::isValue;

}  // namespace bgJson

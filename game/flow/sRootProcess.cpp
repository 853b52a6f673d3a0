#include "flow/sRootProcess.h"

sRootProcess::sRootProcess() : Vx::iProcess("sRootProcess") {}

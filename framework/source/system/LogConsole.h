#pragma once
#include <cstdio>

namespace Vx {

// Where the logger's console lines go: standard output unless set. A program whose standard
// output is its own report (the benchmark program's JSON) sends them to standard error. Set
// it before a logger is made; null restores standard output.
void setLogConsoleStream(FILE* stream);
FILE* getLogConsoleStream();

}  // namespace Vx

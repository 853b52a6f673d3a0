#pragma once

namespace platform {

// Writes the text and a line break to standard output as one piece (lines from several
// threads never interleave) and flushes it, so the line survives a crash right after.
void writeDebugLine(const char* text);

}  // namespace platform

#pragma once

// "yoha-arc list FILE.arc": one line per member, "<name>\t<size>\t<pass>", on standard
// output. Returns 0 when the archive reads whole; 1, with the reasons on standard
// error, when the file cannot be read or is refused (a damaged member refuses the
// file, after the members that read well are listed).
int listArchive(const char* path);

// Bg_IneStem_Middle: rice stems (and, at the high level, their tips) of detail level 1.
#define RICE_STEM 1
#define RICE_LEVEL 1

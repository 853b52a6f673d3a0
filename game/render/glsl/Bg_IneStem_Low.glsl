// Bg_IneStem_Low: rice stems (and, at the high level, their tips) of detail level 2.
#define RICE_STEM 1
#define RICE_LEVEL 2

// Bg_IneStem_High: rice stems (and, at the high level, their tips) of detail level 0.
#define RICE_STEM 1
#define RICE_LEVEL 0

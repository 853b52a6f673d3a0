#pragma once
#include "items/iSkill.h"

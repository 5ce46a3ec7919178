// KYR_kyrbase, the whole module: the core (shared types, exceptions, hooks, constants,
// enumerations and language tables) and the chart base elements built on the string and
// colour modules. The library's own modules below the chart elements include
// KYR_kyrbase_core.h instead.
#pragma once

#include "KYR_kyrbase_core.h"

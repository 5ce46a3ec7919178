// KYR_kyrbase, the whole module: the core (shared types, exceptions, hooks, constants,
// enumerations and language tables) and the chart base elements built on the string and
// colour modules. The library's own modules below the chart elements include
// KYR_kyrbase_core.h instead.
#pragma once

#include "KYR_kyrbase_bitmap.h"
#include "KYR_kyrbase_canvas.h"
#include "KYR_kyrbase_core.h"
#include "KYR_kyrbase_fonts.h"
#include "KYR_kyrbase_labels.h"
#include "KYR_kyrbase_marks.h"
#include "KYR_kyrbase_printer.h"
#include "KYR_kyrbase_tables.h"

// KYR_kyrbase, the whole module: the core (shared types, exceptions, hooks, constants,
// enumerations and language tables), the chart base elements built on the string and
// colour modules, and the canvases they draw on (bitmap, printer, Cairo). It stands in the
// top folder of the module, above every header it includes. The library's own modules
// below the chart elements include KYR_kyrbase_core.h instead.
#pragma once

#include "KYR_kyrbase_bitmap.h"
#include "KYR_kyrbase_cairo.h"
#include "KYR_kyrbase_canvas.h"
#include "KYR_kyrbase_core.h"
#include "KYR_kyrbase_fonts.h"
#include "KYR_kyrbase_labels.h"
#include "KYR_kyrbase_marks.h"
#include "KYR_kyrbase_printer.h"
#include "KYR_kyrbase_tables.h"

// File-system utilities: path and file-name utilities, directory operations and copying
// with feedback, text-file inspection, system and disk information, and the universal
// save dialog.
//
// Paths are native Linux paths: "/" separates, ":" is only the colon of a drive prefix
// at position 2, names are compared as stored and wildcard masks match without regard to
// case. Functions that only rewrite text keep their backslash rules.
#pragma once

#include "KYR_filesys_dirs.h"
#include "KYR_filesys_error.h"
#include "KYR_filesys_paths.h"
#include "KYR_filesys_savedialog.h"
#include "KYR_filesys_sysinfo.h"
#include "KYR_filesys_textfiles.h"

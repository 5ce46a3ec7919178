// File-system utilities: path and file-name utilities, directory operations and copying
// with feedback, text-file inspection, system and disk information, and the universal
// save dialog.
//
// Paths are native Linux paths: "/" separates, ":" is only the colon of a drive prefix
// at position 2, names are compared as stored and wildcard masks match without regard to
// case. Functions that only rewrite text keep their backslash rules.
//
// What nothing in this module does, whatever it meets (each header says the details for
// its functions):
// - lose data it was not asked to change: copies and saves replace a file as a whole or
//   not at all (a stop, a full disk, a failed write or a crash leaves the old file), and
//   deleting stops at what it may not remove;
// - act through a symbolic link it finds inside a tree it walks: walks never enter one,
//   tree copies never write through one, deletions remove the link itself;
// - reach another file than the one named: names are native byte strings mapped without
//   loss (KYR_runtime::NativeToString), so a name that is not valid UTF-8 reaches that
//   file alone, and a name without wildcards given to a deletion names that file alone;
// - report a failure as success: every routine whose work can fail part-way tells what
//   it did not do (CopyFileTreeWhole, MoveToRecycleBin with its failure list, DelDirTree).
#pragma once

#include "KYR_filesys_dirs.h"
#include "KYR_filesys_error.h"
#include "KYR_filesys_paths.h"
#include "KYR_filesys_savedialog.h"
#include "KYR_filesys_sysinfo.h"
#include "KYR_filesys_textfiles.h"

// The entries of one directory read in full before any of them is acted on, so that
// deleting or creating entries on the way cannot disturb the listing, and so that a
// walk holds one open directory at a time however deep it goes.
#pragma once

#include <cstdint>
#include <vector>

#include "KYR_runtime.h"

namespace KYR_filesys::detail {

using KYR_runtime::String;

struct TListedEntry {
  String Name;
  int32_t Attr = 0;
};

// The entries FindFirst/FindNext report for Path (directory + name mask) with the
// attribute selection Attr, in the order the directory lists them; empty when the
// directory cannot be read.
[[nodiscard]] std::vector<TListedEntry> ListEntries(const String& Path, int32_t Attr);

}  // namespace KYR_filesys::detail

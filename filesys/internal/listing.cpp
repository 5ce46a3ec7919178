// A directory listing read in full.
#include "listing.h"

namespace KYR_filesys::detail {

using namespace KYR_runtime;

std::vector<TListedEntry> ListEntries(const String& Path, int32_t Attr) {
  std::vector<TListedEntry> Entries;
  TSearchRec R;
  for (int32_t Code = FindFirst(Path, Attr, R); Code == 0; Code = FindNext(R))
    Entries.push_back({R.Name, R.Attr});
  FindClose(R);
  return Entries;
}

}  // namespace KYR_filesys::detail

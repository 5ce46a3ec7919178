// backup: copies a directory tree into a backup folder with a progress bar; Ctrl-C stops
// the copy and leaves the last backup as it was. A finished copy replaces the last one,
// whose files go to the desktop's trash, from where they can still be restored.
//
//   backup SOURCE_DIR BACKUP_DIR
//
// The copy is made beside the last one (BACKUP_DIR/NAME.new, NAME the source folder's
// name) and takes its place only when every file was copied.
#include <signal.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "KYR_filesys.h"

using KYR_runtime::String;
namespace fs = std::filesystem;

namespace {

// Ctrl-C asks the running copy to stop after its current block.
void OnInterrupt(int) {
  KYR_filesys::AbortAnyFileCopying();
}

// A one-line bar on standard error: bytes of the current file and files done.
void ShowProgress(int64_t Done, int64_t Size, const String& Name, int32_t Files) {
  const int Percent = Size > 0 ? static_cast<int>(Done * 100 / Size) : 100;
  const int Filled = Percent / 5;
  std::cerr << "\r[" << std::string(Filled, '#') << std::string(20 - Filled, ' ') << "] " << Files
            << " files, " << Percent << "% of "
            << KYR_runtime::StringToUtf8(KYR_runtime::ExtractFileName(Name)) << "\x1b[K"
            << std::flush;
}

// Moves the files of the old copy to the trash, folder by folder, then removes the
// folders left empty. Files the trash cannot take (names starting with ".") stay: the
// old copy is kept under its new name then, and the caller is told.
bool TrashOldCopy(const fs::path& Old) {
  std::vector<fs::path> Dirs = {Old};
  for (const auto& Entry : fs::recursive_directory_iterator(Old)) {
    if (Entry.is_directory() && !Entry.is_symlink()) Dirs.push_back(Entry.path());
  }
  for (const fs::path& Dir : Dirs) {
    std::vector<KYR_filesys::TRecycleFailure> NotMoved;
    KYR_filesys::MoveToRecycleBin(KYR_runtime::NativeToString((Dir / "*").native()), NotMoved);
    for (const auto& F : NotMoved) {
      std::cerr << "backup: not moved to the trash: " << KYR_runtime::StringToUtf8(F.FileName)
                << ": " << KYR_runtime::StringToUtf8(F.Reason) << "\n";
    }
  }
  // Deepest folders first; a folder that still holds something stays.
  for (auto It = Dirs.rbegin(); It != Dirs.rend(); ++It) {
    std::error_code Ignored;
    fs::remove(*It, Ignored);
  }
  return !fs::exists(Old);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: backup SOURCE_DIR BACKUP_DIR\n";
    return 2;
  }
  const fs::path Source = fs::path(argv[1]).lexically_normal();
  const fs::path Name = Source.has_filename() ? Source.filename() : Source.parent_path().filename();
  const fs::path Target = fs::path(argv[2]) / Name;
  const fs::path Fresh = Target.native() + ".new";
  const fs::path Previous = Target.native() + ".previous";

  struct sigaction Action {};
  Action.sa_handler = OnInterrupt;
  sigaction(SIGINT, &Action, nullptr);

  try {
    const KYR_filesys::TTreeCopyResult Result = KYR_filesys::CopyFileTreeWhole(
        KYR_runtime::NativeToString(Source.native()), KYR_runtime::NativeToString(Fresh.native()),
        /*CopyAttrib=*/true, ShowProgress);
    std::cerr << "\r\x1b[K";
    if (Result.Refusal != KYR_filesys::trNone) {
      std::cerr << "backup: nothing copied (refusal " << int(Result.Refusal) << ", "
                << std::error_code(Result.Error, std::generic_category()).message() << ")\n";
      return 2;
    }
    for (const auto& F : Result.Failures) {
      std::cerr << "backup: not copied: " << KYR_runtime::StringToUtf8(F.Name) << " ("
                << std::error_code(F.Error, std::generic_category()).message() << ")\n";
    }
    if (!Result.Complete()) {
      std::cerr << "backup: " << (Result.Stopped ? "stopped" : "incomplete") << " after "
                << Result.FilesCopied << " files; the partial copy stays in " << Fresh
                << ", the last backup is unchanged\n";
      return 1;
    }
    // The finished copy takes the place of the last one, which goes to the trash.
    if (fs::exists(Target)) fs::rename(Target, Previous);
    fs::rename(Fresh, Target);
    if (fs::exists(Previous) && !TrashOldCopy(Previous)) {
      std::cerr << "backup: the last backup's remaining files stay in " << Previous << "\n";
    }
    std::cout << Result.FilesCopied << " files (" << Result.BytesCopied << " bytes) backed up to "
              << Target << "\n";
    return 0;
  } catch (const std::exception& E) {
    std::cerr << "\nbackup: " << E.what() << "\n";
    return 2;
  }
}

// A hostile neighbour for the tests of tree walks: while it lives, a thread swaps the
// directories Tree/s0 .. Tree/s(N-1) for symbolic links to Outside and back, over and over,
// so that a walk that follows a name it looked at before is led out of the tree.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace kyr_test {

// Makes the directories Tree/s0 .. Tree/s(Subdirs-1) (Tree exists), each holding the empty
// files Prefix + "0" .. Prefix + (Files-1): the tree a LinkSwapper works on.
inline void MakeSwapTree(const std::string& Tree, int Subdirs, int Files,
                         const std::string& Prefix = "f") {
  for (int S = 0; S < Subdirs; ++S) {
    const std::string Dir = Tree + "/s" + std::to_string(S);
    mkdir(Dir.c_str(), 0755);
    for (int F = 0; F < Files; ++F) std::ofstream(Dir + "/" + Prefix + std::to_string(F));
  }
}

class LinkSwapper {
 public:
  // Tree and Held are directories (Held empty, on the same file system): a directory taken
  // out of Tree waits in Held while a link stands in its place.
  LinkSwapper(std::string Tree, std::string Held, int Subdirs, std::string Outside)
      : FTree(std::move(Tree)),
        FHeld(std::move(Held)),
        FOutside(std::move(Outside)),
        FSubdirs(Subdirs),
        FThread([this] { Run(); }) {}
  ~LinkSwapper() {
    FDone = true;
    FThread.join();
  }
  LinkSwapper(const LinkSwapper&) = delete;
  LinkSwapper& operator=(const LinkSwapper&) = delete;

 private:
  void Run() {
    for (int S = 0; !FDone.load(std::memory_order_relaxed); S = (S + 1) % FSubdirs) {
      const std::string Name = FTree + "/s" + std::to_string(S);
      const std::string Held = FHeld + "/s" + std::to_string(S);
      struct stat St;
      if (lstat(Name.c_str(), &St) != 0) {
        (void)std::rename(Held.c_str(), Name.c_str());
      } else if (S_ISDIR(St.st_mode)) {
        if (std::rename(Name.c_str(), Held.c_str()) == 0)
          (void)symlink(FOutside.c_str(), Name.c_str());
      } else if (unlink(Name.c_str()) == 0) {
        (void)std::rename(Held.c_str(), Name.c_str());
      }
    }
  }

  std::string FTree;
  std::string FHeld;
  std::string FOutside;
  int FSubdirs;
  std::atomic<bool> FDone{false};
  std::thread FThread;  // last: starts once the fields are set
};

}  // namespace kyr_test

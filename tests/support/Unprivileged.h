// Runs a piece of a test in a child process without privileges, for behaviour that root
// would bypass (permission bits, sticky directories). Files the child must reach have to
// be readable or owned by the unprivileged user (kyr_test::Nobody).
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace kyr_test {

inline constexpr uid_t Nobody = 65534;

// Runs Body in a forked child as the user and group Nobody (when the test runs as root;
// otherwise as the test's own user) and returns Body's result as the child's exit status:
// 0..255, or -1 when the child could not drop its privileges or did not exit normally.
// Body must not use the test framework's assertions: it runs in another process.
inline int RunUnprivileged(const std::function<int()>& Body) {
  const pid_t Child = fork();
  if (Child < 0) return -1;
  if (Child == 0) {
    if (geteuid() == 0 && (setgid(Nobody) != 0 || setuid(Nobody) != 0)) _exit(255);
    _exit(Body() & 0xFF);
  }
  int Status = 0;
  if (waitpid(Child, &Status, 0) != Child || !WIFEXITED(Status)) return -1;
  const int Code = WEXITSTATUS(Status);
  return Code == 255 ? -1 : Code;
}

}  // namespace kyr_test

// For tests of what a user without the right to write somewhere meets: runs a
// piece of the test in a child process that, when the tests run as root (whom
// permissions do not stop), first becomes the unprivileged user "nobody".
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace platform {

inline constexpr uid_t kNobody = 65534;

// Runs `body` in a forked child and returns its result (0 for success), or -1
// when the child did not end normally. Only async-signal-safe work is
// guaranteed after fork, but the tests' children run single-threaded code.
inline int RunUnprivileged(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
      _exit(100);
    }
    _exit(body());
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace platform

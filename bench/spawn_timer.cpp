// Times whole processes: each case is started RUNS times, one process per run,
// the cases taking turns so that a slow spell of the machine hits all of them
// alike, in an order shuffled every round (with a fixed seed) so that no case
// always runs right after the same other one: a case that follows one that
// wrote a file or woke a disk pays for it. A run is timed from just before the spawn to the end of the wait, so
// the figure is what a caller that starts the program pays.
//
//   sbrep_spawn_timer RUNS WARMUP @LABEL WORD... [@LABEL WORD...]...
//
// A word ">FILE" makes FILE the case's standard output (truncated each run);
// standard output goes to /dev/null otherwise, standard error always does.
// Prints one tab-separated line per case:
//   label  runs  median_ms  min_ms  max_ms  max_rss_kb  failed_runs  last_exit
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace {

struct Case {
  std::string label;
  std::vector<std::string> words;
  std::string stdout_path = "/dev/null";
  std::vector<double> times_ms;
  long max_rss_kb = 0;
  int failed_runs = 0;
  int last_exit = 0;
};

double NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Owns the file actions of one spawn.
class FileActions {
 public:
  FileActions() { posix_spawn_file_actions_init(&actions_); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// Runs the case once; returns false when it could not be started.
bool RunOnce(Case& c, bool record) {
  std::vector<char*> argv;
  for (std::string& word : c.words) argv.push_back(word.data());
  argv.push_back(nullptr);

  FileActions actions;
  posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, c.stdout_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);

  const double start = NowMs();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], actions.get(), nullptr, argv.data(), environ) != 0) {
    return false;
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
  }
  const double elapsed = NowMs() - start;
  c.last_exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (!record) return true;
  c.times_ms.push_back(elapsed);
  c.max_rss_kb = std::max(c.max_rss_kb, usage.ru_maxrss);
  if (c.last_exit != 0) ++c.failed_runs;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s RUNS WARMUP @LABEL WORD... [@LABEL WORD...]...\n", argv[0]);
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  const int warmup = std::atoi(argv[2]);
  std::vector<Case> cases;
  for (int i = 3; i < argc; ++i) {
    const std::string word = argv[i];
    if (word.size() > 1 && word[0] == '@') {
      Case c;
      c.label = word.substr(1);
      cases.push_back(std::move(c));
    } else if (cases.empty()) {
      std::fprintf(stderr, "%s: the first case needs an @LABEL\n", argv[0]);
      return 2;
    } else if (word.size() > 1 && word[0] == '>') {
      cases.back().stdout_path = word.substr(1);
    } else {
      cases.back().words.push_back(word);
    }
  }
  std::vector<std::size_t> order(cases.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::mt19937 shuffler(20261218);
  for (int round = 0; round < warmup + runs; ++round) {
    std::shuffle(order.begin(), order.end(), shuffler);
    for (const std::size_t index : order) {
      Case& c = cases[index];
      if (c.words.empty() || !RunOnce(c, round >= warmup)) {
        std::fprintf(stderr, "%s: cannot start case %s\n", argv[0], c.label.c_str());
        return 1;
      }
    }
  }
  for (Case& c : cases) {
    std::vector<double>& t = c.times_ms;
    std::sort(t.begin(), t.end());
    const std::size_t n = t.size();
    const double median = n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2;
    std::printf("%s\t%zu\t%.3f\t%.3f\t%.3f\t%ld\t%d\t%d\n", c.label.c_str(), n, median, t.front(),
                t.back(), c.max_rss_kb, c.failed_runs, c.last_exit);
  }
  return 0;
}

// Calls of SetSBRepData in one process, as the suite's host makes them, one
// source after the other, many times: the time per call and the calls per
// second of each source.
//
//   sbrep_dll_calls ROUNDS CALLS SOURCE...
//
// Linked against the library as a caller links it (libsbrep.so natively,
// sbrep.dll through its import library, run under Wine by bench/dll_calls.sh),
// so that the same program measures both builds. Every source must fail before
// the folder question, which a benchmark cannot answer; a source that the
// parser refuses at its end or that loads and lacks a statement costs the
// whole parse. ROUNDS rounds of CALLS calls of each source, the sources taking
// turns; the median round is reported. One line per source:
//   SOURCE <TAB> microseconds per call <TAB> calls per second
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "sbrep/sbrep.h"

int main(int argc, char** argv) {
  if (argc < 4 || std::atoi(argv[1]) < 1 || std::atoi(argv[2]) < 1) {
    std::fprintf(stderr, "usage: sbrep_dll_calls ROUNDS CALLS SOURCE...\n");
    return 2;
  }
  const int rounds = std::atoi(argv[1]);
  const int calls = std::atoi(argv[2]);
  const int sources = argc - 3;
  std::vector<std::vector<double>> per_call(sources);
  char buffer[96];
  for (int round = 0; round < rounds; ++round) {
    for (int s = 0; s < sources; ++s) {
      const char* source = argv[3 + s];
      const auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < calls; ++i) {
        if (SetSBRepData(source, 1, buffer) != -1) {
          std::fprintf(stderr, "%s: the export did not fail\n", source);
          return 1;
        }
      }
      const std::chrono::duration<double, std::micro> took =
          std::chrono::steady_clock::now() - start;
      per_call[s].push_back(took.count() / calls);
    }
  }
  for (int s = 0; s < sources; ++s) {
    std::vector<double>& times = per_call[s];
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("%s\t%.1f\t%.0f\n", argv[3 + s], median, 1e6 / median);
  }
  return 0;
}

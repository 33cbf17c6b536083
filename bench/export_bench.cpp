// The statement export measured inside one process: the whole run on a typical
// filing against its floor, the file read, parsed by expat without any handler
// and the same output bytes written, and the XML model's load against expat's
// bare parse of the same bytes, so that what the module adds shows as ratios
// (printed last).
//
//   sbrep_bench [--filing=PATH] [Google Benchmark flags]
//
// Without --filing the repository's sample filing is used.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <expat.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "entry/filing_source.h"
#include "entry/statement_export.h"
#include "host/host_settings.h"
#include "platform/text/text.h"
#include "platform/user_interface/user_interface.h"
#include "platform/xml/xml_document.h"
#include "sbrep/sysutils.h"
#include "source/filing_limit.h"
#include "source/filing_reader.h"
#include "writer/output_file.h"
#include "writer/statements_document.h"

namespace {

std::string filing_path = SBREP_SAMPLE_FILING;

// The tax card the benchmark exports with.
constexpr char kEntityName[] = "华信商贸有限公司 & <测试>";
constexpr char kEntityCode[] = "91110105MA01K7XQ3B";

// The folder question answered with one fixed folder.
class FixedFolderUserInterface : public platform::UserInterface {
 public:
  explicit FixedFolderUserInterface(std::string folder) : folder_(std::move(folder)) {}
  bool ChooseFolder(const System::AnsiString&, System::AnsiString& chosen) override {
    chosen = platform::AnsiFromUtf8(folder_);
    return true;
  }
  void ShowInformation(const System::AnsiString&) override {}

 private:
  std::string folder_;
};

// No settings store: every value the run reads is given, as `sbrep export`
// gives them from its command line.
class NoSettings : public host::HostSettings {
 public:
  std::optional<System::AnsiString> ReadString(const System::AnsiString&,
                                               const System::AnsiString&) override {
    return std::nullopt;
  }
  std::optional<int> ReadInteger(const System::AnsiString&, const System::AnsiString&) override {
    return std::nullopt;
  }
};

// The tax card and the tax period of the benchmark's filing.
class GivenSettings {
 public:
  GivenSettings() : settings_(store_) {
    const host::SettingNames& names = host::Settings();
    settings_.SetString(names.tax_card_key, names.holder_name, platform::AnsiFromUtf8(kEntityName));
    settings_.SetString(names.tax_card_key, names.holder_code, kEntityCode);
    settings_.SetInteger(names.system_key, names.year, 2026);
    settings_.SetInteger(names.system_key, names.month, 11);
  }
  host::HostSettings& get() { return settings_; }

 private:
  NoSettings store_;
  host::OverriddenHostSettings settings_;
};

// A fresh folder below the system's temporary folder, removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sbrep-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::uintmax_t FilingBytes() { return std::filesystem::file_size(filing_path); }

// The module's load of a filing, as the run makes it: the file read once,
// decoded, checked, parsed and what the readers reach kept.
void BM_XmlLoad(benchmark::State& state) {
  const System::AnsiString path = platform::AnsiFromUtf8(filing_path);
  for (auto _ : state) {
    std::unique_ptr<platform::XmlDocument> document = entry::LoadFilingSource(path);
    benchmark::DoNotOptimize(document->DocumentElement());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FilingBytes()));
}
BENCHMARK(BM_XmlLoad)->Unit(benchmark::kMicrosecond);

// The whole file, read with the system calls the module's read makes.
std::string ReadWhole(const std::string& path) {
  std::string bytes;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat status;
  if (fd < 0 || fstat(fd, &status) != 0) throw std::runtime_error("cannot read " + path);
  bytes.resize(static_cast<std::size_t>(status.st_size) + 1);
  std::size_t filled = 0;
  for (ssize_t n; (n = read(fd, bytes.data() + filled, bytes.size() - filled)) > 0;) {
    filled += static_cast<std::size_t>(n);
    if (filled == bytes.size()) bytes.resize(bytes.size() * 2);
  }
  close(fd);
  bytes.resize(filled);
  return bytes;
}

// Expat's parse of the bytes in memory with no handler at all: the least any
// parse of the source costs.
bool BareExpatParse(const std::string& bytes) {
  XML_Parser parser = XML_ParserCreate("UTF-8");
  const bool ok =
      XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE) == XML_STATUS_OK;
  XML_ParserFree(parser);
  return ok;
}

void BM_ExpatParse(benchmark::State& state) {
  const std::string bytes = ReadWhole(filing_path);
  for (auto _ : state) {
    if (!BareExpatParse(bytes)) {
      state.SkipWithError("expat refuses the filing");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ExpatParse)->Unit(benchmark::kMicrosecond);

// The same parse with element handlers that do nothing: what expat itself
// spends on reporting every start and end tag, the least any tree costs.
void BM_ExpatParseEmptyHandlers(benchmark::State& state) {
  const std::string bytes = ReadWhole(filing_path);
  for (auto _ : state) {
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetElementHandler(
        parser, [](void*, const XML_Char*, const XML_Char**) {}, [](void*, const XML_Char*) {});
    const bool ok =
        XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(parser);
    if (!ok) {
      state.SkipWithError("expat refuses the filing");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ExpatParseEmptyHandlers)->Unit(benchmark::kMicrosecond);

// The path the run writes for the filing's period in `folder`.
std::string OutputFileIn(const std::string& folder) {
  return folder + "/YDCWBB_" + kEntityCode + "_202611.XML";
}

// The whole run. Each period is usually exported once, so the file is new in
// every iteration (the last one's is removed with the clock stopped); with
// `replacing` the run writes over the file of the iteration before, as a
// second export of the same period does.
void RunExport(benchmark::State& state, bool replacing) {
  TempDir out;
  FixedFolderUserInterface ui(out.path());
  GivenSettings settings;
  entry::ExportEnvironment environment{ui, settings.get()};
  const std::string written = OutputFileIn(out.path());
  const System::AnsiString source = platform::AnsiFromUtf8(filing_path);
  for (auto _ : state) {
    const entry::ExportOutcome outcome = entry::RunStatementExport(source.c_str(), environment);
    if (outcome.status != entry::kExportSucceeded) {
      state.SkipWithError(
          ("export failed: " + platform::Utf8FromAnsi(outcome.reason.view())).c_str());
      break;
    }
    if (!replacing) {
      state.PauseTiming();
      std::remove(written.c_str());
      state.ResumeTiming();
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FilingBytes()));
}

void BM_StatementExportRun(benchmark::State& state) { RunExport(state, false); }
BENCHMARK(BM_StatementExportRun)->Unit(benchmark::kMicrosecond);

void BM_StatementExportRunReplacing(benchmark::State& state) { RunExport(state, true); }
BENCHMARK(BM_StatementExportRunReplacing)->Unit(benchmark::kMicrosecond);

// The document text of the filing, composed as the run composes it, with the
// namespace base a store without the setting gives.
std::string ComposeDocument(platform::XmlDocument& document) {
  const source::FilingRead filing = source::ReadFiling(document);
  if (filing.income_statement_failure || filing.balance_sheet_failure) return std::string();
  static const std::u16string namespace_base = [] {
    NoSettings no_settings;
    return host::ReadNamespaceBase(no_settings);
  }();
  return writer::ComposeStatementsDocument(filing, platform::WideFromUtf8(kEntityName),
                                           namespace_base);
}

// The run without the host context, the folder question and the save: load,
// both readers and the writers. What the save adds is the difference to the run.
void BM_LoadReadCompose(benchmark::State& state) {
  const System::AnsiString path = platform::AnsiFromUtf8(filing_path);
  for (auto _ : state) {
    std::unique_ptr<platform::XmlDocument> document =
        platform::XmlDocument::Load(path, source::kFilingSourceLimit);
    document->SetActive(true);
    const std::string text = ComposeDocument(*document);
    if (text.empty()) {
      state.SkipWithError("the filing does not read");
      break;
    }
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_LoadReadCompose)->Unit(benchmark::kMicrosecond);

// The loaded filing read by both readers, and the document composed from
// what they read: the two steps between the load and the save, each alone.
void BM_ReadFiling(benchmark::State& state) {
  const std::unique_ptr<platform::XmlDocument> document =
      entry::LoadFilingSource(platform::AnsiFromUtf8(filing_path));
  for (auto _ : state) {
    const source::FilingRead filing = source::ReadFiling(*document);
    benchmark::DoNotOptimize(&filing);
  }
}
BENCHMARK(BM_ReadFiling)->Unit(benchmark::kMicrosecond);

void BM_ComposeDocument(benchmark::State& state) {
  const source::FilingRead filing =
      source::ReadFiling(*entry::LoadFilingSource(platform::AnsiFromUtf8(filing_path)));
  const std::u16string entity_name = platform::WideFromUtf8(kEntityName);
  NoSettings no_settings;
  const std::u16string namespace_base = host::ReadNamespaceBase(no_settings);
  for (auto _ : state) {
    const std::string text =
        writer::ComposeStatementsDocument(filing, entity_name, namespace_base);
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_ComposeDocument)->Unit(benchmark::kMicrosecond);

// The document the filing gives, composed once for the benchmarks of the save.
std::string FilingDocumentText() {
  const std::unique_ptr<platform::XmlDocument> document =
      platform::XmlDocument::Load(platform::AnsiFromUtf8(filing_path), source::kFilingSourceLimit);
  document->SetActive(true);
  return ComposeDocument(*document);
}

// The save alone, of the document the filing gives, to a new file. The run
// hands the save the text it composed, with the room the composition made;
// the copy each iteration needs is made with the clock stopped.
void BM_SaveDocumentText(benchmark::State& state) {
  TempDir out;
  const std::string text = FilingDocumentText();
  const std::string written = OutputFileIn(out.path());
  const System::AnsiString path = platform::AnsiFromUtf8(written);
  const auto composed = [&] {
    std::string copy;
    copy.reserve(text.capacity());
    copy = text;
    return copy;
  };
  std::string next = composed();
  for (auto _ : state) {
    writer::SaveDocumentText(std::move(next), path);
    state.PauseTiming();
    std::remove(written.c_str());
    next = composed();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SaveDocumentText)->Unit(benchmark::kMicrosecond);

// The same bytes written to a new file with the fewest system calls: a
// temporary file beside the target, one write, close, rename.
bool PlainWrite(const std::string& folder, const std::string& target, const std::string& text) {
  const std::string temporary = folder + "/.plain.tmp";
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  const bool ok =
      fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (fd >= 0) close(fd);
  return ok && rename(temporary.c_str(), target.c_str()) == 0;
}

// The same bytes written to a new file with the system calls the save makes,
// one by one and with no code of ours between them: the target looked up, the
// size limit read, the folder opened, the file written unnamed, locked, linked
// in under a temporary name, closed through a second descriptor that keeps the
// lock, renamed, and the folder listed for left-overs.
bool SaveCallsWrite(const std::string& folder, const std::string& target,
                    const std::string& text) {
  struct stat existing;
  if (stat(target.c_str(), &existing) == 0) return false;  // the iteration before's file
  struct rlimit limit;
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
  const int at = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (at < 0) return false;
  const int fd = openat(at, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  bool ok = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
            flock(fd, LOCK_EX) == 0;
  const std::string temporary = ".floor-" + std::to_string(getpid()) + ".tmp";
  ok = ok && linkat(fd, "", at, temporary.c_str(), AT_EMPTY_PATH) == 0;
  const int keeper = ok ? dup(fd) : -1;
  if (fd >= 0) close(fd);
  ok = ok && keeper >= 0 &&
       renameat(at, temporary.c_str(), at, target.substr(folder.size() + 1).c_str()) == 0;
  char entries[32768];
  while (ok && getdents64(at, entries, sizeof entries) > 0) {
  }
  if (keeper >= 0) close(keeper);
  close(at);
  return ok;
}

// Whether the kernel links an open unnamed file in by its descriptor
// (AT_EMPTY_PATH without privileges, Linux 6.10 and later). Where it does not,
// the save goes through /proc and the floor is the plain write.
bool KernelLinksUnnamedFiles(const std::string& folder) {
  const std::string probe = folder + "/.probe";
  const bool linked = SaveCallsWrite(folder, probe, "probe");
  std::remove(probe.c_str());
  return linked;
}

// Writes of the document the filing gives, to a new file each time (the last
// one's removed with the clock stopped).
template <typename Write>
void TimeWrites(benchmark::State& state, Write write_file) {
  TempDir out;
  const std::string text = FilingDocumentText();
  const std::string written = OutputFileIn(out.path());
  for (auto _ : state) {
    if (!write_file(out.path(), written, text)) {
      state.SkipWithError("write failed");
      break;
    }
    state.PauseTiming();
    std::remove(written.c_str());
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_PlainWrite(benchmark::State& state) { TimeWrites(state, PlainWrite); }
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMicrosecond);

void BM_SaveCallsWrite(benchmark::State& state) {
  TempDir probe;
  if (!KernelLinksUnnamedFiles(probe.path())) {
    state.SkipWithError("the kernel does not link unnamed files by descriptor");
    return;
  }
  TimeWrites(state, SaveCallsWrite);
}
BENCHMARK(BM_SaveCallsWrite)->Unit(benchmark::kMicrosecond);

// The floor under the whole run: the source read, parsed by expat alone, and
// the document the run writes written with the save's system calls (where the
// kernel has them, else with the plain write's). BM_FloorPlainWrite is the
// same with the plain write: a floor below any save that leaves no unnamed
// file's left-overs and takes no lock.
void TimeFloor(benchmark::State& state, bool save_calls) {
  TimeWrites(state, [&](const std::string& folder, const std::string& target,
                        const std::string& text) {
    return BareExpatParse(ReadWhole(filing_path)) &&
           (save_calls ? SaveCallsWrite(folder, target, text) : PlainWrite(folder, target, text));
  });
}

void BM_Floor(benchmark::State& state) {
  TempDir probe;
  TimeFloor(state, KernelLinksUnnamedFiles(probe.path()));
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMicrosecond);

void BM_FloorPlainWrite(benchmark::State& state) { TimeFloor(state, false); }
BENCHMARK(BM_FloorPlainWrite)->Unit(benchmark::kMicrosecond);

// Keeps the time per iteration of each benchmark, in microseconds: the median
// when the benchmarks are repeated, else the one run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(OutputOptions options) : ConsoleReporter(options) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string& name = run.run_name.function_name;
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "median") medians_[name] = run.GetAdjustedRealTime();
      } else {
        singles_[name] = run.GetAdjustedRealTime();
      }
    }
  }
  std::optional<double> Time(const std::string& name) const {
    if (const auto found = medians_.find(name); found != medians_.end()) return found->second;
    if (const auto found = singles_.find(name); found != singles_.end()) return found->second;
    return std::nullopt;
  }

 private:
  std::map<std::string, double> medians_;
  std::map<std::string, double> singles_;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--filing=", 9) == 0) {
      filing_path = argv[i] + 9;
      continue;
    }
    args.push_back(argv[i]);
  }
  int benchmark_argc = static_cast<int>(args.size());
  benchmark::Initialize(&benchmark_argc, args.data());
  if (benchmark::ReportUnrecognizedArguments(benchmark_argc, args.data())) return 2;
  if (!std::filesystem::is_regular_file(filing_path)) {
    std::fprintf(stderr, "sbrep_bench: no filing at %s\n", filing_path.c_str());
    return 2;
  }

  // Colours only on a terminal, so that the output can be read by a script.
  RatioReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Defaults
                                               : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const std::optional<double> load = reporter.Time("BM_XmlLoad");
  const std::optional<double> expat = reporter.Time("BM_ExpatParse");
  const std::optional<double> floor = reporter.Time("BM_Floor");
  const std::optional<double> floor_plain = reporter.Time("BM_FloorPlainWrite");
  const std::optional<double> save_calls = reporter.Time("BM_SaveCallsWrite");
  const std::optional<double> run = reporter.Time("BM_StatementExportRun");
  const std::optional<double> replacing = reporter.Time("BM_StatementExportRunReplacing");
  const std::optional<double> compose = reporter.Time("BM_LoadReadCompose");
  const std::optional<double> save = reporter.Time("BM_SaveDocumentText");
  const std::optional<double> plain = reporter.Time("BM_PlainWrite");
  const std::optional<double> read = reporter.Time("BM_ReadFiling");
  const std::optional<double> composing = reporter.Time("BM_ComposeDocument");
  if (compose && save && plain) {
    std::printf(
        "in-process: parts: load + read + compose %.1f us, save %.1f us (a plain write %.1f us)\n",
        *compose, *save, *plain);
  }
  if (save && save_calls) {
    std::printf("in-process: the save's system calls alone %.1f us, the save's own code %.1f us\n",
                *save_calls, *save - *save_calls);
  }
  if (load && read && composing) {
    std::printf("in-process: parts: load %.1f us, read %.1f us, compose %.1f us\n", *load, *read,
                *composing);
  }
  if (floor && run && *floor > 0) {
    std::printf(
        "in-process: export run %.1f us, floor (read + expat parse + write with the save's "
        "system calls) %.1f us, ratio %.2f (target <= 1.2)\n",
        *run, *floor, *run / *floor);
  }
  if (floor_plain && run && *floor_plain > 0) {
    std::printf(
        "in-process: export run against the floor with the plain write (%.1f us): ratio %.2f\n",
        *floor_plain, *run / *floor_plain);
  }
  if (load && expat && *expat > 0) {
    std::printf(
        "in-process: XML load %.1f us, expat's bare parse %.1f us, ratio %.2f (target <= 1.2)\n",
        *load, *expat, *load / *expat);
  }
  const std::optional<double> handlers = reporter.Time("BM_ExpatParseEmptyHandlers");
  if (load && handlers && expat && *handlers > 0) {
    std::printf(
        "in-process: expat with empty element handlers %.1f us (%.2f times the bare parse), "
        "XML load / that %.2f\n",
        *handlers, *handlers / *expat, *load / *handlers);
  }
  if (floor && replacing && *floor > 0) {
    std::printf("in-process: export run replacing the file %.1f us, ratio to the floor %.2f\n",
                *replacing, *replacing / *floor);
  }
  return 0;
}

// A 25 MiB drawing through checked_write and read_drawing, each beside the bare minimum of the
// same work on the same bytes, measured in the same run: for a save, reading and hashing the file
// on disk (the conflict check), then write + flush + rename; for an open, a plain read.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <unistd.h>

#include "files/drawing_io.hpp"

namespace {

namespace fs = std::filesystem;
using namespace quillary;

const fs::path& work_dir() {
  static const fs::path dir = [] {
    std::string pattern = (fs::temp_directory_path() / "quillary-bench-XXXXXX").string();
    return fs::path(::mkdtemp(pattern.data()));
  }();
  return dir;
}

const std::string& drawing() {
  static const std::string text = [] {
    std::string out = R"({"version":4,"json":{"objects":[)";
    const std::string object = R"({"type":"Path","sketchloomId":"0b8f3c52-5d7e-4a55-9b1f-2f3c7d1e9a40","path":"M 10 20 Q 30 40 50 60"},)";
    while (out.size() + object.size() + 4 < kMaxDrawingBytes) out += object;
    out.back() = ']';
    out += "}}";
    out.resize(kMaxDrawingBytes, ' ');
    return out;
  }();
  return text;
}

void bare_write(const fs::path& target, const std::string& bytes) {
  const fs::path temporary = target.parent_path() / ".bare-tmp";
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  std::string_view rest = bytes;
  while (!rest.empty()) rest.remove_prefix(static_cast<std::size_t>(::write(fd, rest.data(), rest.size())));
  ::fsync(fd);
  ::close(fd);
  ::rename(temporary.c_str(), target.c_str());
}

void BM_checked_write(benchmark::State& state) {
  const fs::path target = work_dir() / "checked.quillary";
  bare_write(target, drawing());
  std::string stamp = digest(drawing());
  for (auto _ : state) {
    auto written = checked_write(target, stamp, drawing());
    if (!written) state.SkipWithError(written.error().c_str());
  }
}

void BM_bare_write(benchmark::State& state) {
  const fs::path target = work_dir() / "bare.quillary";
  bare_write(target, drawing());
  for (auto _ : state) {
    auto current = read_bytes(target);
    benchmark::DoNotOptimize(digest(*current));
    bare_write(target, drawing());
  }
}

void BM_read(benchmark::State& state) {
  const fs::path target = work_dir() / "read.quillary";
  bare_write(target, drawing());
  for (auto _ : state) {
    auto document = read_drawing(target);
    if (!document) state.SkipWithError(document.error().c_str());
    benchmark::DoNotOptimize(document);
  }
}

void BM_bare_read(benchmark::State& state) {
  const fs::path target = work_dir() / "read.quillary";
  bare_write(target, drawing());
  for (auto _ : state) {
    std::string bytes(kMaxDrawingBytes, '\0');
    int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    std::size_t got = 0;
    for (ssize_t n; (n = ::read(fd, bytes.data() + got, bytes.size() - got)) > 0;) got += static_cast<std::size_t>(n);
    ::close(fd);
    benchmark::DoNotOptimize(bytes);
  }
}

BENCHMARK(BM_checked_write)->Unit(benchmark::kMillisecond)->Iterations(12);
BENCHMARK(BM_bare_write)->Unit(benchmark::kMillisecond)->Iterations(12);
BENCHMARK(BM_read)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_bare_read)->Unit(benchmark::kMillisecond)->Iterations(20);

// Keeps each benchmark's real time per iteration so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) times[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ratio = [&](const char* ours, const char* bare) {
    const double a = reporter.times[std::string(ours) + "/iterations:" + (std::string(ours).find("read") != std::string::npos ? "20" : "12")];
    const double b = reporter.times[std::string(bare) + "/iterations:" + (std::string(bare).find("read") != std::string::npos ? "20" : "12")];
    return b > 0 ? a / b : 0.0;
  };
  std::printf("\n25 MiB drawing, ratio to the bare minimum (1.00 = no overhead):\n");
  std::printf("  checked_write / (read + hash, write + flush + rename): %.2f\n", ratio("BM_checked_write", "BM_bare_write"));
  std::printf("  read / (plain read):                                   %.2f\n", ratio("BM_read", "BM_bare_read"));
  fs::remove_all(work_dir());
  benchmark::Shutdown();
  return 0;
}

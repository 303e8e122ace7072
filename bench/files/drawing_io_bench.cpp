// A 25 MiB drawing through checked_write and read_drawing, each beside the bare minimum of the
// same work on the same bytes, measured in the same run (alternating, medians): for a save, reading and hashing the file
// on disk (the conflict check), then write + flush + rename + directory flush; for an open, a
// plain read.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <openssl/evp.h>
#include <vector>
#include <unistd.h>

#include "files/drawing_io.hpp"

namespace {

namespace fs = std::filesystem;
using namespace quillary;
using Clock = std::chrono::steady_clock;

double milliseconds_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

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

// The least a durable, checked save must do, one step after the other: read and hash the file on
// disk (the conflict check: the same SHA-256, read in the same cache-sized pieces), write the new
// bytes to a temporary file, flush it, rename it over the target and flush the directory so that
// the rename itself survives a crash. Gives the time the directory flush took.
double floor_save(const fs::path& target, const std::string& bytes) {
  std::vector<char> piece(256 * 1024);
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
  int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
  for (ssize_t n; (n = ::read(fd, piece.data(), piece.size())) > 0;) EVP_DigestUpdate(context, piece.data(), n);
  ::close(fd);
  unsigned char hash[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_DigestFinal_ex(context, hash, &size);
  EVP_MD_CTX_free(context);
  benchmark::DoNotOptimize(hash);

  const fs::path temporary = target.parent_path() / ".floor-tmp";
  fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  std::string_view rest = bytes;
  while (!rest.empty()) rest.remove_prefix(static_cast<std::size_t>(::write(fd, rest.data(), rest.size())));
  ::fsync(fd);
  ::close(fd);
  ::rename(temporary.c_str(), target.c_str());
  const auto flushed = Clock::now();
  const int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ::fsync(dir);
  ::close(dir);
  return milliseconds_since(flushed);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

struct SaveFigures {
  double ours = 0, floor = 0, directory_flush = 0;
} save_figures;

// checked_write and the floor in alternating order on two files of the same size, so that both
// meet the same disk and the same neighbours; the figures are the medians.
void BM_save_side_by_side(benchmark::State& state) {
  const fs::path ours_file = work_dir() / "checked.quillary", floor_file = work_dir() / "floor.quillary";
  floor_save(ours_file, drawing());
  floor_save(floor_file, drawing());
  const std::string stamp = digest(drawing());
  std::vector<double> ours, floor, directory;
  bool ours_first = true;
  for (auto _ : state) {
    auto run_ours = [&] {
      const auto start = Clock::now();
      auto written = checked_write(ours_file, stamp, drawing());
      ours.push_back(milliseconds_since(start));
      if (!written) state.SkipWithError(written.error().c_str());
    };
    auto run_floor = [&] {
      const auto start = Clock::now();
      directory.push_back(floor_save(floor_file, drawing()));
      floor.push_back(milliseconds_since(start));
    };
    if (ours_first) run_ours(), run_floor();
    else run_floor(), run_ours();
    ours_first = !ours_first;
    state.SetIterationTime(ours.back() / 1e3);
  }
  save_figures = {median(ours), median(floor), median(directory)};
  state.counters["floor_ms"] = save_figures.floor;
  state.counters["ratio"] = save_figures.floor > 0 ? save_figures.ours / save_figures.floor : 0;
}

void BM_read(benchmark::State& state) {
  const fs::path target = work_dir() / "read.quillary";
  floor_save(target, drawing());
  for (auto _ : state) {
    auto document = read_drawing(target);
    if (!document) state.SkipWithError(document.error().c_str());
    benchmark::DoNotOptimize(document);
  }
}

// A plain read into a buffer of the largest drawing's size; the bytes read stay at the front.
std::string bare_read(const fs::path& target, std::size_t& got) {
  std::string bytes(kMaxDrawingBytes, '\0');
  int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
  got = 0;
  for (ssize_t n; (n = ::read(fd, bytes.data() + got, bytes.size() - got)) > 0;) got += static_cast<std::size_t>(n);
  ::close(fd);
  return bytes;
}

void BM_bare_read(benchmark::State& state) {
  const fs::path target = work_dir() / "read.quillary";
  floor_save(target, drawing());
  for (auto _ : state) {
    std::size_t got = 0;
    benchmark::DoNotOptimize(bare_read(target, got));
  }
}

// The floor an open is held to: the plain read above plus hashing the bytes (the stamp every open needs).
void bare_read_and_hash(const fs::path& target) {
  std::size_t got = 0;
  const std::string bytes = bare_read(target, got);
  unsigned char hash[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), got, hash, &size, EVP_sha256(), nullptr);
  benchmark::DoNotOptimize(hash);
}

void BM_bare_read_and_hash(benchmark::State& state) {
  const fs::path target = work_dir() / "read.quillary";
  floor_save(target, drawing());
  for (auto _ : state) bare_read_and_hash(target);
}

struct ReadFigures {
  double ours = 0, floor = 0;
} read_figures;

// read_drawing and its floor in alternating order on the same file, so that both meet the same
// page cache and the same neighbours; the figures are the medians.
void BM_read_side_by_side(benchmark::State& state) {
  const fs::path target = work_dir() / "read.quillary";
  floor_save(target, drawing());
  std::vector<double> ours, floor;
  bool ours_first = true;
  for (auto _ : state) {
    auto run_ours = [&] {
      const auto start = Clock::now();
      auto document = read_drawing(target);
      benchmark::DoNotOptimize(document);
      ours.push_back(milliseconds_since(start));
      if (!document) state.SkipWithError(document.error().c_str());
    };
    auto run_floor = [&] {
      const auto start = Clock::now();
      bare_read_and_hash(target);
      floor.push_back(milliseconds_since(start));
    };
    if (ours_first) run_ours(), run_floor();
    else run_floor(), run_ours();
    ours_first = !ours_first;
    state.SetIterationTime(ours.back() / 1e3);
  }
  read_figures = {median(ours), median(floor)};
  state.counters["floor_ms"] = read_figures.floor;
  state.counters["ratio"] = read_figures.floor > 0 ? read_figures.ours / read_figures.floor : 0;
}

BENCHMARK(BM_save_side_by_side)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(16);
BENCHMARK(BM_read)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_bare_read)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_bare_read_and_hash)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_read_side_by_side)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

// Keeps each benchmark's real time per iteration so the read ratio can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) times[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto& f = save_figures;
  const double read = reporter.times["BM_bare_read"] > 0 ? reporter.times["BM_read"] / reporter.times["BM_bare_read"] : 0;
  std::printf("\n25 MiB drawing, ratio to the bare minimum of the same work (1.00 = no overhead), medians:\n");
  std::printf("  checked_write %.1f ms / (read + hash, write + flush + rename + flush directory) %.1f ms: %.2f\n", f.ours,
              f.floor, f.floor > 0 ? f.ours / f.floor : 0.0);
  std::printf("    of the floor, flushing the directory: %.1f ms\n", f.directory_flush);
  std::printf("  read / (plain read): %.2f\n", read);
  const auto& r = read_figures;
  std::printf("  read_drawing %.1f ms / (plain read + hash) %.1f ms, alternating: %.2f\n", r.ours, r.floor,
              r.floor > 0 ? r.ours / r.floor : 0.0);
  fs::remove_all(work_dir());
  benchmark::Shutdown();
  return 0;
}

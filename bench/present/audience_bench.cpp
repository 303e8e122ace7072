// LAN show under load, loopback only: N viewers long-poll "/scene" while the presenter side
// publishes a small delta every 16 ms. Runs 10 viewers (the baseline), then 1000, each for
// QUILLARY_BENCH_SECONDS (default 30), and prints publish-to-answer p50/p99, server CPU per
// delivered update, thread count, resident memory, and the p99 ratio 1000 : 10. Then a soak:
// 1000 viewers and a flood of comments from 100 viewers (far beyond their rate) for
// QUILLARY_SOAK_SECONDS (default 60), with resident memory sampled through the run and the fewest
// scenes any one viewer received.
// The viewers run in a child process (this binary with --viewers) so their CPU is not counted.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>
#include <fmt/format.h>

#include "main/runtime.hpp"
#include "present/audience_server.hpp"

namespace asio = boost::asio;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// On Linux the steady clock is shared by all processes, so a viewer can subtract the time the
// presenter stamped into a packet from its own reading.
std::int64_t now_ns() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

// Lifts the soft limit to the hard one, which needs no privilege; each process holds one socket
// per viewer.
void raise_fd_limit() {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

// Gives the text after the colon with leading blanks dropped, such as "1234 kB" for VmRSS, or "?"
// when the key is not found.
std::string status_field(const std::string& key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(key + ":")) {
      auto value = line.substr(key.size() + 1);
      return value.substr(value.find_first_not_of(" \t"));
    }
  return "?";
}

// User plus system time of all threads in this process since it started, so measuring a span takes
// two readings.
double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto s = [](timeval t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return s(usage.ru_utime) + s(usage.ru_stime);
}

// ---- viewer process -------------------------------------------------------------------------

// A lean client, so that the figures are the server's: each viewer's request is written with one
// call into a reused string, and the answer is read as head then Content-Length bytes, with
// no locks shared between viewers.
struct Viewer {
  Viewer(asio::io_context& io, int n) : socket(io), id("viewer-" + std::to_string(n)) {}
  asio::ip::tcp::socket socket;
  std::string id;
  std::uint64_t since = 0;
  std::uint64_t comment_seq = 0;  // as the page does: the last X-Comment-Seq, so comments do not spin it
  std::uint64_t scenes = 0;
  // Both are lent to asynchronous operations and must outlive them; reuse works because a viewer
  // has one operation pending at a time.
  std::string request, input;
  std::vector<std::int64_t> latencies;
  bool answered = false;
};

// Drives each viewer round a loop: poll writes a request, read_head and on_answer take the reply,
// and on_answer polls again. A viewer's next operation starts from the handler of its last, so its
// fields need no lock although two threads run io. An error ends that viewer's loop without a
// reconnect, and what it counted so far stays in the totals.
struct ViewerRun {
  asio::io_context io{2};
  std::string head_fields;  // Host and Authorization
  std::vector<std::unique_ptr<Viewer>> viewers;
  std::atomic<int> first_answers = 0;
  std::atomic<bool> measuring = false;

  void poll(Viewer& v) {
    v.request.clear();
    v.request.append("GET /scene?since=").append(std::to_string(v.since)).append("&commentSeq=");
    v.request.append(std::to_string(v.comment_seq)).append(" HTTP/1.1\r\n");
    v.request.append(head_fields).append("X-Viewer-Id: ").append(v.id).append("\r\n\r\n");
    asio::async_write(v.socket, asio::buffer(v.request), [this, &v](boost::system::error_code ec, std::size_t) {
      if (!ec) read_head(v);
    });
  }

  void read_head(Viewer& v) {
    asio::async_read_until(v.socket, asio::dynamic_buffer(v.input), "\r\n\r\n",
                           [this, &v](boost::system::error_code ec, std::size_t head) {
                             if (ec) return;
                             std::size_t length = 0;
                             // head counts the bytes through the blank line. A missing field gives
                             // npos, which is not below head, and a match inside the body is
                             // ignored the same way.
                             if (auto at = v.input.find("Content-Length: "); at < head)
                               length = std::stoull(v.input.substr(at + 16, 20));
                             if (auto at = v.input.find("X-Comment-Seq: "); at < head)
                               v.comment_seq = std::stoull(v.input.substr(at + 15, 20));
                             const std::size_t whole = head + length;
                             // The first read may bring in part of the body. With head 120 and
                             // length 80, whole is 200; if input holds 150 bytes, exactly 50 more
                             // are read.
                             if (v.input.size() >= whole) return on_answer(v, head, whole);
                             asio::async_read(v.socket, asio::dynamic_buffer(v.input), asio::transfer_exactly(whole - v.input.size()),
                                              [this, &v, head, whole](boost::system::error_code ec, std::size_t) {
                                                if (!ec) on_answer(v, head, whole);
                                              });
                           });
  }

  void on_answer(Viewer& v, std::size_t head, std::size_t whole) {
    const auto at = now_ns();
    const std::string_view body = std::string_view(v.input).substr(head, whole - head);
    if (!body.empty()) {
      if (measuring) ++v.scenes;
      // Packets are compact JSON with sorted keys: the first "t" is the oldest packet's publish time.
      if (auto t = body.find("\"t\":"); t != std::string::npos && measuring)
        v.latencies.push_back(at - std::stoll(std::string(body.substr(t + 4, 24))));
      // The last revision in the body is the newest, and the next request sends it as since.
      if (auto r = body.rfind("\"revision\":"); r != std::string::npos)
        v.since = std::stoull(std::string(body.substr(r + 11, 24)));
    }
    // Erased only here, because body is a view into input.
    v.input.erase(0, whole);
    if (!v.answered) {
      v.answered = true;
      // The last viewer to get its first answer prints the line run_show waits for and turns
      // counting on. Answers handled before that, this one included, stay out of the figures.
      if (++first_answers == static_cast<int>(viewers.size())) {
        std::cout << "ready" << std::endl;
        measuring = true;
      }
    }
    poll(v);
  }
};

int run_viewers(std::uint16_t port, std::string token, int count) {
  raise_fd_limit();
  ViewerRun run;
  run.head_fields = "Host: 127.0.0.1:" + std::to_string(port) + "\r\nAuthorization: Bearer " + token + "\r\n";
  // Viewers sit behind unique_ptr so that references held by handlers stay valid while the vector
  // grows. All are added before the first poll, so viewers.size() is final when on_answer compares
  // with it.
  for (int i = 0; i < count; ++i) {
    auto v = std::make_unique<Viewer>(run.io, i);
    v->socket.connect({asio::ip::make_address("127.0.0.1"), port});
    run.viewers.push_back(std::move(v));
  }
  for (auto& v : run.viewers) run.poll(*v);
  // The parent closes our standard input to end the run.
  asio::posix::stream_descriptor input(run.io, ::dup(STDIN_FILENO));
  char byte;
  // The parent writes nothing, so this read completes with end of file when the pipe closes; the
  // handler ignores the error code and stops io for both threads.
  asio::async_read(input, asio::buffer(&byte, 1), [&](boost::system::error_code, std::size_t) { run.io.stop(); });
  std::thread second([&] { run.io.run(); });
  run.io.run();
  // Handlers append to the latencies, so both threads must be done before these are gathered.
  second.join();
  std::vector<std::int64_t> l;
  for (const auto& v : run.viewers) l.insert(l.end(), v->latencies.begin(), v->latencies.end());
  std::sort(l.begin(), l.end());
  // The index is cut to a whole number and capped at the last element: with 4 sorted samples, 0.50
  // picks index 2 and 0.99 picks index 3. No samples give 0.
  auto pct = [&](double p) { return l.empty() ? 0 : l[std::min(l.size() - 1, static_cast<std::size_t>(p * l.size()))]; };
  std::uint64_t fewest = std::numeric_limits<std::uint64_t>::max();
  for (const auto& v : run.viewers) fewest = std::min(fewest, v->scenes);
  // run_show reads this line with sscanf, so field order and types must match there; the latencies
  // are in nanoseconds.
  std::cout << "result " << l.size() << " " << pct(0.50) << " " << pct(0.99) << " " << cpu_seconds() << " " << fewest
            << std::endl;
  return 0;
}

// ---- server process -------------------------------------------------------------------------

struct Figures {
  // run_show fills this struct by position, so reordering fields here means reordering them there.
  int viewers;
  // delivered counts answers holding a "t", one per answer even if it carries several packets, so
  // it can be below viewers × published.
  std::uint64_t delivered, published;
  double p50_ms, p99_ms, cpu_us_per_update, viewer_cpu_share;
  std::string threads, rss_start, rss_end;
  std::uint64_t fewest_scenes = 0;
  std::vector<std::string> rss_samples;
  std::uint64_t comments_stored = 0, comments_refused = 0;
};

// Posts comments as fast as one connection at a time allows, from 100 viewer ids in turn, until
// told to stop; counts what was stored and what was refused for its rate.
struct CommentFlood {
  std::atomic<bool> running = true;
  std::atomic<std::uint64_t> stored = 0, refused = 0;
  std::thread thread;

  CommentFlood(std::string port, std::string token) {
    // The thread keeps this, so the object must stay where it was built; run_show constructs it in
    // place inside an optional.
    thread = std::thread([this, port = std::move(port), token = std::move(token)] {
      asio::io_context io;
      for (int n = 0; running; ++n) {
        asio::ip::tcp::socket socket(io);
        boost::system::error_code ec;
        socket.connect({asio::ip::make_address("127.0.0.1"), static_cast<std::uint16_t>(std::stoi(port))}, ec);
        if (ec) continue;
        const std::string body = R"({"text":"flood )" + std::to_string(n) + R"(","author":"bot"})";
        // Request 250 goes out as flood-50. Asking for the connection to close lets the read below
        // run to end of file instead of parsing a length.
        const std::string request = "POST /comment HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\nAuthorization: Bearer " + token +
                                    "\r\nX-Viewer-Id: flood-" + std::to_string(n % 100) + "\r\nContent-Length: " +
                                    std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        asio::write(socket, asio::buffer(request), ec);
        std::string answer;
        asio::read(socket, asio::dynamic_buffer(answer), ec);
        if (answer.starts_with("HTTP/1.1 200")) ++stored;
        else if (answer.starts_with("HTTP/1.1 429")) ++refused;
      }
    });
  }
  // The loop finishes the request in hand once the flag is cleared. The join is required, since
  // destroying a joinable std::thread terminates the program.
  ~CommentFlood() {
    running = false;
    thread.join();
  }
};

Figures run_show(int viewers, std::chrono::seconds duration, bool flood = false, std::chrono::milliseconds interval = 16ms) {
  auto state = std::make_shared<quillary::ShowState>();
  state->id = "bench-token";
  state->scene = std::make_shared<quillary::LanScene>();
  // This first revision has no "t", so it yields no latency sample.
  state->scene->publish({{"revision", 1}, {"reset", true}, {"objects", {{"a", {{"left", 0}}}}}, {"order", {"a"}},
                         {"view", {{"x", 0}}}});
  // Declared before server so that it is destroyed after it, as the server runs on its executor.
  quillary::Runtime runtime;  // the application's pools, as a show runs on them
  auto server = quillary::AudienceServer::start(runtime.network.get_executor(), state, asio::ip::make_address("127.0.0.1"));
  if (!server) throw std::runtime_error(server.error());
  const std::string rss_start = status_field("VmRSS");
  const auto address = (*server)->address_text();
  const auto port = address.substr(address.rfind(':') + 1);

  int to_child[2], from_child[2];
  if (pipe(to_child) || pipe(from_child)) throw std::runtime_error("pipe");
  const std::string count = std::to_string(viewers);
  // A forked child has only the calling thread, so it does no more than rewire its descriptors and
  // exec.
  const pid_t child = fork();
  if (child == 0) {
    dup2(to_child[0], STDIN_FILENO);
    dup2(from_child[1], STDOUT_FILENO);
    // If the child kept this write end, the parent's close would never reach it as end of file and
    // the run would not stop.
    close(to_child[1]);
    close(from_child[0]);
    execl("/proc/self/exe", "bench_present", "--viewers", port.c_str(), state->id.c_str(), count.c_str(), nullptr);
    _exit(127);
  }
  close(to_child[0]);
  // With this copy closed, fgets returns null if the child dies early instead of blocking.
  close(from_child[1]);
  FILE* child_out = fdopen(from_child[0], "r");
  char line[256];
  if (!fgets(line, sizeof line, child_out) || std::string(line) != "ready\n") throw std::runtime_error("viewers failed");

  // Read after "ready", so connecting the viewers is not charged to the updates.
  const double cpu_before = cpu_seconds();
  std::optional<CommentFlood> flooding;
  if (flood) flooding.emplace(port, state->id);
  std::vector<std::string> rss_samples;
  // duration is in whole seconds and the division is too: 60 s gives a sample every 10 s.
  auto next_sample = Clock::now() + duration / 6;
  std::uint64_t revision = 1;
  auto next = Clock::now();
  const auto end = next + duration;
  std::string threads;
  while (Clock::now() < end) {
    ++revision;
    state->scene->publish({{"revision", revision}, {"reset", false}, {"view", {{"t", now_ns()}, {"x", revision}}}});
    if (threads.empty() && revision > 10) threads = status_field("Threads");
    if (flood && Clock::now() >= next_sample) {
      rss_samples.push_back(status_field("VmRSS"));
      next_sample += duration / 6;
    }
    // Deadlines advance from the schedule, not from the time of waking. If the round due at 16 ms
    // lasts until 36, the next deadline of 32 has passed and the next delta goes out at once.
    next += interval;
    std::this_thread::sleep_until(next);
  }
  std::uint64_t stored = 0, refused = 0;
  if (flooding) {
    // The counters are copied first because reset destroys them along with the flood.
    stored = flooding->stored;
    refused = flooding->refused;
    flooding.reset();
  }
  const double cpu = cpu_seconds() - cpu_before;
  const std::string rss_end = status_field("VmRSS");
  // End of file on its standard input makes the child print its result, so this must precede the
  // fgets. It follows the CPU and memory readings, which keeps the shutdown out of them.
  close(to_child[1]);
  std::uint64_t delivered = 0;
  long long p50 = 0, p99 = 0;
  double viewer_cpu = 0;
  std::uint64_t fewest = 0;
  if (fgets(line, sizeof line, child_out))
    std::sscanf(line, "result %lu %lld %lld %lf %lu", &delivered, &p50, &p99, &viewer_cpu, &fewest);
  fclose(child_out);
  waitpid(child, nullptr, 0);
  state->running = false;
  state->scene->publication.end();
  server->reset();
  // Nanoseconds become milliseconds, and CPU seconds become microseconds per update: 2 s over
  // 100000 updates is 20. Viewer CPU over the duration gives cores: 45 s in a 30 s run is 1.5.
  return {viewers, delivered, revision - 1, p50 / 1e6, p99 / 1e6, delivered ? cpu * 1e6 / delivered : 0,
          viewer_cpu / static_cast<double>(duration.count()), threads,
          rss_start, rss_end, fewest, rss_samples, stored, refused};
}

}  // namespace

int main(int argc, char** argv) {
  // The execl in run_show re-enters main here, so its argument list must match this order: port,
  // token, count.
  if (argc == 5 && std::string(argv[1]) == "--viewers")
    return run_viewers(static_cast<std::uint16_t>(std::stoi(argv[2])), argv[3], std::stoi(argv[4]));
  raise_fd_limit();
  if (argc == 5 && std::string(argv[1]) == "--reference") {
    // One run at another load, for the relay bench to print beside its own:
    // "reference VIEWERS DELIVERED P50_MS P99_MS CPU_US_PER_UPDATE BYTES_PER_VIEWER".
    const int viewers = std::stoi(argv[2]);
    // The arguments after --reference are viewers, interval in milliseconds and duration in
    // seconds.
    auto f = run_show(viewers, std::chrono::seconds(std::stoi(argv[4])), false, std::chrono::milliseconds(std::stoi(argv[3])));
    // stod stops at the blank before the unit. Growth from 50000 kB to 60000 kB with 1000 viewers
    // prints as 10240 bytes each.
    const double grown = (std::stod(f.rss_end) - std::stod(f.rss_start)) * 1024;  // "N kB"
    std::cout << fmt::format("reference {} {} {:.2f} {:.2f} {:.1f} {:.1f}\n", f.viewers, f.delivered, f.p50_ms, f.p99_ms, f.cpu_us_per_update,
                             grown / viewers);
    return 0;
  }
  const char* seconds_env = std::getenv("QUILLARY_BENCH_SECONDS");
  const std::chrono::seconds duration(seconds_env ? std::max(1, std::atoi(seconds_env)) : 30);
  std::cout << fmt::format("LAN audience server: a small delta every 16 ms for {} s per run, loopback\n", duration.count());
  std::cout << fmt::format("{:>8} {:>10} {:>10} {:>9} {:>9} {:>14} {:>8} {:>12} {:>12} {:>15}\n", "viewers", "published",
                           "delivered", "p50 ms", "p99 ms", "cpu us/update", "threads", "rss start", "rss end", "viewers' cores");
  std::vector<Figures> results;
  // The baseline must come first, as the ratio below divides results[1] by results[0].
  for (int viewers : {10, 1000}) {
    auto f = run_show(viewers, duration);
    std::cout << fmt::format("{:>8} {:>10} {:>10} {:>9.2f} {:>9.2f} {:>14.1f} {:>8} {:>12} {:>12} {:>15.2f}\n", f.viewers,
                             f.published, f.delivered, f.p50_ms, f.p99_ms, f.cpu_us_per_update, f.threads, f.rss_start,
                             f.rss_end, f.viewer_cpu_share)
              << std::flush;
    results.push_back(f);
  }
  std::cout << fmt::format("p99 ratio 1000 : 10 = {:.2f}\n", results[0].p99_ms > 0 ? results[1].p99_ms / results[0].p99_ms : 0.0);

  const char* soak_env = std::getenv("QUILLARY_SOAK_SECONDS");
  // At least 6 s, so that a sixth of the soak, the sampling step in run_show, does not round down
  // to zero.
  const std::chrono::seconds soak(soak_env ? std::max(6, std::atoi(soak_env)) : 60);
  std::cout << fmt::format("\nSoak: 1000 viewers and a comment flood from 100 viewers for {} s\n", soak.count()) << std::flush;
  auto f = run_show(1000, soak, true);
  std::string samples;
  for (const auto& s : f.rss_samples) samples += (samples.empty() ? "" : " → ") + s;
  std::cout << fmt::format("published {}, delivered {}, fewest scenes to one viewer {}, p99 {:.2f} ms\n", f.published,
                           f.delivered, f.fewest_scenes, f.p99_ms)
            << fmt::format("comments stored {}, refused for their rate {}\n", f.comments_stored, f.comments_refused)
            << fmt::format("resident memory {} → {} → {}\n", f.rss_start, samples, f.rss_end);
  return 0;
}

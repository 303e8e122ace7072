// quillary-relay: the public show relay. Hosts create rooms and stream sealed frames; viewers
// open the room link, a page this program serves, and decrypt in their browser.
#include <csignal>
#include <iostream>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>

#include "net/descriptor_limit.hpp"
#include "net/http_server.hpp"
#include "relay/cluster.hpp"
#include "relay/http_routes.hpp"
#include "relay/options.hpp"
#include "relay/relay.hpp"

namespace asio = boost::asio;
using namespace quillary;

namespace {

// Splits at the last colon, since an IPv6 address has colons of its own: "[::1]:8787" gives
// "[::1]" and "8787", and the brackets are then removed. The host must be a literal address; names
// are not looked up.
std::expected<asio::ip::tcp::endpoint, std::string> endpoint_of(const std::string& text) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos) return std::unexpected("--listen expects ADDRESS:PORT");
  std::string host = text.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  boost::system::error_code ec;
  const auto address = asio::ip::make_address(host, ec);
  if (ec) return std::unexpected("not an IP address: " + host);
  unsigned port = 0;
  try {
    port = static_cast<unsigned>(std::stoul(text.substr(colon + 1)));
  } catch (...) {
    return std::unexpected("not a port: " + text.substr(colon + 1));
  }
  // Checked before the narrowing cast, which would turn 70000 into port 4464.
  if (port > 65535) return std::unexpected("not a port: " + text.substr(colon + 1));
  return asio::ip::tcp::endpoint(address, static_cast<unsigned short>(port));
}

// Sweeps once a second by arming the timer again after each run. Cancelling the timer delivers an
// error, which ends the chain. Timer and rooms are held by reference and must outlive the pending
// wait.
void sweep_every(asio::steady_timer& timer, relay::Relay& rooms) {
  timer.expires_after(std::chrono::seconds(1));
  timer.async_wait([&timer, &rooms](const boost::system::error_code& ec) {
    if (ec) return;
    rooms.sweep();
    sweep_every(timer, rooms);
  });
}

}  // namespace

int main(int argc, char** argv) {
  auto options = relay::parse_options(std::vector<std::string>(argv + 1, argv + argc));
  if (!options) {
    std::cerr << "quillary-relay: " << options.error() << "\n" << relay::kUsage;
    // Exit status 2 means a bad command line, 1 a failure to start.
    return 2;
  }
  if (options->help) {
    std::cout << relay::kUsage;
    return 0;
  }
  const auto where = endpoint_of(options->listen);
  if (!where) {
    std::cerr << "quillary-relay: " << where.error() << "\n";
    return 2;
  }
  // Every socket takes a descriptor, so the limit is raised before any is opened.
  net::raise_descriptor_limit();
  // Writing to a connection the other side has closed would otherwise end the process; now the
  // write just returns an error.
  std::signal(SIGPIPE, SIG_IGN);

  // hardware_concurrency may return 0 when the count is unknown, hence the lower bound of one.
  const unsigned threads = options->threads ? options->threads : std::max(1u, std::thread::hardware_concurrency());
  asio::io_context io(static_cast<int>(threads));
  std::unique_ptr<relay::Cluster> cluster;
  // Without a NATS URL the pointer stays null, and Relay then keeps its rooms in this process
  // alone.
  if (!options->nats.empty()) {
    auto joined = relay::Cluster::connect(options->nats, options->limits.unhosted_time);
    if (!joined) {
      std::cerr << "quillary-relay: " << joined.error() << "\n";
      return 1;
    }
    cluster = std::move(*joined);
  }
  // The relay keeps the plain pointer, so the cluster object has to stay in place while rooms are
  // served.
  relay::Relay rooms(options->limits, cluster.get());
  net::ServerLimits limits;
  limits.max_connections = 1024;  // HTTP requests in flight; WebSockets leave this count once upgraded
  auto server = net::HttpServer::listen(io.get_executor(), *where,
                                        relay::relay_routes(rooms, {.trust_forwarded = options->trust_forwarded}), limits);
  if (!server) {
    std::cerr << "quillary-relay: cannot listen on " << options->listen << ": " << server.error() << "\n";
    return 1;
  }
  (*server)->start();
  // The port actually bound (useful with port 0), for whoever started us.
  std::cout << "quillary-relay listening on " << (*server)->local_endpoint() << std::endl;

  asio::steady_timer sweeper(io);
  sweep_every(sweeper, rooms);
  asio::signal_set signals(io, SIGINT, SIGTERM);
  // Stopping the context makes every run() below return, which lets main go on to join the
  // threads.
  signals.async_wait([&](const boost::system::error_code&, int) {
    (*server)->stop();
    sweeper.cancel();
    io.stop();
  });

  std::vector<std::thread> pool;
  // Counts from 1 because the main thread runs the context as well.
  for (unsigned i = 1; i < threads; ++i) pool.emplace_back([&io] { io.run(); });
  io.run();
  for (auto& t : pool) t.join();
  // The cluster's delivery thread reaches the rooms: it stops first.
  cluster.reset();
  return 0;
}

#pragma once
// The task runtime: a pool for asynchronous commands and long polls, one for blocking work
// (directory walks, writing answers), one for the bridge's tool calls, and the network pool
// that runs every HTTP server's sockets and timers. All stop and join when it is destroyed.
#include <algorithm>
#include <thread>

#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>

namespace quillary {

// Threads for work that keeps a core busy: one per core, at least two.
inline std::size_t machine_threads() { return std::max(2u, std::thread::hardware_concurrency()); }

struct Runtime {
  // Declared first so it outlives the pools whose work still holds its connections.
  boost::asio::thread_pool network{machine_threads()};
  boost::asio::thread_pool tasks{4};
  boost::asio::thread_pool blocking{4};
  // Request bodies the pages send are read on the blocking pool one after another, so that their
  // commands still start in the order the requests came.
  boost::asio::strand<boost::asio::thread_pool::executor_type> request_bodies = boost::asio::make_strand(blocking);
  // The automation bridge's four request workers, one for each call that may be in progress; a
  // forwarded tool call holds one while it waits for the page (up to 15 s), using no core.
  boost::asio::thread_pool bridge{4};

  ~Runtime() {
    // Connections still draining are abandoned: quitting never waits for a slow peer.
    network.stop();
    tasks.join();
    blocking.join();
    bridge.join();
    network.join();
  }
};

}  // namespace quillary

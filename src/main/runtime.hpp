#pragma once
// The task runtime: a pool for asynchronous commands and long polls, and one for blocking work
// (directory walks, writing answers). Both stop and join when the runtime is destroyed.
#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>

namespace quillary {

struct Runtime {
  boost::asio::thread_pool tasks{4};
  boost::asio::thread_pool blocking{4};
  // The automation bridge's four request workers; a forwarded tool call blocks one for up to 15 s.
  boost::asio::thread_pool bridge{4};

  ~Runtime() {
    tasks.join();
    blocking.join();
    bridge.join();
  }
};

}  // namespace quillary

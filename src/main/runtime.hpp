#pragma once
// The task runtime: a pool for asynchronous commands and long polls, and one for blocking work
// (directory walks, writing answers). Both stop and join when the runtime is destroyed.
#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>

namespace quillary {

struct Runtime {
  boost::asio::thread_pool tasks{4};
  boost::asio::thread_pool blocking{4};

  ~Runtime() {
    tasks.join();
    blocking.join();
  }
};

}  // namespace quillary

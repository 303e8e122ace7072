#pragma once
// The HTTP/1.1 server of a LAN show on Boost.Beast: four worker threads run one io_context;
// every connection lives on its own strand; a scene long poll is a timer wait on that strand, so
// no thread is held while viewers wait. Destroying it (after the show's running flag is cleared
// and its publication ended) closes the listener at once and idle connections; waiting polls
// answer 403 first; then the workers are joined.
#include <expected>
#include <memory>
#include <string>

#include <boost/asio/ip/address.hpp>

#include "present/show_state.hpp"

namespace quillary {

class AudienceServer {
 public:
  static constexpr int kWorkers = 4;

  // Listens on `address` with a port the system chooses and starts the workers.
  static std::expected<std::unique_ptr<AudienceServer>, std::string> start(std::shared_ptr<ShowState> state,
                                                                          const boost::asio::ip::address& address);
  ~AudienceServer();  // stops, then joins the workers

  // "ip:port" (IPv6 in brackets): the only accepted Host value and the invitation's authority.
  const std::string& address_text() const;

  struct Impl;

 private:
  explicit AudienceServer(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
  std::shared_ptr<Impl> impl_;
};

}  // namespace quillary

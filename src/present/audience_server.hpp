#pragma once
// The HTTP/1.1 server of a LAN show, on the application's shared server layer. A scene long poll
// is a timer wait on its connection's strand, so no thread is held while viewers wait.
// Destroying it (after the show's running flag is cleared and its publication ended) returns at
// once: the listener closes, waiting polls answer 403, and slow viewers are cut off shortly.
#include <expected>
#include <memory>
#include <string>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/ip/address.hpp>

#include "present/show_state.hpp"

namespace quillary {

namespace net {
class HttpServer;
}

class AudienceServer {
 public:
  // Listens on `address` with a port the system chooses and serves on `executor`.
  static std::expected<std::unique_ptr<AudienceServer>, std::string> start(boost::asio::any_io_executor executor,
                                                                          std::shared_ptr<ShowState> state,
                                                                          const boost::asio::ip::address& address);
  ~AudienceServer();

  // "ip:port" (IPv6 in brackets): the only accepted Host value and the invitation's authority.
  const std::string& address_text() const { return host_; }

 private:
  AudienceServer(std::shared_ptr<net::HttpServer> server, std::string host)
      : server_(std::move(server)), host_(std::move(host)) {}
  std::shared_ptr<net::HttpServer> server_;
  std::string host_;
};

}  // namespace quillary

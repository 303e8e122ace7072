/*
 * Picks the IP address a LAN show is served on. A non-empty override from the environment is
 * parsed as given; otherwise the system's routing chooses. An override that does not parse is an
 * error, with no fallback to routing.
 */
#include "present/lan_address.hpp"

#include <cstdlib>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

namespace quillary {

std::expected<boost::asio::ip::address, std::string> local_network_address() {
  constexpr const char* kNoInterface = "找不到局域网接口";
  boost::system::error_code ec;
  if (const char* bind = std::getenv("QUILLARY_LAN_BIND"); bind && *bind) {
    auto address = boost::asio::ip::make_address(bind, ec);
    if (ec) return std::unexpected(kNoInterface);
    return address;
  }
  // Connecting a UDP socket sends nothing; it only picks the interface that routes there.
  namespace udp = boost::asio::ip;
  boost::asio::io_context io;
  udp::udp::socket socket(io);
  socket.open(udp::udp::v4(), ec);
  if (!ec) socket.bind({udp::address_v4::any(), 0}, ec);
  if (!ec) socket.connect({udp::make_address_v4("224.0.0.1"), 9}, ec);
  if (ec) return std::unexpected(kNoInterface);
  // The connect has replaced the wildcard address of the bind with the chosen interface's own.
  auto local = socket.local_endpoint(ec);
  if (ec) return std::unexpected(kNoInterface);
  return local.address();
}

}  // namespace quillary

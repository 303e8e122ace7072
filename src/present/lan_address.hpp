#pragma once
#include <expected>
#include <string>

#include <boost/asio/ip/address.hpp>

namespace quillary {

// The local-network address to serve on: QUILLARY_LAN_BIND when set, else the address of the
// interface that routes to the local multicast range. Error: "找不到局域网接口".
std::expected<boost::asio::ip::address, std::string> local_network_address();

}  // namespace quillary

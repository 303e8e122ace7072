#pragma once
// A started bridge in a private configuration directory, and a raw HTTP client for it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include "main/app.hpp"
#include "support/fake_host.hpp"

namespace quillary::testing {

// Sets (or with nullptr unsets) an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~ScopedEnv() { old_ ? ::setenv(name_.c_str(), old_->c_str(), 1) : ::unsetenv(name_.c_str()); }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

struct HttpAnswer {
  int status = 0;
  std::string head, body;
};

// Sends `request` as given and reads until the server closes.
inline HttpAnswer raw_http(unsigned short port, const std::string& request) {
  namespace asio = boost::asio;
  asio::io_context io;
  asio::ip::tcp::socket socket(io);
  socket.connect({asio::ip::make_address_v4("127.0.0.1"), port});
  asio::write(socket, asio::buffer(request));
  std::string text;
  boost::system::error_code ec;
  asio::read(socket, asio::dynamic_buffer(text), ec);
  HttpAnswer answer;
  const auto end = text.find("\r\n\r\n");
  answer.head = text.substr(0, end);
  answer.body = end == std::string::npos ? "" : text.substr(end + 4);
  if (text.size() > 12) answer.status = std::stoi(text.substr(9, 3));
  return answer;
}

inline std::string post_rpc(const std::string& token, const std::string& body) {
  return "POST /rpc HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token +
         "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config_home_ = std::filesystem::temp_directory_path() /
                   ("quillary-bridge-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(config_home_);
    env_.emplace("XDG_CONFIG_HOME", config_home_.c_str());
  }
  void TearDown() override {
    app_.bridge.shutdown();
    std::filesystem::remove_all(config_home_);
  }
  void start() {
    auto started = start_bridge(app_);
    ASSERT_TRUE(started) << started.error();
    info_ = *app_.bridge.info();
  }
  std::filesystem::path data_dir() const { return config_home_ / "com.quillary.studio"; }
  HttpAnswer rpc(const std::string& body) { return raw_http(info_.port, post_rpc(info_.token, body)); }

  std::filesystem::path config_home_;
  std::optional<ScopedEnv> env_;
  FakeHost host_;
  App app_{host_};
  BridgeInfo info_;
};

}  // namespace quillary::testing

// libFuzzer target: the bridge endpoint's handling of one HTTP request (raw bytes parsed by Beast,
// as the server does), against the real application core with a stand-in shell whose editor page
// answers every forwarded tool call at once. Data files live in a private directory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>

#include "main/app.hpp"
#include "mcp/bridge_endpoint.hpp"
#include "mcp/frontend_dispatch.hpp"

namespace {

using namespace quillary;
namespace http = boost::beast::http;

class InstantHost : public Host {
 public:
  App* app = nullptr;
  void post_to_main(std::function<void()> task) override { task(); }
  void emit(std::string_view, std::string_view event, const nlohmann::json& payload) override {
    if (event != "mcp-command" || !app) return;
    deliver_frontend_reply(app->bridge, payload.at("id").get<std::string>(),
                           FrontendReply{true, payload.at("arguments"), std::nullopt});
  }
  std::expected<void, std::string> open_window(const WindowOptions&) override { return {}; }
  bool window_exists(std::string_view) override { return true; }
  std::optional<bool> window_focused(std::string_view) override { return true; }
  void close_window(std::string_view) override {}
  void set_dark_chrome(bool) override {}
  void set_menu_language(std::string_view) override {}
  std::expected<std::vector<DisplayInfo>, std::string> displays() override { return std::vector<DisplayInfo>{}; }
  std::optional<std::string> choose_open_file(const FileDialog&, const std::vector<FileFilter>&) override { return std::nullopt; }
  std::optional<std::string> choose_save_file(const FileDialog&, const std::string&, const std::vector<FileFilter>&) override {
    return std::nullopt;
  }
  std::optional<std::string> choose_folder(const FileDialog&) override { return std::nullopt; }
};

struct Fixture {
  std::filesystem::path home;
  InstantHost host;
  App* app;
  Fixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillary-fuzz-XXXXXX").string();
    home = ::mkdtemp(pattern.data());
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    app = new App(host);  // lives for the whole run
    host.app = app;
    app->bridge.running = true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture fixture;
  http::request_parser<http::string_body> parser;
  parser.eager(true);
  parser.body_limit(1 << 20);
  boost::beast::error_code ec;
  parser.put(boost::asio::buffer(data, size), ec);
  if (ec || !parser.is_done()) return 0;
  (void)handle_bridge_request(*fixture.app, parser.get(), "Bearer fuzz-token");
  // Each request starts from the same (default) project list.
  std::filesystem::remove(fixture.home / "com.quillary.studio" / "projects.json");
  return 0;
}

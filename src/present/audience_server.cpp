#include "present/audience_server.hpp"

#include <chrono>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/span_body.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include "present/audience_routes.hpp"

namespace quillary {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

beast::string_view beast_view(std::string_view text) { return {text.data(), text.size()}; }

namespace {

constexpr auto kReadTimeout = std::chrono::seconds(30);
constexpr auto kWriteTimeout = std::chrono::seconds(15);

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(tcp::socket socket, AudienceContext context) : stream_(std::move(socket)), context_(std::move(context)) {}

  void start() { asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->read(); }); }

  // Closes the connection if it is only waiting for a request; busy ones close after answering.
  void close_if_idle() {
    asio::post(stream_.get_executor(), [self = shared_from_this()] {
      if (self->reading_) self->close();
    });
  }

 private:
  void read() {
    if (!context_.state->running.load()) return close();
    parser_.emplace();
    parser_->header_limit(16 * 1024);
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());  // the comment route sets its own
    reading_ = true;
    stream_.expires_after(kReadTimeout);
    http::async_read_header(stream_, buffer_, *parser_, beast::bind_front_handler(&Connection::on_header, shared_from_this()));
  }

  void on_header(beast::error_code ec, std::size_t) {
    reading_ = false;
    if (ec) return close();
    const auto& request = parser_->get();
    keep_alive_ = request.keep_alive();
    Decision decision = route_request(context_, request.base(), Clock::now());
    if (auto* answer = std::get_if<Answer>(&decision)) return send(std::move(*answer));
    if (std::holds_alternative<ReadCommentBody>(decision)) {
      if (parser_->content_length().value_or(0) > kCommentBodyLimit) {
        keep_alive_ = false;  // the body stays unread
        return send(comment_answer(context_, std::nullopt));
      }
      parser_->body_limit(kCommentBodyLimit);
      stream_.expires_after(kReadTimeout);
      return http::async_read(stream_, buffer_, *parser_, beast::bind_front_handler(&Connection::on_body, shared_from_this()));
    }
    poll(std::get<ScenePoll>(decision));
  }

  void on_body(beast::error_code ec, std::size_t) {
    if (ec) {
      keep_alive_ = false;
      return send(comment_answer(context_, std::nullopt));
    }
    send(comment_answer(context_, parser_->get().body()));
  }

  void poll(const ScenePoll& poll) {
    if (!parser_->is_done()) keep_alive_ = false;
    auto& scene = context_.state->scene;
    auto reading = scene ? scene->publication.read() : PublicationChannel::Reading{};
    if (!reading.value) return send(forbidden());
    if (!should_wait(*reading.value, poll)) return send(scene_answer(context_, poll, Clock::now()));
    stream_.expires_never();
    scene->publication.async_wait_change(stream_.get_executor(), reading.version, kLongPoll,
                                         [self = shared_from_this(), poll] {
                                           self->send(scene_answer(self->context_, poll, Clock::now()));
                                         });
  }

  void send(Answer answer) {
    answer_ = std::move(answer);
    response_.emplace(std::piecewise_construct, std::make_tuple(answer_.body.data(), answer_.body.size()),
                      std::make_tuple(answer_.status, 11));
    if (!answer_.content_type.empty()) {
      response_->set(http::field::content_type, beast_view(answer_.content_type));
      response_->set(http::field::cache_control, "no-store");
      response_->set("Referrer-Policy", "no-referrer");
      for (const auto& [name, value] : answer_.headers) response_->set(beast_view(name), value);
    }
    response_->keep_alive(keep_alive_ && context_.state->running.load());
    response_->prepare_payload();
    stream_.expires_after(kWriteTimeout);
    http::async_write(stream_, *response_, beast::bind_front_handler(&Connection::on_written, shared_from_this()));
  }

  void on_written(beast::error_code ec, std::size_t) {
    // A viewer that went away while its answer was written is simply dropped.
    if (ec || !response_->keep_alive()) return close();
    response_.reset();
    answer_ = {};
    read();
  }

  void close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.close();
  }

  beast::tcp_stream stream_;
  AudienceContext context_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  Answer answer_{};
  std::optional<http::response<http::span_body<const char>>> response_;
  bool keep_alive_ = false;
  bool reading_ = false;
};

}  // namespace

struct AudienceServer::Impl {
  explicit Impl(AudienceContext context_) : context(std::move(context_)), acceptor(asio::make_strand(io)) {}

  void accept() {
    acceptor.async_accept(asio::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
      if (!acceptor.is_open()) return;
      if (!ec && context.state->running.load()) {
        auto connection = std::make_shared<Connection>(std::move(socket), context);
        {
          std::lock_guard lock(mutex);
          std::erase_if(connections, [](const auto& weak) { return weak.expired(); });
          connections.push_back(connection);
        }
        connection->start();
      }
      accept();  // a failed accept is dropped; the loop goes on
    });
  }

  void stop() {
    asio::post(acceptor.get_executor(), [this] {
      beast::error_code ignored;
      acceptor.close(ignored);
    });
    std::lock_guard lock(mutex);
    for (auto& weak : connections)
      if (auto connection = weak.lock()) connection->close_if_idle();
  }

  bool connections_gone() {
    std::lock_guard lock(mutex);
    std::erase_if(connections, [](const auto& weak) { return weak.expired(); });
    return connections.empty();
  }

  AudienceContext context;
  asio::io_context io{AudienceServer::kWorkers};
  tcp::acceptor acceptor;
  std::vector<std::thread> workers;
  std::mutex mutex;  // guards `connections`
  std::vector<std::weak_ptr<Connection>> connections;
};

std::expected<std::unique_ptr<AudienceServer>, std::string> AudienceServer::start(std::shared_ptr<ShowState> state,
                                                                                 const asio::ip::address& address) {
  AudienceContext context{.state = state, .host = {}, .authorization = "Bearer " + state->id};
  auto impl = std::make_shared<Impl>(std::move(context));
  beast::error_code ec;
  const tcp::endpoint wanted(address, 0);
  impl->acceptor.open(wanted.protocol(), ec);
  if (!ec) impl->acceptor.bind(wanted, ec);
  if (!ec) impl->acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) return std::unexpected(ec.message());
  const tcp::endpoint bound = impl->acceptor.local_endpoint(ec);
  if (ec) return std::unexpected("找不到监听地址");
  const auto ip = bound.address();
  impl->context.host = (ip.is_v6() ? "[" + ip.to_string() + "]" : ip.to_string()) + ":" + std::to_string(bound.port());

  impl->accept();
  for (int i = 0; i < kWorkers; ++i) impl->workers.emplace_back([io = &impl->io] { io->run(); });
  return std::unique_ptr<AudienceServer>(new AudienceServer(std::move(impl)));
}

const std::string& AudienceServer::address_text() const { return impl_->context.host; }

AudienceServer::~AudienceServer() {
  impl_->stop();
  // Busy connections finish their answer (a 403 once the show has ended); give them a moment.
  const auto deadline = Clock::now() + std::chrono::seconds(2);
  while (!impl_->connections_gone() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  impl_->io.stop();
  for (auto& worker : impl_->workers) worker.join();
}

}  // namespace quillary

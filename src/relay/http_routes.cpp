/*
 * Answers the relay's HTTP requests by path first and method second. The handler from relay_routes
 * splits the target, then tries room creation, the two WebSocket paths and the plain pages in that
 * order, ending in a 404. Creation reads the body asynchronously and answers from its callback,
 * while an upgrade takes the socket out of HTTP and gives it to a WsPeer. The relay is held by
 * reference through all of this, so it must outlive the handler and its pending callbacks.
 */
#include "relay/http_routes.hpp"

#include <map>

#include <boost/beast/http/field.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <nlohmann/json.hpp>

#include "relay/pages.hpp"
#include "relay/ws_peer.hpp"

namespace quillary::relay {

namespace http = boost::beast::http;
using nlohmann::json;

namespace {

// Wraps the same characters without copying them, so the text must outlive the returned view.
boost::beast::string_view view(std::string_view text) { return {text.data(), text.size()}; }

// Path and query are views into the request target, valid only as long as the request head they
// were cut from. Whatever outlives the handler call must be copied, as is done with the room name
// before an upgrade.
struct Target {
  std::string_view path;
  std::map<std::string_view, std::string_view> query;
};

// Cuts a target at its first '?' and then at every '&'. For "/a?code=xy&z" the path is "/a" and
// the query holds code = "xy"; "z" has no '=' and is dropped. Percent escapes stay as they are.
Target split(std::string_view target) {
  Target out;
  const auto mark = target.find('?');
  out.path = target.substr(0, mark);
  if (mark == std::string_view::npos) return out;
  std::string_view rest = target.substr(mark + 1);
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    const auto eq = pair.find('=');
    // emplace does not overwrite, so the first of several equal names wins.
    if (eq != std::string_view::npos) out.query.emplace(pair.substr(0, eq), pair.substr(eq + 1));
    // Without another '&' this was the last pair, and the empty rest ends the loop.
    rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
  }
  return out;
}

void allow_any_origin(net::Response& response) {
  // Room creation carries no cookie and no credential: any page may ask, the answer is the asker's.
  response.head.set(http::field::access_control_allow_origin, "*");
  // A browser asks with OPTIONS before it posts JSON to another origin; these headers answer that
  // question, and the browser may reuse the answer for 600 seconds.
  response.head.set(http::field::access_control_allow_methods, "POST, OPTIONS");
  response.head.set(http::field::access_control_allow_headers, "Content-Type");
  response.head.set(http::field::access_control_max_age, "600");
}

// Errors get the cross-origin headers too, otherwise a page on another origin could not read why
// it was refused. A successful answer carries the owner token, so no cache may store it.
net::Response json_answer(http::status status, const json& body) {
  net::Response response(status, body.dump());
  response.head.set(http::field::content_type, "application/json");
  response.head.set(http::field::cache_control, "no-store");
  allow_any_origin(response);
  return response;
}

net::Response plain(http::status status, std::string text) {
  net::Response response(status, std::move(text));
  response.head.set(http::field::content_type, "text/plain; charset=utf-8");
  response.head.set(http::field::cache_control, "no-store");
  return response;
}

net::Response page(const LivePage& file) {
  net::Response response(http::status::ok);
  response.body = file.body;
  response.head.set(http::field::content_type, view(file.type));
  // The browser may keep a copy but has to check it with the relay before using it again.
  response.head.set(http::field::cache_control, "no-cache");
  // Everything is forbidden first and then opened by kind: scripts, styles and connections from
  // this origin, images also from data: and blob: URLs. A page that needs another source fails in
  // the browser until it is listed here.
  response.head.set("Content-Security-Policy",
                    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data: blob:; "
                    "connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
  response.head.set("X-Content-Type-Options", "nosniff");
  response.head.set("Referrer-Policy", "no-referrer");
  return response;
}

// The result is the key under which room creation is rate limited. From "a, b" it takes "b", the
// entry added by the nearest proxy; those before it may be whatever the client sent.
std::string client_address(const net::Exchange& exchange, const RouteOptions& options) {
  if (options.trust_forwarded) {
    const auto forwarded = exchange.head()["X-Forwarded-For"];
    if (!forwarded.empty()) {
      std::string_view last(forwarded.data(), forwarded.size());
      if (const auto comma = last.rfind(','); comma != std::string_view::npos) last.remove_prefix(comma + 1);
      while (!last.empty() && last.front() == ' ') last.remove_prefix(1);
      return std::string(last);
    }
  }
  return exchange.remote_address();
}

// The callback may run after this function has returned, so it holds its own copies of the
// exchange and the address. A missing body is answered as 413.
void create_room(Relay& relay, const net::Exchange& exchange, const RouteOptions& options) {
  const std::string address = client_address(exchange, options);
  exchange.read_body(relay.limits().create_body_bytes, [&relay, exchange, address](std::optional<std::string> body) {
    if (!body) return exchange.respond(json_answer(http::status::payload_too_large, {{"error", "The request is too large"}}));
    auto created = relay.create(*body, address);
    if (!created) {
      // A Refusal carries its HTTP status as a plain number, such as 429 or 503.
      return exchange.respond(json_answer(static_cast<http::status>(created.error().status), {{"error", created.error().message}}));
    }
    exchange.respond(json_answer(http::status::ok, {{"roomId", created->room_id},
                                                    {"ownerToken", created->owner_token},
                                                    {"code", created->code},
                                                    {"maxViewers", created->max_viewers}}));
  });
}

// The connection limit is checked while an HTTP answer is still possible. After take_over the
// socket belongs to the WsPeer, and nothing here keeps a reference to that peer.
void upgrade(Relay& relay, const net::Exchange& exchange, Relay::Role role, std::string room) {
  if (WsPeer::open_count() >= relay.limits().max_connections)
    return exchange.respond(plain(http::status::service_unavailable, "The service is full; try again later\n"));
  exchange.take_over([&relay, role, room = std::move(room)](boost::beast::tcp_stream stream, boost::beast::flat_buffer,
                                                             net::Request request) mutable {
    std::make_shared<WsPeer>(std::move(stream), relay, role, std::move(room))->start(std::move(request));
  });
}

}  // namespace

net::Handler relay_routes(Relay& relay, RouteOptions options) {
  return [&relay, options](net::Exchange exchange) {
    const auto& head = exchange.head();
    const auto target = head.target();
    const Target where = split(std::string_view(target.data(), target.size()));
    const auto method = head.method();

    if (where.path == "/api/presentation/create") {
      if (method == http::verb::options) {
        net::Response response(http::status::no_content);
        allow_any_origin(response);
        return exchange.respond(std::move(response));
      }
      if (method != http::verb::post) return exchange.respond(json_answer(http::status::method_not_allowed, {{"error", "Use POST"}}));
      return create_room(relay, exchange, options);
    }
    // A host names its room by id and a viewer by code, hence the different query names below.
    const bool host = where.path == "/api/presentation/connect", viewer = where.path == "/api/presentation/watch";
    if (host || viewer) {
      if (method != http::verb::get || !boost::beast::websocket::is_upgrade(head))
        return exchange.respond(plain(http::status::upgrade_required, "This is a WebSocket endpoint\n"));
      const auto name = where.query.find(host ? "room" : "code");
      // The bound leaves ample space: a room id has 36 characters and a code 8 plus any hyphens.
      if (name == where.query.end() || name->second.empty() || name->second.size() > 64)
        return exchange.respond(plain(http::status::bad_request, "Which room?\n"));
      return upgrade(relay, exchange, host ? Relay::Role::host : Relay::Role::viewer, std::string(name->second));
    }
    // The paths that accept other methods have returned by now.
    if (method != http::verb::get && method != http::verb::head)
      return exchange.respond(plain(http::status::method_not_allowed, "Method not allowed\n"));
    if (where.path == "/health") return exchange.respond(plain(http::status::ok, "ok\n"));
    if (where.path == "/live") {
      net::Response response(http::status::moved_permanently);
      response.head.set(http::field::location, "/live/");
      return exchange.respond(std::move(response));
    }
    if (where.path.starts_with("/live/")) {
      // Six is the length of "/live/", so "/live/viewer.js" looks up "viewer.js". An unknown name
      // falls through to the 404 at the end.
      std::string_view name = where.path.substr(6);
      if (name.empty()) name = "index.html";
      if (const LivePage* file = live_page(name)) return exchange.respond(page(*file));
    }
    exchange.respond(plain(http::status::not_found, "Not found\n"));
  };
}

}  // namespace quillary::relay

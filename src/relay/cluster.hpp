#pragma once
// Several relay processes serving the same rooms through NATS. Room records live in a JetStream
// key-value bucket whose entries expire unless the room's home (the node its host is on) renews
// them; a room's traffic between its home and the nodes its viewers are on goes through subjects:
//   q.home.<room>.<open|text|left>.<node>.<viewer>   a viewer's node to the home
//   q.room.<room>.<frame|text>                        the home to every node with viewers
//   q.room.<room>.v.<node>.<viewer>.<text|close>      the home to one viewer
//   q.alive.<node>                                    every node, every second
// Messages arrive on one delivery thread, in the order they were sent.
#include <chrono>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "relay/room.hpp"

struct __natsConnection;
struct __natsSubscription;
struct __natsMsg;
struct __jsCtx;
struct __kvStore;

namespace quillary::relay {

class Cluster {
 public:
  using Handler = std::function<void(std::string_view subject, std::string_view data)>;

  // Connects to `url` and opens (or makes) the room bucket, whose entries live for `ttl`.
  static std::expected<std::unique_ptr<Cluster>, std::string> connect(const std::string& url, std::chrono::milliseconds ttl);
  ~Cluster();
  Cluster(const Cluster&) = delete;
  Cluster& operator=(const Cluster&) = delete;

  // This process's name among the nodes.
  const std::string& node() const { return node_; }
  // Where every subscribed message goes. Set once, before subscribing.
  void on_message(Handler handler) { handler_ = std::move(handler); }

  // The directory. These wait for the server: never call them under the relay's lock.
  bool put_room(const RoomIdentity& room);  // the room's record and its code
  std::optional<RoomIdentity> room(std::string_view id);
  std::optional<std::string> room_of_code(std::string_view code);
  // Makes this node the room's home unless another one is; true when it is now.
  bool claim_home(std::string_view id);
  std::optional<std::string> home(std::string_view id);
  void renew(const RoomIdentity& room);  // the home keeps its records alive
  void forget(const RoomIdentity& room);

  void publish(const std::string& subject, std::string_view data);
  // Counted: a subject stays subscribed until each subscribe has had its unsubscribe (an audience
  // swept here may have a successor for the same room already).
  void subscribe(const std::string& subject);
  void unsubscribe(const std::string& subject);

 private:
  Cluster() = default;
  static void deliver(__natsConnection*, __natsSubscription*, __natsMsg* message, void* self);
  std::optional<std::string> get(const std::string& key);

  std::string node_;
  Handler handler_;
  __natsConnection* connection_ = nullptr;
  __jsCtx* jetstream_ = nullptr;
  __kvStore* bucket_ = nullptr;
  std::mutex mutex_;  // guards subscriptions_
  struct Subscription {
    __natsSubscription* handle;
    int count;
  };
  std::map<std::string, Subscription, std::less<>> subscriptions_;
};

}  // namespace quillary::relay

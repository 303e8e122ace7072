/*
 * Links this relay process to the others through NATS: a key-value bucket is the directory of
 * rooms, codes and homes, and plain publish and subscribe carry the traffic. Directory reads
 * answer nothing both for a missing key and for a failed request, so callers cannot tell the two
 * apart. The handler must be set before the first subscribe, because the delivery thread reads it
 * without a lock.
 */
#include "relay/cluster.hpp"

#include <nats/nats.h>
#include <nlohmann/json.hpp>

#include "relay/ids.hpp"

namespace quillary::relay {

using nlohmann::json;

namespace {

constexpr const char* kBucket = "quillary-rooms";

std::string failure(const char* what, natsStatus status) {
  const char* last = nats_GetLastError(nullptr);
  return std::string(what) + ": " + (last && *last ? last : natsStatus_GetText(status));
}

}  // namespace

std::expected<std::unique_ptr<Cluster>, std::string> Cluster::connect(const std::string& url, std::chrono::milliseconds ttl) {
  // One delivery thread for every subscription: a node sees a room's messages in the order its
  // home sent them (a welcome before the frames that follow it).
  nats_SetMessageDeliveryPoolSize(1);
  // Owned from here on: each early return below runs the destructor, which skips handles that are
  // still null.
  std::unique_ptr<Cluster> cluster(new Cluster);
  cluster->node_ = random_hex(8);
  natsOptions* options = nullptr;
  // Each step runs only if the ones before it succeeded, so the first failure survives to the one
  // check after the options are destroyed.
  natsStatus status = natsOptions_Create(&options);
  if (status == NATS_OK) status = natsOptions_SetURL(options, url.c_str());
  if (status == NATS_OK) status = natsOptions_SetName(options, ("quillary-relay " + cluster->node_).c_str());
  if (status == NATS_OK) status = natsOptions_UseGlobalMessageDelivery(options, true);
  // Messages published on this connection do not come back to it, even on subjects it subscribes
  // to.
  if (status == NATS_OK) status = natsOptions_SetNoEcho(options, true);
  // A node cut off from the others keeps trying for as long as it runs.
  if (status == NATS_OK) status = natsOptions_SetMaxReconnect(options, -1);
  if (status == NATS_OK) status = natsOptions_SetReconnectWait(options, 500);
  // Frames for many rooms may wait here while the delivery thread works.
  if (status == NATS_OK) status = natsOptions_SetMaxPendingMsgs(options, 1 << 20);
  if (status == NATS_OK) status = natsConnection_Connect(&cluster->connection_, options);
  // The connection works on its own copy of the options, so they can go whether or not connecting
  // succeeded.
  natsOptions_Destroy(options);
  if (status != NATS_OK) return std::unexpected(failure("cannot connect to NATS", status));

  status = natsConnection_JetStream(&cluster->jetstream_, cluster->connection_, nullptr);
  if (status != NATS_OK) return std::unexpected(failure("NATS has no JetStream", status));
  // An existing bucket is used as it is: `ttl` counts only for the node that creates it.
  status = js_KeyValue(&cluster->bucket_, cluster->jetstream_, kBucket);
  if (status != NATS_OK) {
    kvConfig config;
    kvConfig_Init(&config);
    config.Bucket = kBucket;
    config.History = 1;
    // The bucket takes nanoseconds: a `ttl` of 30 s becomes 30,000,000,000.
    config.TTL = std::chrono::duration_cast<std::chrono::nanoseconds>(ttl).count();
    config.MaxValueSize = 8 * 1024;
    status = js_CreateKeyValue(&cluster->bucket_, cluster->jetstream_, &config);
    // Another node may have made it meanwhile.
    if (status != NATS_OK) status = js_KeyValue(&cluster->bucket_, cluster->jetstream_, kBucket);
    if (status != NATS_OK) return std::unexpected(failure("cannot open the room bucket", status));
  }
  return cluster;
}

Cluster::~Cluster() {
  {
    std::lock_guard lock(mutex_);
    for (auto& [subject, subscription] : subscriptions_) natsSubscription_Destroy(subscription.handle);
    subscriptions_.clear();
  }
  // The store and the JetStream context were made from the connection, so they are released before
  // it.
  if (bucket_) kvStore_Destroy(bucket_);
  if (jetstream_) jsCtx_Destroy(jetstream_);
  if (connection_) {
    natsConnection_Close(connection_);
    natsConnection_Destroy(connection_);
  }
}

// Runs on the library's delivery thread. Subject and data point into `message`, which is destroyed
// right after the handler returns, so the handler must copy what it keeps.
void Cluster::deliver(natsConnection*, natsSubscription*, natsMsg* message, void* self) {
  auto& cluster = *static_cast<Cluster*>(self);
  const std::string_view data(natsMsg_GetData(message), static_cast<std::size_t>(natsMsg_GetDataLength(message)));
  if (cluster.handler_) cluster.handler_(natsMsg_GetSubject(message), data);
  natsMsg_Destroy(message);
}

std::optional<std::string> Cluster::get(const std::string& key) {
  kvEntry* entry = nullptr;
  if (kvStore_Get(&entry, bucket_, key.c_str()) != NATS_OK) return std::nullopt;
  // The bytes belong to the entry, so they are copied before it is destroyed.
  std::string value(static_cast<const char*>(kvEntry_Value(entry)), static_cast<std::size_t>(kvEntry_ValueLen(entry)));
  kvEntry_Destroy(entry);
  return value;
}

bool Cluster::put_room(const RoomIdentity& room) {
  // The owner token itself stays with its owner: the record holds its digest.
  const std::string record = json{{"id", room.id},
                                  {"code", room.code},
                                  {"ownerDigest", room.owner_digest},
                                  {"hostKey", room.host_key},
                                  {"maxViewers", room.max_viewers}}
                                 .dump();
  // The record is written before the code, so a code that can be looked up already has its room
  // behind it. If the first write fails, the second is not tried.
  return kvStore_PutString(nullptr, bucket_, ("room." + room.id).c_str(), record.c_str()) == NATS_OK &&
         kvStore_PutString(nullptr, bucket_, ("code." + room.code).c_str(), room.id.c_str()) == NATS_OK;
}

std::optional<RoomIdentity> Cluster::room(std::string_view id) {
  const auto text = get("room." + std::string(id));
  if (!text) return std::nullopt;
  // With exceptions off, malformed text gives a discarded value, which the object check turns
  // away. A missing or mistyped field throws below and also reads as no room.
  const json record = json::parse(*text, nullptr, false);
  if (!record.is_object()) return std::nullopt;
  try {
    RoomIdentity room;
    room.id = record.at("id").get<std::string>();
    room.code = record.at("code").get<std::string>();
    room.owner_digest = record.at("ownerDigest").get<std::string>();
    room.host_key = record.at("hostKey").get<std::string>();
    room.max_viewers = record.at("maxViewers").get<std::size_t>();
    return room;
  } catch (const json::exception&) {
    return std::nullopt;
  }
}

std::optional<std::string> Cluster::room_of_code(std::string_view code) { return get("code." + std::string(code)); }

// The server creates the key only if it has no live value, so one node wins when several race. The
// answer is also false when this node already holds the key or the request fails.
bool Cluster::claim_home(std::string_view id) {
  return kvStore_CreateString(nullptr, bucket_, ("home." + std::string(id)).c_str(), node_.c_str()) == NATS_OK;
}

std::optional<std::string> Cluster::home(std::string_view id) { return get("home." + std::string(id)); }

// Writing a key again restarts its time to live. The home key is overwritten without looking at
// its holder, so only the room's home may call this.
void Cluster::renew(const RoomIdentity& room) {
  put_room(room);
  kvStore_PutString(nullptr, bucket_, ("home." + room.id).c_str(), node_.c_str());
}

// Purging frees the keys at once instead of at their expiry, so the room can be claimed anew.
void Cluster::forget(const RoomIdentity& room) {
  for (const std::string& key : {"room." + room.id, "code." + room.code, "home." + room.id}) kvStore_Purge(bucket_, key.c_str(), nullptr);
}

// Does not wait for delivery, and the status is ignored: a failed publish goes unreported.
void Cluster::publish(const std::string& subject, std::string_view data) {
  natsConnection_Publish(connection_, subject.c_str(), data.data(), static_cast<int>(data.size()));
}

void Cluster::subscribe(const std::string& subject) {
  std::lock_guard lock(mutex_);
  if (auto it = subscriptions_.find(subject); it != subscriptions_.end()) {
    it->second.count += 1;
    return;
  }
  natsSubscription* subscription = nullptr;
  // A failed subscribe records nothing, so the unsubscribe that pairs with it finds no entry and
  // does nothing.
  if (natsConnection_Subscribe(&subscription, connection_, subject.c_str(), &Cluster::deliver, this) != NATS_OK) return;
  // The connection's own limit holds; a subscription's default would drop frames under load.
  natsSubscription_SetPendingLimits(subscription, -1, -1);
  subscriptions_.emplace(subject, Subscription{subscription, 1});
}

void Cluster::unsubscribe(const std::string& subject) {
  std::lock_guard lock(mutex_);
  auto it = subscriptions_.find(subject);
  // After two subscribes the first unsubscribe takes the count from 2 to 1 and returns; the second
  // reaches 0 and goes on to drop the subscription.
  if (it == subscriptions_.end() || --it->second.count > 0) return;
  natsSubscription_Unsubscribe(it->second.handle);
  natsSubscription_Destroy(it->second.handle);
  subscriptions_.erase(it);
}

}  // namespace quillary::relay

#pragma once
// What rooms and peers may cost the relay. Every figure has a command-line option of the same name.
#include <chrono>
#include <cstddef>

namespace quillary::relay {

using namespace std::chrono_literals;

struct RelayLimits {
  std::size_t max_rooms = 2000;
  // The room size a host may ask for; the default is what the desktop asks.
  std::size_t max_room_size = 500;
  std::size_t default_room_size = 80;
  std::size_t max_connections = 20000;
  // One text message (room requests, key boxes, comments) and one binary chunk (8-byte head + 64 KiB).
  std::size_t text_bytes = 16 * 1024;
  std::size_t chunk_bytes = 8 + 65536;
  std::size_t create_body_bytes = 8 * 1024;
  // Messages per second and burst: a host streams frames in 64 KiB chunks, a viewer only talks.
  double host_rate = 400, host_burst = 1200;
  double viewer_rate = 10, viewer_burst = 30;
  // A viewer's comments: one a second, five at once.
  double comment_rate = 1, comment_burst = 5;
  // A viewer's full-scene requests reach the host at most this often (per room).
  std::chrono::milliseconds refresh_interval = 1000ms;
  // Bytes waiting to be written to one viewer before it is dropped as too slow (a full scene is at
  // most 8 MiB and some).
  std::size_t viewer_buffer_bytes = 12 * 1024 * 1024;
  // Bytes waiting to be written to the host (state, requests, comments).
  std::size_t host_buffer_bytes = 1024 * 1024;
  // A room nobody hosts (never connected, or the host has left) is removed after this.
  std::chrono::milliseconds unhosted_time = 60s;
  // Time to say who one is on a new socket.
  std::chrono::milliseconds hello_time = 15s;
  // Rooms created per client address: a burst and then one every so often.
  double create_rate = 0.5, create_burst = 20;
};

}  // namespace quillary::relay

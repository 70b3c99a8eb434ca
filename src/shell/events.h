#pragma once
// The application-wide event bus: native listeners by name, plus delivery to
// the page listeners of every web view through the platform.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.h"

namespace zorvane::shell {

class Platform;

inline constexpr std::string_view kInvalidEventNameError =
    "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";

// Letters, digits and "-", "/", ":", "_"; at least one character.
bool is_valid_event_name(std::string_view name);

using ListenerId = std::uint64_t;
// A native listener receives the payload as JSON text.
using EventHandler = std::function<void(std::string_view payload_json)>;

class EventBus {
 public:
  explicit EventBus(Platform& platform) : platform_(platform) {}

  Result<ListenerId> listen(std::string_view name, EventHandler handler);
  void unlisten(ListenerId id);
  // Delivers to every native listener of the name (on the calling thread, in
  // registration order), then to the page listeners.
  Status emit(std::string_view name, std::string_view payload_json);
  std::size_t listener_count(std::string_view name) const;

 private:
  struct Listener {
    ListenerId id;
    std::string name;
    std::shared_ptr<EventHandler> handler;
  };
  Platform& platform_;
  mutable std::mutex mutex_;
  std::vector<Listener> listeners_;
  ListenerId next_id_ = 1;
};

}  // namespace zorvane::shell

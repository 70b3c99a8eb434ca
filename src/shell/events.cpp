/*
 * Keeps native listeners in a vector guarded by one mutex and hands out increasing ids, starting
 * at 1 and never reused. emit copies the matching handlers under the lock, calls them after
 * releasing it, and then forwards the event to the pages.
 */
#include "shell/events.h"

#include <algorithm>
#include <memory>

#include "shell/platform.h"

namespace zorvane::shell {

bool is_valid_event_name(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '/' || c == ':' || c == '_';
  });
}

Result<ListenerId> EventBus::listen(std::string_view name, EventHandler handler) {
  if (!is_valid_event_name(name)) return Error(std::string(kInvalidEventNameError));
  std::lock_guard<std::mutex> lock(mutex_);
  const ListenerId id = next_id_++;
  listeners_.push_back(
      {id, std::string(name), std::make_shared<EventHandler>(std::move(handler))});
  return id;
}

void EventBus::unlisten(ListenerId id) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An id that is not registered is ignored.
  std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

Status EventBus::emit(std::string_view name, std::string_view payload_json) {
  if (!is_valid_event_name(name)) return Error(std::string(kInvalidEventNameError));
  // Shared pointers keep each handler alive even if it is unlistened while this emit runs.
  // Listeners added meanwhile miss this event.
  std::vector<std::shared_ptr<EventHandler>> targets;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& l : listeners_)
      if (l.name == name) targets.push_back(l.handler);
  }
  // Handlers run without the lock, so a handler may listen or emit in turn.
  for (const auto& handler : targets) (*handler)(payload_json);
  // The native handlers have already run even when page delivery fails, and only the platform's
  // status is returned.
  return platform_.emit_to_pages(name, payload_json);
}

std::size_t EventBus::listener_count(std::string_view name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<std::size_t>(
      std::count_if(listeners_.begin(), listeners_.end(),
                    [name](const Listener& l) { return l.name == name; }));
}

}  // namespace zorvane::shell

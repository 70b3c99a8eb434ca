/*
 * Keeps one saved state record per window label in a cache guarded by cache_mutex_, loaded from
 * the state file in init and written back in on_exit. When a window is created, restore applies
 * its record (or captures the window's current state if none is saved), and the window is then
 * tracked. Moved and Resized events keep the cache current, and close requests and exit refresh
 * records from the live window. flags_ selects which parts are applied or recorded, and restoring_
 * makes move and resize events raised during a restore be ignored.
 */
#include <cstdint>

#include "shell/app.h"
#include "shell/files.h"
#include "shell/services.h"

namespace zorvane::shell {

namespace {

// Returns the first failing Status from the enclosing function; s_ is scoped to the if.
#define TRY_STATUS(expr)                  \
  if (Status s_ = (expr); !s_.ok()) return s_
// Unwraps a Result into var or returns its error; the derived var##_result name allows each var
// only once per scope.
#define TRY_ASSIGN(var, expr)               \
  auto var##_result = (expr);               \
  if (!var##_result.ok()) return var##_result.error(); \
  auto var = std::move(var##_result).value()

// Whether any corner of the window's rectangle lies on the monitor.
bool on_monitor(const WindowState& s, const MonitorArea& m) {
  // Widened to 64 bits so position plus size cannot overflow. Right and bottom are exclusive: on a
  // 1920-wide monitor at x=0, a corner at x=1919 counts and one at x=1920 does not.
  const std::int64_t left = m.position.x, top = m.position.y;
  const std::int64_t right = left + m.size.width, bottom = top + m.size.height;
  const std::int64_t xs[2] = {s.x, std::int64_t{s.x} + s.width};
  const std::int64_t ys[2] = {s.y, std::int64_t{s.y} + s.height};
  for (auto cx : xs)
    for (auto cy : ys)
      if (left <= cx && cx < right && top <= cy && cy < bottom) return true;
  return false;
}

// Applies a saved record, each part only under its flag. Sets `show` to
// whether the window is to be shown.
Status apply(Platform& p, std::string_view label, std::uint32_t flags, const WindowState& s,
             bool& show) {
  if (flags & kStateDecorations) TRY_STATUS(p.set_decorations(label, s.decorated));
  // The position is set once for each monitor that has a corner of the rectangle; with none, the
  // platform's placement stands. For a maximized record, x/y are where the last move put it and
  // prev_x/prev_y are where it was before.
  if (flags & kStatePosition) {
    TRY_ASSIGN(monitors, p.available_monitors(label));
    for (const auto& monitor : monitors) {
      if (!on_monitor(s, monitor)) continue;
      const PhysicalPosition target =
          s.maximized ? PhysicalPosition{s.prev_x, s.prev_y} : PhysicalPosition{s.x, s.y};
      TRY_STATUS(p.set_outer_position(label, target));
    }
  }
  if (flags & kStateSize) TRY_STATUS(p.set_inner_size(label, {s.width, s.height}));
  // Maximize is only ever turned on; a false flag leaves the window as created.
  if ((flags & kStateMaximized) && s.maximized) TRY_STATUS(p.maximize(label));
  if (flags & kStateFullscreen) TRY_STATUS(p.set_fullscreen(label, s.fullscreen));
  // Set whatever the flags are; restore decides whether it matters.
  show = s.visible;
  return ok();
}

// A record of the window as it is now, each field only under its flag.
Status capture(Platform& p, std::string_view label, std::uint32_t flags, WindowState& s) {
  // Fields whose flag is clear keep their WindowState defaults, and prev_x/prev_y are never
  // captured.
  if (flags & kStateSize) {
    TRY_ASSIGN(size, p.inner_size(label));
    s.width = size.width;
    s.height = size.height;
  }
  if (flags & kStatePosition) {
    TRY_ASSIGN(position, p.outer_position(label));
    s.x = position.x;
    s.y = position.y;
  }
  if (flags & kStateMaximized) {
    TRY_ASSIGN(maximized, p.is_maximized(label));
    s.maximized = maximized;
  }
  if (flags & kStateVisible) {
    TRY_ASSIGN(visible, p.is_visible(label));
    s.visible = visible;
  }
  if (flags & kStateDecorations) {
    TRY_ASSIGN(decorated, p.is_decorated(label));
    s.decorated = decorated;
  }
  if (flags & kStateFullscreen) {
    TRY_ASSIGN(fullscreen, p.is_fullscreen(label));
    s.fullscreen = fullscreen;
  }
  return ok();
}

// Refreshes a record from the window (on close request and at exit). The
// first failing query ends it; the fields set before stay set.
Status update_from_window(Platform& p, std::string_view label, std::uint32_t flags,
                          WindowState& s) {
  bool maximized = false, minimized = false;
  // Maximized and minimized are queried whenever size or position need them as gates, even without
  // kStateMaximized.
  if (flags & (kStateSize | kStatePosition | kStateMaximized)) {
    TRY_ASSIGN(m, p.is_maximized(label));
    maximized = m;
  }
  if (flags & (kStateSize | kStatePosition)) {
    TRY_ASSIGN(m, p.is_minimized(label));
    minimized = m;
  }
  if (flags & kStateMaximized) s.maximized = maximized;
  if (flags & kStateFullscreen) {
    TRY_ASSIGN(fullscreen, p.is_fullscreen(label));
    s.fullscreen = fullscreen;
  }
  if (flags & kStateDecorations) {
    TRY_ASSIGN(decorated, p.is_decorated(label));
    s.decorated = decorated;
  }
  if (flags & kStateVisible) {
    TRY_ASSIGN(visible, p.is_visible(label));
    s.visible = visible;
  }
  // Skipped while maximized or minimized so the record keeps the normal geometry; a reported zero
  // width or height keeps the old size.
  if ((flags & kStateSize) && !maximized && !minimized) {
    TRY_ASSIGN(size, p.inner_size(label));
    if (size.width != 0 && size.height != 0) {
      s.width = size.width;
      s.height = size.height;
    }
  }
  if ((flags & kStatePosition) && !maximized && !minimized) {
    TRY_ASSIGN(position, p.outer_position(label));
    s.x = position.x;
    s.y = position.y;
  }
  return ok();
}

#undef TRY_ASSIGN
#undef TRY_STATUS

}  // namespace

Result<std::string> WindowStateService::state_file(App& app) const {
  auto dir = app.platform().config_dir();
  if (!dir.ok()) return dir.error();
  // Resolves to <config dir>/<identifier>/<file_name_>.
  return dir.value() + "/" + app.config().identity.identifier + "/" + file_name_;
}

// A missing path, a failed read, absent content or an unparsable file all leave the cache empty;
// the result is always an empty optional.
Result<std::optional<int>> WindowStateService::init(App& app) {
  WindowStateMap loaded;
  if (auto path = state_file(app); path.ok()) {
    auto content = read_file(path.value());
    if (content.ok() && content.value()) loaded = parse_window_state(*content.value());
  }
  std::lock_guard lock(cache_mutex_);
  cache_ = std::move(loaded);
  return std::optional<int>();
}

WindowStateMap WindowStateService::cache() const {
  std::lock_guard lock(cache_mutex_);
  return cache_;
}

void WindowStateService::restore(App& app, std::string_view label) {
  Platform& p = app.platform();
  // Held for the whole restore so that events triggered by the platform calls below do not
  // overwrite the cache. The lock is also held across those calls.
  restoring_.store(true);
  {
    std::lock_guard lock(cache_mutex_);
    auto saved = cache_.find(label);
    bool show = false;
    const auto run = [&]() -> Status {
      // A default record counts as nothing saved, so the window's current state is captured and
      // stored, and the window is shown.
      if (saved != cache_.end() && !saved->second.is_default()) {
        if (Status s = apply(p, label, flags_, saved->second, show); !s.ok()) return s;
      } else {
        WindowState now;
        if (Status s = capture(p, label, flags_, now); !s.ok()) return s;
        cache_.insert_or_assign(std::string(label), now);
        show = true;
      }
      if ((flags_ & kStateVisible) && show) {
        if (Status s = p.show(label); !s.ok()) return s;
        if (Status s = p.set_focus(label); !s.ok()) return s;
      }
      return ok();
    };
    (void)run();  // a failed window operation ends the restore, silently
    // Guarantees an entry for the label even when run failed before storing one; an existing entry
    // is left as is.
    cache_.try_emplace(std::string(label), WindowState{});
  }
  restoring_.store(false);
}

void WindowStateService::on_window_created(App& app, std::string_view label) {
  // Restoring before tracking means events that arrive meanwhile are dropped at the tracked_
  // check.
  restore(app, label);
  tracked_.emplace(label);
}

void WindowStateService::on_window_event(App& app, std::string_view label,
                                         const WindowEvent& event) {
  if (!tracked_.contains(label)) return;
  Platform& p = app.platform();
  switch (event.kind) {
    case WindowEventKind::Moved: {
      if (!(flags_ & kStatePosition) || restoring_.load()) return;
      auto minimized = p.is_minimized(label);
      if (!minimized.ok() || minimized.value()) return;
      std::lock_guard lock(cache_mutex_);
      // Creates a default entry if none exists. Moving from x=100 to x=300 gives prev_x=100 and
      // x=300.
      WindowState& s = cache_[std::string(label)];
      s.prev_x = s.x;
      s.prev_y = s.y;
      s.x = event.x;
      s.y = event.y;
      return;
    }
    case WindowEventKind::Resized: {
      // Ignored while minimized or maximized, so only the normal size is kept.
      if (!(flags_ & kStateSize) || restoring_.load()) return;
      auto minimized = p.is_minimized(label);
      if (!minimized.ok() || minimized.value()) return;
      auto maximized = p.is_maximized(label);
      if (!maximized.ok() || maximized.value()) return;
      std::lock_guard lock(cache_mutex_);
      WindowState& s = cache_[std::string(label)];
      s.width = event.width;
      s.height = event.height;
      return;
    }
    case WindowEventKind::CloseRequested: {
      std::lock_guard lock(cache_mutex_);
      (void)update_from_window(p, label, flags_, cache_[std::string(label)]);
      return;
    }
    case WindowEventKind::Destroyed:
      // Only tracking stops; the cache entry is kept and is written at exit unchanged.
      tracked_.erase(tracked_.find(label));
      return;
    default:
      return;
  }
}

void WindowStateService::on_exit(App& app) {
  auto path = state_file(app);
  if (!path.ok()) return;
  std::string content;
  {
    std::lock_guard lock(cache_mutex_);
    for (auto& [label, state] : cache_) {
      // Windows that no longer exist keep their last cached record.
      if (!app.platform().window_exists(label)) continue;
      // A failed refresh ends on_exit with nothing written.
      if (!update_from_window(app.platform(), label, flags_, state).ok()) return;
    }
    content = write_window_state(cache_);
  }
  (void)replace_file(path.value(), content);
}

}  // namespace zorvane::shell

/*
 * Reports task-bar progress by emitting the launcher-entry Update signal on the session bus for
 * one desktop file. The constructor fixes the application URI and an object path derived from a
 * hash of the desktop id. The bus connection is opened on the first set() and kept until
 * destruction. Each set() sends one signal carrying visibility and, when known, a fraction.
 */
#include "platform/gtk/native/launcher_progress.h"

#include <algorithm>

namespace zorvane::gtk {

LauncherProgress::LauncherProgress(std::string desktop_id)
    : app_uri_("application://" + desktop_id) {
  // Listeners match on the signal's arguments; the path only has to be valid
  // and ours. One per entry, after the id's hash.
  object_path_ = "/app/zorvane/LauncherEntry/" + std::to_string(g_str_hash(desktop_id.c_str()));
}

LauncherProgress::~LauncherProgress() {
  if (bus_ != nullptr) g_object_unref(bus_);
}

shell::Status LauncherProgress::set(std::optional<shell::ProgressStatus> status,
                                    std::optional<std::uint64_t> value) {
  // The connection is made lazily, so constructing the object never touches D-Bus; after a failure
  // the next set() tries again.
  if (bus_ == nullptr) {
    GError* error = nullptr;
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus_ == nullptr) {
      shell::Error failure(error != nullptr ? error->message : "no session bus");
      g_clear_error(&error);
      return failure;
    }
  }
  const bool visible = status.has_value() && *status != shell::ProgressStatus::None;
  GVariantBuilder props;
  g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
  // Example: a value of 42 sends 0.42, and a value of 250 is clamped to 100 and sends 1.0. Without
  // a value only the visibility is sent.
  if (visible && value)
    g_variant_builder_add(
        &props, "{sv}", "progress",
        g_variant_new_double(static_cast<double>(std::min<std::uint64_t>(*value, 100)) / 100.0));
  g_variant_builder_add(&props, "{sv}", "progress-visible", g_variant_new_boolean(visible));
  GError* error = nullptr;
  if (!g_dbus_connection_emit_signal(bus_, nullptr, object_path_.c_str(),
                                     "com.canonical.Unity.LauncherEntry", "Update",
                                     g_variant_new("(sa{sv})", app_uri_.c_str(), &props), &error)) {
    shell::Error failure(error != nullptr ? error->message : "cannot send the launcher update");
    g_clear_error(&error);
    return failure;
  }
  return shell::ok();
}

}  // namespace zorvane::gtk

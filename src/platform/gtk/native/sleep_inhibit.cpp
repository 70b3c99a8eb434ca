#include "platform/gtk/native/sleep_inhibit.h"

namespace zorvane::gtk {

namespace {

constexpr const char* kService = "org.freedesktop.ScreenSaver";
constexpr const char* kPath = "/org/freedesktop/ScreenSaver";

constexpr std::uint32_t kEsContinuous = 0x80000000u;
constexpr std::uint32_t kEsSystemRequired = 0x1u;
constexpr std::uint32_t kEsDisplayRequired = 0x2u;

}  // namespace

SleepInhibit::State::~State() {
  if (bus != nullptr) g_object_unref(bus);
}

SleepInhibit::~SleepInhibit() {
  allow();
}

void SleepInhibit::release(State& state) {
  if (!state.cookie || state.bus == nullptr) return;
  g_dbus_connection_call(state.bus, kService, kPath, kService, "UnInhibit",
                         g_variant_new("(u)", *state.cookie), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                         nullptr, nullptr, nullptr);
  state.cookie.reset();
}

void SleepInhibit::prevent() {
  State& state = *state_;
  state.wanted = true;
  if (state.cookie || state.pending) return;
  if (state.bus == nullptr) {
    state.bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (state.bus == nullptr) return;
  }
  state.pending = true;
  // The answer may come after allow(), or after this object is gone: the
  // state outlives both until the answer is in.
  auto* keep = new std::shared_ptr<State>(state_);
  g_dbus_connection_call(
      state.bus, kService, kPath, kService, "Inhibit",
      g_variant_new("(ss)", "Zorvane", "Exporting a video"), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::shared_ptr<State>> held(static_cast<std::shared_ptr<State>*>(data));
        State& s = **held;
        s.pending = false;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
        if (reply == nullptr) return;  // no such service: nothing to hold
        guint32 cookie = 0;
        g_variant_get(reply, "(u)", &cookie);
        g_variant_unref(reply);
        s.cookie = cookie;
        if (!s.wanted) release(s);  // allowed again while the answer was on its way
      },
      keep);
}

void SleepInhibit::allow() {
  state_->wanted = false;
  release(*state_);
}

shell::Status SleepInhibit::set_execution_state(std::uint32_t flags) {
  // Without ES_CONTINUOUS a request only resets the idle timer once; there is
  // nothing to hold for it.
  if ((flags & kEsContinuous) != 0 && (flags & (kEsSystemRequired | kEsDisplayRequired)) != 0)
    prevent();
  else if (flags == kEsContinuous)
    allow();
  return shell::ok();
}

}  // namespace zorvane::gtk

/*
 * Registers the page-callable operations of the event, dialog, opener, clipboard and notification
 * facilities in the bridge table. Each operation reads its arguments through arg and its typed
 * wrappers, which build the bridge's error texts. It then calls the platform and answers through
 * the reply callback, either at once or from a platform callback. The event operations are always
 * added; the others only when the matching service is present in the app.
 */
#include "shell/page_operations.h"

#include <atomic>
#include <memory>
#include <string>

#include "shell/app.h"
#include "shell/events.h"
#include "shell/permissions.h"
#include "shell/services.h"

namespace zorvane::shell {

namespace {

// Produces, for example, "invalid args `url` for command `plugin:opener|open_url`: command
// plugin:opener|open_url missing required key url".
Error invalid_args(std::string_view command, std::string_view key, std::string_view detail) {
  std::string text = "invalid args `";
  text.append(key).append("` for command `").append(command).append("`: ").append(detail);
  return Error(std::move(text));
}

// The member `key` of the arguments: absent, raw bytes and other shapes give
// the bridge's error texts.
Result<const Json*> arg(const Payload& args, std::string_view command, std::string_view key,
                        bool required) {
  // A bytes payload has no keys at all, so every key lookup on it fails with this text.
  if (args.is_bytes) {
    std::string detail = "command ";
    detail.append(command).append(" expected a value for key ").append(key);
    detail.append(" but the IPC call used a bytes payload");
    return invalid_args(command, key, detail);
  }
  // Arguments that are not a JSON object are treated as if the key were missing.
  const auto it = args.json.is_object() ? args.json.find(key) : args.json.end();
  // For optional keys an explicit null counts as absent; for required keys a null is returned as a
  // value, so the typed readers then report it as the wrong type.
  if (it == args.json.end() || (!required && it->is_null())) {
    // A null pointer, not an error, marks an absent optional key.
    if (!required) return static_cast<const Json*>(nullptr);
    std::string detail = "command ";
    detail.append(command).append(" missing required key ").append(key);
    return invalid_args(command, key, detail);
  }
  return &*it;
}

Result<std::string> arg_string(const Payload& args, std::string_view command,
                               std::string_view key) {
  auto value = arg(args, command, key, true);
  if (!value.ok()) return value.error();
  if (!(*value)->is_string())
    return invalid_args(command, key,
                        "invalid type: " + describe_json_value(**value) + ", expected a string");
  return (*value)->get<std::string>();
}

Result<std::optional<std::string>> opt_string(const Payload& args, std::string_view command,
                                              std::string_view key) {
  auto value = arg(args, command, key, false);
  if (!value.ok()) return value.error();
  if (*value == nullptr) return std::optional<std::string>();
  if (!(*value)->is_string())
    return invalid_args(command, key,
                        "invalid type: " + describe_json_value(**value) + ", expected a string");
  return std::optional<std::string>((*value)->get<std::string>());
}

// The "name" variant of an optional string argument, from a fixed list.
template <class E, std::size_t N>
Result<E> arg_variant(const Payload& args, std::string_view command, std::string_view key,
                      const std::pair<std::string_view, E> (&names)[N], E fallback) {
  auto text = opt_string(args, command, key);
  if (!text.ok()) return text.error();
  if (!text->has_value()) return fallback;
  // Names are matched exactly and case-sensitively.
  for (const auto& [name, value] : names)
    if (**text == name) return value;
  std::string expected;
  for (const auto& [name, value] : names) {
    (void)value;
    // For kKinds this builds "one of `info`, `warning`, `error", and the closing backquote is
    // added below, giving for example "unknown variant `fatal`, expected one of `info`, `warning`,
    // `error`".
    expected.append(expected.empty() ? "one of `" : "`, `").append(name);
  }
  return invalid_args(command, key, "unknown variant `" + **text + "`, expected " + expected + "`");
}

constexpr std::pair<std::string_view, MessageKind> kKinds[] = {
    {"info", MessageKind::Info}, {"warning", MessageKind::Warning}, {"error", MessageKind::Error}};
constexpr std::pair<std::string_view, MessageButtons> kButtons[] = {
    {"Ok", MessageButtons::Ok},
    {"OkCancel", MessageButtons::OkCancel},
    {"YesNo", MessageButtons::YesNo},
    {"YesNoCancel", MessageButtons::YesNoCancel}};

// Builds a MessageBox from the arguments: message is required, title is optional, and kind and
// buttons fall back to Info and Ok when absent or null.
void message(App& app, const PageCall& call, const Payload& args,
             std::function<void(Result<Json>)> reply) {
  const std::string_view name = "plugin:dialog|message";
  MessageBox box;
  // Arguments are read in order and the first bad one is answered; later ones are not checked.
  auto text = arg_string(args, name, "message");
  if (!text.ok()) return reply(text.error());
  box.message = std::move(*text);
  auto title = opt_string(args, name, "title");
  if (!title.ok()) return reply(title.error());
  box.title = std::move(*title);
  auto kind = arg_variant(args, name, "kind", kKinds, MessageKind::Info);
  if (!kind.ok()) return reply(kind.error());
  box.kind = *kind;
  auto buttons = arg_variant(args, name, "buttons", kButtons, MessageButtons::Ok);
  if (!buttons.ok()) return reply(buttons.error());
  box.buttons = *buttons;
  // The answer: true when the affirmative button (OK or Yes) closed the box.
  Status shown = app.platform().show_message_box(call.window_label, box, [reply](MessageChoice c) {
    reply(Json(c == MessageChoice::Ok || c == MessageChoice::Yes));
  });
  // On failure the error is answered here; on success the answer comes from the callback above.
  if (!shown.ok()) reply(shown.error());
}

void open_url(App& app, const PageCall&, const Payload& args,
              std::function<void(Result<Json>)> reply) {
  auto url = arg_string(args, "plugin:opener|open_url", "url");
  if (!url.ok()) return reply(url.error());
  // The grants' URL scope decides; the URL checked is the URL opened.
  const std::optional<std::string> allowed = url_in_scope(args.scope, *url);
  if (!allowed) return reply(Error("Not allowed to open url " + *url));
  Status opened = app.platform().open_url(*allowed);
  if (!opened.ok()) return reply(opened.error());
  // Success is answered with JSON null.
  reply(Json(nullptr));
}

void notify(App& app, const PageCall&, const Payload& args,
            std::function<void(Result<Json>)> reply) {
  const std::string_view name = "plugin:notification|notify";
  auto options = arg(args, name, "options", true);
  if (!options.ok()) return reply(options.error());
  const Json& o = **options;
  if (!o.is_object())
    return reply(invalid_args(name, "options",
                              "invalid type: " + describe_json_value(o) + ", expected a map"));
  NotificationRequest request;
  // Title and body are optional; a missing or non-string value is left at the request's default
  // rather than reported.
  if (auto t = o.find("title"); t != o.end() && t->is_string())
    request.title = t->get<std::string>();
  if (auto b = o.find("body"); b != o.end() && b->is_string()) request.body = b->get<std::string>();
  Status shown = app.platform().show_notification(request);
  if (!shown.ok()) return reply(shown.error());
  reply(Json(nullptr));
}

void write_text(App& app, const PageCall&, const Payload& args,
                std::function<void(Result<Json>)> reply) {
  auto text = arg_string(args, "plugin:clipboard|write_text", "text");
  if (!text.ok()) return reply(text.error());
  Status written = app.platform().write_clipboard_text(*text);
  if (!written.ok()) return reply(written.error());
  reply(Json(nullptr));
}

void read_text(App& app, const PageCall&, const Payload&, std::function<void(Result<Json>)> reply) {
  // The answer is sent from the platform's callback, carrying either the text or its error.
  app.platform().read_clipboard_text([reply](Result<std::string> text) {
    if (!text.ok()) return reply(text.error());
    reply(Json(std::move(*text)));
  });
}

}  // namespace

void add_page_operations(App& app, Bridge& table) {
  // Page listeners live in the page; the native side checks the name and
  // hands out an id. Native events reach every page through the platform.
  auto next_listener = std::make_shared<std::atomic<std::uint64_t>>(1);
  table.add_operation("plugin:event|listen",
                      [next_listener](App&, const PageCall&, const Payload& args,
                                      std::function<void(Result<Json>)> reply) {
                        auto event = arg_string(args, "plugin:event|listen", "event");
                        if (!event.ok()) return reply(event.error());
                        // A name that fails is_valid_event_name gets the fixed
                        // kInvalidEventNameError text, not an invalid-args error.
                        if (!is_valid_event_name(*event))
                          return reply(Error(std::string(kInvalidEventNameError)));
                        // The counter is shared by every call of this operation; fetch_add returns
                        // the value before the increment, so the first id is 1 and each call gets
                        // the next one.
                        reply(Json(next_listener->fetch_add(1)));
                      });
  table.add_operation("plugin:event|unlisten", [](App&, const PageCall&, const Payload& args,
                                                  std::function<void(Result<Json>)> reply) {
    auto event = arg_string(args, "plugin:event|unlisten", "event");
    if (!event.ok()) return reply(event.error());
    // Unlisten only validates the name, since listeners are kept in the page.
    if (!is_valid_event_name(*event)) return reply(Error(std::string(kInvalidEventNameError)));
    reply(Json(nullptr));
  });
  table.add_operation("plugin:event|emit", [](App& a, const PageCall&, const Payload& args,
                                              std::function<void(Result<Json>)> reply) {
    auto event = arg_string(args, "plugin:event|emit", "event");
    if (!event.ok()) return reply(event.error());
    auto payload = arg(args, "plugin:event|emit", "payload", false);
    if (!payload.ok()) return reply(payload.error());
    // An absent or null payload is emitted as JSON null; otherwise the conditional yields a copy
    // of the argument's value.
    Status sent = a.emit(*event, *payload == nullptr ? Json(nullptr) : **payload);
    if (!sent.ok()) return reply(sent.error());
    reply(Json(nullptr));
  });

  // Each facility's operations are added only when its service is present, so without that service
  // those names are never put in the table.
  if (app.service<DialogService>() != nullptr)
    table.add_operation("plugin:dialog|message", message);
  if (app.service<OpenerService>() != nullptr)
    table.add_operation("plugin:opener|open_url", open_url);
  if (app.service<ClipboardService>() != nullptr) {
    table.add_operation("plugin:clipboard|write_text", write_text);
    table.add_operation("plugin:clipboard|read_text", read_text);
  }
  if (app.service<NotificationService>() != nullptr) {
    table.add_operation("plugin:notification|notify", notify);
    // Desktop notifications need no prompt here: permission is always granted.
    table.add_operation("plugin:notification|is_permission_granted",
                        [](App&, const PageCall&, const Payload&,
                           std::function<void(Result<Json>)> reply) { reply(Json(true)); });
    // Always answers the string "granted", matching is_permission_granted above.
    table.add_operation("plugin:notification|request_permission",
                        [](App&, const PageCall&, const Payload&,
                           std::function<void(Result<Json>)> reply) { reply(Json("granted")); });
  }
}

}  // namespace zorvane::shell

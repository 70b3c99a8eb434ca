// The web view of a window: engine settings, the page bridge transport, the
// page scripts, the local origin and script evaluation.
//
// Bridge transport. The message handler "zorvane" is registered in an
// isolated script world whose name is random per launch, and the relay script
// (js/relay.js) is injected into that world of the top frame only. Page
// scripts, in the top frame and in every iframe, never see the handler; the
// page's global API object (injected into the page's world of the top frame)
// talks to the relay through DOM events carrying strings, and a cross-origin
// iframe cannot dispatch events on the top frame's document. Each message
// carries the launch's random token; messages without it are refused. The
// caller's URL handed to the core is the one the engine reports for the top
// frame (webkit_web_view_get_uri), never one that the page supplies; the core
// makes the access decision.

#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>

#include "platform/gtk/gtk_platform.h"
#include "platform/gtk/relay_js.h"
#include "shell/local_origin.h"
#include "shell/page_scripts.h"

#ifndef ZORVANE_DEV_TRUST_CERT
#define ZORVANE_DEV_TRUST_CERT ""
#endif

namespace zorvane::gtk {

namespace {

constexpr const char* kHandlerName = "zorvane";

// Holds the engine's reply object until the core answers. The core may answer
// from any thread; the answer is carried out on the UI thread, exactly once.
// A call the core drops unanswered is answered with an error, so that the
// page's promise always settles.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  std::atomic<bool> answered{false};

  PendingReply(WebKitScriptMessageReply* r, JSCContext* c)
      : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
  ~PendingReply() {
    if (!answered.exchange(true)) send(reply, context, false, "the call was dropped");
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  static void send(WebKitScriptMessageReply* reply, JSCContext* context, bool ok,
                   const std::string& body) {
    const std::string envelope = nlohmann::json{{"ok", ok}, {"body", body}}.dump();
    JSCValue* value = jsc_value_new_string(context, envelope.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
  }
};

std::function<void(bool, std::string)> make_reply(GtkPlatform& platform,
                                                  std::shared_ptr<PendingReply> pending) {
  return [&platform, pending](bool ok, std::string body) {
    if (pending->answered.exchange(true)) return;
    auto answer = [pending, ok, body = std::move(body)] {
      PendingReply::send(pending->reply, pending->context, ok, body);
    };
    if (platform.on_ui_thread())
      answer();
    else
      (void)platform.post(std::move(answer));
  };
}

struct ViewData {
  GtkPlatform* platform;
  std::string label;
};

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer data) {
  auto* view_data = static_cast<ViewData*>(data);
  GtkPlatform& platform = *view_data->platform;
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
  auto refuse = [&](const char* why) {
    pending->answered = true;
    PendingReply::send(pending->reply, pending->context, false, why);
  };
  if (!jsc_value_is_string(value)) {
    refuse("malformed call");
    return TRUE;
  }
  char* text = jsc_value_to_string(value);
  auto message = nlohmann::json::parse(text, nullptr, false);
  g_free(text);
  if (!message.is_object() || !message.contains("token") || message["token"] != platform.token() ||
      !message.contains("call") || !message["call"].is_string()) {
    refuse("call refused: not from this launch");
    return TRUE;
  }
  auto call_json = nlohmann::json::parse(message["call"].get<std::string>(), nullptr, false);
  if (!call_json.is_object() || !call_json.contains("cmd") || !call_json["cmd"].is_string()) {
    refuse("malformed call");
    return TRUE;
  }
  GtkWin* win = platform.find(view_data->label);
  if (win == nullptr || platform.sink() == nullptr) {
    refuse("the window is gone");
    return TRUE;
  }
  PageCall call;
  call.window_label = view_data->label;
  const char* uri = webkit_web_view_get_uri(win->view);
  call.frame_url = uri != nullptr ? uri : "";
  call.main_frame = true;  // the relay exists in the top frame only
  call.command = call_json["cmd"].get<std::string>();
  if (call_json.contains("bytes")) {
    call.payload_is_bytes = true;
    if (call_json["bytes"].is_string()) {
      gsize size = 0;
      guchar* raw = g_base64_decode(call_json["bytes"].get<std::string>().c_str(), &size);
      call.payload.assign(reinterpret_cast<const char*>(raw), size);
      g_free(raw);
    }
  } else {
    call.payload = call_json.contains("args") ? call_json["args"].dump() : "{}";
  }
  call.reply = make_reply(platform, std::move(pending));
  platform.sink()->on_page_call(std::move(call));
  return TRUE;
}

// Ctrl + mouse wheel: WebKitGTK does not zoom on it (checked), so the page
// keeps the event; zoom comes from the menu only.

void serve_local(WebKitURISchemeRequest* request, gpointer data) {
  auto* platform = static_cast<GtkPlatform*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  Result<LocalResource> found =
      platform->sink() != nullptr ? platform->sink()->on_local_request(path != nullptr ? path : "/")
                                  : Result<LocalResource>(Error("not found"));
  if (!found.ok()) {
    GError* error =
        g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, found.error().message.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  auto* body = new std::string(std::move(found->body));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_content_type(response, found->mime_type.c_str());
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// Development builds trust the stand-in site's certificate for every host it
// names; release builds are built without one and trust nothing extra.
void trust_dev_certificate(WebKitWebContext* context) {
  const char* path = ZORVANE_DEV_TRUST_CERT;
  if (path[0] == '\0') return;
  GError* error = nullptr;
  GTlsCertificate* cert = g_tls_certificate_new_from_file(path, &error);
  if (cert == nullptr) {
    g_warning("development certificate %s: %s", path, error->message);
    g_clear_error(&error);
    return;
  }
  if (GPtrArray* names = g_tls_certificate_get_dns_names(cert)) {
    for (guint i = 0; i < names->len; ++i) {
      gsize size = 0;
      auto* name =
          static_cast<const char*>(g_bytes_get_data(static_cast<GBytes*>(names->pdata[i]), &size));
      const std::string host(name, size);
      webkit_web_context_allow_tls_certificate_for_host(context, cert, host.c_str());
    }
    g_ptr_array_unref(names);
  }
  if (GPtrArray* ips = g_tls_certificate_get_ip_addresses(cert)) {
    for (guint i = 0; i < ips->len; ++i) {
      gchar* host = g_inet_address_to_string(static_cast<GInetAddress*>(ips->pdata[i]));
      webkit_web_context_allow_tls_certificate_for_host(context, cert, host);
      g_free(host);
    }
    g_ptr_array_unref(ips);
  }
  g_object_unref(cert);
}

// Engine arguments, mapped to the WebKitGTK settings that carry the same intent:
//   --force_high_performance_gpu      -> hardware-acceleration-policy ALWAYS
//   --ignore-gpu-blocklist            -> enable-webgl (WebKitGTK keeps no GPU block list)
//   --enable-gpu-rasterization        -> hardware-acceleration-policy ALWAYS (GPU compositing
//                                        and rasterisation come with it)
//   --enable-zero-copy                -> no WebKitGTK equivalent
//   --enable-features=CanvasOopRasterization -> no WebKitGTK equivalent
void apply_engine_args(WebKitSettings* settings, std::string_view args) {
  while (!args.empty()) {
    const auto space = args.find(' ');
    const std::string_view arg = args.substr(0, space);
    args = space == std::string_view::npos ? std::string_view() : args.substr(space + 1);
    if (arg == "--force_high_performance_gpu" || arg == "--enable-gpu-rasterization")
      webkit_settings_set_hardware_acceleration_policy(settings,
                                                       WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
    else if (arg == "--ignore-gpu-blocklist")
      webkit_settings_set_enable_webgl(settings, TRUE);
  }
}

}  // namespace

void GtkPlatform::set_up_context() {
  // The default context keeps the engine's normal, persistent profile.
  context_ = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context_, std::string(kLocalScheme).c_str(), serve_local,
                                         this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  webkit_security_manager_register_uri_scheme_as_secure(security,
                                                        std::string(kLocalScheme).c_str());
  trust_dev_certificate(context_);
}

WebKitWebView* GtkPlatform::make_view(GtkWin& win, const WindowConfig& config) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  auto* data = new ViewData{this, win.label};
  g_signal_connect_data(
      content, "script-message-with-reply-received::zorvane", G_CALLBACK(on_message), data,
      [](gpointer p, GClosure*) { delete static_cast<ViewData*>(p); }, GConnectFlags{});
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandlerName,
                                                                         world_.c_str());

  const std::string relay = "(" + std::string(kRelayJs) + ")(\"" + token_ + "\");";
  WebKitUserScript* relay_script = webkit_user_script_new_for_world(
      relay.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world_.c_str(), nullptr, nullptr);
  webkit_user_content_manager_add_script(content, relay_script);
  webkit_user_script_unref(relay_script);

  const std::string page = std::string(page_init_script());
  WebKitUserScript* page_script =
      webkit_user_script_new(page.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, page_script);
  webkit_user_script_unref(page_script);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_javascript(settings, config.javascript);
  webkit_settings_set_enable_developer_extras(settings, config.devtools);
  if (config.user_agent) webkit_settings_set_user_agent(settings, config.user_agent->c_str());
  apply_engine_args(settings, config.engine_args);

  GtkWidget* view =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "settings", settings,
                              "user-content-manager", content, nullptr));
  g_object_unref(settings);
  g_object_unref(content);
  return WEBKIT_WEB_VIEW(view);
}

Status GtkPlatform::eval_script(std::string_view label, std::string_view script) {
  GtkWin* win = find(label);
  if (win == nullptr) return Error("window not found: " + std::string(label));
  webkit_web_view_evaluate_javascript(win->view, script.data(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
  return ok();
}

Status GtkPlatform::set_zoom(std::string_view label, double factor) {
  GtkWin* win = find(label);
  if (win == nullptr) return Error("window not found: " + std::string(label));
  webkit_web_view_set_zoom_level(win->view, factor);
  return ok();
}

Status GtkPlatform::emit_to_pages(std::string_view event, std::string_view payload_json) {
  if (!on_ui_thread()) {
    if (!post([this, e = std::string(event), p = std::string(payload_json)] {
          (void)emit_to_pages(e, p);
        }))
      return Error("the event loop is gone");
    return ok();
  }
  auto payload = nlohmann::json::parse(payload_json, nullptr, false);
  if (payload.is_discarded()) return Error("invalid event payload");
  const std::string text = nlohmann::json{{"event", event}, {"payload", payload}}.dump();
  const std::string script =
      "globalThis.zorvaneDeliverEvent && zorvaneDeliverEvent(" + nlohmann::json(text).dump() + ")";
  for (auto& [label, win] : windows_) {
    (void)label;
    webkit_web_view_evaluate_javascript(win->view, script.c_str(),
                                        static_cast<gssize>(script.size()), world_.c_str(), nullptr,
                                        nullptr, nullptr, nullptr);
  }
  return ok();
}

}  // namespace zorvane::gtk

#pragma once
// What the Windows front end needs of a web engine, and nothing more. The
// engine's own SDK stays behind this interface (docs/windows-webview.md says
// what a machine with it adds); a stand-in serves where it is absent.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <windows.h>

#include "shell/result.h"

namespace zorvane::win32 {

// A message the page posted to native code, with the URL of the frame that
// sent it as the engine reports it (never as the page claims it).
struct PageMessage {
  std::string frame_url;
  bool main_frame = true;
  std::string body;  // the JSON text of the message
};

// A response of the program's own local origin.
struct AssetResponse {
  int status = 200;
  std::string mime_type;
  std::vector<std::uint8_t> body;
};

struct WebViewOptions {
  std::string engine_args;  // passed to the engine as its whole argument string
  std::string start_url;
  bool zoom_hotkeys = false;
  bool devtools = false;
  // Scripts that run at the start of every page load, before the page's own.
  std::vector<std::string> init_scripts;
  // The program's local origin ("http://<scheme>.localhost"), served by `assets`.
  std::string local_origin;
  std::function<std::optional<AssetResponse>(std::string_view path)> assets;
  std::function<void(PageMessage)> on_message;
};

class WebView {
 public:
  virtual ~WebView() = default;
  virtual shell::Status navigate(std::string_view url) = 0;
  virtual shell::Status eval_script(std::string_view script) = 0;
  virtual shell::Status set_zoom(double factor) = 0;
  // Delivers a text to the page (the answer to a message, an event).
  virtual shell::Status post_to_page(std::string_view json) = 0;
  // The host window changed size: the view fills its client area.
  virtual void resize(const RECT& bounds) = 0;
};

// Creates the engine inside `host`; an error when the engine is not there.
using WebViewFactory = std::function<shell::Result<std::unique_ptr<WebView>>(HWND host, const WebViewOptions&)>;

// The stand-in engine: it shows no page, records what it is asked to do and
// lets tests feed page messages in. Used when no engine is built in.
class StandInWebView final : public WebView {
 public:
  explicit StandInWebView(WebViewOptions options) : options_(std::move(options)) { log.push_back("create " + options_.engine_args); }
  shell::Status navigate(std::string_view url) override;
  shell::Status eval_script(std::string_view script) override;
  shell::Status set_zoom(double factor) override;
  shell::Status post_to_page(std::string_view json) override;
  void resize(const RECT& bounds) override;

  // A page message, as if the page at `frame_url` had posted it.
  void deliver(PageMessage message) const;
  const WebViewOptions& options() const { return options_; }

  std::vector<std::string> log;
  double zoom = 1.0;
  std::string url;

 private:
  WebViewOptions options_;
};

WebViewFactory stand_in_factory();

}  // namespace zorvane::win32

#include "platform/win32/web_view.h"

namespace zorvane::win32 {

shell::Status StandInWebView::navigate(std::string_view target) {
  url = std::string(target);
  log.push_back("navigate " + url);
  return shell::ok();
}

shell::Status StandInWebView::eval_script(std::string_view script) {
  log.push_back("eval " + std::string(script));
  return shell::ok();
}

shell::Status StandInWebView::set_zoom(double factor) {
  zoom = factor;
  log.push_back("zoom " + std::to_string(factor));
  return shell::ok();
}

shell::Status StandInWebView::post_to_page(std::string_view json) {
  log.push_back("post " + std::string(json));
  return shell::ok();
}

void StandInWebView::resize(const RECT&) {}

void StandInWebView::deliver(PageMessage message) const {
  // Without an on_message handler the message is dropped.
  if (options_.on_message) options_.on_message(std::move(message));
}

WebViewFactory stand_in_factory() {
  return [](HWND, const WebViewOptions& options) -> shell::Result<std::unique_ptr<WebView>> {
    auto view = std::make_unique<StandInWebView>(options);
    (void)view->navigate(options.start_url);
    return std::unique_ptr<WebView>(std::move(view));
  };
}

}  // namespace zorvane::win32

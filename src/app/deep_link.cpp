#include "app/deep_link.h"

#include "app/main_window.h"
#include "shell/services.h"
#include "url/url.h"

namespace zorvane_desktop_lib {

using zorvane::shell::App;
using zorvane::shell::DeepLinkService;
using zorvane::shell::Json;

namespace {

constexpr std::string_view kSchemePrefix = "zorvane://";

// Letters, digits and the twelve characters a route may use. Everything else,
// quotes and backslashes above all, would change the navigation script.
bool route_char(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("/-_.~?=&%#+,").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

std::optional<std::string_view> deep_link_route(std::string_view link) {
  if (!link.starts_with("zorvane://p") && !link.starts_with("zorvane://P")) return std::nullopt;
  const std::string_view route = link.substr(kSchemePrefix.size() + 1);
  if (!route.starts_with('/') || route.size() > kMaxRouteBytes) return std::nullopt;
  for (unsigned char c : route)
    if (!route_char(c)) return std::nullopt;
  return route;
}

void handle_deep_link(App& app, std::string_view link) {
  const auto route = deep_link_route(link);
  if (!route) return;
  if (!find_main_window(app)) return;
  reveal_main_window(app);
  navigate_main_window(app, *route);
}

void handle_second_instance(App& app, std::vector<std::string> args, std::string /*cwd*/) {
  if (find_main_window(app)) reveal_main_window(app);
  for (const auto& arg : args)
    if (arg.starts_with(kSchemePrefix)) handle_deep_link(app, arg);
}

void wire_deep_links(App& app) {
  // The payload must be an array of strings that all parse as absolute URLs;
  // anything else is ignored as a whole.
  (void)app.listen(kNewUrlEvent, [&app](std::string_view payload) {
    const Json urls = Json::parse(payload, nullptr, /*allow_exceptions=*/false);
    if (!urls.is_array()) return;
    std::vector<std::string> links;
    for (const auto& item : urls) {
      if (!item.is_string()) return;
      auto url = zorvane::url::parse(item.get_ref<const std::string&>());
      if (!url) return;
      links.push_back(url->href());
    }
    for (const auto& link : links) handle_deep_link(app, link);
  });
  auto* service = app.service<DeepLinkService>();
  if (service == nullptr) return;
  auto links = service->current_links();
  if (!links.ok()) return;
  for (const auto& link : links.value()) handle_deep_link(app, link);
}

}  // namespace zorvane_desktop_lib

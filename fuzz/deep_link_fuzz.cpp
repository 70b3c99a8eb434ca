// Deep links through a running program over the fake platform, on any bytes:
// either as the raw text a later launch hands over, or as the URLs of a
// new-url event (one per line). Whatever arrives, the main window is only
// ever sent to a route that cannot leave the navigation script's quotes.
//   first byte, bit 0: 0 = hand-over text, 1 = new-url event
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/deep_link.h"
#include "check.h"
#include "platform/fake/fake_platform.h"
#include "shell/app.h"
#include "shell/handover.h"
#include "shell/services.h"

using zorvane::fuzz::check;
using namespace zorvane::shell;
using zorvane::fake::FakePlatform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool as_event = (data[0] & 1) != 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);

  FakePlatform fake;
  fake.argv = {"/opt/zorvane/zorvane_desktop"};
  auto config = std::make_shared<Config>();
  config->identity.identifier = "app.zorvane.desktop";
  config->site_host = "zorvane.app";
  config->site_origin = "https://zorvane.app";
  WindowConfig main;
  main.label = "main";
  main.url = "https://zorvane.app/login";
  config->windows.push_back(main);
  std::vector<std::unique_ptr<Service>> services;
  services.push_back(std::make_unique<SingleInstanceService>(zorvane_desktop_lib::handle_second_instance));
  services.push_back(std::make_unique<DeepLinkService>(std::vector<std::string>{"zorvane"}));
  App app(fake, config, std::make_unique<StateRegistry>(), std::move(services), CommandTable{},
          [](App& a) {
            zorvane_desktop_lib::wire_deep_links(a);
            return ok();
          });
  if (!app.init_services().ok()) return 0;

  fake.then([&](EventSink&) {
    if (!as_event) {
      if (fake.handover_receiver) fake.handover_receiver(rest, [] {});
      return;
    }
    Json urls = Json::array();
    std::string_view text = rest;
    while (true) {
      const std::size_t nl = text.find('\n');
      // Event payloads are JSON texts, so their strings are valid UTF-8.
      urls.push_back(to_valid_utf8(text.substr(0, nl)));
      if (nl == std::string_view::npos) break;
      text.remove_prefix(nl + 1);
    }
    (void)app.emit(zorvane_desktop_lib::kNewUrlEvent, urls);
  });
  (void)app.run_loop();

  const std::string prefix = "eval main window.location.assign('";
  for (const auto& line : fake.requests("eval")) {
    if (!line.starts_with(prefix)) continue;
    const std::string_view route(line.data() + prefix.size(), line.size() - prefix.size() - 2);
    check(line.ends_with("')"), "navigation script not closed", line);
    check(route.find('\'') == std::string_view::npos && route.find('\\') == std::string_view::npos &&
              route.find('\n') == std::string_view::npos,
          "a route leaves the navigation script's quotes", line);
    check(route.size() <= zorvane_desktop_lib::kMaxRouteBytes, "route longer than allowed", line);
  }
  return 0;
}

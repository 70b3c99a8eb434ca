// Page calls through the whole bridge on any bytes: the access decision, the
// payload's JSON, argument decoding in the program's commands and the shell's
// page operations, and the reply. Every call is answered exactly once, and a
// successful answer is JSON.
//
// Input: one flag byte, then lines: command, frame URL, and the payload (the rest).
//   bits 0-1: the frame URL (the site, a subdomain, the app shell, or the line)
//   bit 2: a sub-frame   bit 3: a bytes payload   bit 4: another window
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/commands.h"
#include "check.h"
#include "platform/fake/fake_platform.h"
#include "shell/app.h"
#include "shell/commands.h"

namespace {

using namespace zorvane::shell;
using zorvane::fuzz::check;

struct Fixture {
  Fixture() {
    auto config = std::make_shared<Config>();
    config->site_origin = "https://zorvane.app";
    config->site_host = "zorvane.app";
    app = std::make_unique<App>(platform, config, std::make_unique<StateRegistry>(),
                                std::vector<std::unique_ptr<Service>>{},
                                zorvane_desktop_lib::command_table(), nullptr);
  }
  zorvane::fake::FakePlatform platform;
  std::unique_ptr<App> app;
};

std::string_view next_line(std::string_view& text) {
  const std::size_t nl = text.find('\n');
  const std::string_view line = text.substr(0, nl);
  text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
  return line;
}

// arg_f64 alone: a number is read, anything else is refused with a text.
void check_arg_f64(const PageCall& call) {
  Payload args = Payload::bytes();
  if (!call.payload_is_bytes) {
    Json parsed = Json::parse(call.payload, nullptr, false);
    args = Payload::object(parsed.is_discarded() ? Json::object() : std::move(parsed));
  }
  const auto value = arg_f64(args, call.command, "progress");
  const bool number = !args.is_bytes && args.json.is_object() && args.json.contains("progress") &&
                      args.json["progress"].is_number();
  check(value.ok() == number, "arg_f64 disagrees with the payload", call.payload);
  if (!value.ok()) check(!value.error().message.empty(), "arg_f64 refused without a text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture fixture;  // built once: the permission set compiles its patterns
  if (size == 0) return 0;
  const std::uint8_t flags = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);

  PageCall call;
  call.command = std::string(next_line(rest));
  const std::string_view frame_line = next_line(rest);
  static constexpr std::string_view kFrames[] = {"https://zorvane.app/p/scene",
                                                 "https://docs.zorvane.app/",
                                                 "zorvane-app://localhost/index.html"};
  call.frame_url = std::string((flags & 3) == 3 ? frame_line : kFrames[flags & 3]);
  call.main_frame = (flags & 4) == 0;
  call.payload_is_bytes = (flags & 8) != 0;
  call.window_label = (flags & 16) == 0 ? "main" : "other";
  call.payload = std::string(rest);
  check_arg_f64(call);

  auto answers = std::make_shared<std::vector<std::pair<bool, std::string>>>();
  call.reply = [answers](bool ok, std::string body) { answers->emplace_back(ok, std::move(body)); };
  fixture.app->on_page_call(std::move(call));

  check(answers->size() == 1, "a page call is not answered exactly once");
  const auto& [ok, body] = answers->front();
  if (ok) check(!Json::parse(body, nullptr, false).is_discarded(), "a success is not JSON", body);
  else check(!body.empty(), "an error without a text");
  return 0;
}

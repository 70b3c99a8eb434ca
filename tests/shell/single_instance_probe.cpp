// A program that uses the single-instance guard as the executable's main
// does, for tests with real processes.
//
//   single_instance_probe DIR IDENTIFIER EXPECTED ARG...
//
// The first instance waits a moment (a copy still starting up), then takes
// hand-overs, writing each one's arguments as a line to DIR/handovers, until
// EXPECTED have arrived or 20 seconds have passed. Every process writes its
// role ("first" or "handed-over") to DIR/role-<pid>. EXPECTED = -1 keeps the
// first instance running until it is killed.

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "shell/handover.h"
#include "shell/single_instance_posix.h"

using namespace zorvane::shell;

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  const std::string dir = argv[1];
  const std::string identifier = argv[2];
  const int expected = std::atoi(argv[3]);
  std::vector<std::string> args(argv + 3, argv + argc);
  args.erase(args.begin());
  args.insert(args.begin(), argv[0]);
  char* cwd = ::getcwd(nullptr, 0);
  const std::string text = encode_handover(cwd ? cwd : "", args);
  std::free(cwd);

  auto claim = posix::claim_or_hand_over(dir, identifier, text, std::chrono::seconds(20));
  if (!claim.ok()) {
    std::fprintf(stderr, "probe: %s\n", claim.error().message.c_str());
    return 1;
  }
  const std::string role = claim.value() ? "first" : "handed-over";
  std::ofstream(dir + "/role-" + std::to_string(::getpid())) << role;
  if (!claim.value()) return 0;

  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::mutex mutex;
  std::atomic<int> received{0};
  std::ofstream log(dir + "/handovers", std::ios::app);
  posix::HandoverServer server(claim.value()->listen_fd, [&](std::string t, std::function<void()> done) {
    {
      std::lock_guard lock(mutex);
      Handover h = decode_handover(t);
      std::string line;
      for (std::size_t i = 1; i < h.args.size(); ++i) line += (i > 1 ? " " : "") + h.args[i];
      log << line << "\n" << std::flush;
    }
    ++received;
    done();
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((expected < 0 || received.load() < expected) &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return 0;
}

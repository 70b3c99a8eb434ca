#pragma once
// One running copy per user session on POSIX systems: a lock file and a Unix
// socket, both named from the identifier, in the user's private runtime
// folder.
//
// The executable's main claims the session before any toolkit loads. The
// first launch keeps the lock for its lifetime and binds the socket at once;
// later launches connect, send the hand-over text and wait for the running
// copy's acknowledgement, which comes once the text has been handled. Until
// the running copy is ready to handle texts, connections wait in the socket's
// backlog, so a launch racing a starting copy loses nothing. A crashed
// copy's lock is released by the kernel, and its socket file is replaced by
// the next first launch.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "shell/platform.h"
#include "shell/result.h"

namespace zorvane::shell::posix {

// $XDG_RUNTIME_DIR when it is an absolute path; otherwise a folder of our own,
// /tmp/<identifier>-<uid>, created 0700 and accepted only when it is a real
// folder owned by this user that no one else can enter.
Result<std::string> instance_dir(std::string_view identifier);

struct FirstInstance {
  int lock_fd = -1;    // held for the life of the process
  int listen_fd = -1;  // bound and listening
};

// Claims the session, or hands `text` to the running copy. A value of
// FirstInstance: this process is the one. nullopt: the running copy
// acknowledged the text; this launch is to end with code 0. An error: no
// single-instance guard could be set up, or the running copy did not answer
// within `patience`.
Result<std::optional<FirstInstance>> claim_or_hand_over(
    const std::string& dir, std::string_view identifier, std::string_view text,
    std::chrono::milliseconds patience = std::chrono::seconds(30));

// What the executable's main calls first: the hand-over text of this launch
// (working directory and argv), then claim_or_hand_over. Returns the exit
// code when this launch has handed over; otherwise the first instance's
// listening socket is left for the front end (see attach_handover_receiver).
// Without a guard the launch goes on as an ordinary instance.
std::optional<int> hand_over_or_claim(std::string_view identifier, int argc, char** argv);

// In the front end (a different module than main): starts delivering the
// texts that reach the socket main bound to `receiver`, each acknowledged when
// its done() is called. Answers false (this is the first instance), or an
// error when main left no socket.
Result<bool> attach_handover_receiver(HandoverReceiver receiver);

// Serves one listening socket on a thread of its own: checks each peer's
// user id, reads its text up to the NUL, hands it on and acknowledges it
// when done() is called. Stops and closes the socket when destroyed.
class HandoverServer {
 public:
  HandoverServer(int listen_fd, HandoverReceiver receiver);
  ~HandoverServer();
  HandoverServer(const HandoverServer&) = delete;
  HandoverServer& operator=(const HandoverServer&) = delete;

 private:
  struct Impl;
  Impl* impl_;
};

// The environment variable main uses to tell the front end its socket.
inline constexpr const char* kInstanceFdVariable = "ZORVANE_INSTANCE_FD";

}  // namespace zorvane::shell::posix

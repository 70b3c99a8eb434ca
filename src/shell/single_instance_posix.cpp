/*
 * Implements the POSIX single-instance guard. instance_dir picks the folder, and
 * claim_or_hand_over either takes an exclusive flock and binds a listening Unix socket through
 * become_first, or sends the hand-over text to the running copy and waits for a one-byte
 * acknowledgement, retrying with backoff while that socket cannot be reached. hand_over_or_claim
 * chains these in main and passes the listening descriptor to the front end in an environment
 * variable; attach_handover_receiver picks it up and starts a HandoverServer. Its thread accepts
 * connections, checks each peer's uid, reads text up to a NUL and calls the receiver with a done
 * callback that sends the acknowledgement.
 */
#include "shell/single_instance_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "shell/handover.h"

namespace zorvane::shell::posix {

namespace {

using Clock = std::chrono::steady_clock;

// The byte sent back when done() runs; deliver treats any other reply, or none, as Dropped.
constexpr char kAck = 'K';
// Far beyond any command line the system allows.
constexpr std::size_t kMaxText = 4u << 20;

// Message reads "what: strerror text (os error N)" with N kept as the code; callers save errno
// before any later call can change it.
Error system_error(const char* what, int code) {
  return Error(std::string(what) + ": " + std::strerror(code) + " (os error " +
                   std::to_string(code) + ")",
               code);
}

// Owns one descriptor and closes it when destroyed; release() hands it on without closing, as
// become_first does with both descriptors on success.
struct Fd {
  int fd = -1;
  explicit Fd(int f = -1) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int release() { return std::exchange(fd, -1); }
};

bool fill_address(sockaddr_un& addr, const std::string& path) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // sun_path must also hold the terminating NUL, so a path as long as the array is already
  // rejected.
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Compares the uid the kernel recorded for the peer with this process's; a failing query counts as
// another user's peer.
bool peer_is_us(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == ::getuid();
}

// Waits until fd is readable (or the deadline passes).
bool wait_readable(int fd, Clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Recomputed on each pass, so a poll retried after EINTR only waits for what is left of the
    // deadline.
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    const int r = ::poll(&p, 1, static_cast<int>(left.count()));
    if (r > 0) return true;
    if (r < 0 && errno != EINTR) return false;
  }
}

bool send_all(int fd, std::string_view data) {
  while (!data.empty()) {
    // MSG_NOSIGNAL turns a vanished peer into an error instead of SIGPIPE; short writes loop by
    // trimming the sent prefix.
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Acknowledged ends the launch, Refused and TimedOut are final errors, and Dropped is retried by
// claim_or_hand_over until its deadline.
enum class Delivery { Acknowledged, Dropped, TimedOut, Refused };

// One attempt at the running copy's socket.
Delivery deliver(const std::string& socket_path, std::string_view text,
                 Clock::time_point deadline) {
  sockaddr_un addr{};
  if (!fill_address(addr, socket_path)) return Delivery::Refused;
  Fd sock(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (sock.fd < 0) return Delivery::Dropped;
  if (::connect(sock.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
    return Delivery::Dropped;  // not bound yet, or its owner is gone
  // Only a copy running as this user may receive the command line.
  if (!peer_is_us(sock.fd)) return Delivery::Refused;
  if (!send_all(sock.fd, text)) return Delivery::Dropped;
  (void)::shutdown(sock.fd, SHUT_WR);
  // Half-closing the write side first lets the server's read_text see end of stream; the wait
  // shares the overall deadline, so a copy that never calls done() makes this launch give up at
  // patience.
  if (!wait_readable(sock.fd, deadline)) return Delivery::TimedOut;
  char ack = 0;
  const ssize_t n = ::recv(sock.fd, &ack, 1, 0);
  // recv returning 0 (the server closed without answering) or any byte other than kAck counts as
  // Dropped, so the caller tries again.
  return n == 1 && ack == kAck ? Delivery::Acknowledged : Delivery::Dropped;
}

// Takes ownership of lock_fd: on every error return it is closed, which releases the lock.
Result<FirstInstance> become_first(int lock_fd, const std::string& socket_path) {
  Fd lock(lock_fd);
  sockaddr_un addr{};
  if (!fill_address(addr, socket_path)) return Error("socket path too long");
  // Whatever is left at the path belongs to a copy that no longer holds the lock.
  (void)::unlink(socket_path.c_str());
  Fd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (listener.fd < 0) return system_error("socket", errno);
  // A 077 mask makes the socket file bind creates owner-only; bind's errno is saved before the old
  // mask is restored.
  const mode_t old_mask = ::umask(077);
  const int bound = ::bind(listener.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  const int bind_errno = errno;
  ::umask(old_mask);
  if (bound != 0) return system_error("bind", bind_errno);
  if (::listen(listener.fd, SOMAXCONN) != 0) return system_error("listen", errno);
  return FirstInstance{lock.release(), listener.release()};
}

}  // namespace

Result<std::string> instance_dir(std::string_view identifier) {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
    return std::string(runtime);
  const uid_t uid = ::getuid();
  const std::string dir = "/tmp/" + std::string(identifier) + "-" + std::to_string(uid);
  // EEXIST is accepted so a folder from an earlier launch is reused; the lstat check below decides
  // whether it qualifies.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return system_error("mkdir", errno);
  struct stat st{};
  if (::lstat(dir.c_str(), &st) != 0) return system_error("lstat", errno);
  // lstat does not follow links, so a symbolic link placed at the path fails S_ISDIR.
  if (!S_ISDIR(st.st_mode) || st.st_uid != uid || (st.st_mode & 077) != 0)
    return Error(dir + " is not a private folder of this user");
  return dir;
}

Result<std::optional<FirstInstance>> claim_or_hand_over(const std::string& dir,
                                                       std::string_view identifier,
                                                       std::string_view text,
                                                       std::chrono::milliseconds patience) {
  // For example dir "/tmp/app-1000" and identifier "app" give "/tmp/app-1000/app.lock" and
  // "/tmp/app-1000/app.sock".
  const std::string base = dir + "/" + std::string(identifier);
  const std::string lock_path = base + ".lock";
  const std::string socket_path = base + ".sock";
  const auto deadline = Clock::now() + patience;
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    // Reopened on each pass because a failed attempt closes it; O_NOFOLLOW refuses a symbolic link
    // at the lock path.
    const int lock_fd =
        ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock_fd < 0) return system_error("open lock", errno);
    // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of blocking until the
    // running copy exits.
    if (::flock(lock_fd, LOCK_EX | LOCK_NB) == 0) {
      auto first = become_first(lock_fd, socket_path);
      if (!first.ok()) return first.error();
      return std::optional<FirstInstance>(first.value());
    }
    const int lock_errno = errno;
    ::close(lock_fd);
    // Any other flock failure means no guard can be set up.
    if (lock_errno != EWOULDBLOCK) return system_error("flock", lock_errno);

    switch (deliver(socket_path, text, deadline)) {
      case Delivery::Acknowledged:
        return std::optional<FirstInstance>();
      case Delivery::Refused:
        return Error("the socket " + socket_path + " does not belong to this user");
      case Delivery::TimedOut:
        return Error("the running copy did not answer");
      case Delivery::Dropped:
        // The holder is still binding, or it has just gone: try again.
        break;
    }
    // The deadline is checked only after a Dropped attempt; the other outcomes have already
    // returned.
    if (Clock::now() >= deadline) return Error("the running copy did not answer");
    std::this_thread::sleep_for(pause);
    // Backoff doubles from 1 ms: 1, 2, 4, 8, 16, 32, then stays at 50 ms.
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
}

std::optional<int> hand_over_or_claim(std::string_view identifier, int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  std::string cwd;
  // getcwd with a null buffer allocates the result, which is freed here; if it fails, cwd stays
  // empty and the text is still sent.
  if (char* here = ::getcwd(nullptr, 0)) {
    cwd = here;
    std::free(here);
  }
  auto dir = instance_dir(identifier);
  // A folder that cannot be set up also leaves the launch without a guard.
  if (!dir.ok()) return std::nullopt;
  auto claim = claim_or_hand_over(dir.value(), identifier, encode_handover(cwd, args));
  if (!claim.ok()) return std::nullopt;  // no guard: an ordinary instance
  if (!claim.value()) return 0;          // handed over
  // The lock stays open (and held) until the process ends; the socket goes
  // to the front end by number.
  ::setenv(kInstanceFdVariable, std::to_string(claim.value()->listen_fd).c_str(), 1);
  return std::nullopt;
}

Result<bool> attach_handover_receiver(HandoverReceiver receiver) {
  const char* value = std::getenv(kInstanceFdVariable);
  if (value == nullptr) return Error("no single-instance socket");
  // atoi gives 0 for text that is not a number; the SO_ACCEPTCONN check below then rejects any
  // descriptor that is not a listening socket.
  const int fd = std::atoi(value);
  // Not for the processes this one starts.
  ::unsetenv(kInstanceFdVariable);
  int listening = 0;
  socklen_t len = sizeof listening;
  if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &len) != 0 || !listening)
    return Error("no single-instance socket");
  // Serves until the process ends; never torn down while the program may
  // still be handling a text.
  (void)new HandoverServer(fd, std::move(receiver));
  return false;
}

// The thread uses this same Impl through a raw pointer; the destructor joins the thread before
// deleting it.
struct HandoverServer::Impl {
  int listen_fd;
  int wake[2] = {-1, -1};
  HandoverReceiver receiver;
  std::thread thread;

  void serve() {
    for (;;) {
      // If pipe2 failed, wake[0] is -1 and poll ignores that entry, so the loop then serves until
      // the process ends.
      pollfd p[2] = {{listen_fd, POLLIN, 0}, {wake[0], POLLIN, 0}};
      if (::poll(p, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // Any event on the wake pipe, data or hang-up, ends the loop before another connection is
      // accepted.
      if (p[1].revents != 0) return;
      if (p[0].revents == 0) continue;
      const int conn = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (conn < 0) continue;
      // Wrapped before the peer check so each continue below closes the connection; the copy
      // captured by done keeps it open until the acknowledgement is sent.
      auto holder = std::make_shared<Fd>(conn);
      if (!peer_is_us(conn)) continue;
      auto text = read_text(conn);
      if (!text) continue;
      // The receiver runs on this thread, and the next connection waits until it returns; done may
      // run later on another thread.
      receiver(std::move(*text), [holder] {
        char ack = kAck;
        (void)::send(holder->fd, &ack, 1, MSG_NOSIGNAL);
      });
    }
  }

  // The text up to its NUL (or the writer's end), within five seconds.
  static std::optional<std::string> read_text(int fd) {
    // Five seconds per connection, so a client that connects and sends nothing holds this thread
    // at most that long.
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    std::string text;
    char buffer[4096];
    for (;;) {
      if (!wait_readable(fd, deadline)) return std::nullopt;
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return std::nullopt;
      // End of stream before any NUL still delivers what arrived, even an empty text.
      if (n == 0) return text;
      text.append(buffer, static_cast<std::size_t>(n));
      // The returned text keeps the NUL and any bytes after it from the same read; the receiver
      // does the decoding.
      if (text.find('\0') != std::string::npos) return text;
      // kMaxText is 4 << 20 = 4194304 bytes; a longer text without a NUL is dropped.
      if (text.size() > kMaxText) return std::nullopt;
    }
  }
};

HandoverServer::HandoverServer(int listen_fd, HandoverReceiver receiver)
    : impl_(new Impl{listen_fd, {-1, -1}, std::move(receiver), {}}) {
  // Without the pipe the destructor has no way to wake the thread.
  if (::pipe2(impl_->wake, O_CLOEXEC) != 0) impl_->wake[0] = impl_->wake[1] = -1;
  impl_->thread = std::thread([impl = impl_] { impl->serve(); });
}

HandoverServer::~HandoverServer() {
  // One byte makes the serving thread's poll return, so the join below can finish.
  if (impl_->wake[1] >= 0) (void)::write(impl_->wake[1], "x", 1);
  if (impl_->thread.joinable()) impl_->thread.join();
  for (int fd : {impl_->wake[0], impl_->wake[1], impl_->listen_fd})
    if (fd >= 0) ::close(fd);
  delete impl_;
}

}  // namespace zorvane::shell::posix

// The single-instance guard with real processes: many launches at once, a
// copy that crashed, and a socket that belongs to someone else.

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "shell/handover.h"
#include "shell/single_instance_posix.h"

// Passed to posix_spawn so that the probes run with this test's environment.
extern char** environ;

namespace zorvane::shell::posix {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh directory that the probes use as their instance directory. Role files,
// the hand-over log, the lock and the socket all live there and are removed in TearDown.
class SingleInstanceTest : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/single-instance-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Starts the probe binary (its path comes from the SINGLE_INSTANCE_PROBE macro) with this test's
  // directory and the fixed identifier probe.test, so every spawned probe competes for the same
  // session. expected is how many hand-overs a first instance waits for; -1 means it waits until
  // killed.
  pid_t spawn(int expected, const std::vector<std::string>& args) {
    std::vector<std::string> all = {SINGLE_INSTANCE_PROBE, dir_, "probe.test",
                                    std::to_string(expected)};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // a.data() points into the strings of all, which outlive the posix_spawn call; argv has to end
    // with a null pointer.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    EXPECT_EQ(::posix_spawn(&pid, SINGLE_INSTANCE_PROBE, nullptr, nullptr, argv.data(), environ), 0);
    return pid;
  }
  static int wait_exit(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Returns the exit code, or -1 when the child ended by a signal, as the SIGKILLed copy does.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // There is one role file per process, named by pid. A multiset keeps duplicates, so the number
  // of first and handed-over roles can be counted.
  std::multiset<std::string> roles() const {
    std::multiset<std::string> out;
    for (const auto& entry : fs::directory_iterator(dir_))
      if (entry.path().filename().string().starts_with("role-")) {
        std::ifstream in(entry.path());
        std::string role;
        in >> role;
        out.insert(role);
      }
    return out;
  }
  std::vector<std::string> handovers() const {
    std::ifstream in(dir_ + "/handovers");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Sorted because hand-overs arrive in whatever order the launches happen to connect.
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  std::string dir_;
};

// Twenty probes race for the session, and the first waits for 19 hand-overs. Exactly one must
// report first and the other 19 handed-over, and the log must hold 19 distinct lines.
TEST_F(SingleInstanceTest, TwentyLaunchesAtOnceGiveOneInstanceAndEveryHandover) {
  constexpr int kLaunches = 20;
  std::vector<pid_t> pids;
  for (int i = 0; i < kLaunches; ++i)
    pids.push_back(spawn(kLaunches - 1, {"zorvane://p/launch-" + std::to_string(100 + i)}));
  for (pid_t pid : pids) EXPECT_EQ(wait_exit(pid), 0);

  const auto seen = roles();
  EXPECT_EQ(seen.count("first"), 1u);
  EXPECT_EQ(seen.count("handed-over"), static_cast<std::size_t>(kLaunches - 1));
  // Every launch but the first delivered its link, exactly once.
  const auto lines = handovers();
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kLaunches - 1));
  EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), lines.size());
  // The links run from launch-100 to launch-119, so each starts with launch-1. This checks that
  // every line is a whole link, not which one it is.
  for (const auto& line : lines) EXPECT_TRUE(line.starts_with("zorvane://p/launch-1")) << line;
}

TEST_F(SingleInstanceTest, ACrashedCopyDoesNotBlockTheNextStart) {
  const pid_t crashed = spawn(-1, {});
  // Wait until it holds the session (its socket exists), then kill it hard.
  const auto socket = dir_ + "/probe.test.sock";
  // Polls up to 4000 times at 5 ms, about 20 seconds, the same as the probe's own deadline.
  for (int i = 0; i < 4000 && !fs::exists(socket); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(fs::exists(socket));
  ::kill(crashed, SIGKILL);
  (void)wait_exit(crashed);
  ASSERT_TRUE(fs::exists(socket));  // left behind

  // The crashed copy already wrote role first, so a count of 2 below means that next has claimed
  // the session.
  const pid_t next = spawn(1, {});
  // Let `next` take the session first, so the later launch is the one that hands over.
  for (int i = 0; i < 4000 && roles().count("first") < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(roles().count("first"), 2u);
  const pid_t later = spawn(1, {"zorvane://p/after"});
  EXPECT_EQ(wait_exit(later), 0);
  EXPECT_EQ(wait_exit(next), 0);
  // The crashed copy's role file, then one first and one hand-over.
  const auto seen = roles();
  EXPECT_EQ(seen.count("first"), 2u);
  EXPECT_EQ(seen.count("handed-over"), 1u);
  EXPECT_EQ(handovers(), std::vector<std::string>{"zorvane://p/after"});
}

TEST_F(SingleInstanceTest, ASecondLaunchWaitsForTheAcknowledgement) {
  // The running copy holds the lock but has not bound yet, then handles the
  // text only after a while: the later launch returns only once it has.
  const int lock_fd = ::open((dir_ + "/probe.test.lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(lock_fd, 0);
  // Holding the lock from this process makes claim_or_hand_over see a running instance, while the
  // thread below delays binding the socket by 100 ms and accepting by another 100 ms.
  ASSERT_EQ(::flock(lock_fd, LOCK_EX), 0);
  std::atomic<bool> handled{false};
  std::thread running([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = dir_ + "/probe.test.sock";
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(fd, 8), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    HandoverServer server(fd, [&](std::string text, std::function<void()> done) {
      EXPECT_EQ(decode_handover(text).args, std::vector<std::string>({"/bin/z", "a"}));
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      handled = true;
      done();
    });
    while (!handled) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  });
  auto claim = claim_or_hand_over(dir_, "probe.test", encode_handover("/", {"/bin/z", "a"}),
                                  std::chrono::seconds(10));
  // handled is set before done() is called, so true here means the claim returned only after the
  // acknowledgement.
  EXPECT_TRUE(handled.load());
  running.join();
  ASSERT_TRUE(claim.ok()) << claim.error().message;
  // An ok result with no value is the handed-over outcome, the same case that makes the probe
  // write handed-over.
  EXPECT_FALSE(claim.value().has_value());
  ::close(lock_fd);
}

// Without XDG_RUNTIME_DIR, instance_dir falls back to /tmp/<id>-<uid> and creates it on first
// call. Later calls must fail once that path has mode 0755 or is a symlink.
TEST_F(SingleInstanceTest, FallbackFolderMustBePrivate) {
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  const std::string keep = saved ? saved : "";
  ::unsetenv("XDG_RUNTIME_DIR");
  // The pid in the identifier keeps concurrent runs of this test from sharing one fallback path.
  const std::string id = "probe.test." + std::to_string(::getpid());
  const std::string dir = "/tmp/" + id + "-" + std::to_string(::getuid());
  auto made = instance_dir(id);
  ASSERT_TRUE(made.ok());
  EXPECT_EQ(made.value(), dir);
  ::chmod(dir.c_str(), 0755);
  EXPECT_FALSE(instance_dir(id).ok());
  fs::remove_all(dir);
  ::symlink("/tmp", dir.c_str());
  EXPECT_FALSE(instance_dir(id).ok());
  ::unlink(dir.c_str());
  // Restored only if it was set before; otherwise it stays unset, as it was.
  if (saved) ::setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
}

}  // namespace
}  // namespace zorvane::shell::posix

#endif  // !_WIN32

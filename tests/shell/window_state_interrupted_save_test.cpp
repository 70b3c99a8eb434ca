// A save killed at any point leaves the previous file or the new one, never
// a mix or a truncated file.

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "shell/files.h"
#include "shell/window_state.h"

extern char** environ;

namespace zorvane::shell {
namespace {

// Over 150 runs, the save probe is started, its 5-byte ready message is read from the pipe, and it
// is SIGKILLed after a random 0 to 4000 µs. The file must then parse to all 400 records with one
// shared width, and writing them again must reproduce the exact text.
TEST(WindowStateInterruptedSaveTest, KilledSavesLeaveOldOrNewFile) {
  char name[] = "/tmp/interrupted-save-XXXXXX";
  ASSERT_NE(::mkdtemp(name), nullptr);
  const std::string dir = name;
  const std::string path = dir + "/app.zorvane.desktop/.window-state.json";
  // A fixed seed makes a failing run repeat with the same delays.
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> delay_us(0, 4000);
  constexpr int kRuns = 150;
  int old_or_new = 0;
  for (int run = 0; run < kRuns; ++run) {
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The probe's stdout becomes the pipe's write end. The parent closes its own copy after
    // spawning, so the read ends instead of blocking if the child exits without writing.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string exe = ATOMIC_SAVE_PROBE;
    char* argv[] = {exe.data(), const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, ATOMIC_SAVE_PROBE, &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    char ready[6] = {};
    ASSERT_EQ(::read(out[0], ready, 5), 5);
    ::close(out[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);

    auto text = read_file(path);
    ASSERT_TRUE(text.ok() && text.value());
    const WindowStateMap states = parse_window_state(*text.value());
    ASSERT_EQ(states.size(), 400u) << "run " << run << ": the file is broken";
    const auto width = states.begin()->second.width;
    // Every record in one save has the same width, so a file mixing two saves would show differing
    // widths.
    for (const auto& [label, s] : states) ASSERT_EQ(s.width, width) << "run " << run;
    ASSERT_EQ(write_window_state(states), *text.value());
    ++old_or_new;
  }
  EXPECT_EQ(old_or_new, kRuns);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zorvane::shell

#endif  // !_WIN32

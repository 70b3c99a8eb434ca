// The executable. It links no toolkit, so that a second launch, which only
// hands its command line to the running copy, stays cheap; the front end is a
// shared library loaded next to it once this process is the first instance.

#include <cstdio>

int main() {
  // No front end is wired in yet.
  std::fputs("zorvane-desktop: no front end built\n", stderr);
  return 1;
}

// The library's one entry point: the executable loads this library once the
// single-instance check has found no running copy, and calls it.

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "platform/gtk/entry.h"

#include "app/run.h"
#include "platform/gtk/gtk_platform.h"

extern "C" int zorvane_gtk_main(int argc, char** argv) {
  // The command line as started, before the toolkit takes its own options out.
  std::vector<std::string> command_line(argv, argv + argc);
  g_set_prgname("zorvane-desktop");
  gtk_init(&argc, &argv);
  zorvane::gtk::GtkPlatform platform(std::move(command_line));
  return zorvane_desktop_lib::run(platform);
}

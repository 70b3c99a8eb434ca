#pragma once
// The entry point of libzorvane-gtk.so, looked up by the executable with dlsym.

#define ZORVANE_GTK_ENTRY "zorvane_gtk_main"

extern "C" {
// Runs the whole program with the GTK front end; returns the exit status.
__attribute__((visibility("default"))) int zorvane_gtk_main(int argc, char** argv);
using ZorvaneGtkMain = int (*)(int argc, char** argv);
}

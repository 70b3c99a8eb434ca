/*
 * Reads and writes plain text on the desktop's CLIPBOARD selection through GTK. Writing hands the
 * text over at once and returns a status. Reading is asynchronous: the caller's callback is moved
 * onto the heap, passes through GTK as user data, and is freed by the GTK callback after it runs
 * once.
 */
#include "platform/gtk/native/clipboard_text.h"

#include <gtk/gtk.h>

#include <memory>

namespace zorvane::gtk {

shell::Status clipboard_write_text(std::string_view text) {
  // Without a default display there is no clipboard to act on, so both functions fail early
  // instead of calling into GTK.
  if (gdk_display_get_default() == nullptr) return shell::Error("no display for the clipboard");
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  gtk_clipboard_set_text(clipboard, text.data(), static_cast<gint>(text.size()));
  // Clipboard managers keep the text after the program ends.
  gtk_clipboard_set_can_store(clipboard, nullptr, 0);
  return shell::ok();
}

void clipboard_read_text(std::function<void(shell::Result<std::string>)> done) {
  using Done = std::function<void(shell::Result<std::string>)>;
  if (gdk_display_get_default() == nullptr)
    return done(shell::Error("no display for the clipboard"));
  gtk_clipboard_request_text(
      gtk_clipboard_get(GDK_SELECTION_CLIPBOARD),
      +[](GtkClipboard*, const gchar* text, gpointer data) {
        // Taking the pointer back into a unique_ptr frees the heap callback on either branch.
        std::unique_ptr<Done> callback(static_cast<Done*>(data));
        if (text == nullptr)
          (*callback)(shell::Error("the clipboard holds no text"));
        else
          (*callback)(std::string(text));
      },
      new Done(std::move(done)));
}

}  // namespace zorvane::gtk

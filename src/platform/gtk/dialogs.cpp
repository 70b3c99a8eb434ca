// Message boxes and desktop notifications.

#include <memory>

#include "platform/gtk/gtk_platform.h"

namespace zorvane::gtk {

namespace {

// Heap holder for the completion callback, because a signal's user data is a bare pointer;
// on_response takes ownership of it back.
struct BoxDone {
  std::function<void(MessageChoice)> done;
};

// Any response other than the four buttons, such as closing the dialog from its title bar, maps to
// Closed.
MessageChoice choice_of(int response) {
  switch (response) {
    case GTK_RESPONSE_OK:
      return MessageChoice::Ok;
    case GTK_RESPONSE_CANCEL:
      return MessageChoice::Cancel;
    case GTK_RESPONSE_YES:
      return MessageChoice::Yes;
    case GTK_RESPONSE_NO:
      return MessageChoice::No;
    default:
      return MessageChoice::Closed;
  }
}

void on_response(GtkDialog* dialog, int response, gpointer data) {
  // Taking ownership here frees the holder once done returns. The dialog is destroyed before done
  // runs, so the callback can open another box.
  std::unique_ptr<BoxDone> box(static_cast<BoxDone*>(data));
  gtk_widget_destroy(GTK_WIDGET(dialog));
  box->done(choice_of(response));
}

}  // namespace

Status GtkPlatform::show_message_box(std::string_view label, const MessageBox& box,
                                     std::function<void(MessageChoice)> done) {
  // An unknown label gives a box with no parent window rather than an error.
  GtkWin* win = find(label);
  GtkWindow* parent = win != nullptr ? GTK_WINDOW(win->window) : nullptr;
  GtkMessageType type = GTK_MESSAGE_INFO;
  if (box.kind == MessageKind::Warning) type = GTK_MESSAGE_WARNING;
  if (box.kind == MessageKind::Error) type = GTK_MESSAGE_ERROR;
  // Buttons are added afterwards because the set depends on box.buttons. The message is passed
  // through "%s", so any percent signs in it are shown as written.
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type,
      GTK_BUTTONS_NONE, "%s", box.message.c_str());
  GtkDialog* d = GTK_DIALOG(dialog);
  switch (box.buttons) {
    case MessageButtons::Ok:
      gtk_dialog_add_button(d, "_OK", GTK_RESPONSE_OK);
      gtk_dialog_set_default_response(d, GTK_RESPONSE_OK);
      break;
    case MessageButtons::OkCancel:
      // Cancel is added before OK, and No before Yes, so the affirmative button comes last; the
      // affirmative answer is also the default response.
      gtk_dialog_add_buttons(d, "_Cancel", GTK_RESPONSE_CANCEL, "_OK", GTK_RESPONSE_OK, nullptr);
      gtk_dialog_set_default_response(d, GTK_RESPONSE_OK);
      break;
    case MessageButtons::YesNo:
      gtk_dialog_add_buttons(d, "_No", GTK_RESPONSE_NO, "_Yes", GTK_RESPONSE_YES, nullptr);
      gtk_dialog_set_default_response(d, GTK_RESPONSE_YES);
      break;
    case MessageButtons::YesNoCancel:
      gtk_dialog_add_buttons(d, "_Cancel", GTK_RESPONSE_CANCEL, "_No", GTK_RESPONSE_NO, "_Yes",
                             GTK_RESPONSE_YES, nullptr);
      gtk_dialog_set_default_response(d, GTK_RESPONSE_YES);
      break;
  }
  // Without a title of its own the box carries the window's.
  const char* title =
      box.title ? box.title->c_str() : (parent != nullptr ? gtk_window_get_title(parent) : nullptr);
  if (title != nullptr) gtk_window_set_title(GTK_WINDOW(dialog), title);
  gtk_window_set_role(GTK_WINDOW(dialog), "zorvane-message-box");
  // One holder is allocated per box and freed only when a response arrives.
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), new BoxDone{std::move(done)});
  gtk_widget_show_all(dialog);
  // Returns before the user answers; done is called later from the response signal.
  gtk_window_present(GTK_WINDOW(dialog));
  return ok();
}

Status GtkPlatform::show_notification(const NotificationRequest& request) {
  // The desktop's notification service, over the session bus. Showing is
  // fire-and-forget: a desktop without the service simply shows nothing.
  GVariantBuilder actions;
  // Actions and hints stay empty. The "(susssasa{sv}i)" arguments are the app name, a replaces id
  // of 0, an empty icon, the title, the body (empty when absent), these two lists, and an expiry
  // of -1, which asks for the server's default.
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    Error failure(error != nullptr ? error->message : "no session bus");
    g_clear_error(&error);
    return failure;
  }
  // The call is asynchronous with no reply handler, so only failing to reach the session bus is
  // reported to the caller.
  g_dbus_connection_call(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                         "org.freedesktop.Notifications", "Notify",
                         g_variant_new("(susssasa{sv}i)", "Zorvane", 0u, "", request.title.c_str(),
                                       request.body.value_or("").c_str(), &actions, &hints, -1),
                         nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
  g_object_unref(bus);
  return ok();
}

}  // namespace zorvane::gtk

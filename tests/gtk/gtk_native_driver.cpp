// Drives one desktop surface of the Linux front end at a time, for the
// python tests beside it: reports what the surface delivers as lines on
// stdout and takes requests as lines on stdin.
//
//   gtk_native_driver tray      the tray item with the product's tray menu
//   gtk_native_driver surfaces  launcher progress and sleep inhibition
//   gtk_native_driver menu      a window with a web view and a menu bar
//   gtk_native_driver hotkey    the recording shortcut, grabbed system-wide
//   gtk_native_driver window    just a focusable window of another client

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gtk/native/clipboard_text.h"
#include "platform/gtk/native/gtk_menu_bar.h"
#include "platform/gtk/native/launcher_progress.h"
#include "platform/gtk/native/sleep_inhibit.h"
#include "platform/gtk/native/sni_tray.h"
#include "platform/gtk/native/x11_hotkey.h"

namespace {

using namespace zorvane;

int g_exit = 0;

// The flush matters because stdout to a pipe is block-buffered. Without it, the python side could
// wait forever for a line already written.
void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Calls `handle` with each line of stdin, on the main loop.
void read_lines(std::function<void(const std::string&)> handle) {
  // File descriptor 0 is stdin. The watch fires on new input and on hangup.
  GIOChannel* in = g_io_channel_unix_new(0);
  g_io_add_watch(
      in, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP),
      +[](GIOChannel* channel, GIOCondition, gpointer data) -> gboolean {
        gchar* line = nullptr;
        gsize length = 0;
        // End of file, an error or a hangup yields a status other than NORMAL. The main loop then
        // quits, so closing stdin ends the driver.
        if (g_io_channel_read_line(channel, &line, &length, nullptr, nullptr) !=
            G_IO_STATUS_NORMAL) {
          gtk_main_quit();
          return G_SOURCE_REMOVE;
        }
        // The line comes back with its terminator. Trailing CR and LF are stripped so handlers
        // compare bare commands.
        std::string text(line, length);
        g_free(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        (*static_cast<std::function<void(const std::string&)>*>(data))(text);
        return G_SOURCE_CONTINUE;
      },
      new std::function<void(const std::string&)>(std::move(handle)));
}

// Any button other than Left or Right is reported as "middle".
const char* button_name(shell::MouseButton b) {
  return b == shell::MouseButton::Left    ? "left"
         : b == shell::MouseButton::Right ? "right"
                                          : "middle";
}

// Shows an SNI tray item with the same id, tooltip and menu the app builds, and prints menu
// choices and icon clicks as lines. It answers the stdin line "registered" with yes or no.
// Choosing tray-quit ends the program with 0.
int tray() {
  shell::TrayIconSpec spec;
  spec.id = "main-tray";
  spec.tooltip = "Zorvane";
  // Two pixels, RGBA (1,2,3,4) and (5,6,7,8).
  spec.image = shell::Icon{2, 1, {1, 2, 3, 4, 5, 6, 7, 8}};
  spec.menu = {shell::MenuItem::plain("tray-open", "Open Zorvane"),
               shell::MenuItem::plain("tray-new", "New Project"),
               shell::MenuItem::plain("tray-studio", "Studio"), shell::MenuItem::separator(),
               shell::MenuItem::plain("tray-quit", "Quit Zorvane")};
  gtk::TrayCallbacks callbacks;
  callbacks.on_menu = [](std::string_view id) {
    say("menu " + std::string(id));
    // The menu line is printed before quitting, so the test sees the choice that ended the run.
    if (id == "tray-quit") gtk_main_quit();
  };
  callbacks.on_icon = [](const shell::TrayIconEvent& e) {
    // One line per icon event, such as "icon main-tray left up 10 20", with the event's
    // coordinates at the end.
    say(std::string("icon ") + e.tray_id + " " + button_name(e.button) + " " +
        (e.state == shell::MouseButtonState::Up ? "up" : "down") + " " + std::to_string(e.x) + " " +
        std::to_string(e.y));
  };
  auto tray = gtk::SniTray::create(std::move(spec), std::move(callbacks));
  // On failure the driver prints "error <message>" and exits with 1 before reading stdin.
  if (!tray.ok()) {
    say("error " + tray.error().message);
    return 1;
  }
  // Capturing tray by reference is valid because gtk_main runs inside this function, and the
  // reference is used only while it runs.
  read_lines([&tray](const std::string& line) {
    if (line == "registered")
      say(std::string("registered ") + ((*tray)->registered() ? "yes" : "no"));
  });
  // "ready" comes after the stdin watch is installed, so requests sent in answer to it are not
  // missed.
  say("ready " + (*tray)->bus_name());
  gtk_main();
  return 0;
}

// Commands are "progress N", "clear", "prevent", "allow" and "held". All but held are answered
// with "done <command>", followed by " error <message>" when the call failed.
int surfaces() {
  gtk::LauncherProgress progress("app.zorvane.desktop.desktop");
  gtk::SleepInhibit sleep;
  read_lines([&](const std::string& line) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    shell::Status status;
    if (command == "progress") {
      std::uint64_t value = 0;
      // If the number is missing or unreadable, value stays 0.
      words >> value;
      status = progress.set(shell::ProgressStatus::Normal, value);
    } else if (command == "clear") {
      status = progress.set(shell::ProgressStatus::None, std::nullopt);
    } else if (command == "prevent") {
      status = sleep.set_execution_state(0x80000003u);
    } else if (command == "allow") {
      status = sleep.set_execution_state(0x80000000u);
    } else if (command == "held") {
      say(std::string("held ") + (sleep.held() ? "yes" : "no"));
      // held only reads local state, so it skips the bus flush and the done line.
      return;
    }
    // Everything sent so far is on the bus before the test looks.
    if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
      g_dbus_connection_flush_sync(bus, nullptr, nullptr);
      g_object_unref(bus);
    }
    say("done " + command + (status.ok() ? "" : " error " + status.error().message));
  });
  say("ready");
  gtk_main();
  return 0;
}

// A small menu bar with the kinds of items the product uses.
shell::MenuBar fixture_menu() {
  using shell::MenuItem;
  using shell::StandardAction;
  // Top-level labels are the first steps of the slash paths that find_item resolves. The labels
  // containing "&" and "_" show how those characters come through in GTK.
  shell::MenuBar bar;
  bar.submenus = {
      MenuItem::submenu(
          "Zorvane", {MenuItem::plain("settings", "Settings", "CmdOrCtrl+,"), MenuItem::separator(),
                      MenuItem::standard_item(StandardAction::Minimize),
                      MenuItem::standard_item(StandardAction::Quit)}),
      MenuItem::submenu("File", {MenuItem::plain("new", "New Project", "CmdOrCtrl+N"),
                                 MenuItem::plain("record", "Start / Stop Recording")}),
      MenuItem::submenu("Edit",
                        {MenuItem::standard_item(StandardAction::Undo),
                         MenuItem::standard_item(StandardAction::Redo), MenuItem::separator(),
                         MenuItem::standard_item(StandardAction::Cut),
                         MenuItem::standard_item(StandardAction::Copy),
                         MenuItem::standard_item(StandardAction::Paste),
                         MenuItem::standard_item(StandardAction::SelectAll)}),
      MenuItem::submenu("View", {MenuItem::plain("full", "Toggle Full Screen", "F11"),
                                 MenuItem::plain("reload", "Reload", "CmdOrCtrl+R"),
                                 MenuItem::plain("actual", "Actual Size", "CmdOrCtrl+0"),
                                 MenuItem::plain("in", "Zoom In", "CmdOrCtrl+Plus"),
                                 MenuItem::plain("out", "Zoom Out", "CmdOrCtrl+-")}),
      MenuItem::submenu("Account", {MenuItem::plain("profile", "Profile & Dashboard"),
                                    MenuItem::plain("under", "snake_case")}),
  };
  return bar;
}

// Depth-first search for the menu item whose labels match path[depth..] level by level. It returns
// the first match, or null when a step has no item with that label or the path continues past an
// item without a submenu.
GtkWidget* find_item(GtkWidget* shell_widget, const std::vector<std::string>& path,
                     std::size_t depth) {
  GList* children = gtk_container_get_children(GTK_CONTAINER(shell_widget));
  GtkWidget* found = nullptr;
  for (GList* c = children; c != nullptr && found == nullptr; c = c->next) {
    if (!GTK_IS_MENU_ITEM(c->data)) continue;
    const gchar* label = gtk_menu_item_get_label(GTK_MENU_ITEM(c->data));
    // Items without a label, such as separators, are never matched.
    if (label == nullptr || path[depth] != label) continue;
    if (depth + 1 == path.size()) {
      found = GTK_WIDGET(c->data);
    } else if (GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(c->data))) {
      found = find_item(sub, path, depth + 1);
    }
  }
  // Only the list is freed; the widgets it pointed to stay owned by their container.
  g_list_free(children);
  return found;
}

// Shared so the stdin handler, which outlives menu()'s locals on the heap, keeps these widget
// pointers reachable.
struct MenuRun {
  GtkWidget* window = nullptr;
  GtkWidget* bar = nullptr;
  WebKitWebView* view = nullptr;
};

// Opens a window with the fixture menu bar above a web view and reports item activations, quit and
// page titles as lines. Stdin commands activate items, read their shortcut text, run script, and
// read or write the clipboard.
int menu() {
  auto run = std::make_shared<MenuRun>();
  run->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(run->window), "zorvane-menu-test");
  gtk_window_set_default_size(GTK_WINDOW(run->window), 800, 600);
  run->view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  gtk::MenuBarTarget target;
  target.window = GTK_WINDOW(run->window);
  target.view = run->view;
  target.on_item = [](std::string_view id) { say("item " + std::string(id)); };
  target.on_quit = [] {
    say("quit");
    gtk_main_quit();
  };
  run->bar = gtk::menu_bar_new(fixture_menu(), std::move(target));
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(box), run->bar, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(box), GTK_WIDGET(run->view), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(run->window), box);
  // The page sets the title on every Ctrl plus single-character key, with a timestamp. Pressing
  // the same key twice therefore still changes the title and produces a new line.
  g_signal_connect(run->view, "notify::title",
                   G_CALLBACK(+[](GObject* view, GParamSpec*, gpointer) {
                     const gchar* title = webkit_web_view_get_title(WEBKIT_WEB_VIEW(view));
                     // Empty titles, as before the page script runs, are not reported.
                     if (title != nullptr && *title != '\0') say(std::string("title ") + title);
                   }),
                   nullptr);
  g_signal_connect(run->view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, gpointer) {
                     // Only finished loads count. Focusing the view here sends later key presses
                     // to the page before the test is told it may start.
                     if (event != WEBKIT_LOAD_FINISHED) return;
                     gtk_widget_grab_focus(GTK_WIDGET(view));
                     say("ready");
                   }),
                   nullptr);
  webkit_web_view_load_html(
      run->view,
      "<!doctype html><textarea id=t autofocus>hello world</textarea><input id=p>"
      "<script>document.addEventListener('keydown',e=>{if(e.ctrlKey&&e.key.length==1)"
      "document.title='key ctrl+'+e.key+' '+Date.now()})</script>",
      "https://example.test/");
  gtk_widget_show_all(run->window);
  gtk_window_present(GTK_WINDOW(run->window));

  read_lines([run](const std::string& line) {
    // Only the first space separates the command from the rest, so the rest may itself contain
    // spaces, as script for eval does.
    const auto space = line.find(' ');
    const std::string command = line.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    if (command == "activate") {
      std::vector<std::string> path;
      std::istringstream parts(rest);
      // The rest is split on '/', so "View/Reload" becomes {"View", "Reload"}.
      for (std::string part; std::getline(parts, part, '/');) path.push_back(part);
      GtkWidget* item = path.empty() ? nullptr : find_item(run->bar, path, 0);
      // On a miss, the handler prints the line and returns; say returns void, so returning its
      // call is allowed.
      if (item == nullptr) return say("no item " + rest);
      gtk_menu_item_activate(GTK_MENU_ITEM(item));
      say("activated " + rest);
    } else if (command == "accel") {
      // The shortcut text the item shows, as GTK renders it.
      std::vector<std::string> path;
      std::istringstream parts(rest);
      for (std::string part; std::getline(parts, part, '/');) path.push_back(part);
      GtkWidget* item = path.empty() ? nullptr : find_item(run->bar, path, 0);
      // The shortcut text lives in the item's accel label child. An item without one is reported
      // as "no item".
      GtkWidget* child = item != nullptr ? gtk_bin_get_child(GTK_BIN(item)) : nullptr;
      if (child == nullptr || !GTK_IS_ACCEL_LABEL(child)) return say("no item " + rest);
      guint key = 0;
      GdkModifierType mods{};
      gtk_accel_label_get_accel(GTK_ACCEL_LABEL(child), &key, &mods);
      // Converts the key and modifiers into GTK's accelerator string syntax for comparison by the
      // test.
      gchar* name = gtk_accelerator_name(key, mods);
      say(std::string("accel ") + name);
      g_free(name);
    } else if (command == "eval") {
      // A length of -1 marks the script as null-terminated. The result arrives later in the
      // callback as "value <text>", or "value <error>" when evaluation fails.
      webkit_web_view_evaluate_javascript(
          run->view, rest.c_str(), -1, nullptr, nullptr, nullptr,
          +[](GObject* view, GAsyncResult* result, gpointer) {
            JSCValue* value =
                webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
            if (value == nullptr) return say("value <error>");
            gchar* text = jsc_value_to_string(value);
            say(std::string("value ") + text);
            g_free(text);
            g_object_unref(value);
          },
          nullptr);
    } else if (command == "clipboard") {
      // The read is asynchronous, so the clipboard line may follow later lines.
      gtk::clipboard_read_text([](shell::Result<std::string> text) {
        say(text.ok() ? "clipboard " + *text : "clipboard <error> " + text.error().message);
      });
    } else if (command == "setclip") {
      // Writing reports only ok or error, without a message.
      const shell::Status written = gtk::clipboard_write_text(rest);
      say(written.ok() ? "setclip ok" : "setclip error");
    }
  });
  gtk_main();
  return g_exit;
}

// Grabs Ctrl+Shift+R system-wide and prints each press and release. A refused first grab exits
// with 1 after printing whether the combination was taken or the OS refused it.
int hotkey() {
  gtk::X11Hotkey keys([](const shell::Shortcut& shortcut, shell::ShortcutState state) {
    say(std::string(state == shell::ShortcutState::Pressed ? "pressed " : "released ") +
        shortcut.description());
  });
  const shell::Shortcut record{shell::kControl | shell::kShift, "KeyR"};
  if (auto refused = keys.grab(record)) {
    const char* kind =
        refused->refusal == shell::ShortcutRefusal::AlreadyRegistered ? "taken" : "os";
    say(std::string("refused ") + kind + " " + refused->os_message);
    return 1;
  }
  // A second grab of the same combination is refused by the grabber itself.
  if (auto again = keys.grab(record);
      !again || again->refusal != shell::ShortcutRefusal::AlreadyRegistered)
    say("second grab not refused");
  say("grabbed");
  // The handler ignores every line. The watch exists so that closing stdin ends the driver.
  read_lines([](const std::string&) {});
  gtk_main();
  return 0;
}

int window() {
  GtkWidget* w = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(w), "zorvane-other-window");
  gtk_window_set_default_size(GTK_WINDOW(w), 300, 200);
  // Keys that reach this window, to show the grab kept them away from it.
  g_signal_connect(w, "key-press-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventKey* e, gpointer) -> gboolean {
                     say(std::string("window key ") + gdk_keyval_name(e->keyval));
                     // Returning FALSE lets GTK continue its normal key handling after the report.
                     return FALSE;
                   }),
                   nullptr);
  g_signal_connect(w, "map-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) -> gboolean {
                     // Mapping means the window is on screen, so "ready" tells the test the window
                     // can now take focus.
                     say("ready");
                     return FALSE;
                   }),
                   nullptr);
  gtk_widget_show_all(w);
  read_lines([](const std::string&) {});
  gtk_main();
  return 0;
}

}  // namespace

// gtk_init must run before any mode creates widgets. An unknown or missing mode prints usage and
// exits with 2.
int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "tray") return tray();
  if (mode == "surfaces") return surfaces();
  if (mode == "menu") return menu();
  if (mode == "hotkey") return hotkey();
  if (mode == "window") return window();
  std::fprintf(stderr, "usage: gtk_native_driver tray|surfaces|menu|hotkey|window\n");
  return 2;
}

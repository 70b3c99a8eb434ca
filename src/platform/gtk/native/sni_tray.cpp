/*
 * Publishes a tray icon over D-Bus as a StatusNotifierItem, with its menu exported on the dbusmenu
 * interface, and keeps a deprecated GtkStatusIcon as a fallback for desktops without a watcher.
 * create() gets the session bus, exports both objects with one vtable whose handlers receive the
 * SniTray as user data, claims a per-process bus name, builds the fallback and then watches the
 * watcher's name. Registration attempts, watcher loss and destruction all bump a shared generation
 * counter, so a late reply meant for an old watcher or a destroyed tray is dropped. Clicks from
 * host calls, dbusmenu events or the fallback reach the caller through on_icon and on_menu.
 */
#include "platform/gtk/native/sni_tray.h"

#include <unistd.h>

#include <atomic>
#include <optional>
#include <utility>

namespace zorvane::gtk {

using shell::MenuItemKind;
using shell::MouseButton;
using shell::MouseButtonState;
using shell::TrayIconEvent;
using shell::TrayIconEventKind;

namespace {

// The item object's path on this connection; hosts read its Menu property to find the menu path
// below.
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";
// Both the watcher's well-known bus name and its interface name.
constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";

// GDBus checks incoming calls against these signatures before method_call runs, so the
// g_variant_get formats there can rely on them.
constexpr const char* kIntrospection = R"xml(<node>
 <interface name="org.kde.StatusNotifierItem">
  <property name="Category" type="s" access="read"/>
  <property name="Id" type="s" access="read"/>
  <property name="Title" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="WindowId" type="i" access="read"/>
  <property name="IconThemePath" type="s" access="read"/>
  <property name="IconName" type="s" access="read"/>
  <property name="IconPixmap" type="a(iiay)" access="read"/>
  <property name="OverlayIconName" type="s" access="read"/>
  <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
  <property name="AttentionIconName" type="s" access="read"/>
  <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
  <property name="AttentionMovieName" type="s" access="read"/>
  <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
  <property name="ItemIsMenu" type="b" access="read"/>
  <property name="Menu" type="o" access="read"/>
  <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
  <signal name="NewTitle"/>
  <signal name="NewIcon"/>
  <signal name="NewAttentionIcon"/>
  <signal name="NewOverlayIcon"/>
  <signal name="NewToolTip"/>
  <signal name="NewStatus"><arg name="status" type="s"/></signal>
 </interface>
 <interface name="com.canonical.dbusmenu">
  <property name="Version" type="u" access="read"/>
  <property name="TextDirection" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="IconThemePath" type="as" access="read"/>
  <method name="GetLayout">
   <arg type="i" name="parentId" direction="in"/><arg type="i" name="recursionDepth" direction="in"/>
   <arg type="as" name="propertyNames" direction="in"/>
   <arg type="u" name="revision" direction="out"/><arg type="(ia{sv}av)" name="layout" direction="out"/>
  </method>
  <method name="GetGroupProperties">
   <arg type="ai" name="ids" direction="in"/><arg type="as" name="propertyNames" direction="in"/>
   <arg type="a(ia{sv})" name="properties" direction="out"/>
  </method>
  <method name="GetProperty">
   <arg type="i" name="id" direction="in"/><arg type="s" name="name" direction="in"/>
   <arg type="v" name="value" direction="out"/>
  </method>
  <method name="Event">
   <arg type="i" name="id" direction="in"/><arg type="s" name="eventId" direction="in"/>
   <arg type="v" name="data" direction="in"/><arg type="u" name="timestamp" direction="in"/>
  </method>
  <method name="EventGroup">
   <arg type="a(isvu)" name="events" direction="in"/><arg type="ai" name="idErrors" direction="out"/>
  </method>
  <method name="AboutToShow">
   <arg type="i" name="id" direction="in"/><arg type="b" name="needUpdate" direction="out"/>
  </method>
  <method name="AboutToShowGroup">
   <arg type="ai" name="ids" direction="in"/>
   <arg type="ai" name="updatesNeeded" direction="out"/><arg type="ai" name="idErrors" direction="out"/>
  </method>
  <signal name="ItemsPropertiesUpdated">
   <arg type="a(ia{sv})" name="updatedProps"/><arg type="a(ias)" name="removedProps"/>
  </signal>
  <signal name="LayoutUpdated"><arg type="u" name="revision"/><arg type="i" name="parent"/></signal>
  <signal name="ItemActivationRequested"><arg type="i" name="id"/><arg type="u" name="timestamp"/></signal>
 </interface>
</node>)xml";

// Parsed once into a function-local static and kept for the program's life; interface lookups at
// registration point into it.
GDBusNodeInfo* node_info() {
  static GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  return info;
}

// Makes the bus names of several trays in one process differ.
std::atomic<unsigned> g_tray_counter{0};

// Menu item ids on the bus: 0 is the root, entry i of the menu is i + 1.
bool valid_item(const shell::TrayIconSpec& spec, gint32 id) {
  // With three entries, ids 1 to 3 pass while 0, the root, and 4 fail, so callers accept the root
  // separately where they need it.
  return id >= 1 && static_cast<std::size_t>(id) <= spec.menu.size();
}

bool wanted(GVariant* names, const char* name) {
  // An empty list of names asks for every property, as dbusmenu defines.
  if (g_variant_n_children(names) == 0) return true;
  // The array is shallow and its strings belong to the variant, so only the array itself is freed.
  const gchar** list = g_variant_get_strv(names, nullptr);
  bool found = false;
  for (const gchar** p = list; *p != nullptr; ++p) found = found || g_str_equal(*p, name);
  g_free(list);
  return found;
}

GVariant* item_properties(const shell::TrayIconSpec& spec, gint32 id, GVariant* names) {
  GVariantBuilder b;
  g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
  // Values are created floating; one that isn't wanted is sunk and released so it doesn't leak.
  auto add = [&](const char* name, GVariant* value) {
    if (wanted(names, name))
      g_variant_builder_add(&b, "{sv}", name, value);
    else
      g_variant_unref(g_variant_ref_sink(value));
  };
  // The root carries only children-display, which makes hosts open its children as a submenu.
  if (id == 0) {
    add("children-display", g_variant_new_string("submenu"));
  } else {
    // Callers have already checked the id with valid_item, so the index is in range.
    const shell::MenuItem& item = spec.menu[static_cast<std::size_t>(id - 1)];
    if (item.kind == MenuItemKind::Separator) {
      add("type", g_variant_new_string("separator"));
    } else {
      // Labels are escaped because dbusmenu treats "_" as a mnemonic marker.
      add("label", g_variant_new_string(dbusmenu_label(item.label).c_str()));
      add("enabled", g_variant_new_boolean(TRUE));
      add("visible", g_variant_new_boolean(TRUE));
    }
  }
  return g_variant_builder_end(&b);
}

// Only the root has children, and only while depth is not 0. A depth of -1, dbusmenu's
// "unlimited", therefore still expands the root. Example: GetLayout(0, 1) gives the root with one
// child per entry, each with an empty child array.
GVariant* layout(const shell::TrayIconSpec& spec, gint32 id, gint32 depth, GVariant* names) {
  GVariantBuilder children;
  g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
  if (id == 0 && depth != 0)
    for (std::size_t i = 0; i < spec.menu.size(); ++i)
      g_variant_builder_add(&children, "v",
                            layout(spec, static_cast<gint32>(i + 1), depth - 1, names));
  // The "@" form takes the floating property dictionary as is, and "&children" ends the children
  // builder.
  return g_variant_new("(i@a{sv}av)", id, item_properties(spec, id, names), &children);
}

// IconPixmap wants ARGB32 in network order; an icon whose data doesn't match its size gives an
// empty array.
GVariant* pixmaps(const shell::Icon& icon) {
  GVariantBuilder b;
  g_variant_builder_init(&b, G_VARIANT_TYPE("a(iiay)"));
  const std::vector<std::uint8_t> bytes = argb32_network_order(icon);
  if (!bytes.empty()) {
    // Element size 1 and a copy of the bytes, so the local vector can go when this function
    // returns.
    GVariant* data = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, bytes.data(), bytes.size(), 1);
    g_variant_builder_add(&b, "(ii@ay)", static_cast<gint32>(icon.width),
                          static_cast<gint32>(icon.height), data);
  }
  return g_variant_builder_end(&b);
}

// Example: a 16 by 16 icon needs exactly 1024 bytes of RGBA, or no pixbuf is made.
GdkPixbuf* pixbuf_of(const shell::Icon& icon) {
  if (icon.width == 0 || icon.height == 0 ||
      icon.rgba.size() != std::size_t{icon.width} * icon.height * 4)
    return nullptr;
  // g_bytes_new copies the pixels and the pixbuf takes its own reference, so dropping this one at
  // the end leaves the pixbuf valid.
  GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
  GdkPixbuf* pixbuf =
      gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                static_cast<int>(icon.height), static_cast<int>(icon.width * 4));
  g_bytes_unref(bytes);
  return pixbuf;
}

}  // namespace

// Static helpers with access to SniTray's private members, used as the C callbacks that receive
// the tray as user data.
struct SniTray::Impl {
  // Sends the answer before the handlers run: a handler may end the program,
  // and the caller would be left without a reply.
  static void answer(SniTray* self, GDBusMethodInvocation* invocation, GVariant* value) {
    g_dbus_method_invocation_return_value(invocation, value);
    // Flushing pushes the reply onto the bus now rather than leaving it queued when a handler ends
    // the process.
    g_dbus_connection_flush_sync(self->bus_, nullptr, nullptr);
  }

  // A host's Activate is a single call, so it is reported as a Down followed by an Up to give
  // consumers a whole click.
  static void click(SniTray* self, MouseButton button, gint32 x, gint32 y) {
    if (!self->callbacks_.on_icon) return;
    TrayIconEvent event;
    event.tray_id = self->spec_.id;
    event.kind = TrayIconEventKind::Click;
    event.button = button;
    event.x = x, event.y = y;
    event.state = MouseButtonState::Down;
    self->callbacks_.on_icon(event);
    event.state = MouseButtonState::Up;
    self->callbacks_.on_icon(event);
  }

  // The menu as a GtkMenu, for hosts that ask the item to show it and for the fallback icon.
  // at: where the host asked for it, in screen coordinates; without it, at
  // the pointer of the event being handled.
  static void popup(SniTray* self, std::optional<GdkRectangle> at = std::nullopt) {
    // Without a display no GTK menu can be shown, even though D-Bus may still ask for one.
    if (gdk_display_get_default() == nullptr) return;
    // Built once from the spec and then reused; the sunk reference keeps it alive between popups.
    if (self->popup_ == nullptr) {
      self->popup_ = gtk_menu_new();
      g_object_ref_sink(self->popup_);
      for (std::size_t i = 0; i < self->spec_.menu.size(); ++i) {
        const shell::MenuItem& item = self->spec_.menu[i];
        GtkWidget* widget = item.kind == MenuItemKind::Separator
                                ? gtk_separator_menu_item_new()
                                : gtk_menu_item_new_with_label(item.label.c_str());
        if (item.kind != MenuItemKind::Separator) {
          // The entry's index is stored on the widget; adding 1 on activation gives the bus id, so
          // both menus share menu_clicked.
          g_object_set_data(G_OBJECT(widget), "zorvane-tray-index", GSIZE_TO_POINTER(i));
          g_signal_connect(widget, "activate", G_CALLBACK(+[](GtkMenuItem* w, gpointer data) {
                             auto* tray = static_cast<SniTray*>(data);
                             const auto index = GPOINTER_TO_SIZE(
                                 g_object_get_data(G_OBJECT(w), "zorvane-tray-index"));
                             menu_clicked(tray, static_cast<gint32>(index + 1));
                           }),
                           self);
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(self->popup_), widget);
      }
      gtk_widget_show_all(self->popup_);
    }
    if (at) {
      // A D-Bus call carries no input event; the menu still needs one to
      // take the pointer with, so it gets a click of the seat's pointer.
      GdkWindow* root = gdk_get_default_root_window();
      GdkEvent* trigger = gdk_event_new(GDK_BUTTON_PRESS);
      // Freeing the event also drops its window reference, hence the extra reference taken here.
      trigger->button.window = GDK_WINDOW(g_object_ref(root));
      trigger->button.time = GDK_CURRENT_TIME;
      // Button 3, the right button, matches a context-menu request.
      trigger->button.button = 3;
      trigger->button.x_root = at->x, trigger->button.y_root = at->y;
      gdk_event_set_device(
          trigger, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
      // A 1 by 1 rectangle at the host's point, with both gravities north-west, puts the menu's
      // top-left corner there.
      gtk_menu_popup_at_rect(GTK_MENU(self->popup_), root, &*at, GDK_GRAVITY_NORTH_WEST,
                             GDK_GRAVITY_NORTH_WEST, trigger);
      gdk_event_free(trigger);
    } else {
      gtk_menu_popup_at_pointer(GTK_MENU(self->popup_), nullptr);
    }
  }

  // Returns false only for unknown ids; separators and standard entries count as handled but reach
  // no callback.
  static bool menu_clicked(SniTray* self, gint32 id) {
    if (!valid_item(self->spec_, id)) return false;
    const shell::MenuItem& item = self->spec_.menu[static_cast<std::size_t>(id - 1)];
    if (item.kind != MenuItemKind::Plain) return true;
    // Copied: the handler may end the program and with it this tray.
    const std::string item_id = item.id;
    if (self->callbacks_.on_menu) self->callbacks_.on_menu(item_id);
    return true;
  }

  static void method_call(GDBusConnection*, const gchar*, const gchar*, const gchar* interface,
                          const gchar* method, GVariant* params, GDBusMethodInvocation* invocation,
                          gpointer data) {
    auto* self = static_cast<SniTray*>(data);
    const std::string_view m = method;
    if (g_str_equal(interface, "org.kde.StatusNotifierItem")) {
      gint32 x = 0, y = 0;
      // Scroll is accepted and ignored, with an empty reply.
      if (m == "Scroll") return g_dbus_method_invocation_return_value(invocation, nullptr);
      g_variant_get(params, "(ii)", &x, &y);
      // The coordinates are read first because the invocation, which holds params, is released by
      // the reply.
      answer(self, invocation, nullptr);
      if (m == "Activate") {
        click(self, MouseButton::Left, x, y);
      } else if (m == "SecondaryActivate") {
        // SecondaryActivate is reported as a middle click.
        click(self, MouseButton::Middle, x, y);
      } else if (m == "ContextMenu") {
        click(self, MouseButton::Right, x, y);
        // ContextMenu is reported as a right click, and the menu is also shown at the point the
        // host gave.
        popup(self, GdkRectangle{x, y, 1, 1});
      }
      return;
    }
    const shell::TrayIconSpec& spec = self->spec_;
    if (m == "GetLayout") {
      gint32 parent = 0, depth = 0;
      GVariant* names = nullptr;
      // The "@as" form returns a new reference to the names, released on both paths below.
      g_variant_get(params, "(ii@as)", &parent, &depth, &names);
      // The parent must be the root or an existing entry; any other id gets dbusmenu's UnknownId
      // error.
      if (parent != 0 && !valid_item(spec, parent)) {
        g_variant_unref(names);
        return g_dbus_method_invocation_return_dbus_error(
            invocation, "com.canonical.dbusmenu.UnknownId", "no such menu item");
      }
      GVariant* tree = layout(spec, parent, depth, names);
      g_variant_unref(names);
      // Revision 1 is reported for every layout.
      return g_dbus_method_invocation_return_value(invocation,
                                                   g_variant_new("(u@(ia{sv}av))", 1u, tree));
    }
    if (m == "GetGroupProperties") {
      GVariant *ids = nullptr, *names = nullptr;
      g_variant_get(params, "(@ai@as)", &ids, &names);
      GVariantBuilder b;
      g_variant_builder_init(&b, G_VARIANT_TYPE("a(ia{sv})"));
      gsize n = 0;
      // A view into the ids variant that stays valid until ids is released after the loop.
      const auto* list =
          static_cast<const gint32*>(g_variant_get_fixed_array(ids, &n, sizeof(gint32)));
      // Unknown ids are skipped instead of reported, so the reply may be shorter than the request.
      for (gsize i = 0; i < n; ++i)
        if (list[i] == 0 || valid_item(spec, list[i]))
          g_variant_builder_add(&b, "(i@a{sv})", list[i], item_properties(spec, list[i], names));
      g_variant_unref(ids);
      g_variant_unref(names);
      return g_dbus_method_invocation_return_value(
          invocation, g_variant_new("(@a(ia{sv}))", g_variant_builder_end(&b)));
    }
    if (m == "GetProperty") {
      gint32 id = 0;
      const gchar* name = nullptr;
      g_variant_get(params, "(i&s)", &id, &name);
      if (id == 0 || valid_item(spec, id)) {
        // An empty name list makes item_properties build all of them, from which the single name
        // is looked up.
        GVariant* all = item_properties(spec, id, g_variant_new_strv(nullptr, 0));
        GVariant* value = g_variant_lookup_value(all, name, nullptr);
        // The dictionary from the builder is floating; sinking and then releasing it frees it.
        g_variant_unref(g_variant_ref_sink(all));
        if (value != nullptr)
          return g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
      }
      return g_dbus_method_invocation_return_dbus_error(
          invocation, "com.canonical.dbusmenu.UnknownId", "no such menu item or property");
    }
    if (m == "Event") {
      gint32 id = 0;
      const gchar* event = nullptr;
      // Null targets skip the data and timestamp members.
      g_variant_get(params, "(i&svu)", &id, &event, nullptr, nullptr);
      // The root passes this check, but menu_clicked then ignores it.
      if (!valid_item(spec, id) && id != 0)
        return g_dbus_method_invocation_return_dbus_error(
            invocation, "com.canonical.dbusmenu.UnknownId", "no such menu item");
      // The event name belongs to params, which the reply releases, so it is compared before
      // answering.
      const bool clicked = g_str_equal(event, "clicked");
      answer(self, invocation, nullptr);
      if (clicked) menu_clicked(self, id);
      return;
    }
    if (m == "EventGroup") {
      GVariantIter* events = nullptr;
      g_variant_get(params, "(a(isvu))", &events);
      GVariantBuilder errors;
      g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
      std::vector<gint32> clicked;
      gint32 id = 0;
      const gchar* event = nullptr;
      GVariant* payload = nullptr;
      guint32 time = 0;
      // Each payload is a new reference and is released per event; clicked ids are copied out
      // before the iterator moves on.
      while (g_variant_iter_next(events, "(i&svu)", &id, &event, &payload, &time)) {
        if (!valid_item(spec, id) && id != 0)
          g_variant_builder_add(&errors, "i", id);
        else if (g_str_equal(event, "clicked"))
          clicked.push_back(id);
        g_variant_unref(payload);
      }
      g_variant_iter_free(events);
      // Unknown ids go back in the reply's error list while the clicks on known entries are kept
      // for after it.
      answer(self, invocation, g_variant_new("(ai)", &errors));
      // Clicks run only after the reply has gone out, for the same reason as in answer.
      for (gint32 c : clicked) menu_clicked(self, c);
      return;
    }
    // FALSE tells the host there is nothing to update before showing.
    if (m == "AboutToShow")
      return g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
    // Two empty lists: no updates needed and no unknown ids.
    if (m == "AboutToShowGroup") {
      GVariantBuilder none, errors;
      g_variant_builder_init(&none, G_VARIANT_TYPE("ai"));
      g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
      return g_dbus_method_invocation_return_value(invocation,
                                                   g_variant_new("(aiai)", &none, &errors));
    }
    g_dbus_method_invocation_return_dbus_error(invocation,
                                               "org.freedesktop.DBus.Error.UnknownMethod", method);
  }

  // The same callback serves both interfaces; anything it doesn't name ends in an unknown-property
  // error.
  static GVariant* get_property(GDBusConnection*, const gchar*, const gchar*,
                                const gchar* interface, const gchar* property, GError** error,
                                gpointer data) {
    auto* self = static_cast<SniTray*>(data);
    const std::string_view p = property;
    if (g_str_equal(interface, "com.canonical.dbusmenu")) {
      // Version 3 of the dbusmenu protocol.
      if (p == "Version") return g_variant_new_uint32(3);
      if (p == "TextDirection") return g_variant_new_string("ltr");
      if (p == "Status") return g_variant_new_string("normal");
      if (p == "IconThemePath") return g_variant_new_strv(nullptr, 0);
    } else {
      const shell::TrayIconSpec& spec = self->spec_;
      if (p == "Category") return g_variant_new_string("ApplicationStatus");
      if (p == "Id") return g_variant_new_string(spec.id.c_str());
      if (p == "Title") return g_variant_new_string(spec.tooltip.c_str());
      if (p == "Status") return g_variant_new_string("Active");
      if (p == "WindowId") return g_variant_new_int32(0);
      if (p == "IconPixmap") return pixmaps(spec.image);
      if (p == "OverlayIconPixmap" || p == "AttentionIconPixmap")
        return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
      // Empty names leave hosts with the pixmap as the only icon.
      if (p == "IconThemePath" || p == "IconName" || p == "OverlayIconName" ||
          p == "AttentionIconName" || p == "AttentionMovieName")
        return g_variant_new_string("");
      if (p == "ToolTip") {
        // The tooltip's title is the text; no icon of its own, no body.
        return g_variant_new("(s@a(iiay)ss)", "",
                             g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0),
                             spec.tooltip.c_str(), "");
      }
      // FALSE asks the host to send Activate for a primary click instead of opening the menu
      // itself.
      if (p == "ItemIsMenu") return g_variant_new_boolean(FALSE);
      if (p == "Menu") return g_variant_new_object_path(kMenuPath);
    }
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", property);
    return nullptr;
  }

  static void set_fallback_visible(SniTray* self, bool visible) {
    // GtkStatusIcon is deprecated; the macros silence the warnings around its calls.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (self->fallback_ != nullptr) gtk_status_icon_set_visible(self->fallback_, visible);
    G_GNUC_END_IGNORE_DEPRECATIONS
  }

  static void register_with_watcher(SniTray* self) {
    // Each attempt takes a new generation, so only the latest reply may act. Example: appeared
    // (1), vanished (2), appeared (3) leaves the reply for attempt 1 discarded.
    const unsigned generation = ++*self->generation_;
    struct Pending {
      SniTray* tray;
      // A weak reference: once the tray is destroyed and its counter freed, locking fails and the
      // reply is dropped.
      std::weak_ptr<unsigned> generation;
      unsigned expected;
    };
    auto* pending = new Pending{self, self->generation_, generation};
    g_dbus_connection_call(
        self->bus_, kWatcher, "/StatusNotifierWatcher", kWatcher, "RegisterStatusNotifierItem",
        g_variant_new("(s)", self->bus_name_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Pending> p(static_cast<Pending*>(data));
          GVariant* reply =
              g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
          const bool accepted = reply != nullptr;
          if (reply != nullptr) g_variant_unref(reply);
          // The tray is gone, or a newer watcher took over meanwhile.
          auto alive = p->generation.lock();
          if (!alive || *alive != p->expected) return;
          p->tray->registered_ = accepted;
          // The fallback is shown only when the watcher refused the item, so the icon never
          // appears twice.
          set_fallback_visible(p->tray, !accepted);
        },
        pending);
  }

  static void watcher_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
    register_with_watcher(static_cast<SniTray*>(data));
  }

  static void watcher_vanished(GDBusConnection*, const gchar*, gpointer data) {
    auto* self = static_cast<SniTray*>(data);
    // Any registration still in flight becomes stale.
    ++*self->generation_;
    self->registered_ = false;
    // With no watcher only the fallback can show the icon.
    set_fallback_visible(self, true);
  }

  // GtkStatusIcon starts visible, so the fallback shows until a watcher accepts the item.
  static void make_fallback(SniTray* self) {
    if (gdk_display_get_default() == nullptr) return;
    GdkPixbuf* pixbuf = pixbuf_of(self->spec_.image);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    self->fallback_ =
        pixbuf != nullptr ? gtk_status_icon_new_from_pixbuf(pixbuf) : gtk_status_icon_new();
    gtk_status_icon_set_tooltip_text(self->fallback_, self->spec_.tooltip.c_str());
    gtk_status_icon_set_title(self->fallback_, self->spec_.tooltip.c_str());
    gtk_status_icon_set_name(self->fallback_, self->spec_.id.c_str());
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (pixbuf != nullptr) g_object_unref(pixbuf);
    g_signal_connect(self->fallback_, "button-press-event",
                     G_CALLBACK(+[](GtkStatusIcon*, GdkEventButton* e, gpointer data) -> gboolean {
                       fallback_button(static_cast<SniTray*>(data), e, MouseButtonState::Down);
                       // Returning TRUE stops other handlers from also acting on the press.
                       return TRUE;
                     }),
                     self);
    g_signal_connect(self->fallback_, "button-release-event",
                     G_CALLBACK(+[](GtkStatusIcon*, GdkEventButton* e, gpointer data) -> gboolean {
                       fallback_button(static_cast<SniTray*>(data), e, MouseButtonState::Up);
                       return TRUE;
                     }),
                     self);
  }

  static void fallback_button(SniTray* self, GdkEventButton* e, MouseButtonState state) {
    // Double and triple clicks send extra press events, which are not passed on.
    if (e->type != GDK_BUTTON_PRESS && e->type != GDK_BUTTON_RELEASE)
      return;  // not the double-click extras
    // Only buttons 1 and 3 have their own value; button 2, or 8, is reported as Middle.
    const MouseButton button = e->button == 1   ? MouseButton::Left
                               : e->button == 3 ? MouseButton::Right
                                                : MouseButton::Middle;
    if (self->callbacks_.on_icon) {
      TrayIconEvent event;
      event.tray_id = self->spec_.id;
      event.button = button;
      event.state = state;
      event.x = static_cast<std::int32_t>(e->x_root),
      event.y = static_cast<std::int32_t>(e->y_root);
      self->callbacks_.on_icon(event);
    }
    // The right button always opens the menu, the left one only when the spec asks; it opens on
    // release, at the pointer.
    const bool menu_button =
        button == MouseButton::Right ||
        (button == MouseButton::Left && self->spec_.left_click_menu == shell::LeftClickMenu::On);
    if (state == MouseButtonState::Up && menu_button) popup(self);
  }
};

shell::Result<std::unique_ptr<SniTray>> SniTray::create(shell::TrayIconSpec spec,
                                                        TrayCallbacks callbacks) {
  std::unique_ptr<SniTray> tray(new SniTray);
  tray->spec_ = std::move(spec);
  tray->callbacks_ = std::move(callbacks);
  SniTray* self = tray.get();

  GError* error = nullptr;
  self->bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  // Without a bus the tray still works through the fallback icon, provided there is a display to
  // show it on.
  if (self->bus_ == nullptr) {
    const std::string reason = error != nullptr ? error->message : "no session bus";
    g_clear_error(&error);
    if (gdk_display_get_default() == nullptr)
      return shell::Error("tray icon: no session bus (" + reason + ") and no display");
    Impl::make_fallback(self);
    return tray;
  }

  // One static table for both objects; each registration passes the tray as user data.
  static const GDBusInterfaceVTable vtable = {Impl::method_call, Impl::get_property, nullptr, {}};
  GDBusNodeInfo* info = node_info();
  self->item_object_ = g_dbus_connection_register_object(
      self->bus_, kItemPath, g_dbus_node_info_lookup_interface(info, "org.kde.StatusNotifierItem"),
      &vtable, self, nullptr, &error);
  // The menu object is tried only when the item object succeeded, so a single check of
  // menu_object_ covers both failures.
  if (self->item_object_ != 0)
    self->menu_object_ = g_dbus_connection_register_object(
        self->bus_, kMenuPath, g_dbus_node_info_lookup_interface(info, "com.canonical.dbusmenu"),
        &vtable, self, nullptr, &error);
  if (self->menu_object_ == 0) {
    shell::Error failure("tray icon: " +
                         std::string(error != nullptr ? error->message : "cannot export"));
    g_clear_error(&error);
    // The tray is destroyed on return, which unregisters any object already exported.
    return failure;
  }

  // The conventional name; watchers and hosts find the item under it.
  self->bus_name_ = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" +
                    std::to_string(++g_tray_counter);
  GVariant* owned = g_dbus_connection_call_sync(
      self->bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "RequestName", g_variant_new("(su)", self->bus_name_.c_str(), 4u /* DO_NOT_QUEUE */),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  // A reply of 1 means primary owner under the D-Bus standard; a failed call leaves 0 and falls
  // back to the unique name.
  guint32 answer = 0;
  if (owned != nullptr) {
    g_variant_get(owned, "(u)", &answer);
    g_variant_unref(owned);
  }
  g_clear_error(&error);
  // Not the owner: register under the connection's unique name, which
  // watchers accept as well (the item lives at the usual path).
  if (answer != 1) self->bus_name_ = g_dbus_connection_get_unique_name(self->bus_);

  // The fallback exists before watching starts, so the watcher callbacks can show or hide it.
  Impl::make_fallback(self);
  // The appeared callback runs once the watcher is found on the bus, and it registers the item.
  self->watch_ =
      g_bus_watch_name_on_connection(self->bus_, kWatcher, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                     Impl::watcher_appeared, Impl::watcher_vanished, self, nullptr);
  return tray;
}

SniTray::~SniTray() {
  // Replies still on their way no longer match and are ignored.
  ++*generation_;
  if (watch_ != 0) g_bus_unwatch_name(watch_);
  if (bus_ != nullptr) {
    // Only a well-known name is released; a unique name starts with ':' and goes away with the
    // connection.
    if (bus_name_.starts_with("org.kde."))
      g_dbus_connection_call(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                             "org.freedesktop.DBus", "ReleaseName",
                             g_variant_new("(s)", bus_name_.c_str()), nullptr,
                             G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    if (item_object_ != 0) g_dbus_connection_unregister_object(bus_, item_object_);
    if (menu_object_ != 0) g_dbus_connection_unregister_object(bus_, menu_object_);
    g_object_unref(bus_);
  }
  if (popup_ != nullptr) {
    // Destroy removes the menu from GTK, and unref drops the reference taken when it was sunk.
    gtk_widget_destroy(popup_);
    g_object_unref(popup_);
  }
  if (fallback_ != nullptr) g_object_unref(fallback_);
}

std::vector<std::uint8_t> argb32_network_order(const shell::Icon& icon) {
  const std::size_t pixels = std::size_t{icon.width} * icon.height;
  // An empty or mismatched icon gives an empty vector, which pixmaps turns into an empty array.
  if (pixels == 0 || icon.rgba.size() != pixels * 4) return {};
  std::vector<std::uint8_t> out(pixels * 4);
  for (std::size_t i = 0; i < pixels; ++i) {
    // Each pixel is rotated from RGBA to ARGB: (10, 20, 30, 255) becomes 255, 10, 20, 30.
    out[i * 4 + 0] = icon.rgba[i * 4 + 3];
    out[i * 4 + 1] = icon.rgba[i * 4 + 0];
    out[i * 4 + 2] = icon.rgba[i * 4 + 1];
    out[i * 4 + 3] = icon.rgba[i * 4 + 2];
  }
  return out;
}

// Doubles each underscore so dbusmenu shows it literally: "Save_As" becomes "Save__As". Ampersands
// pass through unchanged.
std::string dbusmenu_label(std::string_view label) {
  std::string out;
  for (char c : label) {
    if (c == '_') out += '_';
    out += c;
  }
  return out;
}

}  // namespace zorvane::gtk

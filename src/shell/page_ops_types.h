#pragma once
// What the page-side operations ask of the front end: message boxes and
// notifications, and the program's own local resources.

#include <optional>
#include <string>

namespace zorvane::shell {

enum class MessageKind { Info, Warning, Error };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
// Which button closed the box; Closed when none did (Escape, the close button).
enum class MessageChoice { Ok, Cancel, Yes, No, Closed };

struct MessageBox {
  std::string message;
  std::optional<std::string> title;  // the box's default when absent
  MessageKind kind = MessageKind::Info;
  MessageButtons buttons = MessageButtons::Ok;
};

struct NotificationRequest {
  std::string title;
  std::optional<std::string> body;
};

// A resource served at the program's local origin.
struct LocalResource {
  std::string mime_type;
  std::string body;
};

}  // namespace zorvane::shell

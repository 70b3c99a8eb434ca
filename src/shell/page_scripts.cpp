/*
 * Joins the page scripts into one text, built on the first call and kept for the program's life,
 * so the returned view stays valid.
 */
#include "shell/page_scripts.h"

#include <string>

#include "shell/js/api_js.h"
#include "shell/js/dialog_js.h"
#include "shell/js/notification_js.h"
#include "shell/js/opener_js.h"

namespace zorvane::shell {

std::string_view page_init_script() {
  static const std::string script = [] {
    std::string s;
    // The API script comes first, and a newline after each part stops one script's last line from
    // running into the next.
    for (std::string_view part : {js::kApiJs, js::kDialogJs, js::kOpenerJs, js::kNotificationJs}) {
      s.append(part);
      s.append("\n");
    }
    return s;
  }();
  return script;
}

}  // namespace zorvane::shell

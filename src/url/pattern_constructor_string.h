// Parsing a URL pattern constructor string such as "https://*.example.com/:path*"
// (https://urlpattern.spec.whatwg.org/#constructor-string-parsing).
#pragma once

#include <string_view>

#include "url/pattern_init.h"

namespace zorvane::url::pattern {

// https://urlpattern.spec.whatwg.org/#parse-a-constructor-string; throws PatternError.
Init parse_constructor_string(std::string_view input);

}  // namespace zorvane::url::pattern

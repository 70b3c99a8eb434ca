#pragma once
// The program's own pages, compiled in compressed.

#include <string>

#include "shell/config.h"
#include "shell/result.h"

namespace zorvane::shell {

// Decompresses a compiled-in asset. Fails when the bytes are not a complete
// Brotli stream or do not give back exactly the asset's plain size.
Result<std::string> decode_asset(const Asset& asset);

}  // namespace zorvane::shell

#pragma once

#include <vector>

#include "core/result.h"
#include "main/assets.h"
#include "platform/window_spec.h"

namespace orvalis {

// What the program is built with: its windows and its embedded pages.
struct AppContext {
    std::vector<platform::WindowSpec> windows;
    AssetTable assets;
};

Result<AppContext> build_context(std::span<const AssetEntry> entries);

}  // namespace orvalis

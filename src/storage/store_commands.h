#pragma once

#include "app/dispatcher.h"

namespace orvalis::storage {

// store_read, store_write and data_dir: asynchronous, on the worker pool.
void register_storage_commands(Dispatcher& dispatcher);

}  // namespace orvalis::storage

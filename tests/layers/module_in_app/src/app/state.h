#pragma once

#include "storage/store_files.h"

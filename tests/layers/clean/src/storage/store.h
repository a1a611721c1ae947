#pragma once

#include "app/host.h"
#include "core/result.h"

#pragma once

#include "main/setup.h"

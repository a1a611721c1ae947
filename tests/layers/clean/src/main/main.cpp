#include "main/setup.h"
#include "platform/gtk/gtk_desktop.h"
#include "storage/store.h"

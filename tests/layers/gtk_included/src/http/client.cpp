#include "platform/gtk/gtk_desktop.h"

#pragma once

#include "window/Play.h"

// The Device menu: the device's own controls (lock, biometry, clock, size, photo library) as
// application actions, and the menu that names them.
void addDeviceActions(Play&);
GMenuModel* deviceMenu();
// The header's Device button with that menu; it never takes the keys from the phone.
GtkWidget* deviceMenuButton(Play&);

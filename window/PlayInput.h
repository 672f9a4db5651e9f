#pragma once

#include "window/Play.h"

// The person's mouse and keyboard on the screen: the mouse is a finger, keys go to the host in
// front. Adds the controllers to the play's drawing area and window.
void addPlayInput(Play&);

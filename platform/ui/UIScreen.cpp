#include "platform/ui/UIScreen.h"

// Returns the single shared screen, created on first use.
UIScreen& UIScreen::mainScreen()
{
    static UIScreen screen;
    return screen;
}

#pragma once

#include "window/LiveDevice.h"
#include "window/PlayArguments.h"
#include "window/SystemPrompt.h"
#ifdef QUILLMOOR_DIRECT_PRESENT
#include "window/DirectPresent.h"
#endif

#include <gtk/gtk.h>

#include <memory>

// The window's state: its widgets, the device shown in it and where the screen sits.
struct Play {
    PlayArguments arguments;
    GtkApplication* application { nullptr };
    GtkWidget* window { nullptr };
    GtkWidget* area { nullptr };
    GtkWidget* menuButton { nullptr };
    // The simulator's answers to the system prompt, shown while it is up.
    GtkWidget* promptAnswers { nullptr };
    GtkWidget* matchingButton { nullptr };
    GtkWidget* nonMatchingButton { nullptr };
    SystemPrompt systemPrompt;
#ifdef QUILLMOOR_DIRECT_PRESENT
    DirectPresent directPresent;
#endif
    GtkWidget* notice { nullptr };
    guint noticeTimer { 0 };
    std::unique_ptr<LiveDevice> device;
    // Where the screen sits in the drawing area, and its points-to-pixels factor there.
    double originX { 0 };
    double originY { 0 };
    double viewScale { 1 };
    bool fingerDown { false };
    // The finger's moves came straight from the X events: the gesture's copies are not sent.
    bool movesTakenEarly { false };
    // While a menu is open its keys are its own.
    bool menuOpen { false };
    bool placeReported { false };
    bool promptPlaceReported { false };

    // (Re)starts the device at the arguments' size and sizes the window for it.
    void startDevice();
    // The phone's area and the window's default size for the device's size and scale.
    void sizeWindow();
    // Fits the screen in most of the display's height, never larger than one pixel per point.
    double fittingScale() const;
    void quit() { g_application_quit(G_APPLICATION(application)); }
    // Brings the title, the menus' choices and the prompt's answers up to date with the device.
    void showState();
    // A new frame from the host in front: shown at once where it can be, painted by the toolkit.
    void frameArrived();
    // A line over the phone for a few seconds (where a saved screen went).
    void showNotice(const std::string&);

    static Play& of(gpointer data) { return *static_cast<Play*>(data); }
};

// How often the host in front is asked whether its screen changed on its own.
inline constexpr double pollSeconds = 0.1;

/*
 * Connects a live device to a GTK window. The view scale comes from the arguments or is fitted to
 * the first monitor, and a LiveDevice is built from the arguments with its two callbacks routed
 * here. Frames queue a redraw of the drawing area. State changes set the window title, the
 * application actions' states and the prompt answer buttons. Notices show in a label that hides
 * itself after four seconds.
 */
#include "window/Play.h"

#include "hosts/common/ControlLine.h"
#include "sim/DeviceInstall.h"

#include <cmath>
#include <iostream>

// An explicit scale wins. Otherwise 88% of the first monitor's height minus 50, at least 200, is
// divided by the device height and capped at 1: a 768-pixel monitor and 844 points give 625.84 /
// 844 ≈ 0.74.
double Play::fittingScale() const
{
    if (arguments.scale)
        return *arguments.scale;
    GdkDisplay* display = gdk_display_get_default();
    GListModel* monitors = display ? gdk_display_get_monitors(display) : nullptr;
    GdkMonitor* monitor = monitors && g_list_model_get_n_items(monitors) > 0 ? GDK_MONITOR(g_list_model_get_item(monitors, 0)) : nullptr;
    if (!monitor)
        return 1;
    GdkRectangle geometry;
    gdk_monitor_get_geometry(monitor, &geometry);
    // g_list_model_get_item returns a new reference, released once the geometry is read.
    g_object_unref(monitor);
    double available = std::max(200.0, geometry.height * 0.88 - 50);
    return std::min(1.0, available / arguments.height);
}

void Play::startDevice()
{
    // The previous device is destroyed before a new one is made on the same root.
    device.reset();
    LiveDevice::Options options;
    options.root = *arguments.root;
    options.hostFolder = DeviceInstall::hostFolder();
    options.width = arguments.width;
    options.height = arguments.height;
    options.scale = fittingScale();
    options.pictures = arguments.pictures ? *arguments.pictures : PlayArguments::defaultPictures();
    options.record = arguments.record;
    device = std::make_unique<LiveDevice>(options);
    // Callbacks are set before start so changes made while starting already reach the window.
    device->frameChanged = [this] { frameArrived(); };
    device->stateChanged = [this] { showState(); };
    std::string why;
    if (!device->start(why)) {
        std::cerr << "quillmoor play: " << why << "\n";
        quit();
        return;
    }
    sizeWindow();
    showState();
}

void Play::sizeWindow()
{
    if (!window || !device)
        return;
    auto& options = device->options();
    // Rounding up keeps a fractional size whole: 390 points at 0.74 need 288.6 pixels, so 289 are
    // requested.
    int width = static_cast<int>(std::ceil(options.width * options.scale));
    int height = static_cast<int>(std::ceil(options.height * options.scale));
    gtk_widget_set_size_request(area, width, height);
    gtk_window_set_default_size(GTK_WINDOW(window), width, height);
}

void Play::frameArrived()
{
    if (!area)
        return;
    gtk_widget_queue_draw(area);
#ifdef QUILLMOOR_DIRECT_PRESENT
    // Only the phone's own pixels, one for one, with nothing of the window drawn over them.
    if (!device || device->isLocked() || device->prompt() || !device->notice().empty() || gtk_widget_get_visible(notice)
        || !gtk_widget_get_mapped(area))
        return;
    // Presents directly only when the frame's pixel width matches the points at the view scale and
    // that scale equals the device's; otherwise the queued draw shows it.
    auto frame = device->frontFrame();
    if (frame.width != static_cast<int>(std::lround(device->options().width * viewScale)) || std::abs(viewScale - device->options().scale) > 1e-6)
        return;
    directPresent.present(window, area, frame, originX, originY);
#endif
}

void Play::showState()
{
    if (!window || !device)
        return;
    gtk_window_set_title(GTK_WINDOW(window), device->frontTitle().c_str());
    auto setState = [this](const char* name, const std::string& value) {
        if (auto* action = g_action_map_lookup_action(G_ACTION_MAP(application), name))
            g_simple_action_set_state(G_SIMPLE_ACTION(action), g_variant_new_string(value.c_str()));
    };
    setState("biometry", device->biometry());
    setState("attempt", device->nextAttempt());
    // Built from the arguments, for example "390x844".
    setState("size", ControlLine::format(arguments.width) + "x" + ControlLine::format(arguments.height));
    auto& prompt = device->prompt();
    if (auto* answer = g_action_map_lookup_action(G_ACTION_MAP(application), "prompt"))
        g_simple_action_set_enabled(G_SIMPLE_ACTION(answer), prompt.has_value());
    if (promptAnswers) {
        if (prompt) {
            bool passcode = prompt->kind == "passcode";
            // Any kind other than touchid is labelled as Face.
            const char* what = prompt->kind == "touchid" ? "Touch" : "Face";
            gtk_button_set_label(GTK_BUTTON(matchingButton), passcode ? "Right Passcode" : (std::string("Matching ") + what).c_str());
            gtk_button_set_label(GTK_BUTTON(nonMatchingButton), passcode ? "Wrong Passcode" : (std::string("Non-matching ") + what).c_str());
        }
        gtk_widget_set_visible(promptAnswers, prompt.has_value());
    }
    if (area)
        gtk_widget_queue_draw(area);
}

void Play::showNotice(const std::string& text)
{
    if (!notice)
        return;
    gtk_label_set_text(GTK_LABEL(notice), text.c_str());
    gtk_widget_set_visible(notice, TRUE);
    // A new notice cancels the pending hide, so the label stays four seconds after the latest one.
    if (noticeTimer)
        g_source_remove(noticeTimer);
    noticeTimer = g_timeout_add_seconds(
        4, +[](gpointer data) -> gboolean {
            auto& play = Play::of(data);
            gtk_widget_set_visible(play.notice, FALSE);
            // Cleared so the next notice does not remove a source that has already ended.
            play.noticeTimer = 0;
            return G_SOURCE_REMOVE;
        },
        this);
}

// quillmoor-play: the device in a desktop window. The mouse is a finger, the keyboard types
// into the text field that has it, and a menu holds the device's own controls. The two hosts
// run as separate processes, exactly as scenario files start them.

#include "platform/foundation/FileSystem.h"
#include "sim/DeviceInstall.h"
#include "window/DeviceMenu.h"
#include "window/Play.h"
#include "window/PlayInput.h"
#include "window/ScreenPainting.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <iostream>
#include <string>

namespace fs = std::filesystem;

namespace {

gboolean poll(gpointer data)
{
    auto& play = Play::of(data);
    // Also while a finger is down: a long press shows its alert while the finger stays.
    if (play.device)
        play.device->poll();
    return G_SOURCE_CONTINUE;
}

// The simulator's own answers to the system prompt, floating over the bottom of the phone while
// the prompt is up (the device itself offers only Cancel).
GtkWidget* promptAnswers(Play& play)
{
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_widget_add_css_class(box, "osd");
    gtk_widget_add_css_class(box, "toolbar");
    gtk_widget_set_halign(box, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(box, GTK_ALIGN_END);
    gtk_widget_set_margin_bottom(box, 24);
    play.matchingButton = gtk_button_new_with_label("Matching");
    play.nonMatchingButton = gtk_button_new_with_label("Non-matching");
    gtk_actionable_set_detailed_action_name(GTK_ACTIONABLE(play.matchingButton), "app.prompt::pass");
    gtk_actionable_set_detailed_action_name(GTK_ACTIONABLE(play.nonMatchingButton), "app.prompt::fail");
    for (GtkWidget* button : { play.matchingButton, play.nonMatchingButton }) {
        gtk_widget_set_focusable(button, FALSE);
        gtk_box_append(GTK_BOX(box), button);
    }
    gtk_widget_set_visible(box, FALSE);
    play.promptAnswers = box;
    return box;
}

void activate(GtkApplication* application, gpointer data)
{
    auto& play = Play::of(data);
    play.window = gtk_application_window_new(application);
    gtk_window_set_title(GTK_WINDOW(play.window), "Quillmoor");

    GtkWidget* header = gtk_header_bar_new();
    gtk_header_bar_set_decoration_layout(GTK_HEADER_BAR(header), ":close");
    GtkWidget* home = gtk_button_new_from_icon_name("go-home-symbolic");
    gtk_widget_set_tooltip_text(home, "Home (Esc)");
    gtk_actionable_set_action_name(GTK_ACTIONABLE(home), "app.home");
    gtk_widget_set_focusable(home, FALSE);
    gtk_header_bar_pack_start(GTK_HEADER_BAR(header), home);
    play.menuButton = deviceMenuButton(play);
    gtk_header_bar_pack_end(GTK_HEADER_BAR(header), play.menuButton);
    gtk_window_set_titlebar(GTK_WINDOW(play.window), header);

    play.area = gtk_drawing_area_new();
    gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(play.area), paintScreen, &play, nullptr);
    gtk_widget_set_hexpand(play.area, TRUE);
    gtk_widget_set_vexpand(play.area, TRUE);
    GtkWidget* overlay = gtk_overlay_new();
    gtk_overlay_set_child(GTK_OVERLAY(overlay), play.area);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), promptAnswers(play));
    play.notice = gtk_label_new("");
    gtk_widget_add_css_class(play.notice, "osd");
    gtk_widget_add_css_class(play.notice, "app-notification");
    gtk_label_set_wrap(GTK_LABEL(play.notice), TRUE);
    gtk_label_set_wrap_mode(GTK_LABEL(play.notice), PANGO_WRAP_WORD_CHAR);
    gtk_widget_set_halign(play.notice, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(play.notice, GTK_ALIGN_START);
    gtk_widget_set_margin_top(play.notice, 12);
    gtk_widget_set_margin_start(play.notice, 12);
    gtk_widget_set_margin_end(play.notice, 12);
    gtk_widget_set_can_target(play.notice, FALSE);
    gtk_widget_set_visible(play.notice, FALSE);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), play.notice);
    gtk_window_set_child(GTK_WINDOW(play.window), overlay);
    addPlayInput(play);

    addDeviceActions(play);
    play.startDevice();
    if (!play.device)
        return;
    g_timeout_add(static_cast<guint>(pollSeconds * 1000), poll, &play);
    gtk_window_present(GTK_WINDOW(play.window));
    if (play.arguments.verbose)
        std::cout << "window shown, screen " << play.device->options().width << "x" << play.device->options().height << " at scale "
                  << play.device->options().scale << "\n"
                  << std::flush;
}

gboolean quitOnSignal(gpointer data)
{
    Play::of(data).quit();
    return G_SOURCE_REMOVE;
}

}

int main(int argc, char** argv)
{
    std::string problem;
    auto arguments = PlayArguments::parse(argc, argv, problem);
    if (!arguments)
        return PlayArguments::usage(problem);
    // The kept device: $XDG_DATA_HOME/quillmoor/device, else ~/.local/share/quillmoor/device.
    if (!arguments->root) {
        auto kept = DeviceRoot::keptFolder("quillmoor/device", problem);
        if (!kept) {
            std::cerr << "quillmoor play: " << problem << "\n";
            return 2;
        }
        arguments->root = *kept;
    }
    // Measured end to end (bench/window/window-latency.sh), GTK's cairo renderer shows a finger's
    // move on screen in a fraction of the time its GL renderer takes, in half the memory. A
    // renderer named by the user still wins.
    g_setenv("GSK_RENDERER", "cairo", FALSE);
    if (!gtk_init_check()) {
        std::cerr << "quillmoor play needs a desktop display, and none could be opened"
                  << (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") ? "" : " (neither DISPLAY nor WAYLAND_DISPLAY is set)")
                  << ".\nRun it from a desktop session, or on a virtual display: xvfb-run -a ./run play\n";
        return 1;
    }
    Play play;
    play.arguments = *arguments;
    if (play.arguments.fresh) {
        std::string why;
        if (!DeviceInstall::removeDevice(*play.arguments.root, why)) {
            std::cerr << "quillmoor play: --fresh refused: " << why << "\n";
            return 1;
        }
    }
    play.application = gtk_application_new("org.quillmoor.Play", G_APPLICATION_NON_UNIQUE);
    g_signal_connect(play.application, "activate", G_CALLBACK(activate), &play);
    g_unix_signal_add(SIGTERM, quitOnSignal, &play);
    g_unix_signal_add(SIGINT, quitOnSignal, &play);
    char* noArguments[] = { argv[0], nullptr };
    int status = g_application_run(G_APPLICATION(play.application), 1, noArguments);
    play.device.reset();
    g_object_unref(play.application);
    return status;
}

#include "window/DeviceMenu.h"

#include <iostream>
#include <string>

namespace {

// With a state, the menu shows the action's items as radio items, the current one chosen.
void addAction(Play& play, const char* name, const GVariantType* parameter, void (*activate)(GSimpleAction*, GVariant*, gpointer),
    const char* state = nullptr)
{
    GSimpleAction* action = state ? g_simple_action_new_stateful(name, parameter, g_variant_new_string(state)) : g_simple_action_new(name, parameter);
    g_signal_connect(action, "activate", G_CALLBACK(activate), &play);
    g_action_map_add_action(G_ACTION_MAP(play.application), G_ACTION(action));
    g_object_unref(action);
}

void choosePictureFolder(Play& play)
{
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new("Photo library folder", GTK_WINDOW(play.window),
        GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "Use", "Cancel");
    g_signal_connect(chooser, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, int response, gpointer data) {
        auto& p = Play::of(data);
        if (response == GTK_RESPONSE_ACCEPT) {
            GFile* folder = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog));
            char* path = folder ? g_file_get_path(folder) : nullptr;
            std::string why;
            if (path && p.device && !p.device->usePictureFolder(path, why))
                std::cerr << "quillmoor play: " << why << "\n";
            g_free(path);
            if (folder)
                g_object_unref(folder);
        }
        g_object_unref(dialog);
    }),
        &play);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

}

void addDeviceActions(Play& play)
{
    const GVariantType* text = G_VARIANT_TYPE_STRING;
    addAction(
        play, "home", nullptr, +[](GSimpleAction*, GVariant*, gpointer data) { Play::of(data).device->home(); });
    addAction(
        play, "lock", nullptr, +[](GSimpleAction*, GVariant*, gpointer data) { Play::of(data).device->lockDevice(); });
    addAction(
        play, "unlock", nullptr, +[](GSimpleAction*, GVariant*, gpointer data) { Play::of(data).device->unlockDevice(); });
    addAction(
        play, "biometry", text, +[](GSimpleAction*, GVariant* value, gpointer data) { Play::of(data).device->setBiometry(g_variant_get_string(value, nullptr)); },
        "none");
    addAction(
        play, "attempt", text, +[](GSimpleAction*, GVariant* value, gpointer data) { Play::of(data).device->setNextAttempt(g_variant_get_string(value, nullptr)); },
        "ask");
    addAction(
        play, "prompt", text, +[](GSimpleAction*, GVariant* value, gpointer data) { Play::of(data).device->answerPrompt(g_variant_get_string(value, nullptr)); });
    addAction(
        play, "clock", G_VARIANT_TYPE_INT32, +[](GSimpleAction*, GVariant* value, gpointer data) { Play::of(data).device->advanceClock(g_variant_get_int32(value)); });
    addAction(
        play, "size", text, +[](GSimpleAction*, GVariant* value, gpointer data) {
            auto& p = Play::of(data);
            if (PlayArguments::parseSize(g_variant_get_string(value, nullptr), p.arguments.width, p.arguments.height))
                p.startDevice();
        },
        "");
    addAction(
        play, "pictures", nullptr, +[](GSimpleAction*, GVariant*, gpointer data) { choosePictureFolder(Play::of(data)); });
    addAction(
        play, "quit", nullptr, +[](GSimpleAction*, GVariant*, gpointer data) { Play::of(data).quit(); });
    const char* quit[] = { "<Control>q", nullptr };
    gtk_application_set_accels_for_action(play.application, "app.quit", quit);
    const char* matching[] = { "<Control><Shift>m", nullptr };
    gtk_application_set_accels_for_action(play.application, "app.prompt::pass", matching);
    const char* nonMatching[] = { "<Control><Shift>n", nullptr };
    gtk_application_set_accels_for_action(play.application, "app.prompt::fail", nonMatching);
}

GMenuModel* deviceMenu()
{
    GMenu* menu = g_menu_new();
    GMenu* lock = g_menu_new();
    g_menu_append(lock, "Lock device", "app.lock");
    g_menu_append(lock, "Unlock device", "app.unlock");
    g_menu_append_section(menu, nullptr, G_MENU_MODEL(lock));

    GMenu* biometry = g_menu_new();
    g_menu_append(biometry, "Not enrolled", "app.biometry::none");
    g_menu_append(biometry, "Touch ID enrolled", "app.biometry::touchid");
    g_menu_append(biometry, "Face ID enrolled", "app.biometry::faceid");
    g_menu_append_submenu(menu, "Biometry", G_MENU_MODEL(biometry));
    GMenu* attempt = g_menu_new();
    g_menu_append(attempt, "Ask in the system prompt", "app.attempt::ask");
    g_menu_append(attempt, "Match", "app.attempt::pass");
    g_menu_append(attempt, "No match", "app.attempt::fail");
    g_menu_append(attempt, "Cancel", "app.attempt::cancel");
    g_menu_append_submenu(menu, "Next biometric attempt", G_MENU_MODEL(attempt));

    GMenu* prompt = g_menu_new();
    g_menu_append(prompt, "Matching", "app.prompt::pass");
    g_menu_append(prompt, "Non-matching", "app.prompt::fail");
    g_menu_append(prompt, "Cancel", "app.prompt::cancel");
    g_menu_append_submenu(menu, "System prompt", G_MENU_MODEL(prompt));

    GMenu* clock = g_menu_new();
    g_menu_append(clock, "A minute", "app.clock(60)");
    g_menu_append(clock, "Ten minutes", "app.clock(600)");
    g_menu_append(clock, "An hour", "app.clock(3600)");
    g_menu_append_submenu(menu, "Move the clock forward", G_MENU_MODEL(clock));

    GMenu* sizes = g_menu_new();
    for (const char* size : deviceSizes) {
        std::string action = std::string("app.size::") + size;
        g_menu_append(sizes, size, action.c_str());
    }
    g_menu_append_submenu(menu, "Device size", G_MENU_MODEL(sizes));

    GMenu* more = g_menu_new();
    g_menu_append(more, "Photo library folder…", "app.pictures");
    g_menu_append(more, "Quit", "app.quit");
    g_menu_append_section(menu, nullptr, G_MENU_MODEL(more));
    for (GMenu* part : { lock, biometry, attempt, prompt, clock, sizes, more })
        g_object_unref(part);
    return G_MENU_MODEL(menu);
}

GtkWidget* deviceMenuButton(Play& play)
{
    GtkWidget* button = gtk_menu_button_new();
    gtk_menu_button_set_label(GTK_MENU_BUTTON(button), "Device");
    // Submenus as popovers of their own: a sliding submenu keeps the key focus once closed.
    GMenuModel* menu = deviceMenu();
    GtkWidget* popover = gtk_popover_menu_new_from_model_full(menu, GTK_POPOVER_MENU_NESTED);
    g_object_unref(menu);
    gtk_menu_button_set_popover(GTK_MENU_BUTTON(button), popover);
    g_signal_connect(popover, "show", G_CALLBACK(+[](GtkWidget*, gpointer data) { Play::of(data).menuOpen = true; }), &play);
    g_signal_connect(popover, "closed", G_CALLBACK(+[](GtkPopover*, gpointer data) {
        auto& p = Play::of(data);
        p.menuOpen = false;
        gtk_window_set_focus(GTK_WINDOW(p.window), nullptr);
    }),
        &play);
    // No header widget keeps the focus: keys belong to the phone.
    gtk_widget_set_focusable(button, FALSE);
    for (GtkWidget* child = gtk_widget_get_first_child(button); child; child = gtk_widget_get_next_sibling(child))
        gtk_widget_set_focusable(child, FALSE);
    return button;
}

/*
 * Builds the window's Device menu and the application actions behind it. addDeviceActions
 * registers each action on play.application, with the Play as callback data, and binds its
 * keyboard accelerators. deviceMenu lays out a GMenu whose items name those actions by their
 * "app." names: string targets follow "::" and integer targets go in parentheses. deviceMenuButton
 * wraps that menu in a popover and keeps the key focus off the header. Menu items only enable once
 * addDeviceActions has added actions under the same names and parameter types. Most actions
 * forward to play.device; paste, the saved screen and the picture folder first go through GTK's
 * asynchronous clipboard, a native file chooser or the device's answer callback.
 */
#include "window/DeviceMenu.h"

#include <filesystem>
#include <initializer_list>
#include <iostream>
#include <string>

namespace {

// GtkBuilder description of the window showShortcuts presents; &lt; and &gt; are XML escapes for <
// and >. The accelerators listed for paste, the prompt, save, shortcuts and quit repeat the ones
// addDeviceActions binds, so a change to a key belongs in both places.
const char* const shortcutsInterface = R"(<interface>
  <object class="GtkShortcutsWindow" id="shortcuts">
    <property name="modal">1</property>
    <child>
      <object class="GtkShortcutsSection">
        <property name="section-name">device</property>
        <child>
          <object class="GtkShortcutsGroup">
            <property name="title">The phone</property>
            <child><object class="GtkShortcutsShortcut"><property name="title">Home</property><property name="accelerator">Escape Home</property></object></child>
            <child><object class="GtkShortcutsShortcut"><property name="title">Return (runs a search, ends a field)</property><property name="accelerator">Return</property></object></child>
            <child><object class="GtkShortcutsShortcut"><property name="title">Delete the last character</property><property name="accelerator">BackSpace</property></object></child>
            <child><object class="GtkShortcutsShortcut"><property name="title">Paste the clipboard's text</property><property name="accelerator">&lt;Control&gt;v</property></object></child>
          </object>
        </child>
        <child>
          <object class="GtkShortcutsGroup">
            <property name="title">The system prompt</property>
            <child><object class="GtkShortcutsShortcut"><property name="title">Matching</property><property name="accelerator">&lt;Control&gt;&lt;Shift&gt;m</property></object></child>
            <child><object class="GtkShortcutsShortcut"><property name="title">Non-matching</property><property name="accelerator">&lt;Control&gt;&lt;Shift&gt;n</property></object></child>
          </object>
        </child>
        <child>
          <object class="GtkShortcutsGroup">
            <property name="title">The window</property>
            <child><object class="GtkShortcutsShortcut"><property name="title">Save Screen</property><property name="accelerator">&lt;Control&gt;s</property></object></child>
            <child><object class="GtkShortcutsShortcut"><property name="title">Keyboard Shortcuts</property><property name="accelerator">&lt;Control&gt;question F1</property></object></child>
            <child><object class="GtkShortcutsShortcut"><property name="title">Quit</property><property name="accelerator">&lt;Control&gt;q</property></object></child>
          </object>
        </child>
      </object>
    </child>
  </object>
</interface>)";

// With a state, the menu shows the action's items as radio items, the current one chosen.
void addAction(Play& play, const char* name, const GVariantType* parameter, void (*activate)(GSimpleAction*, GVariant*, gpointer),
    const char* state = nullptr)
{
    // A stateful action starts with the given string as its state; the parameter type is what each
    // menu item's target must match for the item to be enabled.
    GSimpleAction* action = state ? g_simple_action_new_stateful(name, parameter, g_variant_new_string(state)) : g_simple_action_new(name, parameter);
    // &play is the callback data of every action, so the Play must outlive the application's
    // actions.
    g_signal_connect(action, "activate", G_CALLBACK(activate), &play);
    g_action_map_add_action(G_ACTION_MAP(play.application), G_ACTION(action));
    // The action map holds its own reference, so dropping this one leaves the action alive.
    g_object_unref(action);
}

void choosePictureFolder(Play& play)
{
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new("Photo library folder", GTK_WINDOW(play.window),
        GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "Use", "Cancel");
    // The response arrives after choosePictureFolder has returned, so the handler finds the Play
    // again through the data pointer.
    g_signal_connect(chooser, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, int response, gpointer data) {
        auto& p = Play::of(data);
        // Any other response (cancel, dialog closed) only releases the dialog.
        if (response == GTK_RESPONSE_ACCEPT) {
            GFile* folder = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog));
            // A chosen location without a local path gives null and is skipped, as is a Play
            // without a device.
            char* path = folder ? g_file_get_path(folder) : nullptr;
            std::string why;
            // A folder that cannot be used is only reported on standard error, with the reason
            // usePictureFolder gave.
            if (path && p.device && !p.device->usePictureFolder(path, why))
                std::cerr << "quillmoor play: " << why << "\n";
            g_free(path);
            if (folder)
                g_object_unref(folder);
        }
        // The dialog reference taken by gtk_file_chooser_native_new is released here, once it has
        // answered.
        g_object_unref(dialog);
    }),
        &play);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

// Where a saved screen goes: the user's pictures folder, named for the moment, never over a file.
std::filesystem::path screenPath()
{
    const char* pictures = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
    // No pictures folder configured: the home folder takes its place.
    std::filesystem::path folder = pictures ? pictures : g_get_home_dir();
    GDateTime* now = g_date_time_new_now_local();
    // Local date and time with dots between hours, minutes and seconds, a form usable in a file
    // name.
    char* stamp = g_date_time_format(now, "%Y-%m-%d at %H.%M.%S");
    std::string base = std::string("Quillmoor Screen ") + stamp;
    g_free(stamp);
    g_date_time_unref(now);
    auto path = folder / (base + ".png");
    std::error_code error;
    // Tries "base.png", then "base 2.png", "base 3.png" and so on until a name is free.
    // symlink_status makes a dangling link count as taken.
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(path, error)) && n < 1000; ++n)
        path = folder / (base + " " + std::to_string(n) + ".png");
    return path;
}

void saveScreen(Play& play)
{
    auto path = screenPath();
    // The answer comes after saveScreen has returned, so path is captured by value; play by
    // reference.
    play.device->saveScreen(path, [&play, path](bool ok, const std::string& why) {
        if (!ok) {
            std::cerr << "quillmoor play: the screen could not be saved: " << why << "\n";
            play.showNotice("The screen could not be saved");
            return;
        }
        // The saved path also goes to standard output, flushed so a program reading that output
        // sees it at once.
        std::cout << "screen saved to " << path.string() << "\n"
                  << std::flush;
        play.showNotice("Saved to " + path.string());
    });
}

// The clipboard's text typed into the field that has the keyboard, as a paste does on a device.
void paste(Play& play)
{
    GdkClipboard* clipboard = gtk_widget_get_clipboard(play.window);
    // The read is asynchronous; the callback finds the Play through the data pointer.
    gdk_clipboard_read_text_async(
        clipboard, nullptr, +[](GObject* source, GAsyncResult* result, gpointer data) {
            // Null text (nothing textual on the clipboard, or a failed read) types nothing.
            char* text = gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), result, nullptr);
            auto& p = Play::of(data);
            if (text && p.device)
                p.device->typeText(PlayArguments::pastedText(text));
            g_free(text);
        },
        &play);
}

void showShortcuts(Play& play)
{
    // A new builder each time gives a fresh shortcuts window; the window stays presented after the
    // builder is released.
    GtkBuilder* builder = gtk_builder_new_from_string(shortcutsInterface, -1);
    GtkWidget* shortcuts = GTK_WIDGET(gtk_builder_get_object(builder, "shortcuts"));
    gtk_window_set_transient_for(GTK_WINDOW(shortcuts), GTK_WINDOW(play.window));
    gtk_window_present(GTK_WINDOW(shortcuts));
    g_object_unref(builder);
}

}

void addDeviceActions(Play& play)
{
    // Actions whose menu items carry a string target take this parameter type.
    const GVariantType* text = G_VARIANT_TYPE_STRING;
    addAction(
        play, "home", nullptr, +[](GSimpleAction*, GVariant*, gpointer data) { Play::of(data).device->home(); });
    addAction(
        play, "lock", nullptr, +[](GSimpleAction*, GVariant*, gpointer data) { Play::of(data).device->lockDevice(); });
    addAction(
        play, "unlock", nullptr, +[](GSimpleAction*, GVariant*, gpointer data) { Play::of(data).device->unlockDevice(); });
    // biometry and attempt are stateful so the menu shows them as radio groups, starting at "none"
    // and "ask"; their targets are the strings after "::" in deviceMenu.
    addAction(
        play, "biometry", text, +[](GSimpleAction*, GVariant* value, gpointer data) { Play::of(data).device->setBiometry(g_variant_get_string(value, nullptr)); },
        "none");
    addAction(
        play, "attempt", text, +[](GSimpleAction*, GVariant* value, gpointer data) { Play::of(data).device->setNextAttempt(g_variant_get_string(value, nullptr)); },
        "ask");
    // prompt has no state: each of pass, fail and cancel is a one-shot answer, also reached
    // through the Control+Shift accelerators bound below.
    addAction(
        play, "prompt", text, +[](GSimpleAction*, GVariant* value, gpointer data) { Play::of(data).device->answerPrompt(g_variant_get_string(value, nullptr)); });
    // Takes an int32 number of seconds, matching the integer targets such as app.clock(60).
    addAction(
        play, "clock", G_VARIANT_TYPE_INT32, +[](GSimpleAction*, GVariant* value, gpointer data) { Play::of(data).device->advanceClock(g_variant_get_int32(value)); });
    addAction(
        play, "size", text, +[](GSimpleAction*, GVariant* value, gpointer data) {
            auto& p = Play::of(data);
            // parseSize fills p.arguments.width and height, which resize then uses; text it cannot
            // parse, or no device, leaves everything as it was.
            if (!p.device || !PlayArguments::parseSize(g_variant_get_string(value, nullptr), p.arguments.width, p.arguments.height))
                return;
            std::string why;
            // The window is resized and its state shown again even when the device could not be
            // resized.
            if (!p.device->resize(p.arguments.width, p.arguments.height, p.fittingScale(), why))
                std::cerr << "quillmoor play: " << why << "\n";
            p.sizeWindow();
            p.showState();
        },
        "");
    addAction(
        play, "pictures", nullptr, +[](GSimpleAction*, GVariant*, gpointer data) { choosePictureFolder(Play::of(data)); });
    addAction(
        play, "save", nullptr, +[](GSimpleAction*, GVariant*, gpointer data) { saveScreen(Play::of(data)); });
    addAction(
        play, "paste", nullptr, +[](GSimpleAction*, GVariant*, gpointer data) { paste(Play::of(data)); });
    addAction(
        play, "shortcuts", nullptr, +[](GSimpleAction*, GVariant*, gpointer data) { showShortcuts(Play::of(data)); });
    addAction(
        play, "quit", nullptr, +[](GSimpleAction*, GVariant*, gpointer data) { Play::of(data).quit(); });
    // Each accelerator list ends with nullptr, as GTK requires.
    const char* quit[] = { "<Control>q", nullptr };
    gtk_application_set_accels_for_action(play.application, "app.quit", quit);
    const char* save[] = { "<Control>s", nullptr };
    gtk_application_set_accels_for_action(play.application, "app.save", save);
    const char* pasteKeys[] = { "<Control>v", nullptr };
    gtk_application_set_accels_for_action(play.application, "app.paste", pasteKeys);
    const char* shortcuts[] = { "<Control>question", "F1", nullptr };
    gtk_application_set_accels_for_action(play.application, "app.shortcuts", shortcuts);
    const char* matching[] = { "<Control><Shift>m", nullptr };
    // "app.prompt::pass" is the prompt action with the string target pass, so the key answers the
    // prompt exactly as the menu item does.
    gtk_application_set_accels_for_action(play.application, "app.prompt::pass", matching);
    const char* nonMatching[] = { "<Control><Shift>n", nullptr };
    gtk_application_set_accels_for_action(play.application, "app.prompt::fail", nonMatching);
}

namespace {

// One menu entry: its label and the detailed action name it activates.
struct Item {
    const char* label;
    const char* action;
};

// Builds the submenu from items; the parent menu takes its own reference, so this one is dropped.
void appendSubmenu(GMenu* menu, const char* label, std::initializer_list<Item> items)
{
    GMenu* submenu = g_menu_new();
    for (auto& item : items)
        g_menu_append(submenu, item.label, item.action);
    g_menu_append_submenu(menu, label, G_MENU_MODEL(submenu));
    g_object_unref(submenu);
}

// An unlabelled section shows its items between separators inside the parent menu.
void appendSection(GMenu* menu, std::initializer_list<Item> items)
{
    GMenu* section = g_menu_new();
    for (auto& item : items)
        g_menu_append(section, item.label, item.action);
    g_menu_append_section(menu, nullptr, G_MENU_MODEL(section));
    g_object_unref(section);
}

}

// Returns a new reference the caller owns; deviceMenuButton releases it once the popover holds its
// own.
GMenuModel* deviceMenu()
{
    GMenu* menu = g_menu_new();
    appendSection(menu, { { "Lock device", "app.lock" }, { "Unlock device", "app.unlock" } });
    appendSubmenu(menu, "Biometry",
        { { "Not enrolled", "app.biometry::none" }, { "Touch ID enrolled", "app.biometry::touchid" }, { "Face ID enrolled", "app.biometry::faceid" } });
    appendSubmenu(menu, "Next biometric attempt",
        { { "Ask in the system prompt", "app.attempt::ask" }, { "Match", "app.attempt::pass" }, { "No match", "app.attempt::fail" },
            { "Cancel", "app.attempt::cancel" } });
    appendSubmenu(menu, "System prompt", { { "Matching", "app.prompt::pass" }, { "Non-matching", "app.prompt::fail" }, { "Cancel", "app.prompt::cancel" } });
    // Integer targets in parentheses match the clock action's int32 parameter; the values are
    // seconds.
    appendSubmenu(menu, "Move the clock forward", { { "A minute", "app.clock(60)" }, { "Ten minutes", "app.clock(600)" }, { "An hour", "app.clock(3600)" } });

    GMenu* sizes = g_menu_new();
    // One item per entry of deviceSizes, each with the size's own text as both label and target of
    // the size action.
    for (const char* size : deviceSizes) {
        std::string action = std::string("app.size::") + size;
        g_menu_append(sizes, size, action.c_str());
    }
    g_menu_append_submenu(menu, "Device size", G_MENU_MODEL(sizes));
    g_object_unref(sizes);

    appendSection(menu,
        { { "Save Screen", "app.save" }, { "Paste", "app.paste" }, { "Photo library folder…", "app.pictures" }, { "Keyboard Shortcuts", "app.shortcuts" },
            { "Quit", "app.quit" } });
    return G_MENU_MODEL(menu);
}

GtkWidget* deviceMenuButton(Play& play)
{
    GtkWidget* button = gtk_menu_button_new();
    gtk_menu_button_set_label(GTK_MENU_BUTTON(button), "Device");
    // Submenus as popovers of their own: a sliding submenu keeps the key focus once closed.
    GMenuModel* menu = deviceMenu();
    // The popover takes its own reference to the model, so the one from deviceMenu is released
    // next.
    GtkWidget* popover = gtk_popover_menu_new_from_model_full(menu, GTK_POPOVER_MENU_NESTED);
    g_object_unref(menu);
    gtk_menu_button_set_popover(GTK_MENU_BUTTON(button), popover);
    // menuOpen follows the popover: set when it shows, cleared when it closes.
    g_signal_connect(popover, "show", G_CALLBACK(+[](GtkWidget*, gpointer data) { Play::of(data).menuOpen = true; }), &play);
    g_signal_connect(popover, "closed", G_CALLBACK(+[](GtkPopover*, gpointer data) {
        auto& p = Play::of(data);
        p.menuOpen = false;
        // Leaving the window with no focus widget after the menu closes keeps the key events from
        // staying with the menu.
        gtk_window_set_focus(GTK_WINDOW(p.window), nullptr);
    }),
        &play);
    // No header widget keeps the focus: keys belong to the phone.
    gtk_widget_set_focusable(button, FALSE);
    // The button's internal children can take focus too, so each one is made non-focusable as
    // well.
    for (GtkWidget* child = gtk_widget_get_first_child(button); child; child = gtk_widget_get_next_sibling(child))
        gtk_widget_set_focusable(child, FALSE);
    return button;
}

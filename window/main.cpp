// quillmoor-play: the device in a desktop window. The mouse is a finger, the keyboard types
// into the text field that has it, and a menu holds the device's own controls. The two hosts
// run as separate processes, exactly as scenario files start them.

#include "platform/foundation/FileSystem.h"
#include "sim/DeviceInstall.h"
#include "window/LiveDevice.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Arguments {
    double width { 375 };
    double height { 667 };
    bool fresh { false };
    std::optional<fs::path> root;
    std::optional<fs::path> record;
    std::optional<fs::path> pictures;
    std::optional<double> scale;
    bool verbose { false };
};

constexpr double pollSeconds = 0.1;
const char* const deviceSizes[] = { "320x568", "375x667", "375x812", "414x896", "768x1024" };

struct Play {
    Arguments arguments;
    GtkApplication* application { nullptr };
    GtkWidget* window { nullptr };
    GtkWidget* area { nullptr };
    std::unique_ptr<LiveDevice> device;
    // Where the screen sits in the drawing area, and its points-to-pixels factor there.
    double originX { 0 };
    double originY { 0 };
    double viewScale { 1 };
    bool fingerDown { false };
    bool placeReported { false };
};

int usage(const std::string& problem)
{
    if (!problem.empty())
        std::cerr << "quillmoor play: " << problem << "\n";
    std::cerr << "usage: quillmoor play [--device WxH] [--fresh] [--record FILE.qms] [--root DIR] [--pictures DIR] [--scale S]\n"
                 "  --device WxH       screen size in points (375x667; also 320x568, 375x812, 414x896, 768x1024)\n"
                 "  --fresh            start a new device instead of the kept one\n"
                 "  --record FILE.qms  write what you do as a scenario file that quillmoor run replays\n"
                 "  --root DIR         the device folder (kept in ~/.local/share/quillmoor/device)\n"
                 "  --pictures DIR     the photo library of a new device (examples/pictures)\n"
                 "  --scale S          pixels per point in the window (fits the display)\n";
    return problem.empty() ? 0 : 2;
}

bool parseSize(const std::string& text, double& width, double& height)
{
    auto x = text.find('x');
    if (x == std::string::npos)
        return false;
    char* end = nullptr;
    width = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + x)
        return false;
    height = std::strtod(text.c_str() + x + 1, &end);
    return *end == '\0' && width >= 100 && height >= 100 && width <= 2048 && height <= 2048;
}

std::optional<Arguments> parse(int argc, char** argv, std::string& problem)
{
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc)
                return std::nullopt;
            return std::string(argv[++i]);
        };
        if (option == "--help" || option == "-h") {
            problem.clear();
            return std::nullopt;
        } else if (option == "--fresh") {
            arguments.fresh = true;
        } else if (option == "--verbose") {
            arguments.verbose = true;
        } else if (option == "--device" || option == "--root" || option == "--record" || option == "--pictures" || option == "--scale") {
            auto text = value();
            if (!text) {
                problem = option + " needs a value";
                return std::nullopt;
            }
            if (option == "--device" && !parseSize(*text, arguments.width, arguments.height)) {
                problem = "the device size is written WxH, for example 375x667";
                return std::nullopt;
            }
            if (option == "--root")
                arguments.root = *text;
            if (option == "--record")
                arguments.record = *text;
            if (option == "--pictures")
                arguments.pictures = *text;
            if (option == "--scale") {
                double scale = std::atof(text->c_str());
                if (!(scale >= 0.25 && scale <= 4)) {
                    problem = "--scale takes a number from 0.25 to 4";
                    return std::nullopt;
                }
                arguments.scale = scale;
            }
        } else {
            problem = "unknown option " + option;
            return std::nullopt;
        }
    }
    return arguments;
}

// The example pictures shipped with the program, beside the example tour.
fs::path defaultPictures()
{
    std::error_code error;
    auto pictures = DeviceInstall::examplesFolder() / "pictures";
    return fs::is_directory(pictures, error) ? pictures : fs::path();
}

// Fits the screen in most of the display's height, never larger than one pixel per point.
double fittingScale(const Arguments& arguments)
{
    if (arguments.scale)
        return *arguments.scale;
    GdkDisplay* display = gdk_display_get_default();
    GListModel* monitors = display ? gdk_display_get_monitors(display) : nullptr;
    GdkMonitor* monitor = monitors && g_list_model_get_n_items(monitors) > 0 ? GDK_MONITOR(g_list_model_get_item(monitors, 0)) : nullptr;
    if (!monitor)
        return 1;
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    g_object_unref(monitor);
    double available = std::max(200.0, area.height * 0.88 - 50);
    return std::min(1.0, available / arguments.height);
}

void sizeWindow(Play& play)
{
    if (!play.window || !play.device)
        return;
    auto& options = play.device->options();
    int width = static_cast<int>(std::ceil(options.width * options.scale));
    int height = static_cast<int>(std::ceil(options.height * options.scale));
    gtk_widget_set_size_request(play.area, width, height);
    gtk_window_set_default_size(GTK_WINDOW(play.window), width, height);
}

void startDevice(Play& play)
{
    play.device.reset();
    LiveDevice::Options options;
    options.root = *play.arguments.root;
    options.hostFolder = DeviceInstall::hostFolder();
    options.width = play.arguments.width;
    options.height = play.arguments.height;
    options.scale = fittingScale(play.arguments);
    options.pictures = play.arguments.pictures ? *play.arguments.pictures : defaultPictures();
    options.record = play.arguments.record;
    play.device = std::make_unique<LiveDevice>(options);
    play.device->frameChanged = [&play] {
        if (play.area)
            gtk_widget_queue_draw(play.area);
    };
    std::string why;
    if (!play.device->start(why)) {
        std::cerr << "quillmoor play: " << why << "\n";
        g_application_quit(G_APPLICATION(play.application));
        return;
    }
    sizeWindow(play);
}

void drawLockedScreen(cairo_t* cr, double width, double height)
{
    cairo_set_source_rgb(cr, 0.05, 0.06, 0.1);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    auto show = [&](const char* text, const char* font, double y) {
        PangoFontDescription* description = pango_font_description_from_string(font);
        pango_layout_set_font_description(layout, description);
        pango_font_description_free(description);
        pango_layout_set_text(layout, text, -1);
        int w, h;
        pango_layout_get_pixel_size(layout, &w, &h);
        cairo_move_to(cr, (width - w) / 2, y);
        pango_cairo_show_layout(cr, layout);
    };
    cairo_set_source_rgb(cr, 1, 1, 1);
    show("Locked", "Sans 28", height * 0.3);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
    show("Click to unlock", "Sans 13", height * 0.3 + 48);
    g_object_unref(layout);
}

// A host that ended is said over the phone, dimmed, until its new process shows a frame.
void drawNotice(cairo_t* cr, const Play& play)
{
    std::string notice = play.device->notice();
    if (notice.empty())
        return;
    auto& options = play.device->options();
    double width = options.width * play.viewScale, height = options.height * play.viewScale;
    cairo_translate(cr, play.originX, play.originY);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* description = pango_font_description_from_string("Sans 13");
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    pango_layout_set_width(layout, static_cast<int>((width - 32) * PANGO_SCALE));
    pango_layout_set_spacing(layout, 4 * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    pango_layout_set_text(layout, notice.c_str(), -1);
    int w, h;
    pango_layout_get_pixel_size(layout, &w, &h);
    // A dark panel under the text, readable over a white page as over a dark one.
    double top = (height - h) / 2;
    cairo_set_source_rgba(cr, 0.1, 0.1, 0.12, 0.92);
    cairo_new_sub_path(cr);
    cairo_arc(cr, width - 20, top - 4, 12, -M_PI / 2, 0);
    cairo_arc(cr, width - 20, top + h + 4, 12, 0, M_PI / 2);
    cairo_arc(cr, 20, top + h + 4, 12, M_PI / 2, M_PI);
    cairo_arc(cr, 20, top - 4, 12, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, 16, top);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

void draw(GtkDrawingArea*, cairo_t* cr, int width, int height, gpointer data)
{
    auto& play = *static_cast<Play*>(data);
    cairo_set_source_rgb(cr, 0.12, 0.12, 0.13);
    cairo_paint(cr);
    if (!play.device)
        return;
    auto& options = play.device->options();
    play.viewScale = std::min(width / options.width, height / options.height);
    play.originX = (width - options.width * play.viewScale) / 2;
    play.originY = (height - options.height * play.viewScale) / 2;
    cairo_save(cr);
    cairo_translate(cr, play.originX, play.originY);
    // Where the screen is in the window, for tests that click on it with real X events.
    if (play.arguments.verbose && !play.placeReported) {
        double x = 0, y = 0, surfaceX = 0, surfaceY = 0;
        // The window's surface may be larger than the window (room for its shadow).
        gtk_native_get_surface_transform(GTK_NATIVE(play.window), &surfaceX, &surfaceY);
        if (gtk_widget_translate_coordinates(play.area, play.window, play.originX, play.originY, &x, &y)) {
            x += surfaceX;
            y += surfaceY;
            std::cout << "screen at " << x << "," << y << " scale " << play.viewScale << "\n"
                      << std::flush;
            play.placeReported = true;
        }
    }
    if (play.device->isLocked()) {
        drawLockedScreen(cr, options.width * play.viewScale, options.height * play.viewScale);
        return;
    }
    auto frame = play.device->frontFrame();
    if (!frame.pixels) {
        cairo_restore(cr);
        drawNotice(cr, play);
        return;
    }
    cairo_surface_t* surface = cairo_image_surface_create_for_data(const_cast<unsigned char*>(frame.pixels), CAIRO_FORMAT_ARGB32,
        frame.width, frame.height, frame.width * 4);
    double factor = play.viewScale * options.width / frame.width;
    cairo_scale(cr, factor, factor);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), std::abs(factor - 1) < 0.01 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_surface_destroy(surface);
    cairo_restore(cr);
    drawNotice(cr, play);
}

void fingerAt(Play& play, LiveDevice::Phase phase, double x, double y)
{
    if (!play.device || play.viewScale <= 0)
        return;
    play.device->touch(phase, (x - play.originX) / play.viewScale, (y - play.originY) / play.viewScale);
}

void dragBegin(GtkGestureDrag*, double x, double y, gpointer data)
{
    auto& play = *static_cast<Play*>(data);
    if (play.device && play.device->isLocked()) {
        play.device->unlockDevice();
        return;
    }
    play.fingerDown = true;
    fingerAt(play, LiveDevice::Phase::Down, x, y);
}

void dragUpdate(GtkGestureDrag* gesture, double dx, double dy, gpointer data)
{
    auto& play = *static_cast<Play*>(data);
    double x, y;
    if (!play.fingerDown || !gtk_gesture_drag_get_start_point(gesture, &x, &y))
        return;
    fingerAt(play, LiveDevice::Phase::Move, x + dx, y + dy);
}

void dragEnd(GtkGestureDrag* gesture, double dx, double dy, gpointer data)
{
    auto& play = *static_cast<Play*>(data);
    double x, y;
    if (!play.fingerDown || !gtk_gesture_drag_get_start_point(gesture, &x, &y))
        return;
    play.fingerDown = false;
    fingerAt(play, LiveDevice::Phase::Up, x + dx, y + dy);
}

gboolean keyPressed(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state, gpointer data)
{
    auto& play = *static_cast<Play*>(data);
    if (!play.device || (state & (GDK_CONTROL_MASK | GDK_ALT_MASK)))
        return FALSE;
    switch (keyval) {
    case GDK_KEY_Escape:
    case GDK_KEY_Home:
        play.device->home();
        return TRUE;
    case GDK_KEY_BackSpace:
        play.device->backspace();
        return TRUE;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
        play.device->pressReturn();
        return TRUE;
    default:
        break;
    }
    gunichar character = gdk_keyval_to_unicode(keyval);
    if (character < 0x20 || character == 0x7F)
        return FALSE;
    char text[8] = {};
    g_unichar_to_utf8(character, text);
    play.device->typeText(text);
    return TRUE;
}

gboolean poll(gpointer data)
{
    auto& play = *static_cast<Play*>(data);
    // Also while a finger is down: a long press shows its alert while the finger stays.
    if (play.device)
        play.device->poll();
    return G_SOURCE_CONTINUE;
}

void addAction(Play& play, const char* name, const GVariantType* parameter, void (*activate)(GSimpleAction*, GVariant*, gpointer))
{
    GSimpleAction* action = g_simple_action_new(name, parameter);
    g_signal_connect(action, "activate", G_CALLBACK(activate), &play);
    g_action_map_add_action(G_ACTION_MAP(play.application), G_ACTION(action));
    g_object_unref(action);
}

Play& playOf(gpointer data) { return *static_cast<Play*>(data); }

void choosePictureFolder(Play& play)
{
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new("Photo library folder", GTK_WINDOW(play.window),
        GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "Use", "Cancel");
    g_signal_connect(chooser, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, int response, gpointer data) {
        auto& p = playOf(data);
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

void addActions(Play& play)
{
    const GVariantType* text = G_VARIANT_TYPE_STRING;
    addAction(
        play, "home", nullptr, +[](GSimpleAction*, GVariant*, gpointer data) { playOf(data).device->home(); });
    addAction(
        play, "lock", nullptr, +[](GSimpleAction*, GVariant*, gpointer data) { playOf(data).device->lockDevice(); });
    addAction(
        play, "unlock", nullptr, +[](GSimpleAction*, GVariant*, gpointer data) { playOf(data).device->unlockDevice(); });
    addAction(
        play, "biometry", text, +[](GSimpleAction*, GVariant* value, gpointer data) { playOf(data).device->setBiometry(g_variant_get_string(value, nullptr)); });
    addAction(
        play, "attempt", text, +[](GSimpleAction*, GVariant* value, gpointer data) { playOf(data).device->setNextAttempt(g_variant_get_string(value, nullptr)); });
    addAction(
        play, "clock", G_VARIANT_TYPE_INT32, +[](GSimpleAction*, GVariant* value, gpointer data) { playOf(data).device->advanceClock(g_variant_get_int32(value)); });
    addAction(
        play, "size", text, +[](GSimpleAction*, GVariant* value, gpointer data) {
            auto& p = playOf(data);
            if (!p.device || !parseSize(g_variant_get_string(value, nullptr), p.arguments.width, p.arguments.height))
                return;
            std::string why;
            if (!p.device->resize(p.arguments.width, p.arguments.height, fittingScale(p.arguments), why))
                std::cerr << "quillmoor play: " << why << "\n";
            sizeWindow(p);
        });
    addAction(
        play, "pictures", nullptr, +[](GSimpleAction*, GVariant*, gpointer data) { choosePictureFolder(playOf(data)); });
    addAction(
        play, "quit", nullptr, +[](GSimpleAction*, GVariant*, gpointer data) { g_application_quit(G_APPLICATION(playOf(data).application)); });
    const char* quit[] = { "<Control>q", nullptr };
    gtk_application_set_accels_for_action(play.application, "app.quit", quit);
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
    g_menu_append(attempt, "Match", "app.attempt::pass");
    g_menu_append(attempt, "No match", "app.attempt::fail");
    g_menu_append(attempt, "Cancel", "app.attempt::cancel");
    g_menu_append_submenu(menu, "Next biometric attempt", G_MENU_MODEL(attempt));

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
    for (GMenu* part : { lock, biometry, attempt, clock, sizes, more })
        g_object_unref(part);
    return G_MENU_MODEL(menu);
}

void activate(GtkApplication* application, gpointer data)
{
    auto& play = *static_cast<Play*>(data);
    play.window = gtk_application_window_new(application);
    gtk_window_set_title(GTK_WINDOW(play.window), "Quillmoor");

    GtkWidget* header = gtk_header_bar_new();
    gtk_header_bar_set_decoration_layout(GTK_HEADER_BAR(header), ":close");
    GtkWidget* home = gtk_button_new_from_icon_name("go-home-symbolic");
    gtk_widget_set_tooltip_text(home, "Home (Esc)");
    gtk_actionable_set_action_name(GTK_ACTIONABLE(home), "app.home");
    gtk_widget_set_focusable(home, FALSE);
    gtk_header_bar_pack_start(GTK_HEADER_BAR(header), home);
    GtkWidget* menuButton = gtk_menu_button_new();
    gtk_menu_button_set_label(GTK_MENU_BUTTON(menuButton), "Device");
    GMenuModel* menu = deviceMenu();
    gtk_menu_button_set_menu_model(GTK_MENU_BUTTON(menuButton), menu);
    g_object_unref(menu);
    gtk_header_bar_pack_end(GTK_HEADER_BAR(header), menuButton);
    gtk_window_set_titlebar(GTK_WINDOW(play.window), header);

    play.area = gtk_drawing_area_new();
    gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(play.area), draw, &play, nullptr);
    gtk_widget_set_hexpand(play.area, TRUE);
    gtk_widget_set_vexpand(play.area, TRUE);
    gtk_window_set_child(GTK_WINDOW(play.window), play.area);

    GtkGesture* drag = gtk_gesture_drag_new();
    g_signal_connect(drag, "drag-begin", G_CALLBACK(dragBegin), &play);
    g_signal_connect(drag, "drag-update", G_CALLBACK(dragUpdate), &play);
    g_signal_connect(drag, "drag-end", G_CALLBACK(dragEnd), &play);
    gtk_widget_add_controller(play.area, GTK_EVENT_CONTROLLER(drag));
    GtkEventController* keys = gtk_event_controller_key_new();
    g_signal_connect(keys, "key-pressed", G_CALLBACK(keyPressed), &play);
    gtk_widget_add_controller(play.window, keys);

    addActions(play);
    startDevice(play);
    if (!play.device)
        return;
    g_timeout_add(static_cast<guint>(pollSeconds * 1000), poll, &play);
    gtk_window_present(GTK_WINDOW(play.window));
    if (play.arguments.verbose)
        std::cout << "window shown, screen " << play.device->options().width << "x" << play.device->options().height << " at scale "
                  << play.device->options().scale << "\n"
                  << std::flush;
}

}

int main(int argc, char** argv)
{
    std::string problem;
    auto arguments = parse(argc, argv, problem);
    if (!arguments)
        return usage(problem);
    // The kept device: $XDG_DATA_HOME/quillmoor/device, else ~/.local/share/quillmoor/device.
    if (!arguments->root) {
        auto kept = DeviceRoot::keptFolder("quillmoor/device", problem);
        if (!kept) {
            std::cerr << "quillmoor play: " << problem << "\n";
            return 2;
        }
        arguments->root = *kept;
    }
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
    g_unix_signal_add(
        SIGTERM, +[](gpointer data) -> gboolean {
            g_application_quit(G_APPLICATION(static_cast<Play*>(data)->application));
            return G_SOURCE_REMOVE;
        },
        &play);
    g_unix_signal_add(
        SIGINT, +[](gpointer data) -> gboolean {
            g_application_quit(G_APPLICATION(static_cast<Play*>(data)->application));
            return G_SOURCE_REMOVE;
        },
        &play);
    char* noArguments[] = { argv[0], nullptr };
    int status = g_application_run(G_APPLICATION(play.application), 1, noArguments);
    play.device.reset();
    g_object_unref(play.application);
    return status;
}

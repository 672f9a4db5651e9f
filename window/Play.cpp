#include "window/Play.h"

#include "sim/DeviceInstall.h"

#include <cmath>
#include <iostream>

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
    g_object_unref(monitor);
    double available = std::max(200.0, geometry.height * 0.88 - 50);
    return std::min(1.0, available / arguments.height);
}

void Play::startDevice()
{
    device.reset();
    LiveDevice::Options options;
    options.root = arguments.root ? *arguments.root : PlayArguments::defaultRoot();
    options.hostFolder = DeviceInstall::hostFolder();
    options.width = arguments.width;
    options.height = arguments.height;
    options.scale = fittingScale();
    options.pictures = arguments.pictures ? *arguments.pictures : PlayArguments::defaultPictures();
    options.record = arguments.record;
    device = std::make_unique<LiveDevice>(options);
    device->frameChanged = [this] {
        if (area)
            gtk_widget_queue_draw(area);
    };
    std::string why;
    if (!device->start(why)) {
        std::cerr << "quillmoor play: " << why << "\n";
        quit();
        return;
    }
    if (window) {
        int width = static_cast<int>(std::ceil(options.width * options.scale));
        int height = static_cast<int>(std::ceil(options.height * options.scale));
        gtk_widget_set_size_request(area, width, height);
        gtk_window_set_default_size(GTK_WINDOW(window), width, height);
    }
}

// Felt speed of the device window, end to end: the pointer moved with real X input events
// (XTEST) while a finger draws on the pattern lock, and the time until the line reaches the
// new place in the pixels of the screen, read back from the X server.
//
//   quillmoor-window-latency CENTREX,CENTREY RADIUS SAMPLES
//
// The centre is the first dot of the pattern in root-window pixels. The finger goes down there
// and circles it, so that every move turns the line onto pixels it did not cover before; each
// sample is the time from the move to the first change of the pixel a little behind the finger.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

unsigned long pixelAt(Display* display, Window root, int x, int y)
{
    XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return pixel;
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    auto index = static_cast<size_t>(std::ceil(fraction * values.size())) - 1;
    return values[std::min(index, values.size() - 1)];
}

}

int main(int argc, char** argv)
{
    int centreX = 0, centreY = 0;
    if (argc != 4 || std::sscanf(argv[1], "%d,%d", &centreX, &centreY) != 2) {
        std::fprintf(stderr, "usage: quillmoor-window-latency CENTREX,CENTREY RADIUS SAMPLES\n");
        return 2;
    }
    double radius = std::atof(argv[2]);
    int samples = std::atoi(argv[3]);
    if (!(radius >= 20 && radius <= 200) || samples < 1 || samples > 100000) {
        std::fprintf(stderr, "quillmoor-window-latency: a radius of 20 to 200 pixels, 1 to 100000 samples\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    int event, error, major, minor;
    if (!display || !XTestQueryExtension(display, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "quillmoor-window-latency: no X display with XTEST\n");
        return 1;
    }
    Window root = DefaultRootWindow(display);
    auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(150)); };

    XTestFakeMotionEvent(display, -1, centreX, centreY, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XFlush(display);
    settle();

    // Steps of about 14 pixels along the circle: wider than the line, so a new place is never
    // under the line that went to the last one.
    double step = 14.0 / radius;
    // A little behind the finger, inside the line's new stretch whatever its end looks like.
    double behind = radius - 3;
    std::vector<double> latencies;
    int missed = 0;
    for (int i = 1; i <= samples; ++i) {
        double angle = i * step;
        int fingerX = static_cast<int>(std::lround(centreX + radius * std::cos(angle)));
        int fingerY = static_cast<int>(std::lround(centreY + radius * std::sin(angle)));
        int probeX = static_cast<int>(std::lround(centreX + behind * std::cos(angle)));
        int probeY = static_cast<int>(std::lround(centreY + behind * std::sin(angle)));
        unsigned long before = pixelAt(display, root, probeX, probeY);
        auto start = Clock::now();
        XTestFakeMotionEvent(display, -1, fingerX, fingerY, CurrentTime);
        XFlush(display);
        bool changed = false;
        while (Clock::now() - start < std::chrono::milliseconds(250)) {
            if (pixelAt(display, root, probeX, probeY) != before) {
                changed = true;
                break;
            }
        }
        if (changed)
            latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        else
            ++missed;
        // A person's moves come at the display's pace, not back to back.
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
    }
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    XCloseDisplay(display);

    std::printf("samples %zu missed %d median %.2f ms p99 %.2f ms max %.2f ms\n", latencies.size(), missed, percentile(latencies, 0.5),
        percentile(latencies, 0.99), latencies.empty() ? 0.0 : *std::max_element(latencies.begin(), latencies.end()));
    return latencies.empty() ? 1 : 0;
}

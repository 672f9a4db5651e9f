#include "window/PlayInput.h"

#ifdef QUILLMOOR_DIRECT_PRESENT
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <gdk/x11/gdkx.h>
#endif

namespace {

void fingerAt(Play& play, LiveDevice::Phase phase, double x, double y)
{
    if (!play.device || play.viewScale <= 0)
        return;
    play.device->touch(phase, (x - play.originX) / play.viewScale, (y - play.originY) / play.viewScale);
}

void dragBegin(GtkGestureDrag*, double x, double y, gpointer data)
{
    auto& play = Play::of(data);
    if (play.device && play.device->isLocked()) {
        play.device->unlockDevice();
        return;
    }
    // The system's prompt is modal: only its Cancel button answers.
    if (play.device && play.device->prompt()) {
        if (play.viewScale > 0 && play.systemPrompt.cancelButton().contains((x - play.originX) / play.viewScale, (y - play.originY) / play.viewScale))
            play.device->answerPrompt("cancel");
        return;
    }
    play.fingerDown = true;
    play.movesTakenEarly = false;
    fingerAt(play, LiveDevice::Phase::Down, x, y);
}

void dragUpdate(GtkGestureDrag* gesture, double dx, double dy, gpointer data)
{
    auto& play = Play::of(data);
    double x, y;
    if (!play.fingerDown || play.movesTakenEarly || !gtk_gesture_drag_get_start_point(gesture, &x, &y))
        return;
    fingerAt(play, LiveDevice::Phase::Move, x + dx, y + dy);
}

void dragEnd(GtkGestureDrag* gesture, double dx, double dy, gpointer data)
{
    auto& play = Play::of(data);
    double x, y;
    if (!play.fingerDown || !gtk_gesture_drag_get_start_point(gesture, &x, &y))
        return;
    play.fingerDown = false;
    fingerAt(play, LiveDevice::Phase::Up, x + dx, y + dy);
}

gboolean keyPressed(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state, gpointer data)
{
    auto& play = Play::of(data);
    // An open menu or dialog takes its own keys; shortcuts go to the application.
    if (!play.device || play.menuOpen || (state & (GDK_CONTROL_MASK | GDK_ALT_MASK)))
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
    case GDK_KEY_ISO_Enter:
        play.device->pressReturn();
        return TRUE;
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab:
    case GDK_KEY_Left:
    case GDK_KEY_Right:
    case GDK_KEY_Up:
    case GDK_KEY_Down:
        // The phone's fields take no tab and have no cursor to move; the keys stay with the
        // phone instead of walking the window's focus onto a header button.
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

#ifdef QUILLMOOR_DIRECT_PRESENT
// The toolkit holds pointer moves back until its next frame, up to a display frame later: a
// finger's moves are taken from the X events as they arrive, and the gesture's own moves left.
gboolean pointerMovedEarly(GdkX11Display*, gpointer event, gpointer data)
{
    auto& play = Play::of(data);
    auto* xevent = static_cast<XEvent*>(event);
    // The toolkit reads the pointer through XInput 2: its moves come as generic events.
    if (xevent->type != GenericEvent || xevent->xcookie.evtype != XI_Motion || !xevent->xcookie.data || !play.fingerDown || !play.window)
        return FALSE;
    auto* motion = static_cast<XIDeviceEvent*>(xevent->xcookie.data);
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(play.window));
    if (!surface || !GDK_IS_X11_SURFACE(surface) || motion->event != gdk_x11_surface_get_xid(surface))
        return FALSE;
    double surfaceX = 0, surfaceY = 0, areaX = 0, areaY = 0;
    gtk_native_get_surface_transform(GTK_NATIVE(play.window), &surfaceX, &surfaceY);
    if (!gtk_widget_translate_coordinates(play.area, play.window, 0, 0, &areaX, &areaY))
        return FALSE;
    play.movesTakenEarly = true;
    fingerAt(play, LiveDevice::Phase::Move, motion->event_x - surfaceX - areaX, motion->event_y - surfaceY - areaY);
    return FALSE;
}
#endif

}

void addPlayInput(Play& play)
{
    GtkGesture* drag = gtk_gesture_drag_new();
    g_signal_connect(drag, "drag-begin", G_CALLBACK(dragBegin), &play);
    g_signal_connect(drag, "drag-update", G_CALLBACK(dragUpdate), &play);
    g_signal_connect(drag, "drag-end", G_CALLBACK(dragEnd), &play);
    gtk_widget_add_controller(play.area, GTK_EVENT_CONTROLLER(drag));
    // In the capture phase: the window sees every key before any widget in it can keep one
    // (a header button with the focus would take Return and Space).
    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    g_signal_connect(keys, "key-pressed", G_CALLBACK(keyPressed), &play);
    gtk_widget_add_controller(play.window, keys);
#ifdef QUILLMOOR_DIRECT_PRESENT
    if (GdkDisplay* display = gtk_widget_get_display(play.window); GDK_IS_X11_DISPLAY(display))
        g_signal_connect(display, "xevent", G_CALLBACK(pointerMovedEarly), &play);
#endif
}

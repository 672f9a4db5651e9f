/*
 * Builds the repl's help text from a fixed table of groups, each pairing a heading that names
 * where a line goes with a block of ready-made verb lines. text() walks the table in order and
 * writes each heading, a colon and a newline, then that group's lines exactly as written.
 */
#include "sim/Help.h"

namespace Help {

namespace {

// One section of the help. `target` is the heading, and `lines` is a single literal of
// newline-terminated lines, each indented two spaces and aligned by hand.
struct Group {
    const char* target;
    const char* lines;
};

// One row per verb; the full language is in docs/scenario-reference.md.
constexpr Group groups[] {
    { "The driver (no prefix)",
        "  device WxH                         screen size of both hosts (before the first host line)\n"
        "  statusbar hidden [insets T,L,B,R]  no status bar (before the first host line)\n"
        "  clock set|advance SECONDS          the virtual clock of both hosts; due timers fire\n"
        "  restart springboard|settings       that host ends; the next line for it starts a new one\n"
        "  resize WxH                         both hosts end; later ones start at that screen size\n"
        "  store put|delete|drop|raw|expect|expect-only|expect-missing ...   the settings store file\n"
        "  times put|drop|expect ...          the unlock-time store\n"
        "  notify post                        the change notification, posted from outside\n"
        "  apps clear|add ...                 the application registry\n"
        "  file put|drop|mkdir|expect ...     files of the device\n"
        "  album add LOCALFILE                a picture for the photo library\n"
        "  log expect|count \"TEXT\" [N]        lines of the system log\n"
        "  snapshot springboard|settings FILE.png   a host's screen as a picture\n" },
    { "The home screen (springboard ...)",
        "  springboard open BUNDLEID | home | lock | unlock   apps and the device\n"
        "  springboard tap \"TEXT\"|X,Y | drag X,Y ... | draw D ... | pick N ...   a finger\n"
        "  springboard biometry none|touchid|faceid | biometry next pass|fail|cancel | biometry prompt\n"
        "  springboard call SELECTOR BUNDLEID   an operation added to the front app's scene controller\n"
        "  springboard random N ...           the picture lock's shuffle draws\n"
        "  springboard expect lock|locks|covers|prompt|text|no-text|frame ...   (lock also: cover)\n"
        "  springboard dump                   the front screen's view tree\n" },
    { "The Settings app (settings ...)",
        "  settings open | back               the root screen / the back button\n"
        "  settings tap \"TEXT\" | tap-row S R | toggle \"ROW\" | field \"ROW\" \"TEXT\"   rows and controls\n"
        "  settings type \"TEXT\" | alert \"BUTTON\"   the front alert\n"
        "  settings draw D ... | longpress | drag X,Y ...   a finger\n"
        "  settings search \"TEXT\" | search-text \"TEXT\" | search-cancel\n"
        "  settings photo LOCALFILE | photo-cancel   the image picker\n"
        "  settings expect screen|alert|no-alert|actions|toast|switch|field|header|rows|row-count|text|no-text|presented|url|album|frame ...\n"
        "  settings defaults put|expect KEY \"VALUE\"|absent   the Settings app's own user defaults\n"
        "  settings dump                      the front screen's view tree\n" },
    { "Either host, as the device window drives it (springboard ... or settings ...)",
        "  touch down|move|up|cancel X,Y      one finger, event by event\n"
        "  key text \"TEXT\" | key backspace | key return   the keyboard\n"
        "  fault write none|nospace|flush|rename|readonly   every file write fails that way\n"
        "  fault read DEVICEPATH unreadable|nomemory|none   every read of that file fails that way\n" },
};

}

// Joins the groups in table order with nothing between them. Each group's lines end in a newline,
// so the next heading starts on a fresh line. For example, {"A", "  x\n"} followed by {"B", "
// y\n"} gives "A:\n  x\nB:\n  y\n". A blank line between groups would need one more append inside
// the loop.
std::string text()
{
    std::string help;
    for (const Group& group : groups) {
        help += group.target;
        help += ":\n";
        help += group.lines;
    }
    return help;
}

}

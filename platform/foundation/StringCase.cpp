/*
 * Lowercases valid UTF-8 with GLib, copying GLib's buffer into a std::string and freeing it;
 * invalid input comes back unchanged.
 */
#include "platform/foundation/StringCase.h"

#include <glib.h>

std::string NSStringLowercase(std::string_view text)
{
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
        return std::string(text);
    gchar* lower = g_utf8_strdown(text.data(), static_cast<gssize>(text.size()));
    std::string result = lower ? lower : "";
    g_free(lower);
    return result;
}

#include "platform/ui/UIFont.h"

#include <algorithm>
#include <cstdio>

UIFont UIFont::systemFontOfSize(double size) { return { std::max(0.0, size), false }; }

UIFont UIFont::boldSystemFontOfSize(double size) { return { std::max(0.0, size), true }; }

std::string UIFont::fontDescription() const
{
    // A family list, Latin face first: each character is drawn by the first face that has it,
    // so Latin text (and the ellipsis) comes in a Latin sans-serif as on a phone, and CJK text
    // falls back to the CJK face.
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "Liberation Sans,WenQuanYi Micro Hei,Noto Sans CJK SC,DejaVu Sans,Sans%s %gpx",
        bold ? " Bold" : "", pointSize);
    return buffer;
}

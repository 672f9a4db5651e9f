#include "platform/ui/UIFont.h"

#include <algorithm>
#include <cstdio>

UIFont UIFont::systemFontOfSize(double size) { return { std::max(0.0, size), false }; }

UIFont UIFont::boldSystemFontOfSize(double size) { return { std::max(0.0, size), true }; }

std::string UIFont::fontDescription() const
{
    // A family list: the first face that has a glyph draws it, so Chinese falls to WenQuanYi.
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "DejaVu Sans,WenQuanYi Micro Hei,Noto Sans CJK SC,Sans%s %gpx",
        bold ? " Bold" : "", pointSize);
    return buffer;
}

#include "platform/ui/UIFont.h"

#include <algorithm>
#include <cstdio>

UIFont UIFont::systemFontOfSize(double size) { return { std::max(0.0, size), false }; }

UIFont UIFont::boldSystemFontOfSize(double size) { return { std::max(0.0, size), true }; }

std::string UIFont::fontDescription() const
{
    // A family list: the first face that has a glyph draws it. WenQuanYi has Latin and CJK
    // glyphs of one design, near enough to a phone's system face.
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "WenQuanYi Micro Hei,Noto Sans CJK SC,DejaVu Sans,Sans%s %gpx",
        bold ? " Bold" : "", pointSize);
    return buffer;
}

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct _cairo_surface;

// JPEG read with libjpeg itself: its header walked before anything is decoded, and its pixels
// decoded at the size they are shown at, scaled in the DCT, in one output pass however many
// scans the file has (gdk-pixbuf's loader redraws the whole picture after every scan of a
// progressive file, so each scan costs a full decode).
namespace JPEGReader {

struct Header {
    // The frame's own size, before the camera orientation.
    int width { 0 };
    int height { 0 };
    int scans { 0 };
    // The coefficient bytes a multi-scan decode keeps; 0 for one scan.
    std::int64_t coefficientBytes { 0 };
    // The EXIF orientation, 1 to 8.
    int orientation { 1 };
};

// The frame's size, scan count and orientation from the markers alone, walked as libjpeg walks
// them. Empty, with the reason in refusal, when the bytes are no JPEG libjpeg would decode or
// one over ReadLimits' scans or coefficient bytes (the caller holds the size to its limits).
std::optional<Header> inspect(std::string_view bytes, std::string& refusal);

// The pixels (cairo ARGB32) at width x height, a size after the camera orientation (a picture
// turned a quarter is asked for as header.height x header.width at its own size), scaled in
// the DCT to the least eighth that covers it, then down to it exactly. nullptr when the data
// is damaged past its header.
std::shared_ptr<_cairo_surface> decode(std::string_view bytes, const Header&, int width, int height);

}

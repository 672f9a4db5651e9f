#pragma once

#include "platform/foundation/ReadLimits.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/UIColor.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

struct _cairo_surface;

// A picture, immutable once made: PNG, JPEG, GIF, BMP, TIFF or HEIC. A picture made from
// encoded bytes reads only their header at first: its pixels are decoded when it is drawn,
// straight at the pixel size it is drawn at (a JPEG scales in the decoder itself), and pictures
// of files are shared through the PictureCache.
class UIImage : public NSObject {
public:
    // The largest picture read (ReadLimits has the reasons). A header that claims more is
    // refused before any pixel memory is taken, as a file that is not a picture; so is a JPEG of
    // too many scans. A JPEG may have any number of pixels within the side: it is decoded at
    // the size shown, never more than maximumPixelCount at once (its own size when that is
    // within it, for pixel reads and encoding).
    static constexpr int maximumSide = ReadLimits::pictureSide;
    static constexpr std::int64_t maximumPixelCount = ReadLimits::picturePixelsDecodedWhole;
    // Pictures this small (icons, dots) are decoded whole at once: they are drawn at about their
    // own size, and a damaged one is refused at once.
    static constexpr std::int64_t smallPixelCount = 256 * 256;

    // nullptr when the file is missing, unreadable, not a picture or over the size limit. The
    // path is a device path.
    static std::shared_ptr<UIImage> imageWithContentsOfFile(std::string_view devicePath);
    // The picture of a file decoded at the least size, aspect kept, that covers width x height
    // pixels (never above its own), as a photo library's thumbnails are: kept in the
    // PictureCache by the file's identity, without the file's bytes. nullptr as above.
    static std::shared_ptr<UIImage> thumbnailWithContentsOfFile(std::string_view devicePath, int width, int height);
    // nullptr when the bytes are not a picture or one over the size limit.
    static std::shared_ptr<UIImage> imageWithData(std::string_view bytes, double scale = 1);
    // A picture of one colour, for placeholders and tests.
    static std::shared_ptr<UIImage> imageWithColor(UIColor, CGSize, double scale = 1);

    ~UIImage() override;
    UIImage(const UIImage&) = delete;
    UIImage& operator=(const UIImage&) = delete;

    // In points: the pixel size divided by the scale.
    CGSize size() const;
    double scale() const { return m_scale; }
    // The picture's own pixel size, as its header gives it (after its camera orientation).
    int pixelWidth() const;
    int pixelHeight() const;
    // The colour of one pixel of the picture at its own size (not premultiplied); clear outside
    // the picture.
    UIColor pixelColorAt(int x, int y) const;

    // PNG bytes of the picture.
    std::string pngRepresentation() const;

    // For the drawing layer only: the pixels at the picture's own size as a cairo image surface
    // (ARGB32), decoded on first use; nullptr when they cannot be decoded.
    _cairo_surface* cairoSurface() const;
    // For the drawing layer only: the pixels for drawing into width x height device pixels,
    // decoded at that size, never above the picture's own; nullptr when they cannot be decoded.
    std::shared_ptr<_cairo_surface> cairoSurfaceForPixelSize(int width, int height) const;
    // The picture at width x height pixels (same scale), decoded at that size: a large JPEG is
    // never decoded whole. nullptr when it cannot be decoded.
    std::shared_ptr<UIImage> imageScaledToPixelSize(int width, int height) const;
    // Takes ownership of a cairo image surface; nullptr when the surface is unusable.
    static std::shared_ptr<UIImage> imageWithCairoSurface(_cairo_surface*, double scale = 1);

    struct Encoded;
    // Not for direct use: the factories above make images.
    UIImage(std::shared_ptr<_cairo_surface>, double scale);
    UIImage(std::shared_ptr<const Encoded>, double scale);

private:
    std::shared_ptr<_cairo_surface> decodedAt(int width, int height) const;

    std::shared_ptr<_cairo_surface> m_surface;
    std::shared_ptr<const Encoded> m_encoded;
    double m_scale { 1 };
    // The last size decoded, kept for the next frame without asking the cache.
    mutable std::shared_ptr<_cairo_surface> m_lastDecoded;
    mutable std::pair<int, int> m_lastDecodedSize;
    mutable std::shared_ptr<_cairo_surface> m_full;
    mutable bool m_undecodable { false };
};

// The least pixel size, aspect kept, at which a picture of width x height still covers a box of
// boxWidth x boxHeight pixels; its own size when it is no larger than that.
std::pair<int, int> UIImagePixelSizeCovering(int width, int height, int boxWidth, int boxHeight);

// JPEG bytes at a quality from 0 to 1 (clamped), or empty when the image cannot be encoded.
std::string UIImageJPEGRepresentation(const UIImage*, double compressionQuality);
// PNG bytes, or empty.
std::string UIImagePNGRepresentation(const UIImage*);

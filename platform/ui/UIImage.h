#pragma once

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

// A picture, immutable once made. Any format the system's image loader reads (PNG, JPEG, GIF,
// BMP, ...) decodes. A picture made from encoded bytes reads only their header at first: its
// pixels are decoded when it is drawn, straight at the pixel size it is drawn at (a JPEG scales
// in the decoder itself), and pictures of files are shared through the PictureCache.
class UIImage : public NSObject {
public:
    // The largest picture decoded. A header that claims more is refused before any pixel memory
    // is taken, as a file that is not a picture: the largest one that passes is at most 48 MiB
    // of pixels (four bytes each) in the decoder, within 64 MiB for a decode at a screen's size
    // in any format (the decode at its own size, for pixel reads and encoding, holds a second
    // copy while it converts). 12.6 million pixels hold a 12-megapixel phone photo (4032 x 3024).
    static constexpr int maximumSide = 8192;
    static constexpr std::int64_t maximumPixelCount = 4096 * 3072;
    // Pictures this small (icons, dots) are decoded whole at once: they are drawn at about their
    // own size, and a damaged one is refused at once.
    static constexpr std::int64_t smallPixelCount = 256 * 256;

    // nullptr when the file is missing, unreadable, not a picture or over the size limit. The
    // path is a device path.
    static std::shared_ptr<UIImage> imageWithContentsOfFile(std::string_view devicePath);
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

// JPEG bytes at a quality from 0 to 1 (clamped), or empty when the image cannot be encoded.
std::string UIImageJPEGRepresentation(const UIImage*, double compressionQuality);
// PNG bytes, or empty.
std::string UIImagePNGRepresentation(const UIImage*);

#pragma once

#include "platform/runtime/Runtime.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/UIColor.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct _cairo_surface;

// A decoded picture, immutable once made. Any format the system's image loader reads (PNG,
// JPEG, GIF, BMP, ...) decodes; the pixels are kept ready for drawing.
class UIImage : public NSObject {
public:
    // nullptr when the file is missing, unreadable or not a picture. The path is a device path.
    static std::shared_ptr<UIImage> imageWithContentsOfFile(std::string_view devicePath);
    // nullptr when the bytes are not a picture.
    static std::shared_ptr<UIImage> imageWithData(std::string_view bytes, double scale = 1);
    // A picture of one colour, for placeholders and tests.
    static std::shared_ptr<UIImage> imageWithColor(UIColor, CGSize, double scale = 1);

    ~UIImage() override;
    UIImage(const UIImage&) = delete;
    UIImage& operator=(const UIImage&) = delete;

    // In points: the pixel size divided by the scale.
    CGSize size() const;
    double scale() const { return m_scale; }
    int pixelWidth() const;
    int pixelHeight() const;
    // The colour of one pixel (not premultiplied); clear outside the picture.
    UIColor pixelColorAt(int x, int y) const;

    // PNG bytes of the picture.
    std::string pngRepresentation() const;

    // For the drawing layer only: the pixels as a cairo image surface (ARGB32).
    _cairo_surface* cairoSurface() const { return m_surface; }
    // Takes ownership of a cairo image surface; nullptr when the surface is unusable.
    static std::shared_ptr<UIImage> imageWithCairoSurface(_cairo_surface*, double scale = 1);

    // Not for direct use: the factories above make images.
    UIImage(_cairo_surface*, double scale);

private:
    _cairo_surface* m_surface { nullptr };
    double m_scale { 1 };
};

// JPEG bytes at a quality from 0 to 1 (clamped), or empty when the image cannot be encoded.
std::string UIImageJPEGRepresentation(const UIImage*, double compressionQuality);
// PNG bytes, or empty.
std::string UIImagePNGRepresentation(const UIImage*);

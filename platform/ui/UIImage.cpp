#include "platform/ui/UIImage.h"

#include "platform/foundation/FileSystem.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gdk-pixbuf/gdk-pixbuf.h>

namespace {

// cairo's limit on an image surface side.
constexpr int maxSide = 32767;
// A picture that would take more than this decoded (four bytes a pixel) is refused before
// it is decoded: a few bytes of a hostile file can claim any size.
constexpr std::int64_t maxPixels = 8192 * 8192;

// The loader for the picture's format, by its first bytes, or nullptr for a format that is not
// read: only the formats that photos and the system's own pictures come in, so that the
// decoders of every other format gdk-pixbuf knows (icons, cursors, X bitmaps, ...) never see
// a hostile file.
const char* loaderType(std::string_view bytes)
{
    if (bytes.starts_with("\x89PNG\r\n\x1a\n"))
        return "png";
    if (bytes.starts_with("\xFF\xD8\xFF"))
        return "jpeg";
    if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a"))
        return "gif";
    if (bytes.starts_with("II*") || bytes.starts_with(std::string_view("MM\0*", 4)))
        return "tiff";
    if (bytes.starts_with("BM") && bytes.size() >= 18) {
        // The BMP decoder makes room for as many header bytes and palette colours as the header
        // says there are: only header sizes that exist, a palette of at most 256 colours and
        // pixels that start within the file are let through.
        auto field = [&](size_t offset) {
            std::uint32_t value = 0;
            for (size_t i = 0; i < 4 && offset + i < bytes.size(); ++i)
                value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
            return value;
        };
        std::uint32_t headerSize = field(14);
        bool known = headerSize == 12 || headerSize == 16 || headerSize == 40 || headerSize == 52 || headerSize == 56
            || headerSize == 64 || headerSize == 108 || headerSize == 124;
        bool fits = known && 14 + headerSize <= bytes.size() && field(10) <= bytes.size();
        return fits && (headerSize < 40 || field(46) <= 256) ? "bmp" : nullptr;
    }
    return nullptr;
}

// Called by the loader once the header has told the size: too large a picture ends the
// load there, as a size of 0 x 0 makes the decoders stop, so its pixels are never allocated.
void refuseTooLarge(GdkPixbufLoader* loader, int width, int height, gpointer tooLarge)
{
    if (width > 0 && height > 0 && width <= maxSide && height <= maxSide && static_cast<std::int64_t>(width) * height <= maxPixels)
        return;
    *static_cast<bool*>(tooLarge) = true;
    gdk_pixbuf_loader_set_size(loader, 0, 0);
}

std::shared_ptr<UIImage> imageFromPixbuf(GdkPixbuf* pixbuf, double scale)
{
    int width = gdk_pixbuf_get_width(pixbuf);
    int height = gdk_pixbuf_get_height(pixbuf);
    int channels = gdk_pixbuf_get_n_channels(pixbuf);
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || channels < 3)
        return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    bool hasAlpha = gdk_pixbuf_get_has_alpha(pixbuf) && channels == 4;
    const guchar* source = gdk_pixbuf_read_pixels(pixbuf);
    int sourceStride = gdk_pixbuf_get_rowstride(pixbuf);
    unsigned char* target = cairo_image_surface_get_data(surface);
    int targetStride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        const guchar* in = source + static_cast<size_t>(y) * sourceStride;
        auto* out = reinterpret_cast<uint32_t*>(target + static_cast<size_t>(y) * targetStride);
        for (int x = 0; x < width; ++x, in += channels) {
            uint32_t a = hasAlpha ? in[3] : 255;
            // cairo keeps premultiplied alpha.
            uint32_t r = (in[0] * a + 127) / 255;
            uint32_t g = (in[1] * a + 127) / 255;
            uint32_t b = (in[2] * a + 127) / 255;
            out[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(surface);
    return std::make_shared<UIImage>(surface, scale);
}

// The pixels as a pixbuf, alpha undone; without the alpha channel when withAlpha is false.
GdkPixbuf* pixbufFromSurface(cairo_surface_t* surface, bool withAlpha)
{
    int width = cairo_image_surface_get_width(surface);
    int height = cairo_image_surface_get_height(surface);
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, withAlpha, 8, width, height);
    if (!pixbuf)
        return nullptr;
    cairo_surface_flush(surface);
    int channels = gdk_pixbuf_get_n_channels(pixbuf);
    guchar* target = gdk_pixbuf_get_pixels(pixbuf);
    int targetStride = gdk_pixbuf_get_rowstride(pixbuf);
    const unsigned char* source = cairo_image_surface_get_data(surface);
    int sourceStride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        auto* in = reinterpret_cast<const uint32_t*>(source + static_cast<size_t>(y) * sourceStride);
        guchar* out = target + static_cast<size_t>(y) * targetStride;
        for (int x = 0; x < width; ++x, out += channels) {
            uint32_t p = in[x];
            uint32_t a = p >> 24;
            auto undo = [a](uint32_t c) { return static_cast<guchar>(a == 0 ? 0 : std::min<uint32_t>(255, (c * 255 + a / 2) / a)); };
            out[0] = undo((p >> 16) & 0xFF);
            out[1] = undo((p >> 8) & 0xFF);
            out[2] = undo(p & 0xFF);
            if (withAlpha)
                out[3] = static_cast<guchar>(a);
        }
    }
    return pixbuf;
}

std::string encode(const UIImage* image, const char* type, char** keys, char** values)
{
    if (!image || !image->cairoSurface())
        return {};
    GdkPixbuf* pixbuf = pixbufFromSurface(image->cairoSurface(), std::strcmp(type, "png") == 0);
    if (!pixbuf)
        return {};
    gchar* buffer = nullptr;
    gsize size = 0;
    GError* error = nullptr;
    bool saved = gdk_pixbuf_save_to_bufferv(pixbuf, &buffer, &size, type, keys, values, &error);
    g_object_unref(pixbuf);
    if (error)
        g_error_free(error);
    if (!saved)
        return {};
    std::string bytes(buffer, size);
    g_free(buffer);
    return bytes;
}

// "name@2x.png" is a picture for a screen of two pixels per point, as UIKit reads it.
double scaleFromPath(std::string_view path)
{
    auto slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    name = name.substr(0, name.rfind('.'));
    if (name.ends_with("@2x"))
        return 2;
    if (name.ends_with("@3x"))
        return 3;
    return 1;
}

}

UIImage::UIImage(_cairo_surface* surface, double scale)
    : m_surface(surface)
    , m_scale(scale > 0 ? scale : 1)
{
}

UIImage::~UIImage()
{
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

std::shared_ptr<UIImage> UIImage::imageWithContentsOfFile(std::string_view devicePath)
{
    auto bytes = FileSystem::readFile(devicePath, ReadLimits::pictureFileBytes);
    if (!bytes)
        return nullptr;
    return imageWithData(*bytes, scaleFromPath(devicePath));
}

std::shared_ptr<UIImage> UIImage::imageWithData(std::string_view bytes, double scale)
{
    if (bytes.empty())
        return nullptr;
    const char* type = loaderType(bytes);
    if (!type)
        return nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(type, nullptr);
    if (!loader)
        return nullptr;
    bool tooLarge = false;
    g_signal_connect(loader, "size-prepared", G_CALLBACK(refuseTooLarge), &tooLarge);
    GError* error = nullptr;
    bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), &error);
    if (error) {
        g_error_free(error);
        error = nullptr;
    }
    // Close even after a failed write: the loader complains when it is dropped unclosed.
    bool closed = gdk_pixbuf_loader_close(loader, &error);
    if (error)
        g_error_free(error);
    std::shared_ptr<UIImage> image;
    GdkPixbuf* pixbuf = ok && closed && !tooLarge ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (pixbuf) {
        // A photo's camera orientation is part of the picture, as UIKit shows it.
        GdkPixbuf* oriented = gdk_pixbuf_apply_embedded_orientation(pixbuf);
        if (oriented) {
            image = imageFromPixbuf(oriented, scale);
            g_object_unref(oriented);
        }
    }
    g_object_unref(loader);
    return image;
}

std::shared_ptr<UIImage> UIImage::imageWithColor(UIColor color, CGSize size, double scale)
{
    if (scale <= 0)
        scale = 1;
    int width = static_cast<int>(std::ceil(size.width * scale));
    int height = static_cast<int>(std::ceil(size.height * scale));
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide)
        return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    return imageWithCairoSurface(surface, scale);
}

std::shared_ptr<UIImage> UIImage::imageWithCairoSurface(_cairo_surface* surface, double scale)
{
    if (!surface)
        return nullptr;
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE
        || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return std::make_shared<UIImage>(surface, scale);
}

int UIImage::pixelWidth() const { return m_surface ? cairo_image_surface_get_width(m_surface) : 0; }

int UIImage::pixelHeight() const { return m_surface ? cairo_image_surface_get_height(m_surface) : 0; }

CGSize UIImage::size() const { return { pixelWidth() / m_scale, pixelHeight() / m_scale }; }

UIColor UIImage::pixelColorAt(int x, int y) const
{
    if (!m_surface || x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight())
        return UIColor::clearColor();
    cairo_surface_flush(m_surface);
    const unsigned char* data = cairo_image_surface_get_data(m_surface);
    uint32_t p = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * cairo_image_surface_get_stride(m_surface))[x];
    double a = (p >> 24) / 255.0;
    if (a == 0)
        return UIColor::clearColor();
    auto channel = [a](uint32_t c) { return std::min(1.0, c / 255.0 / a); };
    return { channel((p >> 16) & 0xFF), channel((p >> 8) & 0xFF), channel(p & 0xFF), a };
}

std::string UIImage::pngRepresentation() const { return UIImagePNGRepresentation(this); }

std::string UIImageJPEGRepresentation(const UIImage* image, double compressionQuality)
{
    double quality = std::isnan(compressionQuality) ? 1.0 : std::clamp(compressionQuality, 0.0, 1.0);
    std::string text = std::to_string(static_cast<int>(std::lround(quality * 100)));
    char qualityKey[] = "quality";
    char* keys[] = { qualityKey, nullptr };
    char* values[] = { text.data(), nullptr };
    return encode(image, "jpeg", keys, values);
}

std::string UIImagePNGRepresentation(const UIImage* image)
{
    char* none[] = { nullptr };
    return encode(image, "png", none, none);
}

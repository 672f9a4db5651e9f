#include "platform/ui/UIImage.h"

#include "platform/foundation/FileSystem.h"
#include "platform/ui/PictureCache.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <libexif/exif-data.h>

struct UIImage::Encoded {
    std::string bytes;
    // Set only when the bytes are a settled file's: the key of its decoded sizes in the cache.
    std::optional<FileIdentity> file;
    // The picture's own size, after its camera orientation.
    int width { 0 };
    int height { 0 };
    // The camera turned the picture a quarter: the decoder sees it as height x width.
    bool quarterTurned { false };
};

namespace {

// cairo's limit on an image surface side.
constexpr int maxSide = 32767;

bool withinLimits(std::int64_t width, std::int64_t height)
{
    return width > 0 && height > 0 && width <= UIImage::maximumSide && height <= UIImage::maximumSide && width * height <= UIImage::maximumPixelCount;
}

// The GIF decoder takes memory for each frame at the size its own descriptor gives, before it
// says any size, and keeps every frame: a few dozen bytes can claim gigabytes. So the frames'
// descriptors are walked first, the way the decoder finds them, and together they must fit the
// limits one picture has.
bool gifFramesWithinLimits(std::string_view bytes)
{
    auto byteAt = [&](size_t at) { return at < bytes.size() ? static_cast<unsigned char>(bytes[at]) : 0u; };
    auto littleEndian16 = [&](size_t at) { return byteAt(at) | byteAt(at + 1) << 8; };
    auto colourTableBytes = [&](size_t flagsAt) { return byteAt(flagsAt) & 0x80 ? 3u << ((byteAt(flagsAt) & 7) + 1) : 0u; };
    // Data sub-blocks: a length byte each, until one of length 0.
    auto skipSubBlocks = [&](size_t at) {
        while (at < bytes.size() && byteAt(at) != 0)
            at += 1 + byteAt(at);
        return at + 1;
    };
    std::int64_t pixels = 0;
    size_t at = 13 + colourTableBytes(10);
    while (at < bytes.size()) {
        switch (byteAt(at)) {
        case 0x2C: {
            std::int64_t width = littleEndian16(at + 5);
            std::int64_t height = littleEndian16(at + 7);
            pixels += width * height;
            // A frame of no pixels fails in the decoder too, after it complained on stderr.
            if (!withinLimits(width, height) || pixels > UIImage::maximumPixelCount)
                return false;
            // The descriptor, its colour table, the LZW code size, then the image data.
            at = skipSubBlocks(at + 10 + colourTableBytes(at + 9) + 1);
            break;
        }
        case 0x21:
            at = skipSubBlocks(at + 2);
            break;
        case 0x3B:
            return true;
        default:
            // The decoder passes over bytes that start nothing, looking for the next block.
            ++at;
        }
    }
    return true;
}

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
        return gifFramesWithinLimits(bytes) ? "gif" : nullptr;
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

using Surface = std::shared_ptr<cairo_surface_t>;

Surface adopt(cairo_surface_t* surface) { return Surface(surface, cairo_surface_destroy); }

cairo_surface_t* surfaceFromPixbuf(GdkPixbuf* pixbuf)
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
    return surface;
}

// What the loader is asked, and what its header said. A width of 0 asks for the picture's own
// size; headerOnly stops the loader at the header.
struct LoadRequest {
    int width { 0 };
    int height { 0 };
    bool headerOnly { false };
    bool headerSeen { false };
    bool refused { false };
    int headerWidth { 0 };
    int headerHeight { 0 };
};

void onSizePrepared(GdkPixbufLoader* loader, gint width, gint height, gpointer data)
{
    auto& request = *static_cast<LoadRequest*>(data);
    request.headerSeen = true;
    request.headerWidth = width;
    request.headerHeight = height;
    request.refused = !withinLimits(width, height);
    // A size of zero makes the loader give up before it allocates anything.
    if (request.refused || request.headerOnly)
        gdk_pixbuf_loader_set_size(loader, 0, 0);
    else if (request.width > 0 && request.height > 0)
        gdk_pixbuf_loader_set_size(loader, std::min(width, request.width), std::min(height, request.height));
}

// Feeds the bytes in pieces so that a refusal at the header stops the reading too.
GdkPixbufLoader* load(std::string_view bytes, LoadRequest& request)
{
    const char* type = loaderType(bytes);
    GdkPixbufLoader* loader = type ? gdk_pixbuf_loader_new_with_type(type, nullptr) : nullptr;
    if (!loader)
        return nullptr;
    g_signal_connect(loader, "size-prepared", G_CALLBACK(onSizePrepared), &request);
    constexpr size_t piece = 16 * 1024;
    GError* error = nullptr;
    bool ok = true;
    for (size_t at = 0; ok && at < bytes.size() && !(request.headerSeen && (request.headerOnly || request.refused)); at += piece) {
        size_t length = std::min(piece, bytes.size() - at);
        ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data() + at), length, &error);
        if (error) {
            g_error_free(error);
            error = nullptr;
        }
    }
    // Close even after a failed write: the loader complains when it is dropped unclosed.
    bool closed = gdk_pixbuf_loader_close(loader, &error);
    if (error)
        g_error_free(error);
    if (!ok || !closed || request.refused || request.headerOnly) {
        g_object_unref(loader);
        return nullptr;
    }
    return loader;
}

// The pixels at width x height as the decoder makes them (0: the picture's own size), the camera
// orientation applied.
Surface decode(std::string_view bytes, int width, int height)
{
    LoadRequest request { .width = width, .height = height };
    GdkPixbufLoader* loader = load(bytes, request);
    if (!loader)
        return nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    // A loader that reported no size ahead is held to the limits afterwards.
    if (pixbuf && !withinLimits(gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf)))
        pixbuf = nullptr;
    // A photo's camera orientation is part of the picture, as UIKit shows it.
    GdkPixbuf* oriented = pixbuf ? gdk_pixbuf_apply_embedded_orientation(pixbuf) : nullptr;
    // Drops the full-size pixels of a decoder that does not scale by itself before the copy.
    g_object_unref(loader);
    if (!oriented)
        return nullptr;
    Surface surface = adopt(surfaceFromPixbuf(oriented));
    g_object_unref(oriented);
    return cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS ? surface : nullptr;
}

// The EXIF orientation of a JPEG (1 to 8; 5 to 8 turn it a quarter), read without decoding.
int jpegOrientation(std::string_view bytes)
{
    ExifData* data = exif_data_new_from_data(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned>(bytes.size()));
    if (!data)
        return 1;
    int orientation = 1;
    ExifEntry* entry = exif_data_get_entry(data, EXIF_TAG_ORIENTATION);
    if (entry && entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 && entry->size >= 2)
        orientation = exif_get_short(entry->data, exif_data_get_byte_order(data));
    exif_data_unref(data);
    return orientation;
}

// The picture of the bytes: a small one decoded at once, a larger one as its header only.
std::shared_ptr<UIImage> imageFromBytes(std::string_view bytes, double scale, std::optional<FileIdentity> file)
{
    if (bytes.empty())
        return nullptr;
    LoadRequest header { .headerOnly = true };
    if (GdkPixbufLoader* loader = load(bytes, header))
        g_object_unref(loader);
    if (header.refused)
        return nullptr;
    // A format whose loader reports no size ahead is decoded whole, as before any scaling.
    if (!header.headerSeen || std::int64_t(header.headerWidth) * header.headerHeight <= UIImage::smallPixelCount) {
        Surface surface = decode(bytes, 0, 0);
        return surface ? std::make_shared<UIImage>(std::move(surface), scale) : nullptr;
    }
    auto encoded = std::make_shared<UIImage::Encoded>();
    encoded->bytes = std::string(bytes);
    encoded->file = file;
    encoded->quarterTurned = bytes.starts_with("\xFF\xD8") && jpegOrientation(bytes) >= 5;
    encoded->width = encoded->quarterTurned ? header.headerHeight : header.headerWidth;
    encoded->height = encoded->quarterTurned ? header.headerWidth : header.headerHeight;
    return std::make_shared<UIImage>(std::move(encoded), scale);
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

UIImage::UIImage(std::shared_ptr<_cairo_surface> surface, double scale)
    : m_surface(std::move(surface))
    , m_scale(scale > 0 ? scale : 1)
{
}

UIImage::UIImage(std::shared_ptr<const Encoded> encoded, double scale)
    : m_encoded(std::move(encoded))
    , m_scale(scale > 0 ? scale : 1)
{
}

UIImage::~UIImage() = default;

std::shared_ptr<UIImage> UIImage::imageWithContentsOfFile(std::string_view devicePath)
{
    std::int64_t readStart = FileSystem::realTimeNanoseconds();
    auto identity = FileSystem::identity(devicePath);
    if (!identity)
        return nullptr;
    double scale = scaleFromPath(devicePath);
    auto& cache = PictureCache::shared();
    if (auto cached = cache.find({ *identity }); cached && cached->scale() == scale)
        return cached;
    auto contents = FileSystem::readRegularFile(devicePath, ReadLimits::pictureFileBytes);
    if (!contents)
        return nullptr;
    auto& bytes = contents.bytes;
    auto& read = contents.identity;
    // A file too new to be told apart from its next version by its identity is not shared.
    bool settled = FileSystem::isSettled(read, readStart);
    auto image = imageFromBytes(bytes, scale, settled ? std::optional(read) : std::nullopt);
    if (image && settled)
        cache.insert({ read }, image, image->m_surface ? std::size_t(image->pixelWidth()) * image->pixelHeight() * 4 : bytes.size());
    return image;
}

std::shared_ptr<UIImage> UIImage::imageWithData(std::string_view bytes, double scale)
{
    return imageFromBytes(bytes, scale, std::nullopt);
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
    return std::make_shared<UIImage>(adopt(surface), scale);
}

int UIImage::pixelWidth() const
{
    if (m_surface)
        return cairo_image_surface_get_width(m_surface.get());
    return m_encoded ? m_encoded->width : 0;
}

int UIImage::pixelHeight() const
{
    if (m_surface)
        return cairo_image_surface_get_height(m_surface.get());
    return m_encoded ? m_encoded->height : 0;
}

CGSize UIImage::size() const { return { pixelWidth() / m_scale, pixelHeight() / m_scale }; }

_cairo_surface* UIImage::cairoSurface() const
{
    if (m_surface)
        return m_surface.get();
    // Kept apart from the last size drawn: the caller holds the raw surface.
    if (!m_full)
        m_full = decodedAt(pixelWidth(), pixelHeight());
    return m_full.get();
}

std::shared_ptr<_cairo_surface> UIImage::cairoSurfaceForPixelSize(int width, int height) const
{
    if (m_surface)
        return m_surface;
    return decodedAt(std::clamp(width, 1, pixelWidth()), std::clamp(height, 1, pixelHeight()));
}

std::shared_ptr<_cairo_surface> UIImage::decodedAt(int width, int height) const
{
    if (!m_encoded || m_undecodable)
        return nullptr;
    if (m_lastDecoded && m_lastDecodedSize == std::pair(width, height))
        return m_lastDecoded;
    auto& cache = PictureCache::shared();
    std::optional<PictureCache::Key> key;
    if (m_encoded->file)
        key = PictureCache::Key { *m_encoded->file, width, height };
    std::shared_ptr<_cairo_surface> surface;
    if (auto cached = key ? cache.find(*key) : nullptr)
        surface = cached->m_surface;
    if (!surface) {
        // The decoder sees the picture before its camera orientation turns it.
        surface = m_encoded->quarterTurned ? decode(m_encoded->bytes, height, width) : decode(m_encoded->bytes, width, height);
        if (!surface) {
            // Damaged past its header: drawn as nothing, and not decoded again at every frame.
            m_undecodable = true;
            return nullptr;
        }
        if (key)
            cache.insert(*key, std::make_shared<UIImage>(surface, m_scale),
                std::size_t(cairo_image_surface_get_stride(surface.get())) * cairo_image_surface_get_height(surface.get()));
    }
    m_lastDecoded = surface;
    m_lastDecodedSize = { width, height };
    return surface;
}

UIColor UIImage::pixelColorAt(int x, int y) const
{
    cairo_surface_t* surface = cairoSurface();
    if (!surface || x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface) || y >= cairo_image_surface_get_height(surface))
        return UIColor::clearColor();
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    uint32_t p = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * cairo_image_surface_get_stride(surface))[x];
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

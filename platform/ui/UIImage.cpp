#include "platform/ui/UIImage.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/ReadLimits.h"
#include "platform/foundation/SystemLog.h"
#include "platform/ui/JPEGReader.h"
#include "platform/ui/PictureCache.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <mutex>
#include <set>
#include <tuple>

struct UIImage::Encoded {
    std::string bytes;
    // Set only when the bytes are a settled file's: the key of its decoded sizes in the cache.
    std::optional<FileIdentity> file;
    // The picture's own size, after its camera orientation.
    int width { 0 };
    int height { 0 };
    // The camera turned the picture a quarter: the decoder sees it as height x width.
    bool quarterTurned { false };
    // Set for a JPEG, which libjpeg decodes here directly, scaled in the DCT.
    std::optional<JPEGReader::Header> jpeg;
};

namespace {

// cairo's limit on an image surface side.
constexpr int maxSide = 32767;

bool withinSide(std::int64_t width, std::int64_t height)
{
    return width > 0 && height > 0 && width <= UIImage::maximumSide && height <= UIImage::maximumSide;
}

// The limits of a picture whose decoder makes all its pixels, whatever size it is shown at.
bool withinLimits(std::int64_t width, std::int64_t height)
{
    return withinSide(width, height) && width * height <= UIImage::maximumPixelCount;
}

std::string sizeRefusal(std::int64_t width, std::int64_t height)
{
    if (!withinSide(width, height))
        return "a side of " + std::to_string(std::max(width, height)) + " pixels, over " + std::to_string(UIImage::maximumSide);
    return std::to_string(width) + " x " + std::to_string(height) + " pixels, over " + std::to_string(UIImage::maximumPixelCount) + " decoded whole";
}

// The GIF decoder takes memory for each frame at the size its own descriptor gives, before it
// says any size, and keeps every frame: a few dozen bytes can claim gigabytes. So the frames'
// descriptors are walked first, the way the decoder finds them, and together they must fit the
// limits one picture has, in no more frames than ReadLimits allows.
bool gifFramesWithinLimits(std::string_view bytes, std::string& refusal)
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
    int frames = 0;
    size_t at = 13 + colourTableBytes(10);
    while (at < bytes.size()) {
        switch (byteAt(at)) {
        case 0x2C: {
            std::int64_t width = littleEndian16(at + 5);
            std::int64_t height = littleEndian16(at + 7);
            pixels += width * height;
            if (++frames > ReadLimits::gifFrames) {
                refusal = "more than " + std::to_string(ReadLimits::gifFrames) + " frames";
                return false;
            }
            // A frame of no pixels fails in the decoder too, after it complained on stderr.
            if (!withinLimits(width, height) || pixels > UIImage::maximumPixelCount) {
                refusal = "frames of more than " + std::to_string(UIImage::maximumPixelCount) + " pixels";
                return false;
            }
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

std::uint32_t bigEndian32(std::string_view bytes, size_t at)
{
    std::uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = value << 8 | (at + i < bytes.size() ? static_cast<unsigned char>(bytes[at + i]) : 0u);
    return value;
}

// Whether the bytes are an HEIF file of HEVC pictures, as phones store photos: its first box
// names the brand.
bool isHEIC(std::string_view bytes)
{
    if (bytes.size() < 16 || bytes.substr(4, 4) != "ftyp")
        return false;
    size_t end = std::min<size_t>(bytes.size(), std::max<std::uint32_t>(16, bigEndian32(bytes, 0)));
    for (size_t at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) {
        std::string_view brand = bytes.substr(at, 4);
        if (brand == "heic" || brand == "heix" || brand == "heim" || brand == "heis" || brand == "hevc" || brand == "hevx")
            return true;
    }
    return false;
}

// The largest picture size an HEIF file declares ('ispe' properties, of the whole picture and
// of its tiles), found by walking its boxes: the decoder makes every pixel before it says a
// size. Nothing when it declares none.
std::optional<std::pair<std::int64_t, std::int64_t>> heifDeclaredSize(std::string_view bytes)
{
    std::optional<std::pair<std::int64_t, std::int64_t>> largest;
    // Boxes that hold boxes, down to the item properties; 'meta' has four bytes of its own first.
    auto walk = [&](auto& self, size_t at, size_t end, int depth) -> void {
        while (depth < 8 && at + 8 <= end) {
            std::uint64_t size = bigEndian32(bytes, at);
            std::string_view type = bytes.substr(at + 4, 4);
            size_t header = 8;
            if (size == 1) {
                size = static_cast<std::uint64_t>(bigEndian32(bytes, at + 8)) << 32 | bigEndian32(bytes, at + 12);
                header = 16;
            } else if (size == 0) {
                size = end - at;
            }
            if (size < header || size > end - at)
                return;
            if (type == "meta")
                self(self, at + header + 4, at + size, depth + 1);
            else if (type == "iprp" || type == "ipco")
                self(self, at + header, at + size, depth + 1);
            else if (type == "ispe" && size >= header + 12) {
                std::int64_t w = bigEndian32(bytes, at + header + 4), h = bigEndian32(bytes, at + header + 8);
                if (!largest || w * h > largest->first * largest->second)
                    largest = std::pair(w, h);
            }
            at += size;
        }
    };
    walk(walk, 0, bytes.size(), 0);
    return largest;
}

// The loader for the picture's format, by its first bytes, or nullptr for a format that is not
// read: only the formats that photos and the system's own pictures come in, so that the
// decoders of every other format gdk-pixbuf knows (icons, cursors, X bitmaps, ...) never see
// a hostile file. A JPEG is read by JPEGReader, not by a loader. refusal says why a picture of
// a known format is refused.
const char* loaderType(std::string_view bytes, std::string& refusal)
{
    if (bytes.starts_with("\x89PNG\r\n\x1a\n"))
        return "png";
    if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a"))
        return gifFramesWithinLimits(bytes, refusal) ? "gif" : nullptr;
    if (isHEIC(bytes)) {
        auto size = heifDeclaredSize(bytes);
        if (size && !withinLimits(size->first, size->second))
            refusal = sizeRefusal(size->first, size->second);
        return size && refusal.empty() ? "heif/avif" : nullptr;
    }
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
    // Why a picture of a known format was refused; empty for bytes that are no picture.
    std::string refusal;
};

void onSizePrepared(GdkPixbufLoader* loader, gint width, gint height, gpointer data)
{
    auto& request = *static_cast<LoadRequest*>(data);
    request.headerSeen = true;
    request.headerWidth = width;
    request.headerHeight = height;
    request.refused = !withinLimits(width, height);
    if (request.refused)
        request.refusal = sizeRefusal(width, height);
    // A size of zero makes the loader give up before it allocates anything.
    if (request.refused || request.headerOnly)
        gdk_pixbuf_loader_set_size(loader, 0, 0);
    else if (request.width > 0 && request.height > 0)
        gdk_pixbuf_loader_set_size(loader, std::min(width, request.width), std::min(height, request.height));
}

// Feeds the bytes in pieces so that a refusal at the header stops the reading too.
GdkPixbufLoader* load(std::string_view bytes, LoadRequest& request)
{
    const char* type = loaderType(bytes, request.refusal);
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
    LoadRequest request { .width = width, .height = height, .refusal = {} };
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

// The pixels of encoded bytes at width x height, a size after the camera orientation.
Surface decodeEncoded(const UIImage::Encoded& encoded, int width, int height)
{
    if (encoded.jpeg)
        return JPEGReader::decode(encoded.bytes, *encoded.jpeg, width, height);
    // The decoder sees the picture before its camera orientation turns it.
    return encoded.quarterTurned ? decode(encoded.bytes, height, width) : decode(encoded.bytes, width, height);
}

// A JPEG: its markers walked, and decoded only when drawn unless it is small.
std::shared_ptr<UIImage> imageFromJPEG(std::string_view bytes, double scale, std::optional<FileIdentity> file, std::string& refusal)
{
    auto jpeg = JPEGReader::inspect(bytes, refusal);
    if (!jpeg)
        return nullptr;
    if (!withinSide(jpeg->width, jpeg->height)) {
        refusal = sizeRefusal(jpeg->width, jpeg->height);
        return nullptr;
    }
    auto encoded = std::make_shared<UIImage::Encoded>();
    encoded->bytes = std::string(bytes);
    encoded->file = file;
    encoded->quarterTurned = jpeg->orientation >= 5;
    encoded->width = encoded->quarterTurned ? jpeg->height : jpeg->width;
    encoded->height = encoded->quarterTurned ? jpeg->width : jpeg->height;
    encoded->jpeg = *jpeg;
    if (std::int64_t(jpeg->width) * jpeg->height <= UIImage::smallPixelCount) {
        Surface surface = decodeEncoded(*encoded, encoded->width, encoded->height);
        return surface ? std::make_shared<UIImage>(std::move(surface), scale) : nullptr;
    }
    return std::make_shared<UIImage>(std::move(encoded), scale);
}

// The picture of the bytes: a small one decoded at once, a larger one as its header only.
// refusal says why a picture over a limit was refused.
std::shared_ptr<UIImage> imageFromBytes(std::string_view bytes, double scale, std::optional<FileIdentity> file, std::string& refusal)
{
    if (bytes.empty())
        return nullptr;
    if (bytes.starts_with("\xFF\xD8\xFF"))
        return imageFromJPEG(bytes, scale, file, refusal);
    LoadRequest header { .headerOnly = true, .refusal = {} };
    if (GdkPixbufLoader* loader = load(bytes, header))
        g_object_unref(loader);
    refusal = header.refusal;
    if (header.refused || !refusal.empty())
        return nullptr;
    // A format whose loader reports no size ahead is decoded whole, as before any scaling.
    if (!header.headerSeen || std::int64_t(header.headerWidth) * header.headerHeight <= UIImage::smallPixelCount) {
        Surface surface = decode(bytes, 0, 0);
        return surface ? std::make_shared<UIImage>(std::move(surface), scale) : nullptr;
    }
    auto encoded = std::make_shared<UIImage::Encoded>();
    encoded->bytes = std::string(bytes);
    encoded->file = file;
    encoded->width = header.headerWidth;
    encoded->height = header.headerHeight;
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

// A picture refused by a limit is logged once for each version of its file, as a reader of
// the home screen meets it at every lock screen it builds.
void logRefusal(std::string_view devicePath, const FileIdentity& file, const std::string& refusal)
{
    static std::mutex mutex;
    static std::set<std::tuple<std::uint64_t, std::uint64_t, std::int64_t, std::int64_t, std::int64_t>> logged;
    {
        std::lock_guard lock(mutex);
        if (logged.size() > 1000)
            logged.clear();
        if (!logged.emplace(std::uint64_t(file.device), std::uint64_t(file.inode), std::int64_t(file.size), file.mtimeNanoseconds, file.ctimeNanoseconds).second)
            return;
    }
    NSLog("refused picture " + std::string(devicePath) + ": " + refusal);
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
    std::string refusal;
    auto image = imageFromBytes(bytes, scale, settled ? std::optional(read) : std::nullopt, refusal);
    if (!refusal.empty())
        logRefusal(devicePath, read, refusal);
    if (image && settled)
        cache.insert({ read }, image, image->m_surface ? std::size_t(image->pixelWidth()) * image->pixelHeight() * 4 : bytes.size());
    return image;
}

std::shared_ptr<UIImage> UIImage::thumbnailWithContentsOfFile(std::string_view devicePath, int width, int height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    std::int64_t readStart = FileSystem::realTimeNanoseconds();
    auto identity = FileSystem::identity(devicePath);
    if (!identity)
        return nullptr;
    // Negative sizes: a box to cover, apart from the exact sizes a picture is drawn at.
    auto& cache = PictureCache::shared();
    if (auto cached = cache.find({ *identity, -width, -height }))
        return cached;
    auto contents = FileSystem::readRegularFile(devicePath, ReadLimits::pictureFileBytes);
    if (!contents)
        return nullptr;
    std::string refusal;
    // Not shared: the file's bytes leave with this picture once the thumbnail is made.
    auto image = imageFromBytes(contents.bytes, 1, std::nullopt, refusal);
    if (!refusal.empty())
        logRefusal(devicePath, contents.identity, refusal);
    if (!image)
        return nullptr;
    auto [thumbnailWidth, thumbnailHeight] = UIImagePixelSizeCovering(image->pixelWidth(), image->pixelHeight(), width, height);
    auto thumbnail = image->imageScaledToPixelSize(thumbnailWidth, thumbnailHeight);
    if (thumbnail && FileSystem::isSettled(contents.identity, readStart))
        cache.insert({ contents.identity, -width, -height }, thumbnail, std::size_t(thumbnail->pixelWidth()) * thumbnail->pixelHeight() * 4);
    return thumbnail;
}

std::shared_ptr<UIImage> UIImage::imageWithData(std::string_view bytes, double scale)
{
    std::string refusal;
    return imageFromBytes(bytes, scale, std::nullopt, refusal);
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
    // A JPEG larger than that is only ever decoded smaller.
    if (std::int64_t(pixelWidth()) * pixelHeight() > maximumPixelCount)
        return nullptr;
    // Kept apart from the last size drawn: the caller holds the raw surface.
    if (!m_full)
        m_full = decodedAt(pixelWidth(), pixelHeight());
    return m_full.get();
}

std::shared_ptr<_cairo_surface> UIImage::cairoSurfaceForPixelSize(int width, int height) const
{
    if (m_surface)
        return m_surface;
    width = std::clamp(width, 1, pixelWidth());
    height = std::clamp(height, 1, pixelHeight());
    // Drawn larger than a picture may be decoded: the drawing stretches what fits.
    if (double over = static_cast<double>(width) * height / maximumPixelCount; over > 1) {
        width = std::max(1, static_cast<int>(width / std::sqrt(over)));
        height = std::max(1, static_cast<int>(height / std::sqrt(over)));
    }
    return decodedAt(width, height);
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
        surface = decodeEncoded(*m_encoded, width, height);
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

std::shared_ptr<UIImage> UIImage::imageScaledToPixelSize(int width, int height) const
{
    if (width <= 0 || height <= 0 || static_cast<std::int64_t>(width) * height > maximumPixelCount)
        return nullptr;
    auto pixels = cairoSurfaceForPixelSize(width, height);
    if (!pixels)
        return nullptr;
    if (cairo_image_surface_get_width(pixels.get()) == width && cairo_image_surface_get_height(pixels.get()) == height)
        return std::make_shared<UIImage>(std::move(pixels), m_scale);
    // A picture already decoded (or smaller than asked) is scaled here.
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(target);
    cairo_scale(cr, static_cast<double>(width) / cairo_image_surface_get_width(pixels.get()),
        static_cast<double>(height) / cairo_image_surface_get_height(pixels.get()));
    cairo_set_source_surface(cr, pixels.get(), 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    return imageWithCairoSurface(target, m_scale);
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

std::pair<int, int> UIImagePixelSizeCovering(int width, int height, int boxWidth, int boxHeight)
{
    if (width <= 0 || height <= 0 || boxWidth <= 0 || boxHeight <= 0)
        return { width, height };
    double factor = std::max(static_cast<double>(boxWidth) / width, static_cast<double>(boxHeight) / height);
    if (factor >= 1)
        return { width, height };
    // The side that decides meets the box exactly; the other is rounded up, so never short.
    int coveringWidth = std::max(boxWidth, static_cast<int>(std::ceil(width * factor - 1e-6)));
    int coveringHeight = std::max(boxHeight, static_cast<int>(std::ceil(height * factor - 1e-6)));
    return { std::min(coveringWidth, width), std::min(coveringHeight, height) };
}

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

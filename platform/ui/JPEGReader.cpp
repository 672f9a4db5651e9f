#include "platform/ui/JPEGReader.h"

#include "platform/foundation/ReadLimits.h"

#include <algorithm>
#include <cairo.h>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <libexif/exif-data.h>
#include <utility>
#include <vector>

namespace JPEGReader {

namespace {

unsigned byteAt(std::string_view bytes, size_t at) { return at < bytes.size() ? static_cast<unsigned char>(bytes[at]) : 0u; }
unsigned bigEndian16(std::string_view bytes, size_t at) { return byteAt(bytes, at) << 8 | byteAt(bytes, at + 1); }

bool isFrameMarker(unsigned code) { return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC; }

// The position of the next marker's code byte at or after at, passing over stray bytes and fill
// bytes the way libjpeg's marker reader does; bytes.size() when there is none.
size_t nextMarker(std::string_view bytes, size_t at)
{
    while (at < bytes.size()) {
        const void* found = std::memchr(bytes.data() + at, 0xFF, bytes.size() - at);
        if (!found)
            return bytes.size();
        at = static_cast<size_t>(static_cast<const char*>(found) - bytes.data());
        while (at < bytes.size() && byteAt(bytes, at) == 0xFF)
            ++at;
        if (at < bytes.size() && byteAt(bytes, at) != 0)
            return at;
    }
    return bytes.size();
}

// Past a scan's entropy-coded data: up to the first marker that is not a restart marker.
size_t endOfScan(std::string_view bytes, size_t at)
{
    for (;;) {
        at = nextMarker(bytes, at);
        if (at >= bytes.size() || byteAt(bytes, at) < 0xD0 || byteAt(bytes, at) > 0xD7)
            return at;
        ++at;
    }
}

int exifOrientation(std::string_view bytes)
{
    ExifData* data = exif_data_new_from_data(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned>(bytes.size()));
    if (!data)
        return 1;
    int orientation = 1;
    ExifEntry* entry = exif_data_get_entry(data, EXIF_TAG_ORIENTATION);
    if (entry && entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 && entry->size >= 2)
        orientation = exif_get_short(entry->data, exif_data_get_byte_order(data));
    exif_data_unref(data);
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back.
struct Reader {
    jpeg_decompress_struct info {};
    jpeg_error_mgr errors {};
    jpeg_progress_mgr progress {};
    std::jmp_buf jump {};
    cairo_surface_t* surface { nullptr };
    // One decoded row, the result column of each of its pixels, how many source columns each
    // result column takes, and the sums of the result row being made.
    std::vector<unsigned char> row;
    std::vector<int> column;
    std::vector<int> columnCount;
    std::vector<std::uint32_t> sums;
};

void onError(j_common_ptr common)
{
    std::longjmp(static_cast<Reader*>(common->client_data)->jump, 1);
}

void onMessage(j_common_ptr) { }

// A second guard beside the walk of the markers: the decoder itself stops past the scan limit.
void onProgress(j_common_ptr common)
{
    auto* info = reinterpret_cast<j_decompress_ptr>(common);
    if (info->input_scan_number > ReadLimits::jpegScans)
        onError(common);
}

// Where pixel (x, y) of a picture of width x height lands once turned and flipped as its
// camera orientation says (EXIF 1 to 8; 5 to 8 turn it a quarter).
std::pair<int, int> orientedPosition(int x, int y, int width, int height, int orientation)
{
    switch (orientation) {
    case 2: return { width - 1 - x, y };
    case 3: return { width - 1 - x, height - 1 - y };
    case 4: return { x, height - 1 - y };
    case 5: return { y, x };
    case 6: return { height - 1 - y, x };
    case 7: return { height - 1 - y, width - 1 - x };
    case 8: return { y, width - 1 - x };
    default: return { x, y };
    }
}

// The pixels at width x height (a size before the orientation), turned as orientation says.
// libjpeg decodes at the least eighth of the picture's size that covers the size asked, and each
// row is averaged into the rows of the result as it comes: the only image in memory is the
// result.
cairo_surface_t* decodeScaled(std::string_view bytes, int width, int height, int orientation)
{
    auto reader = std::make_unique<Reader>();
    Reader& r = *reader;
    r.info.err = jpeg_std_error(&r.errors);
    r.info.client_data = &r;
    r.errors.error_exit = onError;
    r.errors.output_message = onMessage;
    if (setjmp(r.jump)) {
        jpeg_destroy_decompress(&r.info);
        if (r.surface)
            cairo_surface_destroy(r.surface);
        return nullptr;
    }
    jpeg_create_decompress(&r.info);
    // The coefficients of a multi-scan file live in the decoder's one large buffer; past this it
    // fails rather than grow (it has no backing store).
    r.info.mem->max_memory_to_use = ReadLimits::jpegCoefficientBytes + (8 << 20);
    r.progress.progress_monitor = onProgress;
    r.info.progress = &r.progress;
    jpeg_mem_src(&r.info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&r.info, TRUE);
    long fullWidth = r.info.image_width, fullHeight = r.info.image_height;
    int eighths = 1;
    while (eighths < 8 && ((fullWidth * eighths + 7) / 8 < width || (fullHeight * eighths + 7) / 8 < height))
        ++eighths;
    r.info.scale_num = static_cast<unsigned>(eighths);
    r.info.scale_denom = 8;
    // Shown smaller than libjpeg makes it, the picture is averaged down anyway: the plain
    // chroma upsampling and the fast DCT lose nothing that shows.
    if ((fullWidth * eighths + 7) / 8 > width || (fullHeight * eighths + 7) / 8 > height) {
        r.info.do_fancy_upsampling = FALSE;
        r.info.dct_method = JDCT_IFAST;
    }
    bool cmyk = r.info.jpeg_color_space == JCS_CMYK || r.info.jpeg_color_space == JCS_YCCK;
    // cairo's ARGB32 is a native 32-bit word: B, G, R, A in memory on this little-endian machine.
    r.info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(&r.info);
    int outWidth = static_cast<int>(r.info.output_width), outHeight = static_cast<int>(r.info.output_height);
    width = std::clamp(width, 1, outWidth);
    height = std::clamp(height, 1, outHeight);
    bool quarter = orientation >= 5;
    r.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, quarter ? height : width, quarter ? width : height);
    if (cairo_surface_status(r.surface) != CAIRO_STATUS_SUCCESS)
        onError(reinterpret_cast<j_common_ptr>(&r.info));
    cairo_surface_flush(r.surface);
    unsigned char* pixels = cairo_image_surface_get_data(r.surface);
    int stride = cairo_image_surface_get_stride(r.surface);
    // Each source column adds to one column of the result, each source row to one row.
    r.column.resize(static_cast<size_t>(outWidth));
    r.columnCount.assign(static_cast<size_t>(width), 0);
    for (int x = 0; x < outWidth; ++x) {
        r.column[x] = static_cast<int>(static_cast<std::int64_t>(x) * width / outWidth);
        ++r.columnCount[r.column[x]];
    }
    r.row.resize(static_cast<size_t>(outWidth) * 4);
    r.sums.assign(static_cast<size_t>(width) * 3, 0);
    int rowsAdded = 0, target = 0;
    auto flush = [&] {
        for (int x = 0; x < width && rowsAdded > 0; ++x) {
            auto [ox, oy] = orientedPosition(x, target, width, height, orientation);
            unsigned char* out = pixels + static_cast<size_t>(oy) * stride + 4 * static_cast<size_t>(ox);
            std::uint32_t count = static_cast<std::uint32_t>(r.columnCount[x]) * static_cast<std::uint32_t>(rowsAdded);
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<unsigned char>((r.sums[3 * x + c] + count / 2) / count);
            out[3] = 255;
        }
        std::fill(r.sums.begin(), r.sums.end(), 0);
        rowsAdded = 0;
    };
    while (r.info.output_scanline < r.info.output_height) {
        int y = static_cast<int>(r.info.output_scanline);
        JSAMPROW line = r.row.data();
        jpeg_read_scanlines(&r.info, &line, 1);
        int rowTarget = static_cast<int>(static_cast<std::int64_t>(y) * height / outHeight);
        if (rowTarget != target) {
            flush();
            target = rowTarget;
        }
        for (int x = 0; x < outWidth; ++x) {
            const unsigned char* in = r.row.data() + 4 * static_cast<size_t>(x);
            std::uint32_t* sum = r.sums.data() + 3 * static_cast<size_t>(r.column[x]);
            if (cmyk) {
                // Adobe's CMYK JPEGs store the inks inverted: each value is how much light is left.
                sum[0] += in[2] * in[3] / 255u;
                sum[1] += in[1] * in[3] / 255u;
                sum[2] += in[0] * in[3] / 255u;
            } else {
                sum[0] += in[0];
                sum[1] += in[1];
                sum[2] += in[2];
            }
        }
        ++rowsAdded;
    }
    flush();
    jpeg_finish_decompress(&r.info);
    jpeg_destroy_decompress(&r.info);
    cairo_surface_mark_dirty(r.surface);
    return r.surface;
}

}

std::optional<Header> inspect(std::string_view bytes, std::string& refusal)
{
    refusal.clear();
    if (!bytes.starts_with("\xFF\xD8"))
        return std::nullopt;
    Header header;
    bool frameSeen = false, progressive = false;
    int components = 0, firstScanComponents = 0;
    unsigned sampling[4][2] {};
    unsigned ids[4] {};
    // Per scan: which components it holds (a bit each) and how many coefficients of a block.
    struct Scan {
        unsigned components { 0 };
        int band { 0 };
    };
    std::vector<Scan> scans;
    for (size_t at = nextMarker(bytes, 2); at < bytes.size();) {
        unsigned code = byteAt(bytes, at);
        size_t segment = at + 1;
        if (code == 0xD9)
            break;
        if (code == 0xD8 || (code >= 0xD0 && code <= 0xD7) || code == 0x01) {
            // A second start of image is an error to libjpeg; restarts outside a scan are noise.
            if (code == 0xD8)
                return std::nullopt;
            at = nextMarker(bytes, segment);
            continue;
        }
        size_t length = bigEndian16(bytes, segment);
        if (length < 2)
            return std::nullopt;
        if (isFrameMarker(code)) {
            if (frameSeen)
                return std::nullopt;
            frameSeen = true;
            progressive = code == 0xC2 || code == 0xC6 || code == 0xCA || code == 0xCE;
            header.height = static_cast<int>(bigEndian16(bytes, segment + 3));
            header.width = static_cast<int>(bigEndian16(bytes, segment + 5));
            components = static_cast<int>(byteAt(bytes, segment + 7));
            if (components < 1 || components > 4 || header.width == 0 || header.height == 0)
                return std::nullopt;
            for (int c = 0; c < components; ++c) {
                ids[c] = byteAt(bytes, segment + 8 + 3 * c);
                unsigned factors = byteAt(bytes, segment + 9 + 3 * c);
                sampling[c][0] = factors >> 4;
                sampling[c][1] = factors & 15;
                if (sampling[c][0] < 1 || sampling[c][0] > 4 || sampling[c][1] < 1 || sampling[c][1] > 4)
                    return std::nullopt;
            }
        }
        if (code == 0xDA) {
            if (!frameSeen)
                return std::nullopt;
            if (++header.scans > ReadLimits::jpegScans) {
                refusal = "more than " + std::to_string(ReadLimits::jpegScans) + " scans";
                return std::nullopt;
            }
            int inScan = static_cast<int>(byteAt(bytes, segment + 2));
            if (header.scans == 1)
                firstScanComponents = inScan;
            Scan scan;
            for (int i = 0; i < inScan && i < 4; ++i)
                for (int c = 0; c < components; ++c)
                    if (ids[c] == byteAt(bytes, segment + 3 + 2 * i))
                        scan.components |= 1u << c;
            size_t spectral = segment + 3 + 2 * static_cast<size_t>(inScan);
            int start = static_cast<int>(byteAt(bytes, spectral)), end = static_cast<int>(byteAt(bytes, spectral + 1));
            scan.band = progressive ? std::clamp(end - start + 1, 1, 64) : 64;
            scans.push_back(scan);
            at = endOfScan(bytes, segment + length);
            continue;
        }
        at = nextMarker(bytes, segment + length);
    }
    if (!frameSeen || header.scans == 0)
        return std::nullopt;
    // The blocks of each component, at the sizes libjpeg rounds them up to.
    std::int64_t blocks[4] {}, allBlocks = 0;
    unsigned maxH = 1, maxV = 1;
    for (int c = 0; c < components; ++c) {
        maxH = std::max(maxH, sampling[c][0]);
        maxV = std::max(maxV, sampling[c][1]);
    }
    for (int c = 0; c < components; ++c) {
        std::int64_t across = (static_cast<std::int64_t>(header.width) * sampling[c][0] + 8 * maxH - 1) / (8 * maxH);
        std::int64_t down = (static_cast<std::int64_t>(header.height) * sampling[c][1] + 8 * maxV - 1) / (8 * maxV);
        blocks[c] = (across + sampling[c][0] - 1) / sampling[c][0] * sampling[c][0] * ((down + sampling[c][1] - 1) / sampling[c][1] * sampling[c][1]);
        allBlocks += blocks[c];
    }
    // What the scans cost the decoder: a visit of every block of their components, and of the
    // coefficients of their band in each (an empty refinement scan still looks at all of them).
    std::int64_t work = 0;
    for (auto& scan : scans)
        for (int c = 0; c < components; ++c)
            if (scan.components & 1u << c)
                work += blocks[c] * (scan.band + ReadLimits::jpegBlockVisitCost);
    if (work > ReadLimits::jpegDecodingWork * 64 * allBlocks) {
        refusal = "scans that decode it more than " + std::to_string(ReadLimits::jpegDecodingWork) + " times over";
        return std::nullopt;
    }
    // One scan of all components is decoded as it is read; anything else keeps every
    // coefficient.
    if (progressive || header.scans > 1 || firstScanComponents < components) {
        header.coefficientBytes = allBlocks * 64 * 2;
        if (header.coefficientBytes > ReadLimits::jpegCoefficientBytes) {
            refusal = "a progressive JPEG of more than " + std::to_string(ReadLimits::jpegCoefficientBytes >> 20) + " MiB of coefficients";
            return std::nullopt;
        }
    }
    header.orientation = exifOrientation(bytes);
    return header;
}

std::shared_ptr<_cairo_surface> decode(std::string_view bytes, const Header& header, int width, int height)
{
    bool quarter = header.orientation >= 5;
    cairo_surface_t* surface = decodeScaled(bytes, quarter ? height : width, quarter ? width : height, header.orientation);
    return surface ? std::shared_ptr<_cairo_surface>(surface, cairo_surface_destroy) : nullptr;
}

}

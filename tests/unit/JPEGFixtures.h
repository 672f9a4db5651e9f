#pragma once

// JPEG files made by libjpeg as encoders write them, and the hostile ones made from them, for
// the tests and the benchmarks of pictures.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>
// libjpeg needs FILE and size_t declared first.
#include <jpeglib.h>

namespace JPEGFixtures {

struct JPEGOptions {
    bool progressive { false };
    int orientation { 0 };
    int quality { 90 };
};

// A JPEG written by libjpeg as an encoder writes it; colourAt gives each pixel as 0xRRGGBB.
inline std::string makeJPEG(int width, int height, std::function<unsigned(int, int)> colourAt, JPEGOptions options = {})
{
    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, options.quality, TRUE);
    if (options.progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    if (options.orientation) {
        const unsigned char exif[] = { 'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0,
            static_cast<unsigned char>(options.orientation), 0, 0, 0, 0, 0, 0 };
        jpeg_write_marker(&info, JPEG_APP0 + 1, exif, sizeof exif);
    }
    std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < width; ++x) {
            unsigned rgb = colourAt(x, static_cast<int>(info.next_scanline));
            row[3 * x] = static_cast<unsigned char>(rgb >> 16);
            row[3 * x + 1] = static_cast<unsigned char>(rgb >> 8);
            row[3 * x + 2] = static_cast<unsigned char>(rgb);
        }
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

inline int scanCount(const std::string& jpeg)
{
    int scans = 0;
    for (size_t at = jpeg.find("\xFF\xDA"); at != std::string::npos; at = jpeg.find("\xFF\xDA", at + 2))
        ++scans;
    return scans;
}

// The file with its last scan repeated until it has that many: the bytes of a scan bomb.
inline std::string withScans(const std::string& jpeg, int scans)
{
    size_t last = jpeg.rfind("\xFF\xDA"), end = jpeg.rfind("\xFF\xD9");
    std::string scan = jpeg.substr(last, end - last), bytes = jpeg.substr(0, end);
    for (int n = scanCount(jpeg); n < scans; ++n)
        bytes += scan;
    return bytes + "\xFF\xD9";
}

// The file whose frame header claims another size.
inline std::string claiming(std::string jpeg, int width, int height)
{
    for (unsigned char marker : { 0xC0, 0xC2 }) {
        size_t frame = jpeg.find(std::string("\xFF") + static_cast<char>(marker));
        if (frame == std::string::npos)
            continue;
        jpeg[frame + 5] = static_cast<char>(height >> 8);
        jpeg[frame + 6] = static_cast<char>(height);
        jpeg[frame + 7] = static_cast<char>(width >> 8);
        jpeg[frame + 8] = static_cast<char>(width);
    }
    return jpeg;
}

// A photo as a phone's camera writes it: baseline, 4:2:0, quality 92, a smooth scene with a
// little sensor noise, so that it compresses as a photo does (a few bits a pixel).
inline std::string phonePhoto(int width, int height, JPEGOptions options = { .quality = 92 })
{
    std::uint32_t noise = 2463534242u;
    return makeJPEG(width, height, [&](int x, int y) {
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        int grain = static_cast<int>(noise & 7) - 3;
        auto channel = [grain](double value) { return static_cast<unsigned>(std::clamp(static_cast<int>(value * 255) + grain, 0, 255)); };
        double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
        double sun = std::exp(-((u - 0.7) * (u - 0.7) + (v - 0.3) * (v - 0.3)) * 40);
        bool sky = v < 0.62 + 0.06 * std::sin(u * 9);
        double grass = 0.5 + 0.5 * std::sin(u * 400 + v * 150);
        return sky ? channel(0.35 + 0.4 * v + 0.6 * sun) << 16 | channel(0.55 + 0.3 * v + 0.5 * sun) << 8 | channel(0.9 - 0.2 * v + 0.2 * sun)
                   : channel(0.2 + 0.1 * grass) << 16 | channel(0.45 + 0.15 * grass) << 8 | channel(0.15);
    }, options);
}

}

/*
 * Wraps one cairo image surface and its drawing context for the picture generators. Callers draw
 * through cr() and then call savePng or saveJpeg. Each save flushes the surface and creates the
 * target's parent folders first. JPEG output goes through a GdkPixbuf built from the surface's
 * colour channels.
 */
#pragma once

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

// One picture being drawn: a surface and its context, written out once at the end.
class Canvas {
public:
    Canvas(int width, int height, bool opaque)
        : m_surface(cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, width, height))
        , m_cr(cairo_create(m_surface))
    {
    }
    ~Canvas()
    {
        // The context holds a reference to the surface, so it is released first.
        cairo_destroy(m_cr);
        cairo_surface_destroy(m_surface);
    }
    // A copy would destroy the same context and surface twice.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return m_cr; }
    int width() const { return cairo_image_surface_get_width(m_surface); }
    int height() const { return cairo_image_surface_get_height(m_surface); }

    bool savePng(const std::filesystem::path& path) const
    {
        cairo_surface_flush(m_surface);
        // This form of create_directories throws std::filesystem::filesystem_error on failure
        // rather than returning false.
        std::filesystem::create_directories(path.parent_path());
        return cairo_surface_write_to_png(m_surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    }

    bool saveJpeg(const std::filesystem::path& path, int quality) const
    {
        cairo_surface_flush(m_surface);
        std::filesystem::create_directories(path.parent_path());
        GdkPixbuf* pixbuf = toPixbuf();
        if (!pixbuf)
            return false;
        std::string q = std::to_string(quality);
        GError* error = nullptr;
        // gdk_pixbuf_save takes the quality as a string option, and its option list ends with
        // nullptr.
        bool ok = gdk_pixbuf_save(pixbuf, path.c_str(), "jpeg", &error, "quality", q.c_str(), nullptr);
        if (error) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), error->message);
            g_error_free(error);
        }
        g_object_unref(pixbuf);
        return ok;
    }

private:
    // JPEG pictures are drawn opaque, so only the colour channels are carried over.
    GdkPixbuf* toPixbuf() const
    {
        int w = width(), h = height();
        GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h);
        if (!pixbuf)
            return nullptr;
        const unsigned char* src = cairo_image_surface_get_data(m_surface);
        int srcStride = cairo_image_surface_get_stride(m_surface);
        unsigned char* dst = gdk_pixbuf_get_pixels(pixbuf);
        int dstStride = gdk_pixbuf_get_rowstride(pixbuf);
        for (int y = 0; y < h; ++y) {
            // Each cairo pixel is one native-endian 32-bit word with red in bits 16 to 23, so the
            // shifts read the channels correctly on any byte order. Example: 0x00FF8040 gives R
            // 0xFF, G 0x80 and B 0x40.
            auto row = reinterpret_cast<const uint32_t*>(src + y * srcStride);
            for (int x = 0; x < w; ++x) {
                // The pixbuf packs 3 bytes a pixel but pads each row to its own rowstride, which
                // can differ from cairo's stride.
                unsigned char* px = dst + y * dstStride + x * 3;
                px[0] = (row[x] >> 16) & 0xff;
                px[1] = (row[x] >> 8) & 0xff;
                px[2] = row[x] & 0xff;
            }
        }
        return pixbuf;
    }

    cairo_surface_t* m_surface;
    cairo_t* m_cr;
};

#include "platform/render/SharedFrame.h"

#include <algorithm>
#include <cairo.h>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

std::unique_ptr<SharedFrame> SharedFrame::attach(const std::string& hostPath, int width, int height, std::string& why)
{
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) {
        why = "no frame of " + std::to_string(width) + "x" + std::to_string(height) + " pixels";
        return nullptr;
    }
    int fd = ::open(hostPath.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        why = "cannot open " + hostPath;
        return nullptr;
    }
    struct stat info { };
    size_t needed = bytesNeeded(width, height);
    // Only a plain file will do: a FIFO or a device would block or never end.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<size_t>(info.st_size) < needed) {
        ::close(fd);
        why = hostPath + " is not a frame file of " + std::to_string(needed) + " bytes";
        return nullptr;
    }
    void* memory = ::mmap(nullptr, needed, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (memory == MAP_FAILED) {
        why = "cannot map " + hostPath;
        return nullptr;
    }
    return std::unique_ptr<SharedFrame>(new SharedFrame(memory, needed, width, height));
}

SharedFrame::SharedFrame(void* memory, size_t length, int width, int height)
    : m_memory(static_cast<unsigned char*>(memory))
    , m_length(length)
    , m_width(width)
    , m_height(height)
{
}

SharedFrame::~SharedFrame() { ::munmap(m_memory, m_length); }

int SharedFrame::present(const UIImage& image)
{
    if (image.pixelWidth() != m_width || image.pixelHeight() != m_height)
        return -1;
    return present(image.cairoSurface(), { { 0, 0, m_width, m_height } });
}

int SharedFrame::present(cairo_surface_t* picture, const std::vector<Renderer::PixelRect>& parts)
{
    if (!picture || cairo_surface_get_type(picture) != CAIRO_SURFACE_TYPE_IMAGE || cairo_image_surface_get_format(picture) != CAIRO_FORMAT_ARGB32
        || cairo_image_surface_get_width(picture) != m_width || cairo_image_surface_get_height(picture) != m_height)
        return -1;
    cairo_surface_flush(picture);
    int index = m_next;
    m_next = (m_next + 1) % bufferCount;
    size_t row = static_cast<size_t>(m_width) * 4;
    unsigned char* target = m_memory + static_cast<size_t>(index) * row * m_height;
    const unsigned char* source = cairo_image_surface_get_data(picture);
    size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(picture));
    auto copy = [&](const Renderer::PixelRect& part) {
        int left = std::clamp(part.x, 0, m_width);
        int right = std::clamp(part.x + part.width, left, m_width);
        int top = std::clamp(part.y, 0, m_height);
        int bottom = std::clamp(part.y + part.height, top, m_height);
        for (int y = top; y < bottom; ++y)
            std::memcpy(target + row * y + left * 4, source + stride * y + left * 4, static_cast<size_t>(right - left) * 4);
    };
    for (auto& part : parts)
        copy(part);
    return index;
}

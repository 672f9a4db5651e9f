#include "platform/render/SharedFrame.h"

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
    cairo_surface_t* surface = image.cairoSurface();
    if (!surface || image.pixelWidth() != m_width || image.pixelHeight() != m_height
        || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        return -1;
    cairo_surface_flush(surface);
    int index = m_next;
    m_next = (m_next + 1) % bufferCount;
    size_t row = static_cast<size_t>(m_width) * 4;
    unsigned char* target = m_memory + static_cast<size_t>(index) * row * m_height;
    const unsigned char* source = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < m_height; ++y)
        std::memcpy(target + row * y, source + static_cast<size_t>(stride) * y, row);
    return index;
}

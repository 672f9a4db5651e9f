/*
 * Moves frames into the shared memory named in the header. makeMemory creates, sizes and seals an
 * anonymous region. attach and attachDescriptor check the size, then hand a descriptor to map,
 * which maps exactly two buffers' worth from offset zero. Each present call then copies only the
 * given pixel rectangles of a cairo picture into the buffer at m_next and moves m_next to the
 * other one, so a frame's damage list goes straight to the window as a buffer index.
 */
#include "platform/render/SharedFrame.h"

#include <algorithm>
#include <cairo.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool validSize(int width, int height, std::string& why)
{
    // 32767 is the same bound the renderer puts on a cairo image side.
    if (width > 0 && height > 0 && width <= 32767 && height <= 32767)
        return true;
    why = "no frame of " + std::to_string(width) + "x" + std::to_string(height) + " pixels";
    return false;
}

}

std::unique_ptr<SharedFrame> SharedFrame::map(int fd, const std::string& what, int width, int height, std::string& why)
{
    struct stat info { };
    size_t needed = bytesNeeded(width, height);
    // Only a plain file will do: a FIFO or a device would block or never end.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<size_t>(info.st_size) < needed) {
        why = what + " is not a frame of " + std::to_string(needed) + " bytes";
        return nullptr;
    }
    // Only the needed bytes are mapped, so any larger file keeps its tail unmapped.
    void* memory = ::mmap(nullptr, needed, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        why = "cannot map " + what;
        return nullptr;
    }
    return std::unique_ptr<SharedFrame>(new SharedFrame(memory, needed, width, height));
}

std::unique_ptr<SharedFrame> SharedFrame::attach(const std::string& hostPath, int width, int height, std::string& why)
{
    if (!validSize(width, height, why))
        return nullptr;
    // O_NOFOLLOW refuses a link as the last path part; O_NONBLOCK keeps a FIFO from stalling the
    // open, so that map can reject it by its type.
    int fd = ::open(hostPath.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        why = "cannot open " + hostPath;
        return nullptr;
    }
    auto frame = map(fd, hostPath, width, height, why);
    ::close(fd);
    return frame;
}

std::unique_ptr<SharedFrame> SharedFrame::attachDescriptor(int fd, int width, int height, std::string& why)
{
    if (!validSize(width, height, why))
        return nullptr;
    std::string what = "descriptor " + std::to_string(fd);
    // F_GET_SEALS fails on descriptors that cannot carry seals, which are rejected like unsealed
    // ones.
    int seals = ::fcntl(fd, F_GET_SEALS);
    if (seals < 0 || !(seals & F_SEAL_SHRINK)) {
        why = what + " is not memory sealed against shrinking";
        return nullptr;
    }
    return map(fd, what, width, height, why);
}

int SharedFrame::makeMemory(int width, int height, std::string& why)
{
    if (!validSize(width, height, why))
        return -1;
    int made = ::memfd_create("quillmoor-frame", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (made < 0) {
        why = std::string("cannot make frame memory: ") + std::strerror(errno);
        return -1;
    }
    // F_DUPFD_CLOEXEC returns the lowest free descriptor of at least 10.
    int fd = ::fcntl(made, F_DUPFD_CLOEXEC, 10);
    ::close(made);
    // The size must be set before F_SEAL_GROW and F_SEAL_SHRINK are added, since the sizing would
    // fail once those seals are in place.
    if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(bytesNeeded(width, height))) != 0
        || ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
        why = std::string("cannot size and seal frame memory: ") + std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

SharedFrame::SharedFrame(void* memory, size_t length, int width, int height)
    : m_memory(static_cast<unsigned char*>(memory))
    , m_length(length)
    , m_width(width)
    , m_height(height)
{
}

SharedFrame::~SharedFrame() { ::munmap(m_memory, m_length); }

int SharedFrame::present(cairo_surface_t* picture, const std::vector<Renderer::PixelRect>& parts)
{
    if (!picture || cairo_surface_get_type(picture) != CAIRO_SURFACE_TYPE_IMAGE || cairo_image_surface_get_format(picture) != CAIRO_FORMAT_ARGB32
        || cairo_image_surface_get_width(picture) != m_width || cairo_image_surface_get_height(picture) != m_height)
        return -1;
    cairo_surface_flush(picture);
    int index = m_next;
    m_next = (m_next + 1) % bufferCount;
    size_t row = static_cast<size_t>(m_width) * 4;
    // For example, width 4 and height 3 give 16-byte rows, so buffer 1 starts at byte 48.
    unsigned char* target = m_memory + static_cast<size_t>(index) * row * m_height;
    const unsigned char* source = cairo_image_surface_get_data(picture);
    // cairo may pad its rows, so the source advances by stride while the buffer advances by
    // exactly width * 4.
    size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(picture));
    auto copy = [&](const Renderer::PixelRect& part) {
        int left = std::clamp(part.x, 0, m_width);
        // Each edge is clamped to the frame, and the right edge to at least the left. A part at x
        // = -5 with width 10 in a 4-pixel frame copies columns 0 to 4, and a part wholly outside
        // copies nothing.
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

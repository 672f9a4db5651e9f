#pragma once

#include "platform/render/Renderer.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// A frame buffer shared with the process that shows the screen (the device window): anonymous
// shared memory holding two pictures of the screen, one after the other, each as cairo's ARGB32
// rows (premultiplied, native byte order, stride = width * 4). The host draws into the buffer
// the window is not showing and then names it; nothing older than the last frame is kept.
// The window makes the memory (`makeMemory`) and hands its descriptor to the host; it has no
// name, so no other process can open, read or shorten it, and it ends with the last holder.
class SharedFrame {
public:
    static constexpr int bufferCount = 2;

    // Maps the file at a path of this machine, which must already be large enough for two
    // buffers of width x height pixels. nullptr with a reason otherwise.
    static std::unique_ptr<SharedFrame> attach(const std::string& hostPath, int width, int height, std::string& why);
    // Maps memory this process inherited as a descriptor (kept open, so that it can be mapped
    // again). It must be sealed against shrinking: a holder that could shorten it could end
    // this process with SIGBUS at its next write.
    static std::unique_ptr<SharedFrame> attachDescriptor(int fd, int width, int height, std::string& why);
    // Anonymous memory for two buffers of width x height pixels, sealed against shrinking,
    // growing and further seals; close-on-exec, numbered 10 or above (so that it never sits
    // where a child's inherited descriptor goes). -1 with a reason on failure.
    static int makeMemory(int width, int height, std::string& why);
    ~SharedFrame();
    SharedFrame(const SharedFrame&) = delete;
    SharedFrame& operator=(const SharedFrame&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    static size_t bytesNeeded(int width, int height) { return static_cast<size_t>(width) * height * 4 * bufferCount; }

    // Copies the parts given (in pixels) of an ARGB32 picture of this frame's size into the next
    // buffer, whose rest already shows the picture; returns the buffer's index, or -1 when the
    // picture is of another kind or size.
    int present(_cairo_surface*, const std::vector<Renderer::PixelRect>& parts);
    // The buffer the next picture goes into.
    int nextBuffer() const { return m_next; }

private:
    SharedFrame(void* memory, size_t length, int width, int height);
    static std::unique_ptr<SharedFrame> map(int fd, const std::string& what, int width, int height, std::string& why);

    unsigned char* m_memory { nullptr };
    size_t m_length { 0 };
    int m_width { 0 };
    int m_height { 0 };
    int m_next { 0 };
};

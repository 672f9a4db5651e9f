#pragma once

#include "platform/foundation/FileSystem.h"

#include <cstddef>
#include <memory>

class UIImage;

// Pictures made from files, shared by every view of the process: an unchanged file is read and
// decoded once for each pixel size it is drawn at, and a replaced one is never shown stale. An
// entry is keyed by the identity of the file it came from (device, inode, size and nanosecond
// times: any rewrite changes one of them) and the pixel size it was decoded at (0 x 0: the
// encoded file itself, decoded at no size yet). The cache holds at most byteBudget() bytes; the
// picture used least recently leaves first, and one larger than the whole budget is not kept.
class PictureCache {
public:
    struct Key {
        FileIdentity file;
        int pixelWidth { 0 };
        int pixelHeight { 0 };
        bool operator==(const Key&) const = default;
    };

    static PictureCache& shared();

    std::shared_ptr<UIImage> find(const Key&);
    void insert(const Key&, std::shared_ptr<UIImage>, std::size_t bytes);
    // Forgets every picture: for tests and cold measurements, and for leak checkers, which
    // would otherwise see the process-wide pictures as never freed.
    void clear();

    static constexpr std::size_t defaultByteBudget = 32 * 1024 * 1024;
    std::size_t byteBudget() const;
    // Evicts at once down to the new budget.
    void setByteBudget(std::size_t);
    std::size_t byteCount() const;

    PictureCache();
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

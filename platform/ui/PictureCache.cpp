/*
 * Keeps decoded pictures behind one mutex, in a list ordered by last use, with a hash map from
 * each key to its list node, so lookup, promotion and removal each touch only one node. find moves
 * a hit to the front. insert first removes any entry under the same key, then evicts from the back
 * until the new picture fits. setByteBudget evicts at once. The byte total is the sum of the
 * counts passed to insert for the entries held, so it is only as exact as those counts.
 */
#include "platform/ui/PictureCache.h"

#include "platform/ui/UIImage.h"

#include <functional>
#include <list>
#include <mutex>
#include <unordered_map>

namespace {

// Mixes the file identity and the pixel size into one value, multiplying by the 64-bit FNV prime
// before each part's hash is folded in. Width goes in the upper 32 bits and height in the lower,
// so 100 x 200 and 200 x 100 hash apart.
struct KeyHash {
    std::size_t operator()(const PictureCache::Key& key) const
    {
        std::size_t h = std::hash<std::uint64_t>()(static_cast<std::uint64_t>(key.file.inode));
        for (std::uint64_t part : { static_cast<std::uint64_t>(key.file.device), static_cast<std::uint64_t>(key.file.size),
                 static_cast<std::uint64_t>(key.file.mtimeNanoseconds), static_cast<std::uint64_t>(key.file.ctimeNanoseconds),
                 static_cast<std::uint64_t>(key.pixelWidth) << 32 | static_cast<std::uint32_t>(key.pixelHeight) })
            h = h * 1099511628211ULL ^ std::hash<std::uint64_t>()(part);
        return h;
    }
};

struct Entry {
    PictureCache::Key key;
    std::shared_ptr<UIImage> image;
    std::size_t bytes { 0 };
};

}

struct PictureCache::State {
    mutable std::mutex mutex;
    // Most recently used first.
    std::list<Entry> entries;
    // List iterators stay valid across splice and across the erasure of other nodes, so an index
    // entry never needs updating when its picture moves to the front.
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index;
    std::size_t bytes { 0 };
    std::size_t budget { defaultByteBudget };

    // Drops the least recently used entries from the back until the total is at most limit; a
    // limit of 0 empties the cache.
    void evictDownTo(std::size_t limit)
    {
        while (bytes > limit && !entries.empty()) {
            bytes -= entries.back().bytes;
            index.erase(entries.back().key);
            entries.pop_back();
        }
    }
};

PictureCache::PictureCache()
    : m_state(std::make_unique<State>())
{
}

PictureCache::~PictureCache() = default;

PictureCache& PictureCache::shared()
{
    static PictureCache cache;
    return cache;
}

std::shared_ptr<UIImage> PictureCache::find(const Key& key)
{
    std::lock_guard lock(m_state->mutex);
    auto found = m_state->index.find(key);
    if (found == m_state->index.end())
        return nullptr;
    // splice relinks the node without copying it, so the iterator held in the index still points
    // at the entry.
    m_state->entries.splice(m_state->entries.begin(), m_state->entries, found->second);
    return found->second->image;
}

void PictureCache::insert(const Key& key, std::shared_ptr<UIImage> image, std::size_t bytes)
{
    std::lock_guard lock(m_state->mutex);
    // An old entry under the same key leaves even when the new image is then refused, so inserting
    // a null image removes that key.
    if (auto found = m_state->index.find(key); found != m_state->index.end()) {
        m_state->bytes -= found->second->bytes;
        m_state->entries.erase(found->second);
        m_state->index.erase(found);
    }
    if (!image || bytes > m_state->budget)
        return;
    // bytes <= budget was checked above, so this cannot wrap: with a 32 MiB budget, 30 MiB held
    // and 4 MiB coming in, entries go until at most 28 MiB remain.
    m_state->evictDownTo(m_state->budget - bytes);
    m_state->entries.push_front({ key, std::move(image), bytes });
    m_state->index[key] = m_state->entries.begin();
    m_state->bytes += bytes;
}

void PictureCache::clear()
{
    std::lock_guard lock(m_state->mutex);
    m_state->entries.clear();
    m_state->index.clear();
    m_state->bytes = 0;
}

std::size_t PictureCache::byteBudget() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->budget;
}

void PictureCache::setByteBudget(std::size_t budget)
{
    std::lock_guard lock(m_state->mutex);
    m_state->budget = budget;
    m_state->evictDownTo(budget);
}

std::size_t PictureCache::byteCount() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->bytes;
}

// The public entry points: each file's form chooses its reader, and what was read from a file
// is kept while the file's identity stays the same.
#include "platform/foundation/PropertyList.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyListInternal.h"
#include "platform/foundation/ReadLimits.h"

#include <mutex>
#include <unordered_map>

using namespace PropertyListInternal;

namespace PropertyListInternal {

bool isBinary(std::string_view bytes) { return bytes.substr(0, 8) == "bplist00"; }

// XML begins with a UTF-16 byte order mark or, after white space, with `<?xml`, `<!DOCTYPE`
// or `<plist`; the old text form with anything else, data in angle brackets (`<0fbd>`)
// included. Neither form can read what the other is given.
bool isXML(std::string_view bytes)
{
    if (bytes.starts_with("\xFE\xFF") || bytes.starts_with("\xFF\xFE"))
        return true;
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    while (!bytes.empty() && isSpace(bytes.front()))
        bytes.remove_prefix(1);
    return bytes.starts_with("<?") || bytes.starts_with("<!") || bytes.starts_with("<plist");
}

}

namespace {

struct CachedFile {
    FileIdentity identity;
    // False while the file is so new that a later write could still carry the same
    // timestamps (they come from a coarse clock): such an entry is read again.
    bool settled { false };
    std::shared_ptr<const PlistDictionary> dictionary;
    // Why the file was turned away; empty when it was read.
    std::string refusal;
    // The bytes of an entry that is not settled yet: the next call reads the file again, and
    // when it finds the same bytes it need not parse them again.
    std::string bytes;
};

std::mutex g_cacheMutex;
std::unordered_map<std::string, CachedFile> g_cache;

}

namespace PropertyList {

std::optional<PlistValue> parse(std::string_view bytes, const ReadLimits::PropertyListLimits& limits)
{
    if (bytes.size() > limits.fileBytes)
        return std::nullopt;
    if (isBinary(bytes))
        return parseBinary(bytes, limits);
    if (isXML(bytes)) {
        if (!fitsXMLLimits(bytes, limits))
            return std::nullopt;
        std::string copy(bytes);
        return readXMLInPlace(copy);
    }
    return parseOpenStep(bytes, limits);
}

DictionaryReading readDictionary(std::string_view devicePath)
{
    std::string key = DeviceRoot::map(devicePath);
    std::int64_t readStart = FileSystem::realTimeNanoseconds();
    std::lock_guard lock(g_cacheMutex);
    auto found = g_cache.find(key);
    // Only a settled entry can stand without reading the file; for any other the read's own
    // fstat gives the identity, and a look before it would be one more system call.
    if (found != g_cache.end() && found->second.settled) {
        auto identity = FileSystem::identity(devicePath);
        if (!identity) {
            g_cache.erase(found);
            return {};
        }
        if (found->second.identity == *identity)
            return { found->second.dictionary, found->second.refusal, false, found->second.identity };
    }

    std::shared_ptr<const PlistDictionary> dictionary;
    std::string refusal;
    std::string kept;
    bool unknownIdentity = false;
    auto contents = FileSystem::readRegularFile(devicePath, ReadLimits::propertyListFileBytes);
    if (contents.refusal == FileSystem::ReadRefusal::Missing) {
        g_cache.erase(key);
        return {};
    }
    if (contents) {
        auto& bytes = contents.bytes;
        bool settled = FileSystem::isSettled(contents.identity, readStart);
        if (found != g_cache.end() && !found->second.settled && found->second.bytes == bytes) {
            found->second.identity = contents.identity;
            found->second.settled = settled;
            if (settled)
                std::string().swap(found->second.bytes);
            return { found->second.dictionary, found->second.refusal, false, found->second.identity };
        }
        if (!settled)
            kept = bytes;
        std::optional<PlistValue> parsed;
        if (isBinary(bytes))
            parsed = parseBinary(bytes);
        else if (!isXML(bytes))
            parsed = parseOpenStep(bytes);
        else if (fitsXMLLimits(bytes))
            parsed = readXMLInPlace(bytes);
        else
            refusal = "more than " + std::to_string(2 * ReadLimits::propertyListValues) + " tags";
        if (parsed && parsed->isDictionary())
            dictionary = std::make_shared<const PlistDictionary>(std::move(*parsed->asDictionary()));
        else if (parsed)
            refusal = "not a dictionary";
        else if (refusal.empty())
            refusal = "not a property list within the limits";
    } else {
        // A refused file has no bytes to take the identity from; its entry stands for it. A file
        // whose read failed may give no identity either: it is there, but read again at every call.
        auto identity = FileSystem::identity(devicePath);
        if (!identity && contents.refusal != FileSystem::ReadRefusal::Failed) {
            g_cache.erase(key);
            return {};
        }
        refusal = FileSystem::refusalText(*contents.refusal, ReadLimits::propertyListFileBytes);
        contents.identity = identity.value_or(FileIdentity {});
        unknownIdentity = !identity;
    }
    bool isNewRefusal = !refusal.empty()
        && (found == g_cache.end() || found->second.identity != contents.identity || found->second.refusal != refusal);
    // A malformed or refused file is remembered too, so that it is not read again until it changes.
    bool settled = !unknownIdentity && FileSystem::isSettled(contents.identity, readStart);
    g_cache[key] = CachedFile { contents.identity, settled, dictionary, refusal, std::move(kept) };
    return { std::move(dictionary), std::move(refusal), isNewRefusal, contents.identity };
}

std::shared_ptr<const PlistDictionary> dictionaryWithContentsOfFile(std::string_view devicePath)
{
    return readDictionary(devicePath).dictionary;
}

}

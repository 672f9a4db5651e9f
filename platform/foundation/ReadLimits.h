#pragma once

#include <cstddef>
#include <cstdint>

// How much any file may cost a reader, in one place. A real settings store of 10,000 apps is
// about 0.5 MB and 20,000 values, an unlock-time store of as many apps a little more. The
// limits leave three to eight times that, and keep the worst file a reader accepts under
// 64 MiB of memory and half a second of the home screen's time.
namespace ReadLimits {

// Bytes of a property-list file (stores, defaults, Info.plist, the app registry).
inline constexpr std::size_t propertyListFileBytes = 4 << 20;
// Values a property list may expand to, keys and containers counted; a binary list's shared
// object counts every time it is referenced, because every reference becomes a copy. XML is
// held to twice as many tags ('<'), counted before it is parsed.
inline constexpr std::uint64_t propertyListValues = 1 << 16;
// Text and data a property list may expand to, counted the same way: no more than an XML file
// within the byte limit could hold.
inline constexpr std::uint64_t propertyListExpandedBytes = 4 << 20;
// Bytes of a picture file: a full-resolution photo is a few MB.
inline constexpr std::size_t pictureFileBytes = 16 << 20;
// Bytes of any other file read whole (resources, strings, the driver's own files).
inline constexpr std::size_t otherFileBytes = 16 << 20;

}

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

// The three limits of one property-list reading.
struct PropertyListLimits {
    std::size_t fileBytes;
    std::uint64_t values;
    std::uint64_t expandedBytes;
};
inline constexpr PropertyListLimits propertyList { propertyListFileBytes, propertyListValues, propertyListExpandedBytes };
// The installed-application registry grows with every app: 10,000 apps are about 2 MB and
// 70,000 values, past the limits above. The system writes it, no stranger sends it, so it may
// hold four times that; the home screen reads it whole into proxies and drops the parse.
inline constexpr PropertyListLimits applicationRegistry { 8 << 20, 1 << 18, 8 << 20 };

// Bytes of a picture file: a full-resolution photo is a few MB.
inline constexpr std::size_t pictureFileBytes = 16 << 20;
// Pictures. A picture is decoded at the size it is shown at, never above its own.
// The longest side of any picture: a 48-megapixel phone photo is 8064 x 6048.
inline constexpr int pictureSide = 8192;
// Pixels of a picture in a format whose decoder cannot scale while decoding (PNG, GIF, TIFF,
// BMP, HEIC), and of any picture decoded at its own size (to read its pixels or encode it):
// all of them are decoded, four bytes each, so 48 MiB at most and a 12-megapixel photo
// (4032 x 3024) fits. A JPEG shown smaller is scaled in the decoder and has no pixel cap.
inline constexpr std::int64_t picturePixelsDecodedWhole = 4096 * 3072;
// Scans of one JPEG. Encoders write one (baseline) or about ten (progressive); every scan is a
// pass over all the blocks of its components, so a few kilobytes of empty scans could cost
// seconds.
inline constexpr int jpegScans = 32;
// What a JPEG's scans may cost the decoder, in times its coefficients: each scan visits every
// block of its components (worth jpegBlockVisitCost coefficients) and the coefficients of its
// band in each, even when the scan is empty. A baseline file takes 1.1, a progressive one as
// libjpeg writes it 2.9 to 3.7; past 5, scans repeated to make a small file slow are refused.
inline constexpr int jpegDecodingWork = 5;
inline constexpr int jpegBlockVisitCost = 8;
// A progressive or multi-scan JPEG keeps all its coefficients while it decodes, two bytes each
// at its full size whatever size it is shown at: a 12-megapixel photo takes 35 MiB.
inline constexpr std::int64_t jpegCoefficientBytes = 48ll << 20;
// Frames of one GIF: the decoder keeps every frame, with a picture object of its own.
inline constexpr int gifFrames = 1024;
// Bytes of any other file read whole (resources, strings, the driver's own files).
inline constexpr std::size_t otherFileBytes = 16 << 20;

}

/*
 * Tests PropertyList parsing and writing, and its file-backed dictionary read, with files kept
 * inside a TemporaryDeviceRoot. Inputs come from three sources: XML text wrapped by xml(), binary
 * lists that libplist writes through toLibplist and binaryPlist, and binary lists assembled object
 * by object with handMadeBinary for shapes libplist will not write. Table-driven suites cover
 * rejected input, accepted values and expansion limits. Fixture tests cover how the file read
 * notices replaced, edited, removed or unreadable files, and that an injected write fault leaves
 * the old file whole. TearDown clears both kinds of fault after each fixture test.
 */
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "tests/unit/TemporaryDeviceRoot.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <gtest/gtest.h>
#include <plist/plist.h>
#include <random>
#include <thread>
#include <unistd.h>

namespace FileSystem {

// Test lists name the fault, not its bytes.
void PrintTo(WriteFault fault, std::ostream* out)
{
    // Each listed enumerator prints its name and returns. A value outside these cases prints
    // nothing.
    switch (fault) {
    case WriteFault::None: *out << "None"; return;
    case WriteFault::NoSpace: *out << "NoSpace"; return;
    case WriteFault::FailedFlush: *out << "FailedFlush"; return;
    case WriteFault::FailedRename: *out << "FailedRename"; return;
    case WriteFault::ReadOnlyFolder: *out << "ReadOnlyFolder"; return;
    case WriteFault::NoMemory: *out << "NoMemory"; return;
    }
}

}

namespace {

// The store's path inside the device root. The fixture makes its folder in SetUp, and
// DeviceRoot::map turns it into a host path for raw POSIX access.
constexpr std::string_view storePath = "/var/mobile/Library/Preferences/com.example.store.plist";

// Wraps a root value's markup in the same declaration, doctype and plist element that the expected
// serializeXML text below starts with, so rows only spell out the root value.
std::string xml(std::string_view body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">"
        + std::string(body) + "</plist>\n";
}

// Converts a PlistValue to a libplist node tree by visiting its variant storage. Containers
// recurse, and each child node is handed to its parent, so freeing the root with plist_free frees
// the whole tree.
plist_t toLibplist(const PlistValue& value)
{
    return std::visit(
        [](const auto& item) -> plist_t {
            using T = std::decay_t<decltype(item)>;
            // A negative int64 reaches libplist as its two's-complement bit pattern: -42 becomes
            // 2^64 - 42, and the round-trip test expects parse to read it back as -42. Dates pass
            // whole seconds as a 32-bit count with zero microseconds, so everyType keeps to whole
            // seconds within that range.
            if constexpr (std::is_same_v<T, bool>)
                return plist_new_bool(item);
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return plist_new_uint(static_cast<std::uint64_t>(item));
            else if constexpr (std::is_same_v<T, double>)
                return plist_new_real(item);
            else if constexpr (std::is_same_v<T, std::string>)
                return plist_new_string(item.c_str());
            else if constexpr (std::is_same_v<T, PlistData>)
                return plist_new_data(reinterpret_cast<const char*>(item.bytes.data()), item.bytes.size());
            else if constexpr (std::is_same_v<T, PlistDate>)
                return plist_new_date(static_cast<std::int32_t>(item.secondsSinceReferenceDate), 0);
            else if constexpr (std::is_same_v<T, PlistArray>) {
                plist_t array = plist_new_array();
                for (const auto& element : item)
                    plist_array_append_item(array, toLibplist(element));
                return array;
            } else {
                plist_t dictionary = plist_new_dict();
                for (const auto& [key, element] : item)
                    plist_dict_set_item(dictionary, key.c_str(), toLibplist(element));
                return dictionary;
            }
        },
        value.storage());
}

// The binary form, as libplist writes it.
std::string binaryPlist(const PlistValue& value)
{
    // Builds the libplist tree, asks libplist for its binary encoding, copies the bytes out, then
    // frees both the buffer and the tree.
    plist_t root = toLibplist(value);
    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    // Copied by length, not up to a terminator, because binary output holds NUL bytes.
    std::string result(bytes, length);
    plist_to_bin_free(bytes);
    plist_free(root);
    return result;
}

// A binary property list put together object by object, for shapes no writer produces.
// References are four bytes wide; object 0 is the top.
std::string handMadeBinary(const std::vector<std::string>& objects)
{
    // Writes the low `width` bytes of value most significant first, since the binary format's
    // integers are big-endian.
    auto bigEndian = [](std::uint64_t value, int width) {
        std::string out;
        for (int i = width - 1; i >= 0; --i)
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
        return out;
    };
    // Each object's start is recorded as it is appended, so object i begins at offsets[i] counted
    // from the start of the header.
    std::string out = "bplist00";
    std::vector<std::uint64_t> offsets;
    for (const auto& object : objects) {
        offsets.push_back(out.size());
        out += object;
    }
    // The offset table follows the last object and holds one four-byte offset per object.
    std::uint64_t table = out.size();
    for (auto offset : offsets)
        out += bigEndian(offset, 4);
    // The 32-byte trailer: six unused bytes, an offset width and a reference width of 4 each, then
    // the object count, the top object index 0 and the offset table's position, each in eight
    // bytes.
    out += std::string(6, '\0') + "\x04\x04" + bigEndian(objects.size(), 8) + bigEndian(0, 8) + bigEndian(table, 8);
    return out;
}

// A four-byte big-endian object reference, matching the reference width in the trailer. Index 1
// gives the bytes 00 00 00 01.
std::string reference(std::uint32_t index)
{
    return { static_cast<char>(index >> 24), static_cast<char>(index >> 16), static_cast<char>(index >> 8), static_cast<char>(index) };
}

// Each object but the last holds one reference to the next, so `depth` objects make one chain
// `depth` levels deep, with nothing shared.
std::string deeplyNestedBinary(std::uint32_t depth)
{
    std::vector<std::string> objects;
    for (std::uint32_t i = 0; i + 1 < depth; ++i)
        objects.push_back("\xA1" + reference(i + 1));
    objects.push_back("\xA0");
    return handMadeBinary(objects);
}

// Sixty levels of arrays that each hold the next level twice: 2^60 values once expanded.
std::string exponentialBinary()
{
    // The file holds 61 objects, 60 arrays and one leaf. A reader that copies each reference
    // instead of sharing it would build 2^60 leaves.
    std::vector<std::string> objects;
    for (std::uint32_t i = 0; i < 60; ++i)
        objects.push_back("\xA2" + reference(i + 1) + reference(i + 1));
    objects.push_back("\x09");
    return handMadeBinary(objects);
}

// Deterministic filler: the same seed always gives the same bytes, appended after prefix until the
// string reaches size. A prefix already that long is returned whole.
std::string noise(size_t size, std::uint32_t seed, std::string prefix = {})
{
    std::mt19937 generator(seed);
    std::string out = std::move(prefix);
    while (out.size() < size)
        out += static_cast<char>(generator() & 0xFF);
    return out;
}

// Concatenates count copies of piece. The reserve avoids regrowing for the 100,000 repeated tags
// and the 160 noise blocks.
std::string repeated(std::string_view piece, size_t count)
{
    std::string out;
    out.reserve(piece.size() * count);
    for (size_t i = 0; i < count; ++i)
        out += piece;
    return out;
}

// One dictionary holding every kind of PlistValue with its edge values: empty and whitespace-only
// text, markup and non-ASCII text, both int64 limits, an integer past 32 bits, a negative date,
// and empty and nested containers. The round-trip and reader-agreement tests compare against it,
// and its truncated binary form is a rejected row.
PlistValue everyType()
{
    return PlistDictionary {
        { "string", "plain" },
        { "markup", "<a href=\"x\">&amp;</a> 'q' \t\r\n 中文" },
        { "empty string", "" },
        { "spaces", "   " },
        { "zero", 0 },
        { "negative", std::int64_t { -42 } },
        { "large", std::int64_t { 4'294'967'296 } },
        { "largest", std::numeric_limits<std::int64_t>::max() },
        { "smallest", std::numeric_limits<std::int64_t>::min() },
        { "real", 0.1 },
        { "huge real", -1.5e300 },
        { "true", true },
        { "false", false },
        { "data", PlistData { { 0, 1, 2, 0x7F, 0x80, 0xFF } } },
        { "long data", PlistData { std::vector<std::uint8_t>(200, 0xA5) } },
        { "date", PlistDate { 700'000'000 } },
        { "old date", PlistDate { -978'307'200 } },
        { "array", PlistArray { 1, "two", PlistArray {}, PlistDictionary { { "k", true } } } },
        { "empty dict", PlistDictionary {} },
        { "nested", PlistDictionary { { "inner", PlistDictionary { { "deeper", PlistArray { 3.5 } } } } } },
    };
}

// Fixture for tests that touch the store file. Its TemporaryDeviceRoot member is constructed
// before SetUp runs, so the preferences folder is created inside that root.
class PropertyListFiles : public ::testing::Test {
protected:
    void SetUp() override { FileSystem::createDirectory("/var/mobile/Library/Preferences", true); }
    // Resets both faults even when an assertion ended the test early, so that no fault reaches a
    // later test.
    void TearDown() override
    {
        FileSystem::setWriteFault(FileSystem::WriteFault::None);
        FileSystem::setReadFault(storePath, FileSystem::ReadFault::None);
    }

    // A fatal assertion inside a void helper only returns from the helper, so a failed write ends
    // writeRaw and the calling test carries on as failed.
    void writeRaw(std::string_view bytes) { ASSERT_TRUE(FileSystem::writeFileAtomically(storePath, bytes)); }

    // Overwrites the start of the file through the same inode, as an editor that saves in place.
    void editInPlace(std::string_view bytes)
    {
        // Opened without O_TRUNC or O_CREAT, so the inode stays the same and any bytes past the
        // new text remain. The tests therefore edit with text of the same length.
        int fd = ::open(DeviceRoot::map(storePath).c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        // The whole text must go out in one pwrite at offset 0, or the test fails.
        ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
    }

    static std::string storeValue()
    {
        auto store = PropertyList::dictionaryWithContentsOfFile(storePath);
        if (!store || !store->contains("value"))
            return "<none>";
        auto text = store->at("value").asString();
        return text ? *text : "<not a string>";
    }

    // Sleeps twice PropertyList::recentChangeWindow so that the file's times fall outside the
    // recent-change window. Tests use it to reach the state in which a parse is kept and reused.
    static void letFileSettle() { std::this_thread::sleep_for(PropertyList::recentChangeWindow * 2); }

    TemporaryDeviceRoot m_root;
};

// Rows make their bytes when run: every test process builds all rows of the table.
struct BadInput {
    const char* name;
    std::string (*bytes)();
};
void PrintTo(const BadInput& row, std::ostream* out) { *out << row.name; }

class RejectedInput : public PropertyListFiles, public ::testing::WithParamInterface<BadInput> { };

TEST_P(RejectedInput, yieldsNoValueAndNoDictionary)
{
    // Each bad input is checked twice: by parse on the string, and through a real file read, which
    // must give nullptr rather than a partial dictionary.
    std::string bytes = GetParam().bytes();
    EXPECT_FALSE(PropertyList::parse(bytes));
    writeRaw(bytes);
    EXPECT_EQ(PropertyList::dictionaryWithContentsOfFile(storePath), nullptr);
}

// Rows cover empty and non-plist text; XML that is malformed, mistyped or out of range; binary
// lists that are truncated, cyclic, point past their objects, or use a number or NUL-holding text
// as a key; and inputs large, deep or shared enough to exhaust a recursive or copying reader.
INSTANTIATE_TEST_SUITE_P(PropertyList, RejectedInput,
    ::testing::Values(BadInput { "Empty", [] { return std::string(""); } },
        BadInput { "Whitespace", [] { return std::string(" \n\t\r\n "); } },
        BadInput { "PlainText", [] { return std::string("AllLockOn is on."); } },
        BadInput { "BinaryGarbage", [] { return std::string(noise(4096, 1)); } },
        BadInput { "TruncatedXML", [] { return std::string(xml("<dict><key>AllLockOn</key><string>yes</string></dict>").substr(0, 200)); } },
        BadInput { "UnclosedDictionary", [] { return std::string(xml("<dict><key>a</key><string>b</string>")); } },
        BadInput { "CrossedTags", [] { return std::string(xml("<dict><key>a</key><array></dict></array>")); } },
        BadInput { "KeyWithoutValue", [] { return std::string(xml("<dict><key>a</key></dict>")); } },
        BadInput { "ValueWithoutKey", [] { return std::string(xml("<dict><string>b</string></dict>")); } },
        BadInput { "TwoRootValues", [] { return std::string(xml("<dict/><dict/>")); } },
        BadInput { "EmptyPlist", [] { return std::string(xml("")); } },
        // "</plist\0...\0>" as the file's last bytes, where an in-place parse takes the '>' for the end.
        BadInput { "NulInLastClosingTag", [] {
                      // Drops the final newline so that the text ends in "</plist>", then puts
                      // forty NULs just before its closing '>'.
                      std::string bytes = xml("<dict/>");
                      bytes.pop_back();
                      return bytes.insert(bytes.size() - 1, std::string(40, '\0'));
                  } },
        BadInput { "NoPlistElement", [] { return std::string("<?xml version=\"1.0\"?><dict><key>a</key><true/></dict>"); } },
        BadInput { "TextInsideDictionary", [] { return std::string(xml("<dict>loose<key>a</key><true/></dict>")); } },
        BadInput { "ElementInsideString", [] { return std::string(xml("<dict><key>a</key><string>x<b/>y</string></dict>")); } },
        BadInput { "UnknownElement", [] { return std::string(xml("<dict><key>a</key><number>1</number></dict>")); } },
        BadInput { "IntegerTooLarge", [] { return std::string(xml("<dict><key>a</key><integer>9223372036854775808</integer></dict>")); } },
        BadInput { "IntegerWithJunk", [] { return std::string(xml("<dict><key>a</key><integer>12abc</integer></dict>")); } },
        BadInput { "EmptyInteger", [] { return std::string(xml("<dict><key>a</key><integer></integer></dict>")); } },
        BadInput { "RealWithJunk", [] { return std::string(xml("<dict><key>a</key><real>1.5x</real></dict>")); } },
        BadInput { "DataNotBase64", [] { return std::string(xml("<dict><key>a</key><data>A*B=</data></dict>")); } },
        BadInput { "DateNotIso", [] { return std::string(xml("<dict><key>a</key><date>yesterday</date></dict>")); } },
        BadInput { "DateOutOfRange", [] { return std::string(xml("<dict><key>a</key><date>2001-13-01T00:00:00Z</date></dict>")); } },
        BadInput { "DeeplyNestedXML", [] { return std::string(xml(repeated("<array>", 100'000) + repeated("</array>", 100'000))); } },
        BadInput { "BinaryHeaderThenGarbage", [] { return std::string(noise(4096, 2, "bplist00")); } },
        BadInput { "TruncatedBinary", [] { return std::string(binaryPlist(everyType()).substr(0, 300)); } },
        BadInput { "DeeplyNestedBinary", [] { return std::string(deeplyNestedBinary(100'000)); } },
        BadInput { "CyclicBinary", [] { return handMadeBinary({ "\xA1" + reference(0) }); } },
        BadInput { "BinaryReferenceOutOfRange", [] { return handMadeBinary({ "\xA1" + reference(7) }); } },
        BadInput { "BinaryKeyWithNul", [] { return handMadeBinary({ "\xD1" + reference(1) + reference(2), std::string("\x53"
                                                                                                                      "a\0b",
                                                                                                              4),
                                                "\x09" }); } },
        BadInput { "BinaryWideKeyWithNul", [] { return handMadeBinary({ "\xD1" + reference(1) + reference(2), std::string("\x62\0a\0\0", 5), "\x09" }); } },
        BadInput { "BinaryNumberAsKey", [] { return handMadeBinary({ "\xD1" + reference(1) + reference(2), "\x10\x05", "\x09" }); } },
        BadInput { "ExponentialBinary", [] { return std::string(exponentialBinary()); } },
        BadInput { "TenMegabytesOfGarbage", [] { return repeated(noise(1 << 16, 3), 160); } }),
    [](const auto& row) { return std::string(row.param.name); });

// One accepted row: body goes inside xml(), and expected is the PlistValue that parse must
// produce.
struct GoodInput {
    const char* name;
    std::string body;
    PlistValue expected;
};
void PrintTo(const GoodInput& row, std::ostream* out) { *out << row.name; }

class ReadValue : public ::testing::TestWithParam<GoodInput> { };

TEST_P(ReadValue, isTheValueWritten)
{
    auto value = PropertyList::parse(xml(GetParam().body));
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, GetParam().expected);
}

// Rows cover entity and character references, CDATA, whitespace kept inside strings but trimmed
// around integers, hex integers, both int64 limits, infinity, base64 split across lines, dates on
// both sides of the reference point, comments between dictionary entries, and a root that is not a
// dictionary.
INSTANTIATE_TEST_SUITE_P(PropertyList, ReadValue,
    ::testing::Values(GoodInput { "EscapedText", "<string>&lt;a&amp;b&gt; &#x4E2D;&#25991;</string>", "<a&b> 中文" },
        GoodInput { "CDataText", "<string><![CDATA[<raw & text>]]></string>", "<raw & text>" },
        GoodInput { "WhitespaceOnlyString", "<string>  </string>", "  " },
        GoodInput { "EmptyString", "<string/>", "" },
        GoodInput { "NegativeInteger", "<integer>-42</integer>", std::int64_t { -42 } },
        GoodInput { "LargestInteger", "<integer>9223372036854775807</integer>", std::numeric_limits<std::int64_t>::max() },
        GoodInput { "SmallestInteger", "<integer>-9223372036854775808</integer>", std::numeric_limits<std::int64_t>::min() },
        GoodInput { "HexInteger", "<integer>0x1F</integer>", 31 },
        GoodInput { "IntegerInWhitespace", "<integer> 7\n</integer>", 7 },
        GoodInput { "Real", "<real>-0.25</real>", -0.25 }, GoodInput { "RealExponent", "<real>1e3</real>", 1000.0 },
        GoodInput { "Infinity", "<real>+infinity</real>", std::numeric_limits<double>::infinity() },
        GoodInput { "True", "<true/>", true }, GoodInput { "False", "<false></false>", false },
        GoodInput { "DataOnLines", "<data>\n\tAAEC\n\t/w==\n</data>", PlistData { { 0, 1, 2, 0xFF } } },
        GoodInput { "ReferenceDate", "<date>2001-01-01T00:00:00Z</date>", PlistDate { 0 } },
        GoodInput { "UnixEpoch", "<date>1970-01-01T00:00:00Z</date>", PlistDate { -978'307'200 } },
        GoodInput { "EmptyDictionaryWithWhitespace", "<dict>\n</dict>", PlistDictionary {} },
        GoodInput { "CommentsBetweenEntries", "<dict><!-- c --><key>a</key><!-- c --><integer>1</integer></dict>",
            PlistDictionary { { "a", 1 } } },
        GoodInput { "RootArray", "<array><true/><string>x</string></array>", PlistArray { true, "x" } }),
    [](const auto& row) { return std::string(row.param.name); });

// Each value must come back equal from the XML this library writes and from the binary form
// libplist writes, so the reader of each format is checked against the same value.
TEST(PropertyList, everyTypeSurvivesXMLAndBinaryRoundTrips)
{
    auto original = everyType();
    auto fromXML = PropertyList::parse(PropertyList::serializeXML(original));
    ASSERT_TRUE(fromXML);
    EXPECT_EQ(*fromXML, original);
    auto fromBinary = PropertyList::parse(binaryPlist(original));
    ASSERT_TRUE(fromBinary);
    EXPECT_EQ(*fromBinary, original);
}

// A one-object binary list whose top object is a date stored as the eight bytes of a big-endian
// double. binaryPlist cannot make this, because toLibplist passes only whole seconds. memcpy takes
// the double's bit pattern, and the loop writes it most significant byte first.
static std::string binaryDate(double seconds)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &seconds, sizeof bits);
    std::string out = "\x33";
    for (int i = 7; i >= 0; --i)
        out += static_cast<char>((bits >> (8 * i)) & 0xFF);
    return handMadeBinary({ out });
}

// What a read-modify-write of a store does to the keys it does not own: every value the readers
// accept must come out of the writer as it went in, read back as the same value, and written
// again as the same text.
TEST(PropertyList, everyValueReadIsWrittenBackUnchanged)
{
    // Rows cover dates with negative, zero and four-digit years and with fractional seconds,
    // binary dates with fractions, integer and real extremes, negative zero, text that needs
    // escaping, and empty data and containers.
    const std::vector<std::pair<const char*, std::string>> rows {
        { "year -26", xml("<date>-026-01-01T00:00:00Z</date>") },
        { "year 0, leap day", xml("<date>0000-02-29T12:00:00Z</date>") },
        { "year -999", xml("<date>-999-01-01T00:00:00Z</date>") },
        { "year 9999, last second", xml("<date>9999-12-31T23:59:59Z</date>") },
        { "quarter second", xml("<date>2026-06-01T10:00:00.25Z</date>") },
        { "tenth of a second", xml("<date>2001-01-01T00:00:00.1Z</date>") },
        { "microsecond before 1970", xml("<date>1969-12-31T23:59:59.999999Z</date>") },
        { "fraction before the reference date", xml("<date>1999-07-04T01:02:03.0625Z</date>") },
        { "binary date with a fraction", binaryDate(-1234.5678) },
        { "binary date after 2001", binaryDate(800'000'000.000001) },
        { "integers", xml("<array><integer>-9223372036854775808</integer><integer>9223372036854775807</integer>"
                          "<integer>0x1F</integer><integer>-0</integer></array>") },
        { "reals", xml("<array><real>0.1</real><real>-0</real><real>1e308</real><real>5e-324</real>"
                       "<real>+infinity</real><real>-infinity</real><real>123456789.123</real></array>") },
        { "strings", xml("<array><string>  </string><string> a&amp;b&lt;c&gt; </string><string>line&#13;\nnext</string>"
                         "<string>中文 ünï</string><string/></array>") },
        { "data", xml("<array><data></data><data>AA==</data><data>AAE=</data><data>AAEC</data><data>/////w==</data></array>") },
        { "containers", xml("<dict><key>&lt;k&gt;</key><array><dict/><array/><dict><key>a</key><true/><key>b</key><false/></dict></array></dict>") },
    };
    // Parse, write as XML, parse again and write again. The second parse must equal the first, and
    // the second text must equal the first, so one read-modify-write pass already reaches a fixed
    // point.
    for (const auto& [name, bytes] : rows) {
        // Names the row in any failure inside this iteration.
        SCOPED_TRACE(name);
        auto read = PropertyList::parse(bytes);
        ASSERT_TRUE(read);
        std::string written = PropertyList::serializeXML(*read);
        auto again = PropertyList::parse(written);
        ASSERT_TRUE(again);
        EXPECT_EQ(*again, *read);
        EXPECT_EQ(PropertyList::serializeXML(*again), written);
    }
    // Year -26 must also keep its written form, a sign and three digits, not merely read back as
    // an equal value.
    EXPECT_NE(PropertyList::serializeXML(*PropertyList::parse(rows[0].second)).find("<date>-026-01-01T00:00:00Z</date>"), std::string::npos);
}

// Parses the same written everyType text with the libplist-based and the pugixml-based XML readers
// and requires the two results to be equal.
TEST(PropertyList, bothXMLReadersAgreeOnWhatIsWritten)
{
    auto text = PropertyList::serializeXML(everyType());
    auto byLibplist = PropertyList::parseXMLWithLibplist(text);
    ASSERT_TRUE(byLibplist);
    EXPECT_EQ(*byLibplist, *PropertyList::parseXMLWithPugixml(text));
}

// The file reader parses in place and the others from a copy; neither may read a UTF-16
// document differently for it.
TEST_F(PropertyListFiles, aUTF16StoreReadsAsItsUTF8Form)
{
    // The UTF-16 copy is the byte-order mark FF FE followed by each character and a zero byte, so
    // it holds little-endian code units. This holds only because the sample text is all ASCII.
    std::string utf8 = xml("<dict><key>value</key><string>yes</string></dict>");
    std::string utf16 = "\xFF\xFE";
    for (char c : utf8)
        utf16 += std::string { c, '\0' };
    auto parsed = PropertyList::parse(utf16);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, *PropertyList::parse(utf8));
    writeRaw(utf16);
    EXPECT_EQ(storeValue(), "yes");
}

// Pins the exact XML text: the header, one item per line indented by a tab, keys in order, and
// <true/> and an empty array as self-closing tags. writeToFile must store these same bytes.
TEST(PropertyList, writesTheStandardXMLFormToStringAndFile)
{
    PlistDictionary store { { "AllLockOn", "yes" }, { "AppLockLanguage", 0 }, { "com.example.app", true }, { "list", PlistArray {} } };
    std::string expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                           "<plist version=\"1.0\">\n"
                           "<dict>\n"
                           "\t<key>AllLockOn</key>\n"
                           "\t<string>yes</string>\n"
                           "\t<key>AppLockLanguage</key>\n"
                           "\t<integer>0</integer>\n"
                           "\t<key>com.example.app</key>\n"
                           "\t<true/>\n"
                           "\t<key>list</key>\n"
                           "\t<array/>\n"
                           "</dict>\n"
                           "</plist>\n";
    EXPECT_EQ(PropertyList::serializeXML(store), expected);
    // This test has no fixture, so it makes its own TemporaryDeviceRoot before writing.
    TemporaryDeviceRoot root;
    ASSERT_TRUE(PropertyList::writeToFile(store, "/store.plist"));
    EXPECT_EQ(FileSystem::readFile("/store.plist"), expected);
}

// A thousand values of 4,000 characters give more than four million bytes of XML, and the file
// read must still return every entry. By contrast, the XMLOverTheByteLimit row, whose string alone
// is 4 << 20 = 4,194,304 bytes, must be rejected.
TEST_F(PropertyListFiles, aStoreJustUnderTheSizeLimitIsReadWhole)
{
    PlistDictionary big;
    for (int i = 0; i < 1000; ++i)
        big.emplace("com.example.app" + std::to_string(i), std::string(4'000, static_cast<char>('a' + i % 26)));
    std::string text = PropertyList::serializeXML(big);
    ASSERT_GT(text.size(), 4'000'000u);
    writeRaw(text);
    auto read = PropertyList::dictionaryWithContentsOfFile(storePath);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->size(), big.size());
}

namespace {

// An array of `outer` references to one array of `inner` references to one `true`.
std::string sharedArrays(std::uint32_t outer, std::uint32_t inner)
{
    // An array header with the count in a following four-byte integer, then count references to
    // element. The file grows with outer + inner, while an expanded tree holds outer × inner
    // leaves.
    auto array = [](std::uint32_t count, std::uint32_t element) {
        std::string out = "\xAF\x12" + reference(count);
        for (std::uint32_t i = 0; i < count; ++i)
            out += reference(element);
        return out;
    };
    // Object 0 is the outer array pointing at object 1, the inner array, which points at object 2,
    // the single leaf.
    return handMadeBinary({ array(outer, 1), array(inner, 2), "\x09" });
}

// An array of `count` references to one string of `length` bytes.
std::string sharedString(std::uint32_t count, std::uint32_t length)
{
    // count references to object 1, a single string whose length also follows its marker as a
    // four-byte integer.
    std::string array = "\xAF\x12" + reference(count);
    for (std::uint32_t i = 0; i < count; ++i)
        array += reference(1);
    return handMadeBinary({ array, "\x5F\x12" + reference(length) + std::string(length, 'x') });
}

// count separate values with nothing shared, used to test the value-count limit.
std::string manyTrues(size_t count) { return xml("<array>" + repeated("<true/>", count) + "</array>"); }

// bytes builds the input only when the row runs; accepted says whether parse must return a value.
struct SizedInput {
    const char* name;
    std::string (*bytes)();
    bool accepted;
};

}

class ExpansionLimit : public ::testing::TestWithParam<SizedInput> { };

// Each hostile row has a harmless twin of the same shape, so that only the limit turns it away.
TEST_P(ExpansionLimit, holdsAtTheNamedSize)
{
    EXPECT_EQ(PropertyList::parse(GetParam().bytes()).has_value(), GetParam().accepted);
}

// Each pair brackets a limit. 100 × 100 = 10,000 shared leaves pass and 300 × 300 = 90,000 fail.
// 10 × 65,536 bytes, about 0.66 MB of copied text, pass, and 100 copies fail. 130,000 XML values
// pass and 132,000 fail, so the value limit lies between those two counts.
INSTANTIATE_TEST_SUITE_P(PropertyList, ExpansionLimit,
    ::testing::Values(SizedInput { "SharedArrays100x100", [] { return sharedArrays(100, 100); }, true },
        // 0.7 KB that libplist would copy out to 90,000 values.
        SizedInput { "SharedArrays300x300", [] { return sharedArrays(300, 300); }, false },
        SizedInput { "SharedStringTenTimes", [] { return sharedString(10, 1 << 16); }, true },
        // 64 KB of text referenced 100 times: 6.4 MB once copied.
        SizedInput { "SharedStringHundredTimes", [] { return sharedString(100, 1 << 16); }, false },
        SizedInput { "XML130000Values", [] { return manyTrues(130'000); }, true },
        SizedInput { "XML132000Values", [] { return manyTrues(132'000); }, false },
        SizedInput { "XMLOverTheByteLimit", [] { return xml("<string>" + std::string(4 << 20, 'x') + "</string>"); }, false }),
    [](const auto& row) { return std::string(row.param.name); });

// The text parses, but a root that is an array still gives no dictionary.
TEST_F(PropertyListFiles, anArrayAtTheRootIsNoDictionary)
{
    writeRaw(xml("<array><true/></array>"));
    EXPECT_EQ(PropertyList::dictionaryWithContentsOfFile(storePath), nullptr);
}

// The file read accepts the binary form as well as XML.
TEST_F(PropertyListFiles, aBinaryStoreIsRead)
{
    writeRaw(binaryPlist(PlistDictionary { { "value", "binary" } }));
    EXPECT_EQ(storeValue(), "binary");
}

// A folder standing at the store's path reads like a missing file.
TEST_F(PropertyListFiles, missingFileOrFolderIsNoDictionary)
{
    EXPECT_EQ(PropertyList::dictionaryWithContentsOfFile(storePath), nullptr);
    FileSystem::createDirectory(storePath, false);
    EXPECT_EQ(PropertyList::dictionaryWithContentsOfFile(storePath), nullptr);
}

TEST_F(PropertyListFiles, everyReplacementIsSeenAtOnce)
{
    // Same-sized values written back to back: inode numbers get reused and file times come from
    // a coarse clock, so the identity alone could repeat.
    for (int i = 10; i < 40; ++i) {
        // Starting at 10 keeps every value at two digits, so each written file has the same size.
        // Every write is read back at once with no settling, so each replacement must be seen
        // inside the recent-change window.
        std::string value = "v" + std::to_string(i);
        ASSERT_TRUE(PropertyList::writeToFile({ { "value", value } }, storePath));
        EXPECT_EQ(storeValue(), value);
    }
}

TEST_F(PropertyListFiles, sameSizedEditInPlaceIsSeen)
{
    // Each edit reuses the inode and keeps the length ("aaa", "bbb", "ccc"), leaving the file's
    // times as the only visible change. The third edit comes after settling, when a kept parse
    // could otherwise be reused.
    writeRaw(xml("<dict><key>value</key><string>aaa</string></dict>"));
    EXPECT_EQ(storeValue(), "aaa");
    editInPlace(xml("<dict><key>value</key><string>bbb</string></dict>"));
    EXPECT_EQ(storeValue(), "bbb");
    letFileSettle();
    EXPECT_EQ(storeValue(), "bbb");
    editInPlace(xml("<dict><key>value</key><string>ccc</string></dict>"));
    EXPECT_EQ(storeValue(), "ccc");
}

TEST_F(PropertyListFiles, anUnchangedFileIsParsedOnce)
{
    ASSERT_TRUE(PropertyList::writeToFile({ { "value", "kept" } }, storePath));
    letFileSettle();
    // Once settled, a second read returns the same shared_ptr, which shows no parse was repeated.
    auto first = PropertyList::dictionaryWithContentsOfFile(storePath);
    EXPECT_EQ(PropertyList::dictionaryWithContentsOfFile(storePath), first);
    // Writing identical content through writeToFile still yields a new dictionary.
    ASSERT_TRUE(PropertyList::writeToFile({ { "value", "kept" } }, storePath));
    EXPECT_NE(PropertyList::dictionaryWithContentsOfFile(storePath), first);
}

TEST_F(PropertyListFiles, aRecentFileReadAgainIsNotParsedAgainWhileItsBytesStayTheSame)
{
    // Read at once after the write, as every reader right after a Save: not settled yet.
    writeRaw(xml("<dict><key>value</key><string>aaa</string></dict>"));
    // Not yet settled, the same bytes read twice still give the same dictionary back.
    auto first = PropertyList::dictionaryWithContentsOfFile(storePath);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(PropertyList::dictionaryWithContentsOfFile(storePath), first);
    // A same-sized edit in place is still seen, although the first parse was reused.
    editInPlace(xml("<dict><key>value</key><string>bbb</string></dict>"));
    EXPECT_EQ(storeValue(), "bbb");
}

TEST_F(PropertyListFiles, aRemovedOrRepairedFileIsSeen)
{
    // A failed parse must not stick: a later good write is seen, and so is the file's removal.
    writeRaw("not a plist");
    EXPECT_EQ(PropertyList::dictionaryWithContentsOfFile(storePath), nullptr);
    ASSERT_TRUE(PropertyList::writeToFile({ { "value", "repaired" } }, storePath));
    EXPECT_EQ(storeValue(), "repaired");
    FileSystem::removeItem(storePath);
    EXPECT_EQ(PropertyList::dictionaryWithContentsOfFile(storePath), nullptr);
}

class FailedWrite : public PropertyListFiles, public ::testing::WithParamInterface<FileSystem::WriteFault> { };

TEST_P(FailedWrite, leavesTheOldFileWholeAndNoTemporaryFile)
{
    // The old store's bytes are kept so they can be compared after the failed write of 10,000
    // characters.
    ASSERT_TRUE(PropertyList::writeToFile({ { "value", "old" } }, storePath));
    auto before = FileSystem::readFile(storePath);
    FileSystem::setWriteFault(GetParam());
    EXPECT_FALSE(PropertyList::writeToFile({ { "value", std::string(10'000, 'n') } }, storePath));
    FileSystem::setWriteFault(FileSystem::WriteFault::None);
    EXPECT_EQ(FileSystem::readFile(storePath), before);
    EXPECT_EQ(storeValue(), "old");
    // A temporary file left over from the failed write would show up here as a second entry.
    EXPECT_EQ(FileSystem::contentsOfDirectory("/var/mobile/Library/Preferences"),
        std::vector<std::string> { "com.example.store.plist" });
}

// NoMemory is not among the rows. The naming lambda uses FileSystem::PrintTo above, so test names
// read as fault names.
INSTANTIATE_TEST_SUITE_P(FileSystem, FailedWrite,
    ::testing::Values(FileSystem::WriteFault::NoSpace, FileSystem::WriteFault::FailedFlush, FileSystem::WriteFault::FailedRename,
        FileSystem::WriteFault::ReadOnlyFolder),
    [](const auto& row) { return ::testing::PrintToString(row.param); });

// A read fault reaches past the remembered parse of an unchanged file: the file reads as
// unreadable, or memory runs out, until the fault ends.
TEST_F(PropertyListFiles, aReadFaultFailsEveryReadOfThatFileOnly)
{
    // The first read puts a parse in the cache. The Unreadable fault must still make both the
    // dictionary read and readFile fail, and NoMemory must make both throw bad_alloc.
    ASSERT_TRUE(PropertyList::writeToFile({ { "value", "kept" } }, storePath));
    ASSERT_TRUE(PropertyList::dictionaryWithContentsOfFile(storePath));
    FileSystem::setReadFault(storePath, FileSystem::ReadFault::Unreadable);
    EXPECT_EQ(PropertyList::dictionaryWithContentsOfFile(storePath), nullptr);
    EXPECT_EQ(FileSystem::readFile(storePath), std::nullopt);
    FileSystem::setReadFault(storePath, FileSystem::ReadFault::NoMemory);
    EXPECT_THROW(PropertyList::dictionaryWithContentsOfFile(storePath), std::bad_alloc);
    EXPECT_THROW(FileSystem::readFile(storePath), std::bad_alloc);
    // Another file in the same folder reads normally while the fault is set.
    ASSERT_TRUE(PropertyList::writeToFile({ { "value", "other file" } }, "/var/mobile/Library/Preferences/other.plist"));
    EXPECT_TRUE(PropertyList::dictionaryWithContentsOfFile("/var/mobile/Library/Preferences/other.plist"));
    // Clearing the fault brings the original value back.
    FileSystem::setReadFault(storePath, FileSystem::ReadFault::None);
    EXPECT_EQ(storeValue(), "kept");
}

TEST_F(PropertyListFiles, aTextThatXMLCannotCarryIsNotWrittenOverAGoodFile)
{
    // A binary store may hold a NUL inside a (UTF-16) text; written back as XML nobody could read it.
    writeRaw(handMadeBinary({ "\xD2" + reference(1) + reference(2) + reference(3) + reference(4), "\x55value",
        "\x53"
        "app",
        "\x53old", std::string("\x63\0a\0\0\0b", 7) }));
    // The hand-made dictionary maps value to "old", and app to a UTF-16 text holding a NUL. It
    // reads, but writing it back as XML must fail and leave the file as it was.
    auto read = PropertyList::dictionaryWithContentsOfFile(storePath);
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(PropertyList::writeToFile(*read, storePath));
    // Plain text holding a NUL is refused the same way.
    EXPECT_FALSE(PropertyList::writeToFile({ { "value", std::string("a\0b", 3) } }, storePath));
    EXPECT_EQ(storeValue(), "old");
}

TEST_F(PropertyListFiles, writingIntoAMissingFolderFailsCleanly)
{
    // writeToFile does not create the missing folder: the write fails, and the folder still does
    // not exist afterwards.
    EXPECT_FALSE(PropertyList::writeToFile({ { "value", "x" } }, "/var/mobile/Nowhere/store.plist"));
    EXPECT_FALSE(FileSystem::fileExists("/var/mobile/Nowhere"));
}

}

// The driver's own lines that act on the device's files as an outside writer or reader would.
#include "sim/Session.h"

#include "hosts/common/ControlLine.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/SystemLog.h"
#include "platform/notify/NotifyCenter.h"
#include "sim/AppRegistry.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

namespace {

// Room for the largest registry a device is measured with, and well within the registry's limits.
constexpr std::int64_t maximumNumberedApps = 20000;

// No escaping is done: a quote inside the text shows as it is.
std::string inQuotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

// How a value reads in a failure message: its type word, as `store put` writes it, and value.
std::string describe(const PlistValue& value)
{
    // Scalars are tested first. Anything that is not a string, bool, number, data, date or array
    // is reported as a dictionary.
    if (auto* text = value.asString())
        return "string " + inQuotes(*text);
    if (auto* flag = value.asBool())
        return *flag ? "bool true" : "bool false";
    if (auto* integer = value.asInteger())
        return "int " + std::to_string(*integer);
    if (auto* real = value.asReal())
        return "real " + ControlLine::format(*real);
    if (value.asData())
        return "data";
    if (value.asDate())
        return "date";
    if (value.isArray())
        return "array";
    return "dictionary";
}

// Turns a TYPE word and its text into a plist value. On failure it fills whyNot with the message
// the line fails with and answers nullopt. Only the exact lowercase words true and false are
// bools.
std::optional<PlistValue> valueOfType(std::string_view type, const std::string& text, std::string& whyNot)
{
    if (type == "string")
        return PlistValue(text);
    if (type == "bool") {
        if (text == "true" || text == "false")
            return PlistValue(text == "true");
        whyNot = "a bool is true or false, not " + inQuotes(text);
        return std::nullopt;
    }
    if (type == "int") {
        if (auto integer = ControlLine::integer(text))
            return PlistValue(*integer);
        whyNot = inQuotes(text) + " is not an int";
        return std::nullopt;
    }
    if (type == "real") {
        if (auto real = ControlLine::number(text))
            return PlistValue(*real);
        whyNot = inQuotes(text) + " is not a real";
        return std::nullopt;
    }
    whyNot = "the type is string, bool, int or real, not " + inQuotes(type);
    return std::nullopt;
}

bool sameValue(const PlistValue& expected, const PlistValue& actual)
{
    auto* wanted = expected.asReal();
    auto* found = actual.asReal();
    // Reals compare with a relative tolerance of 1e-9, absolute below magnitude 1. Expecting 0.1
    // accepts 0.1000000000005 (bound 1e-9); expecting 1e12 accepts a difference of up to 1000.
    if (wanted && found)
        return std::fabs(*wanted - *found) <= 1e-9 * std::max(1.0, std::fabs(*wanted));
    // Unless both values are reals, exact equality decides.
    return expected == actual;
}

// A file name ends at a NUL byte for the system: "a\0b" would name the file "a".
bool hasNul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

// Device paths of the scenario: absolute, whole and kept inside the device root.
bool isDevicePath(std::string_view path)
{
    // Rejects relative paths, embedded NULs and any ".." component. Whole components are compared,
    // so "/var/../etc" fails while "/var/..x" passes.
    if (path.empty() || path.front() != '/' || hasNul(path))
        return false;
    for (auto& part : std::filesystem::path(path))
        if (part == "..")
            return false;
    return true;
}

std::string parentOf(std::string_view devicePath) { return std::filesystem::path(devicePath).parent_path().string(); }

// A property-list dictionary file that the driver reads and writes whole, as the system does.
struct DictionaryFile {
    const char* path;
    const char* name;

    enum class State {
        Missing,
        Unreadable,
        Read
    };

    // Leaves `into` empty unless a dictionary was read. Unreadable means the path exists but did
    // not give a dictionary.
    State load(PlistDictionary& into) const
    {
        if (auto dictionary = PropertyList::dictionaryWithContentsOfFile(path)) {
            into = *dictionary;
            return State::Read;
        }
        into.clear();
        return FileSystem::fileExists(path) ? State::Unreadable : State::Missing;
    }

    LineResult write(const PlistDictionary& dictionary) const
    {
        if (!PropertyList::writeToFile(dictionary, path))
            return LineResult::fail(std::string("cannot write the ") + name);
        return LineResult::pass();
    }

    LineResult put(const std::string& key, PlistValue value) const
    {
        PlistDictionary dictionary;
        // The load state is ignored here, so a missing or unreadable file is replaced by one
        // holding only this key.
        load(dictionary);
        dictionary[key] = std::move(value);
        return write(dictionary);
    }

    LineResult drop() const
    {
        // Success is judged by the file being gone afterwards, not by removeItem's answer, so
        // dropping a missing file passes.
        FileSystem::removeItem(path);
        if (FileSystem::fileExists(path))
            return LineResult::fail(std::string("cannot delete the ") + name);
        return LineResult::pass();
    }

    // The key holds exactly `expected` (nullopt: the key is absent). A missing or unreadable file
    // lacks every key, as the system's readers take it.
    LineResult expect(const std::string& key, const std::optional<PlistValue>& expected, bool anyInteger = false) const
    {
        PlistDictionary dictionary;
        auto state = load(dictionary);
        auto found = dictionary.find(key);
        // An "absent" expectation also passes for a missing or unreadable file, because load left
        // the dictionary empty.
        if (!expected && !anyInteger) {
            if (found == dictionary.end())
                return LineResult::pass();
            return LineResult::fail(key + " is " + describe(found->second));
        }
        // The file's state is checked before the key, so the failure names why the key cannot be
        // there.
        if (state == State::Missing)
            return LineResult::fail(std::string("there is no ") + name + " file");
        if (state == State::Unreadable)
            return LineResult::fail(std::string("the ") + name + " cannot be read as a dictionary");
        if (found == dictionary.end())
            return LineResult::fail(key + " is absent");
        // With anyInteger, any integer value passes and `expected` is not consulted.
        if (anyInteger ? found->second.isInteger() : sameValue(*expected, found->second))
            return LineResult::pass();
        return LineResult::fail(key + " is " + describe(found->second));
    }
};

// The stores that the store and times lines act on, named in their failure messages.
const DictionaryFile settingsStore { Session::settingsStorePath, "settings store" };
const DictionaryFile unlockTimeStore { Session::unlockTimeStorePath, "unlock-time store" };

}

LineResult Session::store(Arguments arguments)
{
    auto usage = [] {
        return LineResult::fail("store takes: put KEY TYPE VALUE, delete KEY, drop, raw TEXT, expect KEY TYPE VALUE, "
                                "expect KEY absent, expect-only KEY..., expect-missing");
    };
    if (arguments.empty())
        return usage();
    const std::string& action = arguments[0];

    // Each action is matched together with its exact argument count; any other count falls through
    // to the usage message.
    if (action == "put" && arguments.size() == 4) {
        std::string whyNot;
        auto value = valueOfType(arguments[2], arguments[3], whyNot);
        if (!value)
            return LineResult::fail(whyNot);
        return settingsStore.put(arguments[1], std::move(*value));
    }
    if (action == "delete" && arguments.size() == 2) {
        PlistDictionary dictionary;
        // A missing or unreadable store is left as it is, and the line passes because there is
        // nothing to delete.
        if (settingsStore.load(dictionary) != DictionaryFile::State::Read)
            return LineResult::pass();
        dictionary.erase(arguments[1]);
        return settingsStore.write(dictionary);
    }
    if (action == "drop" && arguments.size() == 1)
        return settingsStore.drop();
    if (action == "raw" && arguments.size() == 2) {
        // The text is written as the file's bytes without parsing, so a scenario can set up a
        // malformed store.
        if (!FileSystem::writeFileAtomically(settingsStorePath, arguments[1]))
            return LineResult::fail("cannot write the settings store");
        return LineResult::pass();
    }
    if (action == "expect" && arguments.size() == 3 && arguments[2] == "absent")
        return settingsStore.expect(arguments[1], std::nullopt);
    if (action == "expect" && arguments.size() == 4) {
        std::string whyNot;
        auto value = valueOfType(arguments[2], arguments[3], whyNot);
        if (!value)
            return LineResult::fail(whyNot);
        return settingsStore.expect(arguments[1], value);
    }
    // Takes any number of keys. With none named, it passes only for an existing, readable, empty
    // store.
    if (action == "expect-only") {
        PlistDictionary dictionary;
        auto state = settingsStore.load(dictionary);
        if (state == DictionaryFile::State::Missing)
            return LineResult::fail("there is no settings store file");
        if (state == DictionaryFile::State::Unreadable)
            return LineResult::fail("the settings store cannot be read as a dictionary");
        std::set<std::string> wanted(arguments.begin() + 1, arguments.end());
        std::set<std::string> found;
        for (auto& [key, value] : dictionary)
            found.insert(key);
        if (wanted == found)
            return LineResult::pass();
        // Reached only when some keys were wanted, so an empty store gets its own message.
        if (found.empty())
            return LineResult::fail("the settings store has no keys");
        std::string keys;
        for (auto& key : found)
            keys += (keys.empty() ? "" : " ") + ControlLine::quote(key);
        return LineResult::fail("the keys are " + keys);
    }
    if (action == "expect-missing" && arguments.size() == 1) {
        if (FileSystem::fileExists(settingsStorePath))
            return LineResult::fail("the settings store file exists");
        return LineResult::pass();
    }
    return usage();
}

LineResult Session::times(Arguments arguments)
{
    auto usage = [] {
        return LineResult::fail("times takes: put BUNDLEID SECONDS, drop, expect BUNDLEID SECONDS|any|absent");
    };
    if (arguments.empty())
        return usage();
    const std::string& action = arguments[0];

    if (action == "put" && arguments.size() == 3) {
        auto seconds = ControlLine::integer(arguments[2]);
        if (!seconds)
            return LineResult::fail(inQuotes(arguments[2]) + " is not a whole number of seconds");
        // The seconds go in as an integer value under the bundle identifier key. Other keys of the
        // file are kept.
        return unlockTimeStore.put(arguments[1], PlistValue(*seconds));
    }
    if (action == "drop" && arguments.size() == 1)
        return unlockTimeStore.drop();
    if (action == "expect" && arguments.size() == 3) {
        if (arguments[2] == "absent")
            return unlockTimeStore.expect(arguments[1], std::nullopt);
        // "any" checks only that the key holds an integer, whatever its amount.
        if (arguments[2] == "any")
            return unlockTimeStore.expect(arguments[1], std::nullopt, true);
        auto seconds = ControlLine::integer(arguments[2]);
        if (!seconds)
            return LineResult::fail(inQuotes(arguments[2]) + " is not a whole number of seconds");
        return unlockTimeStore.expect(arguments[1], PlistValue(*seconds));
    }
    return usage();
}

LineResult Session::notify(Arguments arguments)
{
    if (arguments.size() != 1 || arguments[0] != "post")
        return LineResult::fail("notify takes: post");
    // Posted on the Darwin notify center with no object or user info, so observers learn only that
    // a change happened.
    CFNotificationCenterPostNotification(CFNotificationCenterGetDarwinNotifyCenter(), changeNotification, nullptr, nullptr, true);
    return LineResult::pass();
}

LineResult Session::apps(Arguments arguments)
{
    if (arguments.size() == 1 && arguments[0] == "clear") {
        // Clearing writes an empty array rather than deleting the file, so a later read finds no
        // records.
        if (!AppRegistry::write({}))
            return LineResult::fail("cannot write the application registry");
        return LineResult::pass();
    }
    if (arguments.size() >= 3 && arguments.size() <= 4 && arguments[0] == "add") {
        auto records = AppRegistry::read();
        // Appends to the existing registry. A missing third name is left empty, and write then
        // omits it.
        records.push_back({ arguments[1], arguments[2], arguments.size() == 4 ? arguments[3] : std::string() });
        if (!AppRegistry::write(records))
            return LineResult::fail("cannot write the application registry");
        return LineResult::pass();
    }
    // Many apps at once, as a device with thousands installed has them: BUNDLEPREFIX1 "NAME 1"...
    if (arguments.size() == 4 && arguments[0] == "add-numbered") {
        auto count = ControlLine::integer(arguments[1]);
        // A count outside 1 to maximumNumberedApps is refused before any record is built.
        if (!count || *count < 1 || *count > maximumNumberedApps)
            return LineResult::fail("apps add-numbered takes a count from 1 to " + std::to_string(maximumNumberedApps));
        auto records = AppRegistry::read();
        for (std::int64_t i = 1; i <= *count; ++i) {
            std::string number = std::to_string(i);
            // A count of 3 with prefix com.ex.app and name App adds com.ex.app1 "App 1" through
            // com.ex.app3 "App 3", using the same text for both names.
            records.push_back({ arguments[2] + number, arguments[3] + " " + number, arguments[3] + " " + number });
        }
        if (!AppRegistry::write(records))
            return LineResult::fail("cannot write the application registry");
        return LineResult::pass();
    }
    return LineResult::fail("apps takes: clear, add BUNDLEID \"LOCALIZED\" [\"ITEMNAME\"], add-numbered N BUNDLEPREFIX \"NAME\"");
}

LineResult Session::file(Arguments arguments)
{
    auto usage = [] {
        return LineResult::fail(
            "file takes: put DEVICEPATH LOCALFILE, drop DEVICEPATH, mkdir DEVICEPATH, fifo DEVICEPATH, "
            "link DEVICEPATH TARGET, expect DEVICEPATH exists|absent, "
            "expect DEVICEPATH same LOCALFILE, expect-only DEVICEPATH NAME...");
    };
    if (arguments.size() < 2)
        return usage();
    const std::string& action = arguments[0];
    const std::string& path = arguments[1];
    // Every file action shares this check, so no line can name a path outside the device's
    // absolute layout.
    if (!isDevicePath(path))
        return LineResult::fail(inQuotes(path) + " is not an absolute device path");

    if (action == "put" && arguments.size() == 3) {
        auto bytes = FileSystem::readLocalFile(localFile(arguments[2]));
        if (!bytes)
            return LineResult::fail("cannot read " + localFile(arguments[2]).string());
        // Missing parent folders are made first, so a put into a new folder works.
        FileSystem::createDirectory(parentOf(path), true);
        if (!FileSystem::writeFileAtomically(path, *bytes))
            return LineResult::fail("cannot write " + path);
        return LineResult::pass();
    }
    if (action == "drop" && arguments.size() == 2) {
        FileSystem::removeItem(path);
        if (FileSystem::fileExists(path))
            return LineResult::fail("cannot delete " + path);
        return LineResult::pass();
    }
    if (action == "mkdir" && arguments.size() == 2) {
        if (!FileSystem::createDirectory(path, true))
            return LineResult::fail("cannot make the directory " + path);
        return LineResult::pass();
    }
    // What a hostile hand could put where a reader expects a file: a FIFO blocks an opener that
    // waits for a writer, a link leads the reader elsewhere. Whatever was there is replaced.
    if ((action == "fifo" && arguments.size() == 2) || (action == "link" && arguments.size() == 3)) {
        // The old entry is removed first, so the FIFO or link takes its place even where a file
        // already stood.
        FileSystem::removeItem(path);
        FileSystem::createDirectory(parentOf(path), true);
        // The link target is stored as given. Only the link's own path went through isDevicePath.
        if (action == "fifo" ? !FileSystem::makeFifo(path) : !FileSystem::makeSymbolicLink(path, arguments[2]))
            return LineResult::fail("cannot make " + path);
        return LineResult::pass();
    }
    if (action == "expect" && arguments.size() == 3 && (arguments[2] == "exists" || arguments[2] == "absent")) {
        // The file's existence is compared with the wanted word, so "exists" and "absent" share
        // one check.
        bool exists = FileSystem::fileExists(path);
        if (exists == (arguments[2] == "exists"))
            return LineResult::pass();
        return LineResult::fail(path + (exists ? " exists" : " is absent"));
    }
    if (action == "expect" && arguments.size() == 4 && arguments[2] == "same") {
        auto expected = FileSystem::readLocalFile(localFile(arguments[3]));
        if (!expected)
            return LineResult::fail("cannot read " + localFile(arguments[3]).string());
        // The device file is read whole, with no limit passed.
        auto actual = FileSystem::readFile(path);
        if (!actual)
            return LineResult::fail(path + " cannot be read");
        if (*actual != *expected)
            return LineResult::fail(path + " holds other bytes (" + std::to_string(actual->size()) + " bytes)");
        return LineResult::pass();
    }
    // What a folder holds, name for name: a temporary file left behind by a failed write shows.
    if (action == "expect-only") {
        auto entries = FileSystem::contentsOfDirectory(path);
        if (!entries)
            return LineResult::fail(path + " is not a directory");
        // The wanted names start after the path. Naming none asserts an empty folder.
        std::set<std::string> wanted(arguments.begin() + 2, arguments.end());
        std::set<std::string> found(entries->begin(), entries->end());
        if (wanted == found)
            return LineResult::pass();
        std::string names;
        for (auto& name : found)
            names += " " + ControlLine::quote(name);
        // A mismatch lists every entry found, sorted and quoted, or says the folder is empty.
        return LineResult::fail(path + (found.empty() ? std::string(" is empty") : " holds" + names));
    }
    return usage();
}

LineResult Session::album(Arguments arguments)
{
    if (arguments.size() != 2 || arguments[0] != "add")
        return LineResult::fail("album takes: add LOCALFILE");
    auto local = localFile(arguments[1]);
    auto bytes = FileSystem::readLocalFile(local);
    if (!bytes)
        return LineResult::fail("cannot read " + local.string());

    // The picture keeps its name, so a later `settings photo` of the same file finds it; a second
    // picture of the same name gets a number.
    std::string stem = local.stem().string();
    std::string extension = local.extension().string();
    std::string target = std::string(photoLibraryPath) + "/" + local.filename().string();
    // Taking photo.jpg when photo.jpg and photo-2.jpg exist gives photo-3.jpg.
    for (int copy = 2; FileSystem::fileExists(target); ++copy)
        target = std::string(photoLibraryPath) + "/" + stem + "-" + std::to_string(copy) + extension;

    // The folder is made only after the name is chosen. In a missing folder no name exists, so the
    // original name is kept.
    FileSystem::createDirectory(photoLibraryPath, true);
    if (!FileSystem::writeFileAtomically(target, *bytes))
        return LineResult::fail("cannot write " + target);
    return LineResult::pass();
}

LineResult Session::log(Arguments arguments)
{
    auto count = [](const std::string& text) {
        // A missing or unreadable log reads as empty, so every count is 0.
        auto contents = FileSystem::readFile(SystemLog::filePath).value_or(std::string());
        std::istringstream lines(contents);
        std::int64_t matches = 0;
        for (std::string line; std::getline(lines, line);)
            matches += line.find(text) != std::string::npos ? 1 : 0;
        return matches;
    };

    if (arguments.size() == 2 && arguments[0] == "expect") {
        if (count(arguments[1]) > 0)
            return LineResult::pass();
        return LineResult::fail("no log line contains " + inQuotes(arguments[1]));
    }
    if (arguments.size() == 3 && arguments[0] == "count") {
        auto wanted = ControlLine::integer(arguments[2]);
        // A negative number is refused; 0 is allowed, to assert that no line contains the text.
        if (!wanted || *wanted < 0)
            return LineResult::fail(inQuotes(arguments[2]) + " is not a count");
        auto found = count(arguments[1]);
        if (found == *wanted)
            return LineResult::pass();
        // The message gives the real count, with "line" or "lines" to match it.
        return LineResult::fail(std::to_string(found) + (found == 1 ? " log line contains " : " log lines contain ") + inQuotes(arguments[1]));
    }
    return LineResult::fail("log takes: expect \"TEXT\", count \"TEXT\" N");
}

// A whole scenario file for the driver, played the way `quillmoor run` plays one: line after
// line on a fresh device, stopping at the first line that fails. The driver never goes down,
// a failure names a line of the file, and the same file on a fresh device plays the same way
// again (scripted runs are deterministic; checked for a quarter of the inputs). Host processes
// are not started (there are none to find); lines that would reach outside the device root
// become blank, so numbers stay.
#include "fuzz/DriverLines.h"
#include "fuzz/FuzzDevice.h"
#include "hosts/common/ControlLine.h"
#include "sim/Session.h"

#include <functional>
#include <sstream>

namespace {

FileResult playOnFreshDevice(const std::string& file)
{
    FuzzDevice::reset();
    const std::string& root = FuzzDevice::root();
    Session session({ root, QUILLMOOR_FIXTURES, root + "/out", root + "/no-hosts", [](const std::string&) {} });
    std::istringstream lines(file);
    return session.play(lines);
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string file;
    int count = 0;
    FuzzDevice::forEachLine(FuzzDevice::text(data, size), [&](std::string_view line) {
        ++count;
        if (staysInsideTheDevice(ControlLine::split(line).words))
            file.append(line);
        file += '\n';
    });

    auto first = playOnFreshDevice(file);
    if (!first.passed && (first.lineNumber < 1 || first.lineNumber > count))
        FuzzDevice::fail("a failure names line " + std::to_string(first.lineNumber) + " of " + std::to_string(count));
    // The second play reaches no code the first did not, so it guides nothing: it only checks.
    // A quarter of the inputs, picked by their content so that a replay picks the same, keep
    // that check across millions of runs and leave the rest of the time to the search.
    if (std::hash<std::string> {}(file) % 4 != 0)
        return 0;
    auto second = playOnFreshDevice(file);
    if (first.passed != second.passed || first.lineNumber != second.lineNumber || first.seen != second.seen)
        FuzzDevice::fail("the file plays two ways: line " + std::to_string(first.lineNumber) + " (" + first.seen + "), then line "
            + std::to_string(second.lineNumber) + " (" + second.seen + ")");
    return 0;
}

// Scenario lines for the driver, one per input line: any text passes or fails with a reason,
// never brings the driver down, and a value the driver has put into a store is the value it
// then finds there. Host processes are not started (there are none to find), and lines that
// would reach outside the device root (snapshots, local files by absolute path) are left out.
#include "fuzz/DriverLines.h"
#include "fuzz/FuzzDevice.h"
#include "hosts/common/ControlLine.h"
#include "sim/Session.h"

namespace {

// After `store put K T V` or `times put B S` passes, the matching expect must pass too.
std::optional<std::string> readBack(const std::vector<std::string>& words)
{
    if (words.size() == 5 && words[0] == "store" && words[1] == "put")
        return ControlLine::join(std::vector<std::string> { "store", "expect", words[2], words[3], words[4] });
    if (words.size() == 4 && words[0] == "times" && words[1] == "put")
        return ControlLine::join(std::vector<std::string> { "times", "expect", words[2], words[3] });
    return std::nullopt;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Every input starts on a fresh device: what an earlier one left (an album that grows by
    // a copy at each `album add`) would make inputs slower and crashes impossible to replay.
    FuzzDevice::reset();
    const std::string& root = FuzzDevice::root();
    Session session({ root, QUILLMOOR_FIXTURES, root + "/out", root + "/no-hosts", [](const std::string&) {} });

    FuzzDevice::forEachLine(FuzzDevice::text(data, size), [&](std::string_view line) {
        auto words = ControlLine::split(line).words;
        if (!staysInsideTheDevice(words))
            return;
        auto result = session.execute(line);
        if (!result.passed)
            return;
        if (auto check = readBack(words); check && !session.execute(*check).passed)
            FuzzDevice::fail("the driver does not find what it put: " + std::string(line) + " -- " + session.execute(*check).seen);
    });
    return 0;
}

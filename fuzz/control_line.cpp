// The one tokenizer of scenario and control lines, and the number forms that lines carry: any
// text either reads or is refused, and what the driver writes reads back unchanged on the host.
#include "fuzz/FuzzDevice.h"
#include "hosts/common/ControlLine.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto text = FuzzDevice::text(data, size);

    auto split = ControlLine::split(text);
    if (split.ok()) {
        auto again = ControlLine::split(ControlLine::join(split.words));
        if (!again.ok() || again.words != split.words)
            FuzzDevice::fail("words change when the driver passes them on: " + ControlLine::join(split.words));
    }

    auto quoted = ControlLine::split(ControlLine::quote(text));
    if (!quoted.ok() || quoted.words != std::vector<std::string> { std::string(text) })
        FuzzDevice::fail("a quoted word does not read back as itself: " + ControlLine::quote(text));

    if (auto number = ControlLine::number(text)) {
        auto written = ControlLine::format(*number);
        auto reread = ControlLine::number(written);
        if (!reread || *reread != *number)
            FuzzDevice::fail("the number " + std::string(text) + " is passed on as " + written);
    }
    if (auto integer = ControlLine::integer(text)) {
        if (ControlLine::integer(std::to_string(*integer)) != integer)
            FuzzDevice::fail("the integer " + std::string(text) + " does not read back");
    }
    ControlLine::numbers(text, 2);
    ControlLine::numbers(text, 4);
    ControlLine::size(text);
    return 0;
}

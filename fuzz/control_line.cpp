// The one tokenizer of scenario and control lines, the number forms that lines carry and the
// frame of a host's reply: any text either reads or is refused, what the driver writes reads back
// unchanged on the host, and what a host answers reads back unchanged on the driver.
#include "fuzz/FuzzDevice.h"
#include "hosts/common/ControlLine.h"
#include "hosts/common/ReplyFrame.h"

#include <algorithm>

#include <cmath>
#include <string>
#include <vector>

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

    // A reply that carries the text is one output line and one end line, and reads back as it.
    std::string original(text);
    auto frame = ReplyFrame::write(std::vector<std::string> { original }, original);
    auto firstEnd = frame.find('\n');
    if (std::count(frame.begin(), frame.end(), '\n') != 2 || frame.back() != '\n')
        FuzzDevice::fail("a text adds a line to its reply: " + ReplyFrame::escape(original));
    auto output = ReplyFrame::read(std::string_view(frame).substr(0, firstEnd));
    auto end = ReplyFrame::read(std::string_view(frame).substr(firstEnd + 1, frame.size() - firstEnd - 2));
    auto endKind = original.empty() ? ReplyFrame::Kind::Ok : ReplyFrame::Kind::Fail;
    if (output.kind != ReplyFrame::Kind::Output || output.text != original || end.kind != endKind || end.text != original)
        FuzzDevice::fail("a reply does not read back as its text: " + ReplyFrame::escape(original));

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

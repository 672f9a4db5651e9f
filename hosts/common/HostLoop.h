#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What a host process answers to one control line: output to show, then ok or a failure.
struct HostReply {
    std::vector<std::string> output;
    std::string failure;

    static HostReply ok() { return {}; }
    static HostReply fail(std::string why) { return { {}, std::move(why) }; }
    HostReply& print(std::string line)
    {
        output.push_back(std::move(line));
        return *this;
    }
};

struct HostDefinition {
    // The process name in log lines.
    std::string name;
    // The user defaults domain of the host app.
    std::string applicationIdentifier;
    // Loads the deliverables the way the device does; false with a reason stops the host.
    std::function<bool(std::string& why)> load;
    // One control line, already split into words (the process word removed).
    std::function<HostReply(const std::vector<std::string>& words)> handle;
};

// One control line as the host loop answers it: the lines every host knows (clock, fault),
// else the host's own handler; an exception of the handler becomes a failure.
HostReply handleLine(const HostDefinition&, std::string_view line);

// The shared life of a host: options (--root, --clock, --screen, --statusbar, --insets), the
// device root, the virtual clock, the screen, then control lines on stdin until end of input,
// each answered once the main queue is idle.
int runHost(int argc, char** argv, const HostDefinition&);

// A line for whoever drives the host, printed ("| LINE") with the answer to the line being
// handled, or to the next one when it comes from a timer: the home screen asks this way for
// the Settings app, which another process runs.
void announce(std::string line);

/*
 * Runs one host process. runHost moves the frame channel off descriptor 1, applies the options,
 * loads the host and prints "ready", then reads control lines from stdin on the main run loop.
 * handleLine answers each line: first the shared clock and fault lines, then the touch, key and
 * frame lines, else the host's own handler. Every answer is one frame from answer(), which puts
 * the lines queued by announce() ahead of the reply's own output.
 */
#include "hosts/common/HostLoop.h"

#include "hosts/common/ControlLine.h"
#include "hosts/common/LineReader.h"
#include "hosts/common/ReplyFrame.h"
#include "hosts/common/LiveLines.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/NSUserDefaults.h"

#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <exception>
#include <iostream>
#include <map>
#include <string_view>
#include <unistd.h>

namespace {

bool parseOptions(int argc, char** argv, std::string& why)
{
    bool statusBarHidden = false;
    bool wallClock = false;
    UIEdgeInsets insets;
    for (int i = 1; i < argc; ++i) {
        std::string_view option = argv[i];
        // Every option takes one value, checked before the option is known, so a lone unknown last
        // word is reported as needing a value.
        if (i + 1 >= argc) {
            why = "option " + std::string(option) + " needs a value";
            return false;
        }
        std::string_view value = argv[++i];
        if (option == "--root") {
            DeviceRoot::setPath(std::string(value));
        } else if (option == "--clock" && value == "wall") {
            // A live device keeps the time of day; scripted runs keep the virtual clock.
            wallClock = true;
        } else if (option == "--clock") {
            auto seconds = ControlLine::number(value);
            if (!seconds) {
                why = "bad clock " + std::string(value);
                return false;
            }
            Clock::setVirtual(*seconds);
        } else if (option == "--screen") {
            auto size = ControlLine::size(value);
            if (!size) {
                why = "bad screen size " + std::string(value);
                return false;
            }
            UIScreen::mainScreen().setSize({ size->first, size->second });
        } else if (option == "--statusbar") {
            // Any value but "hidden" shows the status bar.
            statusBarHidden = value == "hidden";
        } else if (option == "--insets") {
            auto values = ControlLine::numbers(value, 4);
            if (!values) {
                why = "bad insets " + std::string(value);
                return false;
            }
            insets = { (*values)[0], (*values)[1], (*values)[2], (*values)[3] };
        } else {
            why = "unknown option " + std::string(option);
            return false;
        }
    }
    if (DeviceRoot::path().empty()) {
        why = "no --root given";
        return false;
    }
    // Without --clock the virtual clock starts at its fixed start; only "--clock wall" leaves the
    // real time of day.
    if (!Clock::isVirtual() && !wallClock)
        Clock::setVirtual(Clock::startOfVirtualTime);
    // These are applied after all options are read, so the window takes the final screen size
    // whatever order --screen came in.
    auto& application = UIApplication::sharedApplication();
    application.setStatusBarHidden(statusBarHidden);
    auto window = application.keyWindow();
    window->setFrame(UIScreen::mainScreen().bounds());
    window->setSafeAreaInsets(insets);
    return true;
}

std::vector<std::string>& announcements()
{
    static std::vector<std::string> lines;
    return lines;
}

// Where frames go: the process's own stdout, kept apart from file descriptor 1 (which from then
// on goes to stderr), so that nothing else the process prints can land inside a frame.
int& channel()
{
    static int fd = STDOUT_FILENO;
    return fd;
}

void send(std::string_view bytes)
{
    // A partial write sends the rest on the next round, and a write cut short by a signal is
    // retried. Any other failure drops the remaining bytes.
    while (!bytes.empty()) {
        ssize_t n = ::write(channel(), bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

void answer(const HostReply& reply)
{
    // Lines announced since the last answer come before the reply's own output.
    std::vector<std::string> output = std::move(announcements());
    // A moved-from vector is left valid but not surely empty, so it is cleared for the next
    // announcements.
    announcements().clear();
    output.insert(output.end(), reply.output.begin(), reply.output.end());
    send(ReplyFrame::write(output, reply.failure));
}

// `fault write none|nospace|flush|rename|readonly`: every file write of this process fails
// that way from now on, so that each writer can be shown to keep the old file whole.
HostReply writeFault(const std::vector<std::string>& words)
{
    static const std::map<std::string, FileSystem::WriteFault, std::less<>> faults {
        { "none", FileSystem::WriteFault::None },
        { "nospace", FileSystem::WriteFault::NoSpace },
        { "flush", FileSystem::WriteFault::FailedFlush },
        { "rename", FileSystem::WriteFault::FailedRename },
        { "readonly", FileSystem::WriteFault::ReadOnlyFolder },
    };
    auto fault = words.size() == 3 ? faults.find(words[2]) : faults.end();
    if (fault == faults.end())
        return HostReply::fail("usage: fault write none|nospace|flush|rename|readonly");
    FileSystem::setWriteFault(fault->second);
    return HostReply::ok();
}

// `fault read DEVICEPATH none|unreadable|nomemory`: every read of that file by this process
// fails that way from now on, so that each reader can be shown to fail safe.
HostReply readFault(const std::vector<std::string>& words)
{
    static const std::map<std::string, FileSystem::ReadFault, std::less<>> faults {
        { "none", FileSystem::ReadFault::None },
        { "unreadable", FileSystem::ReadFault::Unreadable },
        { "nomemory", FileSystem::ReadFault::NoMemory },
    };
    // The line must have exactly four words, and the path must start with '/'.
    auto fault = words.size() == 4 && words[2].starts_with('/') ? faults.find(words[3]) : faults.end();
    if (fault == faults.end())
        return HostReply::fail("usage: fault read DEVICEPATH none|unreadable|nomemory");
    FileSystem::setReadFault(words[2], fault->second);
    return HostReply::ok();
}

HostReply fault(const std::vector<std::string>& words)
{
    if (words.size() >= 2 && words[1] == "write")
        return writeFault(words);
    if (words.size() >= 2 && words[1] == "read")
        return readFault(words);
    return HostReply::fail("usage: fault write KIND | fault read DEVICEPATH KIND");
}

}

HostReply handleLine(const HostDefinition& host, std::string_view line)
{
    auto split = ControlLine::split(line);
    if (!split.ok())
        return HostReply::fail(split.error);
    auto& words = split.words;
    // A blank line, or one that is only a comment, splits to no words and is answered ok.
    if (words.empty())
        return HostReply::ok();
    if (words[0] == "clock") {
        // Both forms need exactly three words and a decimal: "clock advance 1.5" moves the clock
        // on by one and a half seconds.
        auto seconds = words.size() == 3 && (words[1] == "set" || words[1] == "advance") ? ControlLine::number(words[2]) : std::nullopt;
        if (!seconds)
            return HostReply::fail("usage: clock set SECONDS / clock advance SECONDS");
        if (words[1] == "advance")
            Clock::advance(*seconds);
        else
            Clock::setVirtual(*seconds);
        // Timers whose time has now come fire before the answer, so the reply already shows their
        // effect.
        RunLoop::main().fireDueTimers();
        return HostReply::ok();
    }
    if (words[0] == "fault")
        return fault(words);
    // Touch, key and frame lines are answered against the key window before the host's handler
    // sees them.
    if (auto reply = LiveLines::handle(words, *UIApplication::sharedApplication().keyWindow()))
        return *reply;
    // A std::exception thrown by the host's handler becomes a failure reply rather than ending the
    // process.
    try {
        return host.handle(words);
    } catch (const std::exception& error) {
        return HostReply::fail(std::string("error: ") + error.what());
    }
}

void announce(std::string line) { announcements().push_back(std::move(line)); }

int runHost(int argc, char** argv, const HostDefinition& host)
{
    // Output still in stdio's buffer is written to the original stdout now, before descriptor 1 is
    // pointed at stderr.
    std::fflush(stdout);
    // Stdout is duplicated to the lowest free descriptor from 3 up. Close-on-exec keeps child
    // processes from inheriting the channel, and then stderr is copied over descriptor 1.
    channel() = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    // If either step fails, frames go to descriptor 1 as before.
    if (channel() < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        channel() = STDOUT_FILENO;
    std::string why;
    // Bad options end with status 2 and a failed load with 1; each still sends one failure frame
    // first.
    if (!parseOptions(argc, argv, why)) {
        answer(HostReply::fail(why));
        return 2;
    }
    SystemLog::setProcessName(host.name);
    NSUserDefaults::setApplicationIdentifier(host.applicationIdentifier);
    if (host.load && !host.load(why)) {
        answer(HostReply::fail(why));
        return 1;
    }
    // Written raw, not as a frame, once the host can take lines.
    send("ready\n");

    auto& loop = RunLoop::main();
    LineReader lines(ReplyFrame::maximumLineBytes);
    bool finished = false;
    // The lowest priority: a notification that arrived together with a command is handled first.
    loop.addSource(STDIN_FILENO, 0, [&] {
        char buffer[4096];
        ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // End of input or a read error stops the loop below once this callback returns.
        if (n <= 0) {
            finished = true;
            return;
        }
        lines.append(std::string_view(buffer, static_cast<size_t>(n)));
        std::string line;
        for (LineReader::Status status; (status = lines.next(line)) != LineReader::Status::None;) {
            // A too-long line still gets exactly one answer, so replies stay paired with lines.
            if (status == LineReader::Status::TooLong) {
                answer(HostReply::fail("control line longer than " + std::to_string(ReplyFrame::maximumLineBytes) + " bytes"));
                continue;
            }
            // Work queued before the line runs first, and the line's follow-up work runs before
            // the screen is drawn and the answer sent.
            loop.runUntilIdle();
            HostReply reply = handleLine(host, line);
            loop.runUntilIdle();
            // This may add a "frame N ..." line to the reply. After frame, expect and dump lines,
            // a redraw happens only when run-loop activity or the status bar's minute changed.
            LiveLines::presentFrame(reply, *UIApplication::sharedApplication().keyWindow(), LiveLines::mayChangeScreen(line));
            answer(reply);
        }
    });
    // The loop turns until stdin ends, and then the host returns 0.
    while (!finished)
        loop.runOnce();
    return 0;
}

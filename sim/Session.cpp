/*
 * Plays a scenario one line at a time. Each line is split into words, and the first word either
 * sends the rest to a host process or selects a driver handler. A host starts on the first line
 * that needs it, with the current screen size, status bar and virtual clock as arguments, and is
 * kept in m_hosts under its process name. restart and resize end hosts so that the next line
 * starts fresh ones. m_hostLineSeen records that a host was asked for, after which device and
 * statusbar are refused.
 */
#include "sim/Session.h"

#include "hosts/common/ControlLine.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"

namespace {

// Only these two words send a line to a host; every other verb is looked up among the driver's own
// handlers.
bool isHostProcess(std::string_view word) { return word == "springboard" || word == "settings"; }

// The process word gives the binary name, so "settings" becomes "quillmoor-settings" under the
// host folder.
std::string hostBinaryName(const std::string& process) { return "quillmoor-" + process; }

// A regular file (a FIFO would block its reader), named whole (the system ends a name at a NUL byte).
bool isReadableLocalFile(const std::filesystem::path& path)
{
    // The error_code overload of is_regular_file returns false rather than throwing when the path
    // is missing or cannot be examined.
    std::error_code error;
    return path.native().find('\0') == std::string::npos && std::filesystem::is_regular_file(path, error);
}

}

Session::Session(Options options)
    : m_options(std::move(options))
{
    // Every device path the driver touches, and the notification it posts, live under this root.
    DeviceRoot::setPath(m_options.deviceRoot.string());
    // The process-wide virtual clock starts at the session's clock value, and clockLine keeps the
    // two in step.
    Clock::setVirtual(m_clock);
}

Session::~Session() { endHosts(); }

void Session::endHosts()
{
    // Each host is terminated before clear() destroys it. The destructor's own terminate then
    // finds every field already released and does nothing.
    for (auto& [name, process] : m_hosts)
        process->terminate();
    m_hosts.clear();
}

// Strips spaces, tabs, CR and LF from both ends, and an all-blank line becomes empty; for example,
// "  clock set 5\r" becomes "clock set 5".
std::string trimmedLine(std::string_view text)
{
    auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

FileResult Session::play(std::istream& lines, const std::function<void(const std::string&)>& echo)
{
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        // Blank lines are counted too, so the number reported with a failure matches the line in
        // the file.
        ++number;
        std::string text = trimmedLine(line);
        if (echo && !text.empty())
            echo(text);
        // The untrimmed line is executed, while the trimmed text is only echoed and reported. Play
        // stops at the first line that does not pass.
        auto result = execute(line);
        if (!result.passed)
            return { false, number, text, result.seen };
    }
    // Reached only when the stream ends without a failing line.
    return {};
}

LineResult Session::execute(std::string_view line)
{
    auto parsed = ControlLine::split(line);
    if (!parsed.ok())
        return LineResult::fail("cannot read the line: " + parsed.error);
    // A line that splits into no words passes without doing anything.
    if (parsed.words.empty())
        return LineResult::pass();

    const std::string& verb = parsed.words.front();
    Arguments arguments = std::span(parsed.words).subspan(1);

    // Host verbs are checked before the table, so "springboard" and "settings" never reach it.
    if (isHostProcess(verb))
        return hostLine(verb, arguments);
    using Handler = LineResult (Session::*)(Arguments);
    // Built once on first use. Each entry is a member-function pointer, called on this session
    // with ->*.
    static const std::map<std::string_view, Handler> driverLines {
        { "snapshot", &Session::snapshot },
        { "device", &Session::device },
        { "statusbar", &Session::statusbar },
        { "clock", &Session::clockLine },
        { "restart", &Session::restart },
        { "resize", &Session::resize },
        { "store", &Session::store },
        { "times", &Session::times },
        { "notify", &Session::notify },
        { "apps", &Session::apps },
        { "file", &Session::file },
        { "album", &Session::album },
        { "log", &Session::log },
    };
    if (auto found = driverLines.find(verb); found != driverLines.end())
        return (this->*found->second)(arguments);
    return LineResult::fail("unknown verb \"" + verb + "\"");
}

HostProcess* Session::host(const std::string& process, std::string& whyNot)
{
    // Set before the lookup and the start attempt, so even a host that fails to start locks the
    // screen size and status bar.
    m_hostLineSeen = true;
    if (auto found = m_hosts.find(process); found != m_hosts.end())
        return found->second.get();

    std::vector<std::string> arguments {
        "--root",
        m_options.deviceRoot.string(),
        "--clock",
        m_options.wallClock ? std::string("wall") : ControlLine::format(m_clock),
        "--screen",
        ControlLine::format(m_screenWidth) + "x" + ControlLine::format(m_screenHeight),
    };
    if (m_statusBarHidden) {
        arguments.insert(arguments.end(), { "--statusbar", "hidden" });
        // Insets are passed only with a hidden status bar, in the order T,L,B,R that statusbar
        // accepted.
        if (m_insets) {
            auto& insets = *m_insets;
            arguments.insert(arguments.end(), { "--insets", ControlLine::format(insets[0]) + "," + ControlLine::format(insets[1]) + "," + ControlLine::format(insets[2]) + "," + ControlLine::format(insets[3]) });
        }
    }

    auto started = HostProcess::start(process, m_options.hostFolder / hostBinaryName(process), arguments, m_options.output, whyNot, m_options.hostTimeout);
    if (!started)
        return nullptr;
    return m_hosts.emplace(process, std::move(started)).first->second.get();
}

std::filesystem::path Session::localFile(std::string_view path) const
{
    std::filesystem::path local(path);
    // A relative path is taken from the local folder and then normalised, so "pics/../a.png"
    // becomes localFolder/a.png.
    if (local.is_relative())
        local = m_options.localFolder / local;
    return std::filesystem::absolute(local).lexically_normal();
}

LineResult Session::hostLine(const std::string& process, Arguments arguments)
{
    if (arguments.empty())
        return LineResult::fail(process + " needs a command");

    std::vector<std::string> words(arguments.begin(), arguments.end());
    // The host runs elsewhere: paths of this machine reach it absolute.
    if (process == "settings" && words[0] == "photo" && words.size() >= 2) {
        // The host reads the picture itself and turns away what the driver would (a FIFO, a
        // name cut short at a NUL byte); failing here says so before a host is started for it.
        auto local = localFile(words[1]);
        if (!isReadableLocalFile(local))
            return LineResult::fail("cannot read " + local.string());
        words[1] = local.string();
    }
    // A host-prefixed snapshot is handled by the driver's snapshot with the process put in front.
    // A missing file name becomes an empty string, which snapshot rejects.
    if (words[0] == "snapshot")
        return snapshot(std::vector<std::string> { process, words.size() >= 2 ? words[1] : std::string() });

    std::string whyNot;
    HostProcess* target = host(process, whyNot);
    if (!target)
        return LineResult::fail(whyNot);
    // The words are joined back into one control line for the host.
    auto reply = target->send(ControlLine::join(words));
    if (!reply.ok)
        return LineResult::fail(reply.failure);
    return LineResult::pass();
}

LineResult Session::snapshot(Arguments arguments)
{
    if (arguments.size() != 2 || !isHostProcess(arguments[0]) || arguments[1].empty())
        return LineResult::fail("snapshot takes a process (springboard or settings) and a file name");

    std::filesystem::path out(arguments[1]);
    // A relative name is taken from the output folder, and the folders are made before the host is
    // asked to write there.
    if (out.is_relative())
        out = m_options.outFolder / out;
    out = std::filesystem::absolute(out).lexically_normal();
    std::error_code error;
    std::filesystem::create_directories(out.parent_path(), error);
    if (error)
        return LineResult::fail("cannot make the folder " + out.parent_path().string() + ": " + error.message());

    std::string whyNot;
    HostProcess* target = host(arguments[0], whyNot);
    if (!target)
        return LineResult::fail(whyNot);
    auto reply = target->send(ControlLine::join(std::vector<std::string> { "snapshot", out.string() }));
    if (!reply.ok)
        return LineResult::fail(reply.failure);
    return LineResult::pass();
}

LineResult Session::device(Arguments arguments)
{
    // Refused once any host line has run, because the size only reaches a host as a start
    // argument.
    if (m_hostLineSeen)
        return LineResult::fail("the screen size is set only before the first host line");
    auto size = arguments.size() == 1 ? ControlLine::size(arguments[0]) : std::nullopt;
    if (!size)
        return LineResult::fail("device takes a screen size WxH in points");
    m_screenWidth = size->first;
    m_screenHeight = size->second;
    return LineResult::pass();
}

LineResult Session::statusbar(Arguments arguments)
{
    if (m_hostLineSeen)
        return LineResult::fail("the status bar is set only before the first host line");
    if (arguments.size() == 1 && arguments[0] == "hidden") {
        m_statusBarHidden = true;
        // A plain "hidden" clears any insets set by an earlier statusbar line.
        m_insets.reset();
        return LineResult::pass();
    }
    if (arguments.size() == 3 && arguments[0] == "hidden" && arguments[1] == "insets") {
        auto insets = ControlLine::numbers(arguments[2], 4);
        if (!insets)
            return LineResult::fail("insets are written T,L,B,R");
        m_statusBarHidden = true;
        m_insets = insets;
        return LineResult::pass();
    }
    return LineResult::fail("statusbar takes: hidden [insets T,L,B,R]");
}

LineResult Session::clockLine(Arguments arguments)
{
    if (arguments.size() != 2 || (arguments[0] != "set" && arguments[0] != "advance"))
        return LineResult::fail("clock takes: set SECONDS or advance SECONDS");
    auto seconds = ControlLine::number(arguments[1]);
    if (!seconds)
        return LineResult::fail("\"" + arguments[1] + "\" is not a number of seconds");

    // With m_clock at 100, "advance 5" gives 105 and "set 5" gives 5. Running hosts are always
    // sent the absolute time, and it stops at the first host that fails.
    m_clock = arguments[0] == "set" ? *seconds : m_clock + *seconds;
    Clock::setVirtual(m_clock);
    std::string line = "clock set " + ControlLine::format(m_clock);
    for (auto& [name, process] : m_hosts) {
        auto reply = process->send(line);
        if (!reply.ok)
            return LineResult::fail(reply.failure);
    }
    return LineResult::pass();
}

LineResult Session::restart(Arguments arguments)
{
    if (arguments.size() != 1 || !isHostProcess(arguments[0]))
        return LineResult::fail("restart takes a process: springboard or settings");
    // As the device window does when a host ends: the next line for it starts a new one.
    if (auto found = m_hosts.find(arguments[0]); found != m_hosts.end()) {
        found->second->terminate();
        m_hosts.erase(found);
    }
    return LineResult::pass();
}

LineResult Session::resize(Arguments arguments)
{
    auto size = arguments.size() == 1 ? ControlLine::size(arguments[0]) : std::nullopt;
    if (!size)
        return LineResult::fail("resize takes a screen size WxH in points");
    // Both hosts end; the next lines start them at the new size, on the same device and clock.
    endHosts();
    m_screenWidth = size->first;
    m_screenHeight = size->second;
    return LineResult::pass();
}

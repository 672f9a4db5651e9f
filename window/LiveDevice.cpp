/*
 * Runs the simulated device behind the play window. It installs the device tree and starts a
 * springboard host, and a settings host once the home screen asks for it. It turns the window's
 * touches, keys and menu choices into control lines sent through each host's HostLink. Each host
 * draws into shared memory that this process maps read-only; the host's "frame N" output names the
 * buffer to show, and frameChanged tells the window. A 100 ms timer runs poll, which checks
 * deadlines, restarts hosts that ended after a growing pause, and asks idle hosts for a frame.
 * When recording, each action goes to a SessionRecord, with reserved places filled later once a
 * host says what the screen shows.
 */
#include "window/LiveDevice.h"

#include "hosts/common/ControlLine.h"
#include "platform/apps/SystemApplications.h"
#include "platform/foundation/PropertyList.h"
#include "platform/render/SharedFrame.h"
#include "sim/AppRegistry.h"
#include "sim/DeviceInstall.h"
#include "window/DeviceTexts.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sys/mman.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* settingsIdentifier = SystemApplications::settings;
// Period of poll's timer; poll also skips any call within half of it.
constexpr auto tick = std::chrono::milliseconds(100);
// A host that ended is shown as such at least this long, and started again after a pause that
// grows while it keeps ending soon after each start (never a loop of starts).
constexpr auto noticeAtLeast = std::chrono::milliseconds(1500);
// The pause doubles from 300 ms at each quick end up to 8 s; a host that ran at least 10 s before
// ending goes back to 300 ms.
constexpr auto firstBackoff = std::chrono::milliseconds(300);
constexpr auto longestBackoff = std::chrono::milliseconds(8000);
constexpr auto healthyRun = std::chrono::seconds(10);

// Coordinates are rounded to one decimal before formatting, so 12.345 is sent as 12.3.
std::string point(double x, double y) { return ControlLine::format(std::round(x * 10) / 10) + "," + ControlLine::format(std::round(y * 10) / 10); }

std::string sizeText(double width, double height) { return ControlLine::format(width) + "x" + ControlLine::format(height); }

bool isPicture(const fs::path& path)
{
    // Compared in lower case, so PHOTO.JPG counts as a picture.
    auto extension = path.extension().string();
    for (auto& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".png" || extension == ".jpg" || extension == ".jpeg" || extension == ".gif" || extension == ".bmp";
}

}

LiveDevice::LiveDevice(Options options)
    : m_options(std::move(options))
{
}

LiveDevice::~LiveDevice()
{
    if (m_timer)
        g_source_remove(m_timer);
    stopHosts();
}

bool LiveDevice::start(std::string& why)
{
    // Every start lays the deliverables and pictures down again (a rebuilt library takes
    // effect); what the person changed (settings, unlock times, album) is left as it is.
    std::error_code error;
    // Checked before install: only a device without its caches folder counts as new and gets the
    // pictures from the options.
    bool fresh = !fs::exists(m_options.root / "var/mobile/Library/Caches", error);
    auto installed = DeviceInstall::install(m_options.root, DeviceInstall::executablePrefix());
    if (!installed.ok) {
        why = installed.error;
        return false;
    }
    // The root is made absolute after install, so the --root given to each host does not depend on
    // a working folder.
    m_options.root = fs::absolute(m_options.root);
    // A recording that cannot be opened stops the start.
    if (m_options.record) {
        m_record = SessionRecord::open(*m_options.record, why);
        if (!m_record)
            return false;
    }
    // The driver's own lines (the photo library) and the device paths this process reads.
    m_session = std::make_unique<Session>(Session::Options {
        .deviceRoot = m_options.root,
        .localFolder = fs::current_path(),
        .outFolder = fs::current_path(),
        .hostFolder = m_options.hostFolder,
        .output = {},
        .wallClock = true,
    });
    // The recording begins with the device size, then the stores the device already holds.
    record("device " + sizeText(m_options.width, m_options.height));
    recordStores();
    if (fresh && !m_options.pictures.empty()) {
        std::string ignored;
        usePictureFolder(m_options.pictures, ignored);
    }
    // Only springboard starts now; settings starts when the home screen launches it.
    if (!startHost("springboard", why))
        return false;
    m_timer = g_timeout_add(static_cast<guint>(tick.count()), onTimer, this);
    return true;
}

bool LiveDevice::resize(double width, double height, double scale, std::string& why)
{
    // Both hosts stop and springboard starts again at the new size, since a host's screen and
    // frame memory are sized at its start.
    markAction();
    stopHosts();
    m_options.width = width;
    m_options.height = height;
    m_options.scale = scale;
    m_front = "springboard";
    // Settings is gone with its host, so the next launch must send open again.
    m_settingsOpened = false;
    record("resize " + sizeText(width, height));
    bool started = startHost("springboard", why);
    changed();
    return started;
}

int LiveDevice::onTimer(void* self)
{
    static_cast<LiveDevice*>(self)->poll();
    return G_SOURCE_CONTINUE;
}

bool LiveDevice::makeFrame(FrameMemory& frame, std::string& why)
{
    // Pixels are points times scale, rounded up: 390 by 844 at scale 3 gives 1170 by 2532.
    int width = static_cast<int>(std::ceil(m_options.width * m_options.scale));
    int height = static_cast<int>(std::ceil(m_options.height * m_options.scale));
    // Memory of the right size is kept across restarts, so a restarted host draws into the same
    // mapping.
    if (frame.fd >= 0 && frame.width == width && frame.height == height)
        return true;
    dropFrame(frame);
    int fd = SharedFrame::makeMemory(width, height, why);
    if (fd < 0)
        return false;
    size_t length = SharedFrame::bytesNeeded(width, height);
    // Mapped read-only: the host writes the buffers, this process only reads them.
    void* memory = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        ::close(fd);
        why = "cannot map the frame memory";
        return false;
    }
    // shown starts at -1: no buffer named yet, so frontFrame returns an empty frame.
    frame = { fd, static_cast<const unsigned char*>(memory), length, width, height, -1 };
    return true;
}

void LiveDevice::dropFrame(FrameMemory& frame)
{
    if (frame.memory)
        ::munmap(const_cast<unsigned char*>(frame.memory), frame.length);
    if (frame.fd >= 0)
        ::close(frame.fd);
    frame = {};
}

bool LiveDevice::startHost(const std::string& process, std::string& why)
{
    // operator[] makes the entry when the process is new.
    auto& host = m_hosts[process];
    if (!makeFrame(host.frame, why))
        return false;
    // A restarted host's old buffer index is stale until its first frame line.
    host.frame.shown = -1;
    HostLink::Options options;
    options.name = process;
    options.binary = m_options.hostFolder / ("quillmoor-" + process);
    options.arguments = { "--root", m_options.root.string(), "--clock", "wall", "--screen", sizeText(m_options.width, m_options.height) };
    options.frameMemory = host.frame.fd;
    options.log = hostLog(process);
    options.answerDeadline = m_options.answerDeadline;
    host.link = std::make_unique<HostLink>(options);
    // Both callbacks capture this, so every link must go before LiveDevice does; stopHosts and the
    // destructor reset them.
    host.link->output = [this, process](const std::string& line) { onHostOutput(process, line); };
    host.link->ended = [this, process](const std::string& reason) { hostEnded(process, reason); };
    // On failure the link is dropped, but the frame memory stays in the entry for the next try.
    if (!host.link->start(why)) {
        host.link.reset();
        return false;
    }
    host.startedAt = std::chrono::steady_clock::now();
    host.framedSinceStart = false;
    // The first line attaches the frame memory at descriptor inheritedFrame with the current
    // scale. The lines after it give a new process the state kept here: clock offset and biometry.
    // None of these lines are recorded.
    send(process, "frame attach " + std::to_string(HostLink::inheritedFrame) + " " + ControlLine::format(m_options.scale), false);
    // What the person set on the device outlives its processes.
    if (m_clockOffset != 0)
        send(process, "clock advance " + ControlLine::format(m_clockOffset), false);
    if (process == "springboard" && !m_biometry.empty())
        send(process, "biometry " + m_biometry, false);
    // The person answers the system's prompts here, in the window; one that was up is gone
    // with the process that asked.
    if (process == "springboard") {
        send(process, "biometry prompt", false);
        dropPrompt();
        // The front app stays unknown until the new springboard reports it with a front line.
        m_frontApp.clear();
    }
    return true;
}

void LiveDevice::stopHosts()
{
    // Every input closes before any link is destroyed, so each destructor's wait mostly finds its
    // host already gone.
    for (auto& [name, host] : m_hosts)
        if (host.link)
            host.link->closeInput();
    for (auto& [name, host] : m_hosts) {
        host.link.reset();
        dropFrame(host.frame);
    }
    m_hosts.clear();
}

void LiveDevice::hostEnded(const std::string& process, const std::string& why)
{
    auto& host = m_hosts[process];
    auto now = std::chrono::steady_clock::now();
    std::cerr << "quillmoor play: " << why << "; starting it again (its log: " << hostLog(process).string() << ")\n";
    // m_problem keeps the last reason shown; send compares with it so the same failure is not
    // printed twice.
    m_problem = why;
    host.down = true;
    host.downSince = now;
    // Ended soon after it started: wait longer each time before the next start.
    host.backoff = now - host.startedAt < healthyRun ? std::clamp(host.backoff * 2, firstBackoff, longestBackoff) : firstBackoff;
    // With backoff at 600 ms, an end within 10 s of the start makes it 1200 ms; clamp keeps it
    // between 300 ms and 8000 ms.
    host.restartAt = now + host.backoff;
    // The link is dropped at the next tick, not from inside its own callback.
    changed();
}

void LiveDevice::onHostOutput(const std::string& process, const std::string& line)
{
    // Output lines are control lines; unparsable or empty ones are ignored.
    auto parsed = ControlLine::split(line);
    if (!parsed.ok() || parsed.words.empty())
        return;
    auto& words = parsed.words;
    auto found = m_hosts.find(process);
    if (found == m_hosts.end())
        return;
    if (words[0] == "frame" && words.size() >= 2) {
        auto index = ControlLine::integer(words[1]);
        // Only an index below bufferCount is taken, but any frame line still marks the host as
        // having drawn since its start.
        if (index && *index >= 0 && *index < SharedFrame::bufferCount)
            found->second.frame.shown = static_cast<int>(*index);
        found->second.framedSinceStart = true;
        // Frames from a host that is not in front do not repaint the window.
        if (process == m_front)
            changed();
        return;
    }
    // The home screen asks for the Settings app; the window is the system that starts it.
    if (process == "springboard" && words[0] == "launch" && words.size() == 2 && words[1] == settingsIdentifier)
        openSettings();
    // "none" is stored as empty, which frontTitle shows as the home screen.
    if (process == "springboard" && words[0] == "front" && words.size() == 2)
        m_frontApp = words[1] == "none" ? std::string() : words[1];
    if (process == "springboard" && words[0] == "prompt" && words.size() == 3) {
        // A prompt line has exactly two words after its keyword, kept as the Prompt's two fields.
        m_prompt = Prompt { words[1], words[2] };
        stateChange();
    }
}

void LiveDevice::stateChange()
{
    if (stateChanged)
        stateChanged();
}

void LiveDevice::dropPrompt()
{
    // A reserved place that is not needed is filled empty rather than left open.
    if (m_promptPlace && m_record)
        m_record->fill(*m_promptPlace, "");
    m_promptPlace.reset();
    m_prompt.reset();
}

void LiveDevice::afterAction()
{
    // A pending prompt with a preset outcome is answered at once; answerPrompt's reply then runs
    // afterAction again.
    if (m_prompt && m_nextAttempt != "ask") {
        auto outcome = m_nextAttempt;
        // The preset outcome is used once, then back to ask.
        m_nextAttempt = "ask";
        answerPrompt(outcome);
        return;
    }
    if (m_frontApp.empty()) {
        m_frontLock = "none";
        stateChange();
        return;
    }
    send("springboard", "expect lock none", false, [this](bool ok, const std::string& seen) {
        // A failed "expect lock none" names the lock shown: "lock pattern" gives pattern. A pass
        // or any other failure counts as none.
        m_frontLock = !ok && seen.rfind("lock ", 0) == 0 ? seen.substr(5) : "none";
        stateChange();
    });
}

void LiveDevice::answerPrompt(const std::string& outcome)
{
    if (!m_prompt)
        return;
    // Cleared before sending, so a second answer meanwhile does nothing.
    m_prompt.reset();
    // The outcome fills the place reserved when the touch went down, so in a replay it is set
    // before the touch that brings the prompt up.
    if (m_promptPlace && m_record)
        m_record->fill(*m_promptPlace, "springboard biometry next " + outcome);
    m_promptPlace.reset();
    send("springboard", "biometry next " + outcome, false, [this](bool, const std::string&) {
        recordState();
        afterAction();
    });
    stateChange();
}

void LiveDevice::openSettings()
{
    auto& host = m_hosts["settings"];
    // A missing host is started now; one that is down is left to poll's restart.
    if (!host.link && !host.down) {
        std::string why;
        if (!startHost("settings", why)) {
            m_problem = why;
            std::cerr << "quillmoor play: " << why << "\n";
            return;
        }
    }
    // open goes once per settings process; poll sends it again after a restart.
    if (!m_settingsOpened)
        m_settingsOpened = send("settings", "open");
    bringToFront("settings");
}

bool LiveDevice::send(const std::string& process, const std::string& line, bool recorded, HostLink::Answer answer)
{
    auto found = m_hosts.find(process);
    // No line reaches a host that is missing, unlinked or down; the answer is then never called.
    if (found == m_hosts.end() || !found->second.link || found->second.down)
        return false;
    if (recorded)
        record(process + " " + line);
    // The answer arrives later, so process, line and the caller's answer are captured by value.
    auto reply = [this, process, line, recorded, answer = std::move(answer)](bool ok, const std::string& failure) {
        // A host that refuses an action is said once, not at every poll; the questions the
        // recording asks fail by design.
        if (!ok && recorded && failure != m_problem) {
            std::cerr << "quillmoor play: " << process << " " << line << " -- " << failure << "\n";
            m_problem = failure;
        }
        if (answer)
            answer(ok, failure);
    };
    // Also false when HostLink refuses the line.
    return found->second.link->send(line, std::move(reply));
}

void LiveDevice::sendUnrecorded(const std::string& process, const std::string& line, HostLink::Answer answer)
{
    send(process, line, false, std::move(answer));
}

void LiveDevice::changed()
{
    if (frameChanged)
        frameChanged();
}

void LiveDevice::bringToFront(const std::string& process)
{
    if (m_front == process)
        return;
    m_front = process;
    changed();
}

void LiveDevice::touch(Phase phase, double x, double y)
{
    // Indexed by Phase, so Phase's order must stay down, move, up, cancel.
    static const char* names[] = { "down", "move", "up", "cancel" };
    // The system's prompt takes the touches while it is up.
    if (m_locked || m_prompt)
        return;
    // A finger held still (a long press) needs its time in a replay as much as a pause does.
    markAction();
    // Only a lifted or cancelled finger checks the screen afterwards; downs and moves do not.
    bool lifted = phase == Phase::Up || phase == Phase::Cancel;
    // A touch on the home screen may bring up the system prompt: the place for its outcome
    // comes before the touch.
    if (phase == Phase::Down && m_front == "springboard" && m_record && !m_promptPlace)
        m_promptPlace = m_record->reserve();
    // What the screen shows is asked once the host has answered (and asked for the Settings
    // app, if it did); under a prompt, once the prompt is answered.
    send(m_front, std::string("touch ") + names[static_cast<int>(phase)] + " " + point(x, y), true, [this, lifted](bool, const std::string&) {
        if (!lifted)
            return;
        // With a prompt up, the reserved place stays open for answerPrompt to fill.
        if (!m_prompt) {
            if (m_promptPlace && m_record)
                m_record->fill(*m_promptPlace, "");
            m_promptPlace.reset();
            recordState();
        }
        afterAction();
    });
}

void LiveDevice::typeText(const std::string& text)
{
    if (m_prompt)
        return;
    markAction();
    // The text goes as one word of a joined control line rather than pasted into the line's text.
    send(m_front, ControlLine::join(std::vector<std::string> { "key", "text", text }));
}

void LiveDevice::backspace() { send(m_front, "key backspace"); }

void LiveDevice::pressReturn()
{
    // Return can run a search or leave a field, so the screen is recorded and checked once the
    // host has answered.
    send(m_front, "key return", true, [this](bool, const std::string&) {
        recordState();
        afterAction();
    });
}

void LiveDevice::home()
{
    markAction();
    // Home takes the system's prompt away first, as on a device.
    if (m_prompt)
        answerPrompt("cancel");
    // From Settings, home only brings the home screen to the front; springboard gets no home line.
    if (m_front != "springboard") {
        bringToFront("springboard");
        stateChange();
        return;
    }
    send("springboard", "home", true, [this](bool, const std::string&) { afterAction(); });
}

void LiveDevice::lockDevice()
{
    markAction();
    // Going home first cancels any prompt and brings springboard to the front before it locks.
    home();
    send("springboard", "lock");
    // Set without waiting for an answer; touches are dropped from here on.
    m_locked = true;
    changed();
    stateChange();
}

void LiveDevice::unlockDevice()
{
    markAction();
    send("springboard", "unlock");
    m_locked = false;
    changed();
    stateChange();
}

void LiveDevice::setBiometry(const std::string& kind)
{
    m_biometry = kind;
    send("springboard", "biometry " + kind);
    stateChange();
}

void LiveDevice::setNextAttempt(const std::string& outcome)
{
    // An empty outcome means ask again.
    m_nextAttempt = outcome.empty() ? "ask" : outcome;
    stateChange();
}

void LiveDevice::advanceClock(double seconds)
{
    markAction();
    // The offset adds up for restarted hosts: 60 then 600 gives 660.
    m_clockOffset += seconds;
    // Every host gets the advance unrecorded; the single record line below covers all of them.
    for (auto& [name, host] : m_hosts)
        send(name, "clock advance " + ControlLine::format(seconds), false);
    record("clock advance " + ControlLine::format(seconds));
    afterAction();
}

void LiveDevice::saveScreen(const fs::path& path, HostLink::Answer answer)
{
    // The host gets an absolute path; answer runs either with the host's reply or here when
    // nothing could be sent.
    if (!send(m_front, ControlLine::join(std::vector<std::string> { "snapshot", fs::absolute(path).string() }), false, answer))
        answer(false, "the app in front is not running");
}

std::string LiveDevice::frontTitle() const
{
    // Locked comes first, then Settings, then the app's name from the registry, with its lock
    // appended.
    if (m_locked)
        return "Locked";
    if (m_front == "settings")
        return "Settings";
    if (m_frontApp.empty())
        return "Home Screen";
    std::string name = m_frontApp;
    // The last matching record with a name wins; without one the identifier is shown.
    for (auto& record : AppRegistry::read())
        if (record.applicationIdentifier == m_frontApp && !record.localizedName.empty())
            name = record.localizedName;
    // The biometric lock shows Face ID unless the device has Touch ID.
    static const std::map<std::string, std::string, std::less<>> covers {
        { "pattern", "pattern lock" }, { "picture", "picture lock" }, { "cover", "lock cover" }
    };
    // With m_biometry "touchid" this gives the app's name, a dash and "Touch ID lock".
    if (m_frontLock == "biometric")
        return name + " \u2014 " + (m_biometry == "touchid" ? "Touch ID lock" : "Face ID lock");
    auto cover = covers.find(m_frontLock);
    return cover == covers.end() ? name : name + " \u2014 " + cover->second;
}

bool LiveDevice::usePictureFolder(const fs::path& folder, std::string& why)
{
    std::error_code error;
    std::vector<fs::path> pictures;
    // Only regular files with a picture extension, as absolute paths.
    for (auto& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file(error) && isPicture(entry.path()))
            pictures.push_back(fs::absolute(entry.path()));
    // A folder that cannot be read leaves the album untouched.
    if (error) {
        why = "cannot read " + folder.string();
        return false;
    }
    // Sorted, so the album receives the pictures in name order.
    std::sort(pictures.begin(), pictures.end());
    auto album = m_options.root / "var/mobile/Media/DCIM/100APPLE";
    // The album is emptied first, so the folder replaces it rather than adding to it.
    for (auto& old : fs::directory_iterator(album, error))
        fs::remove(old.path(), error);
    // A picture that fails does not stop the rest; why names the last failure.
    for (auto& picture : pictures)
        if (!m_session->execute(ControlLine::join(std::vector<std::string> { "album", "add", picture.string() })).passed)
            why = "cannot add " + picture.string();
    // why must be empty on entry for true to mean every picture was added.
    return why.empty();
}

void LiveDevice::poll()
{
    auto now = std::chrono::steady_clock::now();
    // Its own timer and the window's may both call: one round per tick is enough.
    if (now - m_lastPoll < tick / 2)
        return;
    m_lastPoll = now;
    // Each round per host: check deadlines, drop a dead link, restart when due, clear the notice,
    // and ask an idle, ready host for a frame so polls never queue behind a slow one.
    for (auto& [name, host] : m_hosts) {
        // A deadline failure goes through the link's ended callback to hostEnded, marking the host
        // down.
        if (host.link && !host.down)
            host.link->check();
        // The link of an ended host is destroyed here, outside its own callback.
        if (host.down && host.link)
            host.link.reset();
        if (host.down && now >= host.restartAt) {
            host.down = false;
            // recovering keeps the notice up until the new process draws its first frame.
            host.recovering = true;
            std::string why;
            if (!startHost(name, why)) {
                // A failed restart counts as another quick end, so the pause grows.
                hostEnded(name, why);
                continue;
            }
            // The restart is recorded, but of the lines sent to the new host only the biometry
            // choice is.
            record("restart " + name);
            if (name == "settings" && m_settingsOpened)
                send(name, "open");
            if (name == "springboard" && !m_biometry.empty())
                record("springboard biometry " + m_biometry);
            // A device locked before its home screen ended is still locked.
            if (name == "springboard" && m_locked)
                send(name, "lock");
            changed();
        }
        // The notice stays from the moment the host ended until the new process's first
        // frame, and long enough to be read.
        if (host.recovering && host.framedSinceStart && now - host.downSince >= noticeAtLeast) {
            host.recovering = false;
            changed();
        }
        // Asks for a frame if the screen changed on its own; also proves the host answers.
        if (host.link && !host.down && host.link->ready() && host.link->outstanding() == 0)
            send(name, "frame", false);
    }
}

bool LiveDevice::settle(std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    auto busy = [&] {
        for (auto& [name, host] : m_hosts)
            if (host.down || (host.link && (!host.link->ready() || host.link->outstanding() > 0)))
                return true;
        return false;
    };
    while (std::chrono::steady_clock::now() < deadline) {
        // First handles everything pending without blocking, then blocks for one event while still
        // busy.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        if (!busy())
            return true;
        // poll's 100 ms timer, once start has added it, wakes this wait at least that often.
        g_main_context_iteration(nullptr, TRUE);
    }
    return !busy();
}

LiveDevice::Frame LiveDevice::frontFrame() const
{
    auto found = m_hosts.find(m_front);
    if (found == m_hosts.end() || found->second.frame.shown < 0)
        return {};
    auto& frame = found->second.frame;
    // Buffer shown begins shown × width × height × 4 bytes in: at 1170 by 2532 pixels, buffer 1
    // starts 11,849,760 bytes in.
    return { frame.memory + static_cast<size_t>(frame.shown) * frame.width * frame.height * 4, frame.width, frame.height };
}

std::string LiveDevice::notice() const
{
    auto found = m_hosts.find(m_front);
    if (found == m_hosts.end())
        return {};
    auto& host = found->second;
    // The notice shows only while the front host is down or recovering.
    if (!host.down && !host.recovering)
        return {};
    bool english = deviceInEnglish();
    return DeviceTexts::hostStopped(m_front, english) + "\n" + DeviceTexts::logAt(hostLog(m_front).string(), english);
}

int LiveDevice::hostProcess(const std::string& process) const
{
    auto found = m_hosts.find(process);
    // 0 when there is no live process.
    return found != m_hosts.end() && found->second.link && !found->second.down ? found->second.link->pid() : 0;
}

fs::path LiveDevice::hostLog(const std::string& process) const { return m_options.root / ("quillmoor-" + process + ".log"); }

bool LiveDevice::deviceInEnglish() const
{
    // The device's language is the one the lock speaks: Chinese unless the store says English.
    auto store = PropertyList::dictionaryWithContentsOfFile(Session::settingsStorePath);
    if (!store)
        return false;
    auto found = store->find("AppLockLanguage");
    if (found == store->end())
        return false;
    // A string "1" or an integer 1 means English; any other value or type means Chinese.
    if (auto* text = found->second.asString())
        return *text == "1";
    if (auto* number = found->second.asInteger())
        return *number == 1;
    return false;
}

void LiveDevice::record(const std::string& line)
{
    if (m_record)
        m_record->line(line);
}

void LiveDevice::markAction()
{
    if (m_record)
        m_record->markAction();
}

// A kept device already holds settings: the recording starts by writing them, and the
// Settings app's own defaults (its password), so that it replays on the fresh device
// `quillmoor run` makes.
void LiveDevice::recordStores()
{
    if (!m_record)
        return;
    if (auto store = PropertyList::dictionaryWithContentsOfFile(Session::settingsStorePath)) {
        for (auto& [key, value] : *store) {
            // Each value becomes a typed store put line; types other than string, bool, integer
            // and real are skipped.
            std::vector<std::string> line { "store", "put", key };
            if (auto* text = value.asString())
                line.insert(line.end(), { "string", *text });
            else if (auto* flag = value.asBool())
                line.insert(line.end(), { "bool", *flag ? "true" : "false" });
            else if (auto* number = value.asInteger())
                line.insert(line.end(), { "int", std::to_string(*number) });
            else if (auto* real = value.asReal())
                line.insert(line.end(), { "real", ControlLine::format(*real) });
            else
                continue;
            record(ControlLine::join(line));
        }
    }
    // Only integer unlock times are recorded.
    if (auto times = PropertyList::dictionaryWithContentsOfFile(Session::unlockTimeStorePath))
        for (auto& [app, value] : *times)
            if (auto* seconds = value.asInteger())
                record(ControlLine::join(std::vector<std::string> { "times", "put", app, std::to_string(*seconds) }));
    if (auto defaults = PropertyList::dictionaryWithContentsOfFile(KnownDevicePaths::settingsAppDefaults))
        for (auto& [key, value] : *defaults)
            if (auto* text = value.asString())
                record(ControlLine::join(std::vector<std::string> { "settings", "defaults", "put", key, *text }));
}

void LiveDevice::recordState()
{
    if (!m_record)
        return;
    // The place is reserved now so the check sits right after the action, even though its answer
    // comes later.
    auto place = m_record->reserve();
    if (m_front == "springboard") {
        // On springboard the check is the lock shown; otherwise it is the Settings screen's title.
        bool sent = send("springboard", "expect lock none", false, [this, place](bool ok, const std::string& seen) {
            std::string kind = "none";
            if (!ok && seen.rfind("lock ", 0) == 0)
                kind = seen.substr(5);
            if (m_record)
                m_record->fill(place, "springboard expect lock " + kind);
        });
        // A host that cannot be asked gets an empty fill, so the place is not left open.
        if (!sent)
            m_record->fill(place, "");
        return;
    }
    bool sent = send("settings", "expect screen \"\"", false, [this, place](bool ok, const std::string& seen) {
        std::string title;
        // The text after "screen " is split as a control line, and a single word is taken as the
        // title.
        if (!ok && seen.rfind("screen ", 0) == 0) {
            auto parsed = ControlLine::split(std::string_view(seen).substr(7));
            if (parsed.ok() && parsed.words.size() == 1)
                title = parsed.words[0];
        }
        if (m_record)
            m_record->fill(place, ControlLine::join(std::vector<std::string> { "settings", "expect", "screen", title }));
    });
    if (!sent)
        m_record->fill(place, "");
}

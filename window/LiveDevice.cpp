#include "window/LiveDevice.h"

#include "hosts/common/ControlLine.h"
#include "platform/foundation/PropertyList.h"
#include "sim/AppRegistry.h"
#include "sim/DeviceInstall.h"

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <sys/mman.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* settingsIdentifier = "com.apple.Preferences";
// Pauses shorter than this are not written to a recording: replay needs the time only where a
// timer could fire (a long press, an error that clears, the memory-unlock time).
constexpr double recordedPause = 0.25;

std::string point(double x, double y) { return ControlLine::format(std::round(x * 10) / 10) + "," + ControlLine::format(std::round(y * 10) / 10); }

bool isPicture(const fs::path& path)
{
    auto extension = path.extension().string();
    for (auto& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".png" || extension == ".jpg" || extension == ".jpeg" || extension == ".gif" || extension == ".bmp";
}

}

LiveDevice::LiveDevice(Options options)
    : m_options(std::move(options))
    , m_lastAction(std::chrono::steady_clock::now())
{
}

LiveDevice::~LiveDevice()
{
    if (m_session)
        m_session->endHosts();
    for (auto& [name, buffer] : m_buffers) {
        if (buffer.memory)
            ::munmap(buffer.memory, buffer.length);
        ::unlink(buffer.path.c_str());
    }
    writeRecord();
}

bool LiveDevice::start(std::string& why)
{
    std::error_code error;
    bool fresh = !fs::exists(m_options.root / "var/mobile/Library/Caches", error);
    // Every start lays the deliverables and pictures down again (a rebuilt library takes
    // effect); what the person changed (settings, unlock times, album) is left as it is.
    auto installed = DeviceInstall::install(m_options.root, DeviceInstall::executablePrefix());
    if (!installed.ok) {
        why = installed.error;
        return false;
    }
    m_session = std::make_unique<Session>(Session::Options {
        .deviceRoot = fs::absolute(m_options.root),
        .localFolder = fs::current_path(),
        .outFolder = fs::current_path(),
        .hostFolder = m_options.hostFolder,
        .output = [this](const std::string& line) { onHostOutput(line); },
        .wallClock = true,
    });
    std::string size = ControlLine::format(m_options.width) + "x" + ControlLine::format(m_options.height);
    if (!m_session->execute("device " + size).passed) {
        why = "bad device size " + size;
        return false;
    }
    recordLine("device " + size);
    recordStores();
    if (fresh && !m_options.pictures.empty()) {
        std::string ignored;
        usePictureFolder(m_options.pictures, ignored);
    }
    if (!attachFrame("springboard")) {
        why = m_problem;
        return false;
    }
    // The person answers the system's prompts here, in the window.
    send("springboard", "biometry prompt", false);
    if (m_options.biometry != "none" && send("springboard", "biometry " + m_options.biometry, false))
        m_biometry = m_options.biometry;
    if (m_options.clockOffset > 0 && send("springboard", "clock advance " + ControlLine::format(m_options.clockOffset), false))
        m_clockOffset = m_options.clockOffset;
    return true;
}

bool LiveDevice::attachFrame(const std::string& process)
{
    int width = static_cast<int>(std::ceil(m_options.width * m_options.scale));
    int height = static_cast<int>(std::ceil(m_options.height * m_options.scale));
    SharedBuffer buffer;
    buffer.path = "/dev/shm/quillmoor-" + std::to_string(::getpid()) + "-" + process;
    buffer.width = width;
    buffer.height = height;
    buffer.length = static_cast<size_t>(width) * height * 4 * 2;
    int fd = ::open(buffer.path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(buffer.length)) != 0) {
        if (fd >= 0)
            ::close(fd);
        m_problem = "cannot make the frame file " + buffer.path;
        return false;
    }
    void* memory = ::mmap(nullptr, buffer.length, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (memory == MAP_FAILED) {
        ::unlink(buffer.path.c_str());
        m_problem = "cannot map " + buffer.path;
        return false;
    }
    buffer.memory = static_cast<unsigned char*>(memory);
    m_buffers[process] = buffer;
    return send(process, ControlLine::join(std::vector<std::string> { "frame", "attach", buffer.path, ControlLine::format(m_options.scale) }), false);
}

void LiveDevice::onHostOutput(const std::string& line)
{
    auto parsed = ControlLine::split(line.rfind("| ", 0) == 0 ? std::string_view(line).substr(2) : std::string_view(line));
    if (!parsed.ok() || parsed.words.empty())
        return;
    auto& words = parsed.words;
    if (words[0] == "frame" && words.size() >= 2) {
        auto index = ControlLine::integer(words[1]);
        auto found = m_buffers.find(m_sending);
        if (index && *index >= 0 && *index < 2 && found != m_buffers.end())
            found->second.shown = static_cast<int>(*index);
        if (m_sending == m_front && frameChanged)
            frameChanged();
        return;
    }
    if (words[0] == "launch" && words.size() == 2)
        m_launches.push_back(words[1]);
    if (words[0] == "front" && words.size() == 2)
        m_frontApp = words[1] == "none" ? std::string() : words[1];
    if (words[0] == "prompt" && words.size() == 3)
        m_prompt = Prompt { words[1], words[2] };
}

void LiveDevice::changed()
{
    if (stateChanged)
        stateChanged();
}

void LiveDevice::afterAction()
{
    if (m_prompt && m_nextAttempt != "ask") {
        auto outcome = m_nextAttempt;
        m_nextAttempt = "ask";
        answerPrompt(outcome);
        return;
    }
    m_frontLock = "none";
    if (m_session && !m_frontApp.empty()) {
        m_sending = "springboard";
        auto result = m_session->execute("springboard expect lock none");
        m_sending.clear();
        if (!result.passed && result.seen.rfind("lock ", 0) == 0)
            m_frontLock = result.seen.substr(5);
    }
    changed();
}

void LiveDevice::answerPrompt(const std::string& outcome)
{
    if (!m_prompt)
        return;
    m_prompt.reset();
    // A replay has no person to ask: the outcome is queued before the touch that asked.
    if (m_options.record) {
        auto touch = std::find_if(m_record.rbegin(), m_record.rend(), [](auto& line) { return line.rfind("springboard touch down ", 0) == 0; });
        m_record.insert(touch == m_record.rend() ? m_record.end() : std::prev(touch.base()), "springboard biometry next " + outcome);
    }
    send("springboard", "biometry next " + outcome, false);
    recordState();
    afterAction();
}

bool LiveDevice::send(const std::string& process, const std::string& line, bool recorded)
{
    if (!m_session)
        return false;
    if (recorded)
        recordLine(process + " " + line);
    m_sending = process;
    auto result = m_session->execute(process + " " + line);
    m_sending.clear();
    if (!result.passed) {
        // A host that died or refuses a line is said once, not at every poll.
        if (result.seen != m_problem)
            std::cerr << "quillmoor play: " << process << " " << line << " -- " << result.seen << "\n";
        m_problem = result.seen;
        return false;
    }
    return true;
}

void LiveDevice::bringToFront(const std::string& process)
{
    if (m_front == process)
        return;
    m_front = process;
    send(process, "frame", false);
    if (frameChanged)
        frameChanged();
}

void LiveDevice::touch(Phase phase, double x, double y)
{
    static const char* names[] = { "down", "move", "up", "cancel" };
    // The system's prompt takes the touches while it is up.
    if (m_locked || m_prompt)
        return;
    // A finger held still (a long press) needs its time in a replay as much as a pause does.
    recordElapsed();
    send(m_front, std::string("touch ") + names[static_cast<int>(phase)] + " " + point(x, y));
    if (phase != Phase::Up && phase != Phase::Cancel)
        return;
    // The home screen asks for the Settings app; the window is the system that starts it.
    auto launches = std::move(m_launches);
    m_launches.clear();
    for (auto& app : launches) {
        if (app != settingsIdentifier)
            continue;
        if (!m_buffers.contains("settings")) {
            attachFrame("settings");
            // Started now: its clock is moved as far as the home screen's was.
            if (m_clockOffset > 0)
                send("settings", "clock advance " + ControlLine::format(m_clockOffset), false);
        }
        if (!m_settingsOpened) {
            m_settingsOpened = send("settings", "open");
        }
        bringToFront("settings");
    }
    // Under a prompt the screen is written once the prompt is answered.
    if (!m_prompt)
        recordState();
    afterAction();
}

void LiveDevice::typeText(const std::string& text)
{
    if (m_prompt)
        return;
    recordElapsed();
    send(m_front, ControlLine::join(std::vector<std::string> { "key", "text", text }));
}

void LiveDevice::backspace() { send(m_front, "key backspace"); }

void LiveDevice::pressReturn()
{
    send(m_front, "key return");
    recordState();
    afterAction();
}

void LiveDevice::home()
{
    recordElapsed();
    // Home takes the system's prompt away first, as on a device.
    if (m_prompt)
        answerPrompt("cancel");
    if (m_front != "springboard") {
        bringToFront("springboard");
        changed();
        return;
    }
    send("springboard", "home");
    afterAction();
}

void LiveDevice::lockDevice()
{
    recordElapsed();
    home();
    send("springboard", "lock");
    m_locked = true;
    if (frameChanged)
        frameChanged();
    changed();
}

void LiveDevice::unlockDevice()
{
    recordElapsed();
    send("springboard", "unlock");
    m_locked = false;
    if (frameChanged)
        frameChanged();
    changed();
}

void LiveDevice::setBiometry(const std::string& kind)
{
    if (send("springboard", "biometry " + kind))
        m_biometry = kind;
    changed();
}

void LiveDevice::setNextAttempt(const std::string& outcome)
{
    m_nextAttempt = outcome.empty() ? "ask" : outcome;
    changed();
}

void LiveDevice::advanceClock(double seconds)
{
    recordElapsed();
    for (const char* process : { "springboard", "settings" })
        if (m_session && m_session->isRunning(process))
            send(process, "clock advance " + ControlLine::format(seconds), false);
    m_clockOffset += seconds;
    recordLine("clock advance " + ControlLine::format(seconds));
    afterAction();
}

bool LiveDevice::usePictureFolder(const fs::path& folder, std::string& why)
{
    std::error_code error;
    std::vector<fs::path> pictures;
    for (auto& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file(error) && isPicture(entry.path()))
            pictures.push_back(fs::absolute(entry.path()));
    if (error) {
        why = "cannot read " + folder.string();
        return false;
    }
    std::sort(pictures.begin(), pictures.end());
    auto album = m_options.root / "var/mobile/Media/DCIM/100APPLE";
    for (auto& old : fs::directory_iterator(album, error))
        fs::remove(old.path(), error);
    for (auto& picture : pictures)
        if (!m_session->execute(ControlLine::join(std::vector<std::string> { "album", "add", picture.string() })).passed)
            why = "cannot add " + picture.string();
    return why.empty();
}

void LiveDevice::poll()
{
    if (m_session)
        send(m_front, "frame", false);
}

bool LiveDevice::saveScreen(const fs::path& path, std::string& why)
{
    if (!m_session)
        return false;
    auto result = m_session->execute(ControlLine::join(std::vector<std::string> { "snapshot", m_front, fs::absolute(path).string() }));
    if (!result.passed)
        why = result.seen;
    return result.passed;
}

std::string LiveDevice::frontTitle() const
{
    if (m_locked)
        return "Locked";
    if (m_front == "settings")
        return "Settings";
    if (m_frontApp.empty())
        return "Home Screen";
    std::string name = m_frontApp;
    for (auto& record : AppRegistry::read())
        if (record.applicationIdentifier == m_frontApp && !record.localizedName.empty())
            name = record.localizedName;
    // The biometric lock shows Face ID unless the device has Touch ID.
    static const std::map<std::string, std::string, std::less<>> covers {
        { "pattern", "pattern lock" }, { "picture", "picture lock" }, { "cover", "lock cover" }
    };
    if (m_frontLock == "biometric")
        return name + " \u2014 " + (m_biometry == "touchid" ? "Touch ID lock" : "Face ID lock");
    auto cover = covers.find(m_frontLock);
    return cover == covers.end() ? name : name + " \u2014 " + cover->second;
}

LiveDevice::Frame LiveDevice::frontFrame() const
{
    auto found = m_buffers.find(m_front);
    if (found == m_buffers.end() || found->second.shown < 0)
        return {};
    auto& buffer = found->second;
    return { buffer.memory + static_cast<size_t>(buffer.shown) * buffer.width * buffer.height * 4, buffer.width, buffer.height };
}

void LiveDevice::recordLine(const std::string& line)
{
    if (!m_options.record)
        return;
    // The pause before an action is written only when an action follows it.
    if (m_pendingPause >= recordedPause && !m_record.empty())
        m_record.push_back("clock advance " + ControlLine::format(std::round(m_pendingPause * 10) / 10));
    m_pendingPause = 0;
    m_record.push_back(line);
}

// A kept device already holds settings: the recording starts by writing them, so that it replays
// on the fresh device `quillmoor run` makes. (The Settings app's own password is not carried.)
void LiveDevice::recordStores()
{
    if (!m_options.record)
        return;
    if (auto store = PropertyList::dictionaryWithContentsOfFile(Session::settingsStorePath)) {
        for (auto& [key, value] : *store) {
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
            recordLine(ControlLine::join(line));
        }
    }
    if (auto times = PropertyList::dictionaryWithContentsOfFile(Session::unlockTimeStorePath))
        for (auto& [app, value] : *times)
            if (auto* seconds = value.asInteger())
                recordLine(ControlLine::join(std::vector<std::string> { "times", "put", app, std::to_string(*seconds) }));
}

void LiveDevice::recordElapsed()
{
    auto now = std::chrono::steady_clock::now();
    m_pendingPause += std::chrono::duration<double>(now - m_lastAction).count();
    m_lastAction = now;
}

void LiveDevice::recordState()
{
    if (!m_options.record || !m_session)
        return;
    m_lastAction = std::chrono::steady_clock::now();
    if (m_front == "springboard") {
        m_sending = "springboard";
        auto result = m_session->execute("springboard expect lock none");
        m_sending.clear();
        std::string kind = "none";
        if (!result.passed && result.seen.rfind("lock ", 0) == 0)
            kind = result.seen.substr(5);
        recordLine("springboard expect lock " + kind);
        return;
    }
    m_sending = "settings";
    auto result = m_session->execute("settings expect screen \"\"");
    m_sending.clear();
    std::string title;
    if (!result.passed && result.seen.rfind("screen ", 0) == 0) {
        auto parsed = ControlLine::split(std::string_view(result.seen).substr(7));
        if (parsed.ok() && parsed.words.size() == 1)
            title = parsed.words[0];
    }
    recordLine(ControlLine::join(std::vector<std::string> { "settings", "expect", "screen", title }));
}

void LiveDevice::writeRecord()
{
    if (!m_options.record)
        return;
    std::ofstream out(*m_options.record);
    out << "# Recorded with quillmoor play: what a person did, with the screen after each action.\n";
    for (auto& line : m_record)
        out << line << "\n";
}

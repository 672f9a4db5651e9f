// quillmoor: the driver. Lays out devices, plays scenario files against them, and offers the same
// language line by line.
#include "hosts/common/ReplyFrame.h"
#include "platform/foundation/FileSystem.h"
#include "sim/DeviceInstall.h"
#include "sim/Help.h"
#include "sim/TourIndex.h"
#include "sim/Session.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Exit statuses: 0 when every scenario or line passed, 1 when something failed, 2 for a command
// line that could not be used.
constexpr int exitPassed = 0;
constexpr int exitFailed = 1;
constexpr int exitUsage = 2;

// The usage text goes to standard error. The problem, when given, is printed first. Returning
// exitUsage lets callers write `return usage(...)`.
int usage(const std::string& problem = {})
{
    if (!problem.empty())
        std::cerr << "quillmoor: " << problem << "\n";
    std::cerr << "usage: quillmoor --version\n"
                 "       quillmoor install --root DIR\n"
                 "       quillmoor run [--keep DIR] [--out DIR] [--verbose] FILE...\n"
                 "       quillmoor repl [--root DIR] [--out DIR]\n"
                 "       quillmoor index FILE.qms OUTDIR   (OUTDIR/index.html: the file's snapshots with captions)\n"
                 "       quillmoor play [--device WxH] [--fresh] [--record FILE.qms] [--root DIR] [--pictures DIR] [--scale S]\n";
    return exitUsage;
}

struct Arguments {
    std::optional<fs::path> root;
    std::optional<fs::path> keep;
    std::optional<fs::path> out;
    bool verbose { false };
    std::vector<fs::path> files;
};

// Options may come before or after the files (`run --out out/tour tour.qms --verbose`).
std::optional<Arguments> parseArguments(int argc, char** argv, std::initializer_list<std::string_view> allowed, std::string& problem)
{
    Arguments arguments;
    auto isAllowed = [&](std::string_view option) { return std::find(allowed.begin(), allowed.end(), option) != allowed.end(); };
    // Starts at 2 because argv[1] is the command itself.
    for (int i = 2; i < argc; ++i) {
        std::string_view word = argv[i];
        // An option is refused unless it is on this command's list, even when another command
        // accepts it.
        if (word.starts_with("--") && !isAllowed(word)) {
            problem = "unknown option " + std::string(word);
            return std::nullopt;
        }
        if (word == "--verbose") {
            arguments.verbose = true;
            continue;
        }
        if (word == "--root" || word == "--keep" || word == "--out") {
            if (i + 1 >= argc) {
                problem = std::string(word) + " needs a folder";
                return std::nullopt;
            }
            // The folder word is consumed here. Making it absolute now ties it to the current
            // folder at parse time.
            fs::path folder = argv[++i];
            (word == "--root" ? arguments.root : word == "--keep" ? arguments.keep
                                                                  : arguments.out)
                = fs::absolute(folder);
            continue;
        }
        // A lone "-" is taken as a file name; any other word starting with a dash is an error.
        if (word.starts_with("-") && word.size() > 1) {
            problem = "unknown option " + std::string(word);
            return std::nullopt;
        }
        arguments.files.emplace_back(word);
    }
    return arguments;
}

void printWarnings(const DeviceInstall::Result& result)
{
    for (auto& warning : result.warnings)
        std::cerr << "quillmoor: warning: " << warning << "\n";
}

int install(const Arguments& arguments)
{
    // install needs --root and refuses any file words.
    if (!arguments.root || !arguments.files.empty())
        return usage("install takes --root DIR");
    auto result = DeviceInstall::install(*arguments.root, DeviceInstall::executablePrefix());
    printWarnings(result);
    if (!result.ok) {
        std::cerr << "quillmoor: " << result.error << "\n";
        return exitFailed;
    }
    return exitPassed;
}

// A fresh device root for one file: under --keep when given (and kept), else a temporary folder.
struct DeviceFolder {
    fs::path path;
    bool temporary { false };

    DeviceFolder() = default;
    DeviceFolder(const DeviceFolder&) = delete;
    DeviceFolder& operator=(const DeviceFolder&) = delete;

    // Only temporary folders are removed. The error_code overload keeps a failed removal from
    // throwing out of the destructor.
    ~DeviceFolder()
    {
        if (temporary) {
            std::error_code error;
            fs::remove_all(path, error);
        }
    }
};

std::optional<fs::path> makeTemporaryFolder()
{
    // mkdtemp rewrites the trailing XXXXXX in place, which is why the pattern is a mutable string
    // passed by data().
    std::string pattern = (fs::temp_directory_path() / "quillmoor-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return std::nullopt;
    return fs::path(pattern);
}

class Runner {
public:
    explicit Runner(const Arguments& arguments)
        : m_arguments(arguments)
    {
    }

    // Plays one file; true when every line passed.
    bool play(const fs::path& file)
    {
        // The stem names the file in PASS/FAIL lines and the device folder under --keep. Two files
        // with the same stem share that folder, and the later one clears the earlier's.
        std::string name = file.stem().string();
        if (m_arguments.verbose)
            std::cout << "== " << file.string() << "\n"
                      << std::flush;

        // A FIFO in the file's place fails here rather than blocking the run.
        auto contents = FileSystem::readLocalFile(file);
        if (!contents) {
            std::cout << "FAIL " << name << ":0: -- cannot read " << file.string() << "\n";
            return false;
        }
        std::istringstream lines(*contents);

        DeviceFolder root;
        if (m_arguments.keep) {
            root.path = *m_arguments.keep / name;
            std::error_code error;
            // Anything left by an earlier run is removed so that install lays out a fresh device.
            // A failed removal is ignored here and left to install to report.
            fs::remove_all(root.path, error);
        } else if (auto temporary = makeTemporaryFolder()) {
            root.path = *temporary;
            root.temporary = true;
        } else {
            std::cout << "FAIL " << name << ":0: -- cannot make a device folder under /tmp\n";
            return false;
        }

        auto installed = DeviceInstall::install(root.path, DeviceInstall::executablePrefix());
        // Warnings are printed for the first file only, so a run of many files does not repeat
        // them.
        if (!m_warned) {
            printWarnings(installed);
            m_warned = true;
        }
        if (!installed.ok) {
            std::cout << "FAIL " << name << ":0: -- " << installed.error << "\n";
            return false;
        }

        // localFolder is the scenario's own folder, so relative LOCALFILE arguments resolve beside
        // the file, whatever the current folder is.
        Session session({
            .deviceRoot = root.path,
            .localFolder = fs::absolute(file).parent_path(),
            .outFolder = m_arguments.out.value_or(fs::current_path()),
            .hostFolder = DeviceInstall::hostFolder(),
            .output = [](const std::string& line) { std::cout << line << "\n"
                                                              << std::flush; },
        });

        std::function<void(const std::string&)> echo;
        if (m_arguments.verbose)
            echo = [](const std::string& text) { std::cout << text << "\n"
                                                           << std::flush; };
        auto result = session.play(lines, echo);
        // Hosts are ended before the verdict is printed, whether the file passed or failed.
        session.endHosts();
        if (!result.passed) {
            // What a host saw may hold any text: escaped, it stays on this one line.
            std::cout << "FAIL " << name << ":" << result.lineNumber << ": " << result.line << " -- " << ReplyFrame::escape(result.seen) << "\n";
            return false;
        }
        std::cout << "PASS " << name << "\n";
        return true;
    }

private:
    const Arguments& m_arguments;
    bool m_warned { false };
};

int run(const Arguments& arguments)
{
    if (arguments.files.empty())
        return usage("run needs at least one scenario file");
    if (arguments.out) {
        std::error_code error;
        // Creation errors are ignored; a snapshot into a folder that cannot be made fails on its
        // own line.
        fs::create_directories(*arguments.out, error);
    }

    Runner runner(arguments);
    int passed = 0;
    int failed = 0;
    for (auto& file : arguments.files)
        (runner.play(file) ? passed : failed)++;
    std::cout << passed << " passed, " << failed << " failed\n";
    // Any single failing file makes the exit status 1.
    return failed == 0 ? exitPassed : exitFailed;
}

int repl(const Arguments& arguments)
{
    if (!arguments.files.empty())
        return usage("repl takes no files");

    DeviceFolder root;
    if (arguments.root) {
        root.path = *arguments.root;
    } else if (auto temporary = makeTemporaryFolder()) {
        root.path = *temporary;
        root.temporary = true;
    } else {
        std::cerr << "quillmoor: cannot make a device folder under /tmp\n";
        return exitFailed;
    }
    // A folder that already holds something (a device laid out by `install`) is played as it is;
    // a missing or empty one gets a fresh install.
    std::error_code error;
    // If is_directory reports an error, it returns false, so an unreadable or missing root also
    // goes to install.
    if (!fs::is_directory(root.path, error) || fs::is_empty(root.path, error)) {
        auto installed = DeviceInstall::install(root.path, DeviceInstall::executablePrefix());
        printWarnings(installed);
        if (!installed.ok) {
            std::cerr << "quillmoor: " << installed.error << "\n";
            return exitFailed;
        }
    }

    // Prompts, the greeting and "ok" appear only on a terminal, so piped input produces only host
    // output and FAIL lines.
    bool interactive = ::isatty(STDIN_FILENO);
    if (interactive)
        std::cout << "Device at " << root.path.string() << ". One line at a time; end with Ctrl-D.\n";

    Session session({
        .deviceRoot = root.path,
        .localFolder = fs::current_path(),
        .outFolder = arguments.out.value_or(fs::current_path()),
        .hostFolder = DeviceInstall::hostFolder(),
        .output = [](const std::string& line) { std::cout << line << "\n"
                                                          << std::flush; },
    });

    bool anyFailed = false;
    for (;;) {
        if (interactive)
            std::cout << "quillmoor> " << std::flush;
        std::string line;
        if (!std::getline(std::cin, line))
            break;
        // "help" is answered by the driver and never reaches the session.
        if (trimmedLine(line) == "help") {
            std::cout << Help::text() << std::flush;
            continue;
        }
        auto result = session.execute(line);
        if (!result.passed) {
            anyFailed = true;
            std::cout << "FAIL " << trimmedLine(line) << " -- " << ReplyFrame::escape(result.seen) << "\n"
                      << std::flush;
        } else if (interactive && !trimmedLine(line).empty() && trimmedLine(line).front() != '#') {
            std::cout << "ok\n";
        }
    }
    if (interactive)
        std::cout << "\n";
    session.endHosts();
    // One failed line makes the exit status 1, even if every later line passed.
    return anyFailed ? exitFailed : exitPassed;
}

}

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    std::string_view command = argv[1];
    std::string problem;

    if (command == "install") {
        // Each command parses with its own option list, and parse errors return the usage status.
        auto arguments = parseArguments(argc, argv, { "--root" }, problem);
        return arguments ? install(*arguments) : usage(problem);
    }
    if (command == "run") {
        auto arguments = parseArguments(argc, argv, { "--keep", "--out", "--verbose" }, problem);
        return arguments ? run(*arguments) : usage(problem);
    }
    if (command == "repl") {
        auto arguments = parseArguments(argc, argv, { "--root", "--out" }, problem);
        return arguments ? repl(*arguments) : usage(problem);
    }
    if (command == "index") {
        // argc 4 means exactly the command, the scenario file and the output folder.
        if (argc != 4)
            return usage("index takes a scenario file and the folder of its snapshots");
        auto text = FileSystem::readLocalFile(argv[2]);
        if (!text) {
            std::cerr << "quillmoor: cannot read " << argv[2] << "\n";
            return exitFailed;
        }
        auto entries = TourIndex::entries(*text);
        std::ofstream out(fs::path(argv[3]) / "index.html");
        out << TourIndex::html("Quillmoor: " + fs::path(argv[2]).stem().string(), entries);
        // The stream is checked after writing, so a folder that cannot be opened and a failed
        // write report the same error.
        if (!out) {
            std::cerr << "quillmoor: cannot write " << (fs::path(argv[3]) / "index.html").string() << "\n";
            return exitFailed;
        }
        return exitPassed;
    }
    if (command == "play") {
        // The window is a program of its own: only it links the window toolkit.
        std::string path = (DeviceInstall::executableFolder() / "quillmoor-play").string();
        // The new program's argv[0] is its own path, followed by every word after "play"
        // unchanged.
        std::vector<char*> arguments { path.data() };
        for (int i = 2; i < argc; ++i)
            arguments.push_back(argv[i]);
        arguments.push_back(nullptr);
        ::execv(path.c_str(), arguments.data());
        // execv returns only when it could not replace this process, so reaching here is always a
        // failure.
        std::cerr << "quillmoor: cannot start " << path << " (it is built where GTK 4 is installed: libgtk-4-dev)\n";
        return exitFailed;
    }
    if (command == "--version") {
        std::cout << "quillmoor " << QUILLMOOR_VERSION << "\n";
        return exitPassed;
    }
    if (command == "--help" || command == "-h" || command == "help") {
        usage();
        // Asking for help prints the usage but exits 0, unlike a usage error.
        return exitPassed;
    }
    return usage("unknown command " + std::string(command));
}

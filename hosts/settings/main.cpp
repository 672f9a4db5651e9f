// quillmoor-settings: stands in for the Settings app. It lists the entries that the preference
// loader finds, loads an entry's bundle when the user opens it, shows the bundle's entry
// screen in its navigation stack, and plays the user's part on control lines.

#include "hosts/common/ControlLine.h"
#include "hosts/common/HostLoop.h"
#include "hosts/common/ScreenLines.h"
#include "hosts/settings/SettingsEntries.h"
#include "hosts/settings/SettingsScreen.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/preferences/PSViewController.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIImagePickerController.h"
#include "platform/ui/UILayout.h"
#include "platform/ui/UILongPressGestureRecognizer.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UISearchBar.h"
#include "platform/ui/UISwitch.h"
#include "platform/ui/UITextField.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

using namespace SettingsScreen;

constexpr const char* applicationIdentifier = "com.apple.Preferences";

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string quotedList(const std::vector<std::string>& texts)
{
    std::string out;
    for (auto& text : texts)
        out += (out.empty() ? "" : " ") + ControlLine::quote(text);
    return out.empty() ? "none" : out;
}

std::optional<std::string> readHostFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The Settings app's own first screen: one row per installed entry.
class SettingsListController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    SettingsListController(std::vector<SettingsEntry> entries, std::function<void(size_t)> open)
        : m_entries(std::move(entries))
        , m_open(std::move(open))
    {
        setTitle("Settings");
    }

    void viewDidLoad() override
    {
        auto table = std::make_shared<UITableView>(view()->bounds(), UITableViewStyle::Grouped);
        table->setDataSource(this);
        table->setDelegate(this);
        view()->addSubview(table);
    }

    long numberOfRowsInSection(UITableView*, long) override { return static_cast<long>(m_entries.size()); }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView*, NSIndexPath path) override
    {
        // PSLinkCell: the entry's label and a disclosure indicator.
        auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "PSLinkCell");
        cell->textLabel()->setText(m_entries[static_cast<size_t>(path.row)].label);
        cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
    void didSelectRowAtIndexPath(UITableView* table, NSIndexPath path) override
    {
        table->deselectRowAtIndexPath(path, true);
        if (m_open)
            m_open(static_cast<size_t>(path.row));
    }

private:
    std::vector<SettingsEntry> m_entries;
    std::function<void(size_t)> m_open;
};

class SettingsApp {
public:
    SettingsApp();
    HostReply handle(const std::vector<std::string>& words);

private:
    UIWindow& window() { return *m_window; }
    UIView& layer() { return *frontLayer(window()).view; }
    // The row titled so and a control of a kind on it, or the failure a tester would read.
    template <class Control> struct RowControl {
        std::optional<Row> row;
        std::shared_ptr<Control> control;
        HostReply failure;
    };
    template <class Control> RowControl<Control> rowControl(const std::string& title, const char* kind);
    HostReply openEntry(size_t index);
    HostReply tapView(const std::shared_ptr<UIView>&);
    HostReply tapText(const std::string& text);
    HostReply tapRow(const std::string& section, const std::string& row);
    HostReply toggle(const std::string& title);
    HostReply typeInAlert(const std::string& text);
    HostReply typeInRow(const std::string& title, const std::string& text);
    HostReply pressAlertButton(const std::string& title);
    HostReply draw(const std::vector<std::string>& words);
    HostReply back();
    HostReply search(const std::string& text, bool pressSearch);
    HostReply searchCancel();
    HostReply pickPhoto(const std::string& path);
    HostReply cancelPhoto();
    HostReply longPress();
    HostReply expect(const std::vector<std::string>& words);
    HostReply expectDefaults(const std::vector<std::string>& words);
    std::shared_ptr<UISearchBar> searchBar();
    std::shared_ptr<UIImagePickerController> picker();

    std::vector<SettingsEntry> m_entries;
    std::shared_ptr<UIWindow> m_window;
    std::shared_ptr<UINavigationController> m_navigation;
};

SettingsApp::SettingsApp()
    : m_entries(SettingsEntries::read())
    , m_window(UIApplication::sharedApplication().keyWindow())
{
    auto list = std::make_shared<SettingsListController>(m_entries, [this](size_t index) { openEntry(index); });
    m_navigation = std::make_shared<UINavigationController>(list);
    m_window->setRootViewController(m_navigation);
    m_navigation->viewWillAppear(false);
    m_navigation->viewDidAppear(false);
    UILayout::layoutTree(*m_window);
}

HostReply SettingsApp::openEntry(size_t index)
{
    if (index >= m_entries.size())
        return HostReply::fail("the Settings app lists no entry of a bundle");
    std::string why;
    auto controller = SettingsEntries::makeController(m_entries[index], why);
    // An entry whose bundle does not load opens nothing, as on the device: the list stays.
    if (!controller)
        return HostReply::ok().print(why);
    if (auto entry = std::dynamic_pointer_cast<PSViewController>(controller))
        entry->setParentController(m_navigation->viewControllers().front());
    // Opening the entry starts from the Settings list, whatever was left on screen.
    m_navigation->dismissViewControllerAnimated(false);
    m_navigation->popToRootViewControllerAnimated(false);
    m_navigation->pushViewController(controller, true);
    return HostReply::ok();
}

HostReply SettingsApp::tapView(const std::shared_ptr<UIView>& view)
{
    UILayout::layoutTree(window());
    CGPoint point = UIViewQuery::tapPoint(*view, window());
    if (!window().tap(point))
        return HostReply::fail("nothing to tap at " + ControlLine::format(point.x) + "," + ControlLine::format(point.y));
    return HostReply::ok();
}

HostReply SettingsApp::tapText(const std::string& text)
{
    // A row is tapped on its title, once it is fully in view.
    if (auto row = findRow(layer(), text); row && UIViewQuery::isVisible(*row->cell, layer())) {
        revealRow(*row);
        return tapView(row->cell->textLabel());
    }
    auto view = UIViewQuery::findVisibleViewWithText(layer(), text);
    if (!view)
        return HostReply::fail("no visible row, button or text " + quoted(text));
    return tapView(view);
}

HostReply SettingsApp::tapRow(const std::string& sectionWord, const std::string& rowWord)
{
    auto section = ControlLine::integer(sectionWord);
    auto row = ControlLine::integer(rowWord);
    if (!section || !row)
        return HostReply::fail("usage: tap-row S R");
    auto table = frontTable(layer());
    if (!table)
        return HostReply::fail("no table on the front screen");
    auto cell = table->cellForRowAtIndexPath({ static_cast<long>(*section), static_cast<long>(*row) });
    if (!cell)
        return HostReply::fail("the table has no row " + rowWord + " in section " + sectionWord + " (" + std::to_string(table->numberOfSections()) + " sections)");
    Row found { table, { static_cast<long>(*section), static_cast<long>(*row) }, cell };
    revealRow(found);
    // Left in the row, where only the row itself takes the touch.
    CGRect frame = UIViewQuery::visibleScreenRect(*cell, window());
    if (!window().tap({ frame.minX() + 4, frame.midY() }))
        return HostReply::fail("the row cannot be reached");
    return HostReply::ok();
}

template <class Control> SettingsApp::RowControl<Control> SettingsApp::rowControl(const std::string& title, const char* kind)
{
    RowControl<Control> found;
    found.row = findRow(layer(), title);
    if (!found.row) {
        found.failure = HostReply::fail("no row " + quoted(title));
        return found;
    }
    found.control = firstDescendantOfKind<Control>(*found.row->cell);
    if (!found.control)
        found.failure = HostReply::fail("the row " + quoted(title) + " has no " + kind);
    return found;
}

HostReply SettingsApp::toggle(const std::string& title)
{
    auto found = rowControl<UISwitch>(title, "switch");
    if (!found.control)
        return found.failure;
    revealRow(*found.row);
    return tapView(found.control);
}

HostReply SettingsApp::typeInAlert(const std::string& text)
{
    auto alert = frontAlert(window());
    if (!alert)
        return HostReply::fail("no alert is up");
    if (alert->textFields().empty())
        return HostReply::fail("the alert " + quoted(alert->alertTitle().value_or("")) + " has no text field");
    auto field = alert->textFields().front();
    if (auto reply = tapView(field); !reply.failure.empty())
        return reply;
    field->typeText(text);
    return HostReply::ok();
}

HostReply SettingsApp::typeInRow(const std::string& title, const std::string& text)
{
    auto found = rowControl<UITextField>(title, "text field");
    if (!found.control)
        return found.failure;
    revealRow(*found.row);
    if (auto reply = tapView(found.control); !reply.failure.empty())
        return reply;
    found.control->typeText(text);
    return HostReply::ok();
}

HostReply SettingsApp::pressAlertButton(const std::string& title)
{
    auto alert = frontAlert(window());
    if (!alert)
        return HostReply::fail("no alert is up");
    std::vector<std::string> titles;
    for (auto& action : alert->actionsInDisplayOrder()) {
        if (action->title() == title)
            return tapView(alert->buttonForAction(action.get()));
        titles.push_back(action->title());
    }
    return HostReply::fail("the alert's buttons are " + quotedList(titles));
}

HostReply SettingsApp::draw(const std::vector<std::string>& words)
{
    // The grid drawn on is the presented pattern screen's, and only while nothing covers it.
    auto front = frontLayer(window()).controller;
    if (!front || front->className() != "CirclLockViewController")
        return HostReply::fail("no pattern screen in front");
    return *ScreenLines::handle(words, window());
}

HostReply SettingsApp::back()
{
    auto navigation = std::dynamic_pointer_cast<UINavigationController>(frontLayer(window()).controller);
    if (!navigation)
        return HostReply::fail("no navigation bar in front");
    auto button = navigation->navigationBar()->backButton();
    if (!button || !UIViewQuery::isVisible(*button, window()))
        return HostReply::fail("no back button on " + quoted(navigation->topTitle()));
    return tapView(button);
}

std::shared_ptr<UISearchBar> SettingsApp::searchBar()
{
    auto bars = visibleViewsOfKind<UISearchBar>(layer());
    return bars.empty() ? nullptr : bars.front();
}

HostReply SettingsApp::search(const std::string& text, bool pressSearch)
{
    auto bar = searchBar();
    if (!bar)
        return HostReply::fail("no search bar on the front screen");
    if (!bar->isFirstResponder()) {
        CGRect field = bar->fieldFrame();
        CGPoint point = bar->convertPointToView({ field.minX() + 40, field.midY() }, nullptr);
        window().tap(point);
        if (!bar->isFirstResponder())
            return HostReply::fail("the search bar does not begin editing");
    }
    bar->typeText(text);
    if (pressSearch)
        bar->pressSearchButton();
    return HostReply::ok();
}

HostReply SettingsApp::searchCancel()
{
    auto bar = searchBar();
    if (!bar)
        return HostReply::fail("no search bar on the front screen");
    auto button = bar->cancelButton();
    if (!button || !UIViewQuery::isVisible(*button, window()))
        return HostReply::fail("the search bar shows no Cancel button");
    return tapView(button);
}

std::shared_ptr<UIImagePickerController> SettingsApp::picker()
{
    return std::dynamic_pointer_cast<UIImagePickerController>(frontLayer(window()).controller);
}

HostReply SettingsApp::pickPhoto(const std::string& path)
{
    auto open = picker();
    if (!open)
        return HostReply::fail("no image picker is open");
    auto bytes = readHostFile(path);
    if (!bytes)
        return HostReply::fail("cannot read " + path);
    // The picture as the library holds it when it is there; otherwise as if it were.
    auto& library = open->photoPaths();
    for (size_t i = 0; i < library.size(); ++i)
        if (FileSystem::readFile(library[i]) == *bytes && open->pickPhotoAtIndex(i))
            return HostReply::ok();
    auto image = UIImage::imageWithData(*bytes);
    if (!image)
        return HostReply::fail(path + " is not a picture");
    open->pickImage(image);
    return HostReply::ok();
}

HostReply SettingsApp::cancelPhoto()
{
    auto open = picker();
    if (!open)
        return HostReply::fail("no image picker is open");
    auto top = open->topViewController();
    auto item = top ? top->navigationItem().rightBarButtonItem() : nullptr;
    if (!item)
        return HostReply::fail("the image picker has no Cancel button");
    return tapView(item->barView());
}

HostReply SettingsApp::longPress()
{
    for (auto& imageView : visibleViewsOfKind<UIImageView>(layer())) {
        if (!imageView->isUserInteractionEnabled())
            continue;
        for (auto& recognizer : imageView->gestureRecognizers())
            if (auto press = std::dynamic_pointer_cast<UILongPressGestureRecognizer>(recognizer); press && press->isEnabled()) {
                press->simulatePress();
                return HostReply::ok();
            }
    }
    return HostReply::fail("no picture on the front screen takes a long press");
}

HostReply SettingsApp::expectDefaults(const std::vector<std::string>& words)
{
    if (words.size() != 4)
        return HostReply::fail("usage: defaults expect KEY \"VALUE\" | defaults expect KEY absent");
    const std::string& key = words[2];
    auto value = NSUserDefaults::standardUserDefaults().objectForKey(key);
    // "absent" unquoted is the missing key; a value to compare is written in quotes, but the
    // tokenizer hands both over as the same word, so the word decides.
    if (words[3] == "absent") {
        if (value)
            return HostReply::fail(key + " is set");
        return HostReply::ok();
    }
    if (!value)
        return HostReply::fail(key + " is absent");
    auto* text = value->asString();
    if (!text)
        return HostReply::fail(key + " holds no text");
    if (*text != words[3])
        return HostReply::fail(key + " is " + quoted(*text));
    return HostReply::ok();
}

HostReply SettingsApp::expect(const std::vector<std::string>& words)
{
    const std::string& what = words.size() > 1 ? words[1] : std::string();
    size_t args = words.size() - 2;
    auto& win = window();

    if (what == "screen" && args == 1) {
        auto screen = frontScreen(win);
        std::string title = screen ? titleOf(*screen) : std::string();
        if (title != words[2])
            return HostReply::fail("screen " + quoted(title));
        return HostReply::ok();
    }
    if (what == "alert" && (args == 1 || args == 2)) {
        auto alert = frontAlert(win);
        if (!alert)
            return HostReply::fail("no alert");
        std::string title = alert->alertTitle().value_or("");
        std::string message = alert->message().value_or("");
        if (title != words[2] || (args == 2 && message != words[3]))
            return HostReply::fail("alert " + quoted(title) + " " + quoted(message));
        return HostReply::ok();
    }
    if (what == "no-alert" && args == 0) {
        if (auto alert = frontAlert(win))
            return HostReply::fail("alert " + quoted(alert->alertTitle().value_or("")) + " " + quoted(alert->message().value_or("")));
        return HostReply::ok();
    }
    if (what == "actions") {
        auto alert = frontAlert(win);
        if (!alert)
            return HostReply::fail("no alert");
        std::vector<std::string> titles;
        for (auto& action : alert->actionsInDisplayOrder())
            titles.push_back(action->title());
        if (titles != std::vector<std::string>(words.begin() + 2, words.end()))
            return HostReply::fail("actions " + quotedList(titles));
        return HostReply::ok();
    }
    if (what == "toast" && args == 1) {
        if (!toastShows(win, words[2]))
            return HostReply::fail("no toast shows " + quoted(words[2]));
        return HostReply::ok();
    }
    if (what == "switch" && args == 2) {
        if (words[3] != "on" && words[3] != "off")
            return HostReply::fail("usage: expect switch \"ROWTITLE\" on|off");
        auto found = rowControl<UISwitch>(words[2], "switch");
        if (!found.control)
            return found.failure;
        std::string state = found.control->isOn() ? "on" : "off";
        if (state != words[3])
            return HostReply::fail("switch " + state);
        return HostReply::ok();
    }
    if (what == "field" && args == 2) {
        auto found = rowControl<UITextField>(words[2], "text field");
        if (!found.control)
            return found.failure;
        if (found.control->text() != words[3])
            return HostReply::fail("field " + quoted(found.control->text()));
        return HostReply::ok();
    }
    if (what == "header" && args == 2) {
        auto section = ControlLine::integer(words[2]);
        if (!section)
            return HostReply::fail("usage: expect header N \"TEXT\"");
        auto table = frontTable(layer());
        if (!table)
            return HostReply::fail("no table on the front screen");
        if (*section < 0 || *section >= table->numberOfSections())
            return HostReply::fail("the table has " + std::to_string(table->numberOfSections()) + " sections");
        std::string header = table->headerTitleForSection(static_cast<long>(*section)).value_or("");
        if (header != words[3])
            return HostReply::fail("header " + quoted(header));
        return HostReply::ok();
    }
    if (what == "rows" || (what == "row-count" && args == 1)) {
        auto table = frontTable(layer());
        std::vector<std::string> titles;
        if (table)
            for (auto& row : visibleRows(layer(), *table))
                titles.push_back(rowTitle(*row.cell));
        if (what == "row-count") {
            auto count = ControlLine::integer(words[2]);
            if (!count)
                return HostReply::fail("usage: expect row-count N");
            if (static_cast<std::int64_t>(titles.size()) != *count)
                return HostReply::fail(std::to_string(titles.size()) + " rows");
            return HostReply::ok();
        }
        if (titles != std::vector<std::string>(words.begin() + 2, words.end()))
            return HostReply::fail("rows " + quotedList(titles));
        return HostReply::ok();
    }
    if (what == "presented" && args == 1) {
        auto presented = presentedScreen(win);
        std::string kind = "none";
        if (presented) {
            kind = presented->className();
            if (kind == "CirclLockViewController")
                kind = "pattern";
            else if (std::dynamic_pointer_cast<UIImagePickerController>(presented))
                kind = "picker";
        }
        if (kind != words[2])
            return HostReply::fail("presented " + kind);
        return HostReply::ok();
    }
    if (what == "url" && args == 1) {
        const std::string& url = UIApplication::sharedApplication().lastOpenedURL();
        if (url != words[2])
            return HostReply::fail(url.empty() ? "no address was opened" : "url " + quoted(url));
        return HostReply::ok();
    }
    if (what == "album" && args == 1) {
        auto count = ControlLine::integer(words[2]);
        if (!count)
            return HostReply::fail("usage: expect album N");
        if (UIPhotoLibrary::savedCount() != *count)
            return HostReply::fail(std::to_string(UIPhotoLibrary::savedCount()) + " pictures saved");
        return HostReply::ok();
    }
    if (auto reply = ScreenLines::handle(words, win, layer()))
        return *reply;
    return HostReply::fail("unknown settings expect line");
}

HostReply SettingsApp::handle(const std::vector<std::string>& words)
{
    UILayout::layoutTree(window());
    const std::string& verb = words[0];
    auto arity = [&](size_t n) { return words.size() == n; };
    HostReply reply = HostReply::fail("unknown settings line");
    if (verb == "open" && arity(1))
        reply = m_entries.empty() ? HostReply::fail("the Settings app lists no entry of a bundle") : openEntry(0);
    else if (verb == "tap" && arity(2) && !ControlLine::numbers(words[1], 2))
        reply = tapText(words[1]);
    else if (verb == "tap-row" && arity(3))
        reply = tapRow(words[1], words[2]);
    else if (verb == "toggle" && arity(2))
        reply = toggle(words[1]);
    else if (verb == "type" && arity(2))
        reply = typeInAlert(words[1]);
    else if (verb == "field" && arity(3))
        reply = typeInRow(words[1], words[2]);
    else if (verb == "alert" && arity(2))
        reply = pressAlertButton(words[1]);
    else if (verb == "draw" && words.size() >= 2)
        reply = draw(words);
    else if (verb == "back" && arity(1))
        reply = back();
    else if (verb == "search" && arity(2))
        reply = search(words[1], true);
    else if (verb == "search-text" && arity(2))
        reply = search(words[1], false);
    else if (verb == "search-cancel" && arity(1))
        reply = searchCancel();
    else if (verb == "photo" && arity(2))
        reply = pickPhoto(words[1]);
    else if (verb == "photo-cancel" && arity(1))
        reply = cancelPhoto();
    else if (verb == "longpress" && arity(1))
        reply = longPress();
    else if (verb == "expect" && words.size() >= 2)
        reply = expect(words);
    else if (verb == "defaults" && words.size() >= 2 && words[1] == "expect")
        reply = expectDefaults(words);
    else if (verb == "dump" || verb == "snapshot" || verb == "tap" || verb == "drag")
        // The front layer's tree; the whole screen, and a finger at points of it (tap X,Y,
        // drag), as on the home screen.
        reply = ScreenLines::handle(words, window(), layer()).value_or(reply);
    UILayout::layoutTree(window());
    return reply;
}

}

int main(int argc, char** argv)
{
    std::unique_ptr<SettingsApp> app;
    HostDefinition host;
    host.name = "Preferences";
    host.applicationIdentifier = applicationIdentifier;
    host.load = [&](std::string&) {
        app = std::make_unique<SettingsApp>();
        return true;
    };
    host.handle = [&](const std::vector<std::string>& words) { return app->handle(words); };
    return runHost(argc, argv, host);
}

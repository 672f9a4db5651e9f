/*
 * Drives the Settings app from control lines. The constructor reads the entries, puts their list
 * under a navigation controller as the key window's root, and lays the window out. handle looks
 * each verb up in a table, runs the member it names, and lays the window out before and after, so
 * every handler starts from and leaves a laid-out screen. Handlers find what they act on (rows,
 * alerts, the search bar, the picker) in the front layer or window and act mostly by tapping
 * computed points. The lines shared with other hosts go through ScreenLines with that layer, and
 * expect has a second table for Settings checks before falling back to ScreenLines.
 */
#include "hosts/settings/SettingsApp.h"

#include "hosts/common/ControlLine.h"
#include "hosts/common/LineTable.h"
#include "hosts/common/ScreenLines.h"
#include "hosts/settings/SettingsListController.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/preferences/PSViewController.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIImagePickerController.h"
#include "platform/ui/UILayout.h"
#include "platform/ui/UILongPressGestureRecognizer.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UISearchBar.h"
#include "platform/ui/UISwitch.h"
#include "platform/ui/UITextField.h"

#include <cstdint>

using namespace SettingsScreen;

namespace {

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Each title goes through ControlLine::quote, and the word none stands for an empty list.
std::string quotedList(const std::vector<std::string>& texts)
{
    std::string out;
    for (auto& text : texts)
        out += (out.empty() ? "" : " ") + ControlLine::quote(text);
    return out.empty() ? "none" : out;
}

HostReply unknownLine() { return HostReply::fail("unknown settings line"); }

}

SettingsApp::SettingsApp()
    : m_entries(SettingsEntries::read())
    , m_window(UIApplication::sharedApplication().keyWindow())
{
    // A row picked in the list opens through the same openEntry as the `open` line, by its index
    // in m_entries.
    auto list = std::make_shared<SettingsListController>(m_entries, [this](size_t index) { openEntry(index); });
    m_navigation = std::make_shared<UINavigationController>(list);
    m_window->setRootViewController(m_navigation);
    m_navigation->viewWillAppear(false);
    m_navigation->viewDidAppear(false);
    UILayout::layoutTree(*m_window);
}

HostReply SettingsApp::handle(const Words& words)
{
    using Handler = HostReply (SettingsApp::*)(const Words&);
    // Each entry gives the handler and the fewest and most words it takes after the verb. The
    // handlers index words[1] and later without checking how many there are, relying on these
    // bounds. dump, snapshot and drag need nothing of Settings and pass straight to screenLine.
    static const LineTable<Handler> lines {
        { "open", { &SettingsApp::open, 0, 0 } },
        { "tap", { &SettingsApp::tap, 0, anyNumberOfWords } },
        { "tap-row", { &SettingsApp::tapRow, 2, 2 } },
        { "toggle", { &SettingsApp::toggle, 1, 1 } },
        { "type", { &SettingsApp::typeInAlert, 1, 1 } },
        { "field", { &SettingsApp::typeInRow, 2, 2 } },
        { "alert", { &SettingsApp::pressAlertButton, 1, 1 } },
        { "draw", { &SettingsApp::draw, 1, anyNumberOfWords } },
        { "back", { &SettingsApp::back, 0, 0 } },
        { "search", { &SettingsApp::searchAndPress, 1, 1 } },
        { "search-text", { &SettingsApp::searchText, 1, 1 } },
        { "search-cancel", { &SettingsApp::searchCancel, 0, 0 } },
        { "photo", { &SettingsApp::pickPhoto, 1, 1 } },
        { "photo-cancel", { &SettingsApp::cancelPhoto, 0, 0 } },
        { "longpress", { &SettingsApp::longPress, 0, 0 } },
        { "expect", { &SettingsApp::expect, 1, anyNumberOfWords } },
        { "defaults", { &SettingsApp::defaults, 1, anyNumberOfWords } },
        { "dump", { &SettingsApp::screenLine, 0, anyNumberOfWords } },
        { "snapshot", { &SettingsApp::screenLine, 0, anyNumberOfWords } },
        { "drag", { &SettingsApp::screenLine, 0, anyNumberOfWords } },
    };
    // Layout runs before the line, so positions reflect whatever changed since the last line, and
    // after it, so the next check or frame sees this line's result.
    UILayout::layoutTree(window());
    // A verb that the table does not give keeps this unknown-line failure.
    HostReply reply = unknownLine();
    if (auto handler = handlerFor(lines, words, 0))
        reply = (this->**handler)(words);
    UILayout::layoutTree(window());
    return reply;
}

HostReply SettingsApp::open(const Words&)
{
    if (m_entries.empty())
        return HostReply::fail("the Settings app lists no entry of a bundle");
    // `open` takes no argument and opens the first entry.
    return openEntry(0);
}

HostReply SettingsApp::tap(const Words& words)
{
    // `tap X,Y` is a finger on a point of the screen; any other single word is a text to find.
    if (words.size() == 2 && !ControlLine::numbers(words[1], 2))
        return tapText(words[1]);
    // This is reached by `tap X,Y` and by a tap with no word or with several. ScreenLines knows
    // tap only with exactly one word after it, so those others come back as unknown lines.
    return screenLine(words);
}

// value_or turns a line that ScreenLines does not know into the Settings unknown-line failure.
HostReply SettingsApp::screenLine(const Words& words)
{
    // The front layer's tree; the whole screen, and a finger at points of it (tap X,Y, drag), as
    // on the home screen.
    return ScreenLines::handle(words, window(), layer()).value_or(unknownLine());
}

HostReply SettingsApp::openEntry(size_t index)
{
    if (index >= m_entries.size())
        return HostReply::fail("the Settings app lists no entry of a bundle");
    std::string why;
    // When no controller comes back, why holds the reason, which becomes the reply's one output
    // line while the reply still succeeds.
    auto controller = SettingsEntries::makeController(m_entries[index], why);
    // An entry whose bundle does not load opens nothing, as on the device: the list stays.
    if (!controller)
        return HostReply::ok().print(why);
    // A preferences controller is given the list, the root of the navigation stack, as its parent.
    if (auto entry = std::dynamic_pointer_cast<PSViewController>(controller))
        entry->setParentController(m_navigation->viewControllers().front());
    // Opening the entry starts from the Settings list, whatever was left on screen.
    m_navigation->dismissViewControllerAnimated(false);
    m_navigation->popToRootViewControllerAnimated(false);
    // Because the presented screen is dismissed and the stack popped first, the entry is pushed
    // directly above the list even when an alert or picker was up.
    m_navigation->pushViewController(controller, true);
    return HostReply::ok();
}

HostReply SettingsApp::tapView(const std::shared_ptr<UIView>& view)
{
    // Layout comes first so the tap point is taken from current frames, for example after a row
    // was scrolled into view.
    UILayout::layoutTree(window());
    return ScreenLines::tapAt(window(), UIViewQuery::tapPoint(*view, window()));
}

HostReply SettingsApp::tapText(const std::string& text)
{
    // A row is tapped on its title, once it is fully in view.
    if (auto row = findRow(layer(), text); row && UIViewQuery::isVisible(*row->cell, layer())) {
        revealRow(*row);
        // revealRow runs before tapView, so the label's tap point is taken after any scroll.
        return tapView(row->cell->textLabel());
    }
    // A row found by title but not visible, or no row at all, falls through to a search of the
    // front layer's visible views for the text.
    auto view = UIViewQuery::findVisibleViewWithText(layer(), text);
    if (!view)
        return HostReply::fail("no visible row, button or text " + quoted(text));
    return tapView(view);
}

HostReply SettingsApp::tapRow(const Words& words)
{
    const std::string& sectionWord = words[1];
    const std::string& rowWord = words[2];
    auto section = ControlLine::integer(sectionWord);
    auto row = ControlLine::integer(rowWord);
    if (!section || !row)
        return HostReply::fail("usage: tap-row S R");
    auto table = frontTable(layer());
    if (!table)
        return HostReply::fail("no table on the front screen");
    // The row is checked against its section's count before scrolling, so a negative or too-large
    // row is not scrolled to and finds no cell below.
    NSIndexPath path { static_cast<long>(*section), static_cast<long>(*row) };
    // A row off screen of a long table gets its cell once it is scrolled into view.
    if (*row >= 0 && *row < table->numberOfRowsInSection(path.section) && !table->cellForRowAtIndexPath(path))
        table->scrollToRowAtIndexPath(path, UITableViewScrollPosition::None, false);
    auto cell = table->cellForRowAtIndexPath(path);
    // The failure names the table's section count, so a wrong section can be told from a wrong
    // row.
    if (!cell)
        return HostReply::fail("the table has no row " + rowWord + " in section " + sectionWord + " (" + std::to_string(table->numberOfSections()) + " sections)");
    Row found { table, path, cell };
    revealRow(found);
    // Left in the row, where only the row itself takes the touch.
    CGRect frame = UIViewQuery::visibleScreenRect(*cell, window());
    if (!window().tap({ frame.minX() + 4, frame.midY() }))
        return HostReply::fail("the row cannot be reached");
    return HostReply::ok();
}

template <class Control> SettingsApp::RowControl<Control> SettingsApp::rowControl(const std::string& title, const char* kind)
{
    // failure is set whenever control stays null, both for a missing row and for a row without
    // that control, so callers test control alone and then return failure.
    RowControl<Control> found;
    found.row = findRow(layer(), title);
    if (!found.row) {
        found.failure = HostReply::fail("no row " + quoted(title));
        return found;
    }
    // This takes the first descendant of the cell with that type, so a row with two switches is
    // judged by the first one found.
    found.control = firstDescendantOfKind<Control>(*found.row->cell);
    if (!found.control)
        found.failure = HostReply::fail("the row " + quoted(title) + " has no " + kind);
    return found;
}

HostReply SettingsApp::toggle(const Words& words)
{
    const std::string& title = words[1];
    auto found = rowControl<UISwitch>(title, "switch");
    if (!found.control)
        return found.failure;
    // The row is revealed before its switch is tapped, so the switch's tap point is on screen.
    revealRow(*found.row);
    return tapView(found.control);
}

HostReply SettingsApp::typeInAlert(const Words& words)
{
    const std::string& text = words[1];
    auto alert = frontAlert(window());
    if (!alert)
        return HostReply::fail("no alert is up");
    if (alert->textFields().empty())
        return HostReply::fail("the alert " + quoted(alert->alertTitle().value_or("")) + " has no text field");
    auto field = alert->textFields().front();
    // The field is tapped first so that it takes the keyboard; if that tap fails, nothing is typed
    // and the tap's failure is returned.
    if (auto reply = tapView(field); !reply.failure.empty())
        return reply;
    field->typeText(text);
    return HostReply::ok();
}

HostReply SettingsApp::typeInRow(const Words& words)
{
    const std::string& title = words[1];
    const std::string& text = words[2];
    auto found = rowControl<UITextField>(title, "text field");
    if (!found.control)
        return found.failure;
    revealRow(*found.row);
    if (auto reply = tapView(found.control); !reply.failure.empty())
        return reply;
    found.control->typeText(text);
    return HostReply::ok();
}

HostReply SettingsApp::pressAlertButton(const Words& words)
{
    const std::string& title = words[1];
    auto alert = frontAlert(window());
    if (!alert)
        return HostReply::fail("no alert is up");
    std::vector<std::string> titles;
    // Titles are matched exactly in display order, so of two actions with the same title the first
    // shown wins; the titles seen are kept for the failure message.
    for (auto& action : alert->actionsInDisplayOrder()) {
        if (action->title() == title)
            return tapView(alert->buttonForAction(action.get()));
        titles.push_back(action->title());
    }
    return HostReply::fail("the alert's buttons are " + quotedList(titles));
}

HostReply SettingsApp::draw(const Words& words)
{
    // The grid drawn on is the presented pattern screen's, and only while nothing covers it.
    auto front = frontLayer(window()).controller;
    // The check is made here because ScreenLines looks for the grid in the whole window, not in
    // the front layer.
    if (!front || front->className() != "CirclLockViewController")
        return HostReply::fail("no pattern screen in front");
    // The table admits draw only with at least one dot word, and ScreenLines::handle answers any
    // draw of two or more words, so the optional always holds a reply here.
    return *ScreenLines::handle(words, window());
}

HostReply SettingsApp::back(const Words&)
{
    // back works only when the front layer's controller is itself a navigation controller.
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
    // This takes the first of the front layer's visible search bars, in the order
    // visibleViewsOfKind returns them.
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
        // The tap goes 40 points into the field at its middle height, converted from the bar's
        // coordinates to the window's by passing nullptr as the target view.
        CGPoint point = bar->convertPointToView({ field.minX() + 40, field.midY() }, nullptr);
        // The tap's own result is not checked; what decides is whether the bar is editing
        // afterwards.
        window().tap(point);
        if (!bar->isFirstResponder())
            return HostReply::fail("the search bar does not begin editing");
    }
    bar->typeText(text);
    // searchText stops after typing, while search-and-press also presses the keyboard's search
    // button.
    if (pressSearch)
        bar->pressSearchButton();
    return HostReply::ok();
}

HostReply SettingsApp::searchAndPress(const Words& words) { return search(words[1], true); }

HostReply SettingsApp::searchText(const Words& words) { return search(words[1], false); }

HostReply SettingsApp::searchCancel(const Words&)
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

HostReply SettingsApp::pickPhoto(const Words& words)
{
    const std::string& path = words[1];
    auto open = picker();
    if (!open)
        return HostReply::fail("no image picker is open");
    // A file of this machine: a FIFO there must not block the app, nor a huge file bloat it.
    auto bytes = FileSystem::readLocalFile(path, ReadLimits::pictureFileBytes);
    if (!bytes)
        return HostReply::fail("cannot read " + path);
    // The picture as the library holds it when it is there; otherwise as if it were.
    auto& library = open->photoPaths();
    // A library picture with identical bytes is picked by its index, and the first such index
    // whose pick succeeds ends the line. Only when none matches are the bytes decoded and handed
    // over as a new image.
    for (size_t i = 0; i < library.size(); ++i)
        if (FileSystem::readFile(library[i]) == *bytes && open->pickPhotoAtIndex(i))
            return HostReply::ok();
    auto image = UIImage::imageWithData(*bytes);
    if (!image)
        return HostReply::fail(path + " is not a picture");
    open->pickImage(image);
    return HostReply::ok();
}

HostReply SettingsApp::cancelPhoto(const Words&)
{
    auto open = picker();
    if (!open)
        return HostReply::fail("no image picker is open");
    auto top = open->topViewController();
    // The Cancel button is the right bar button item of the picker's top controller, tapped
    // through its bar view.
    auto item = top ? top->navigationItem().rightBarButtonItem() : nullptr;
    if (!item)
        return HostReply::fail("the image picker has no Cancel button");
    return tapView(item->barView());
}

HostReply SettingsApp::longPress(const Words&)
{
    // The first enabled long-press recognizer on an interaction-enabled visible image view of the
    // front layer is fired directly, without a touch; the views are tried in the order
    // visibleViewsOfKind returns them.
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

HostReply SettingsApp::defaults(const Words& words)
{
    // words[1] always exists, because the table asks for at least one word after `defaults`.
    if (words[1] == "put") {
        // The Settings app's own defaults as a recording found them (its password).
        if (words.size() != 4)
            return HostReply::fail("usage: defaults put KEY \"VALUE\"");
        auto& defaults = NSUserDefaults::standardUserDefaults();
        // setObject takes the value first, then the key, so words[3] is stored under words[2]; a
        // failed synchronize fails the line.
        defaults.setObject(words[3], words[2]);
        if (!defaults.synchronize())
            return HostReply::fail("cannot write the defaults");
        return HostReply::ok();
    }
    if (words[1] != "expect")
        return unknownLine();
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
    // A value of another type, such as a number, fails as holding no text rather than being
    // compared.
    auto* text = value->asString();
    if (!text)
        return HostReply::fail(key + " holds no text");
    if (*text != words[3])
        return HostReply::fail(key + " is " + quoted(*text));
    return HostReply::ok();
}

HostReply SettingsApp::expect(const Words& words)
{
    using Handler = HostReply (SettingsApp::*)(const Words&);
    // The numbers count the words after the kind, which sits at words[1], so these handlers read
    // their arguments from words[2] on.
    static const LineTable<Handler> kinds {
        { "screen", { &SettingsApp::expectScreen, 1, 1 } },
        { "alert", { &SettingsApp::expectAlert, 1, 2 } },
        { "no-alert", { &SettingsApp::expectNoAlert, 0, 0 } },
        { "actions", { &SettingsApp::expectActions, 0, anyNumberOfWords } },
        { "toast", { &SettingsApp::expectToast, 1, 1 } },
        { "switch", { &SettingsApp::expectSwitch, 2, 2 } },
        { "field", { &SettingsApp::expectField, 2, 2 } },
        { "header", { &SettingsApp::expectHeader, 2, 2 } },
        { "rows", { &SettingsApp::expectRows, 0, anyNumberOfWords } },
        { "row-count", { &SettingsApp::expectRowCount, 1, 1 } },
        { "presented", { &SettingsApp::expectPresented, 1, 1 } },
        { "url", { &SettingsApp::expectUrl, 1, 1 } },
        { "album", { &SettingsApp::expectAlbum, 1, 1 } },
    };
    // Settings kinds are tried first; text, no-text and frame then reach ScreenLines with the
    // front layer, so only that layer's views count.
    if (auto handler = handlerFor(kinds, words, 1))
        return (this->**handler)(words);
    // Texts and frames are looked for as on the home screen.
    if (auto reply = ScreenLines::handle(words, window(), layer()))
        return *reply;
    // This is reached only when neither table nor ScreenLines knows the kind or its word count.
    return HostReply::fail("unknown settings expect line");
}

HostReply SettingsApp::expectScreen(const Words& words)
{
    auto screen = frontScreen(window());
    // With no screen in front the title is empty, and the failure reports it as an empty quoted
    // title.
    std::string title = screen ? titleOf(*screen) : std::string();
    if (title != words[2])
        return HostReply::fail("screen " + quoted(title));
    return HostReply::ok();
}

HostReply SettingsApp::expectAlert(const Words& words)
{
    auto alert = frontAlert(window());
    if (!alert)
        return HostReply::fail("no alert");
    std::string title = alert->alertTitle().value_or("");
    std::string message = alert->message().value_or("");
    // The message is compared only when it is given as a second word; `expect alert "T"` checks
    // the title alone.
    if (title != words[2] || (words.size() == 4 && message != words[3]))
        return HostReply::fail("alert " + quoted(title) + " " + quoted(message));
    return HostReply::ok();
}

HostReply SettingsApp::expectNoAlert(const Words&)
{
    if (auto alert = frontAlert(window()))
        return HostReply::fail("alert " + quoted(alert->alertTitle().value_or("")) + " " + quoted(alert->message().value_or("")));
    return HostReply::ok();
}

HostReply SettingsApp::expectActions(const Words& words)
{
    auto alert = frontAlert(window());
    if (!alert)
        return HostReply::fail("no alert");
    std::vector<std::string> titles;
    for (auto& action : alert->actionsInDisplayOrder())
        titles.push_back(action->title());
    // The whole list must match in order and length, so `expect actions` with no titles passes
    // only for an alert without actions.
    if (titles != std::vector<std::string>(words.begin() + 2, words.end()))
        return HostReply::fail("actions " + quotedList(titles));
    return HostReply::ok();
}

HostReply SettingsApp::expectToast(const Words& words)
{
    if (!toastShows(window(), words[2]))
        return HostReply::fail("no toast shows " + quoted(words[2]));
    return HostReply::ok();
}

HostReply SettingsApp::expectSwitch(const Words& words)
{
    // The state word is checked before the row is looked up, so a bad word fails with the usage
    // even when the row is missing.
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

HostReply SettingsApp::expectField(const Words& words)
{
    auto found = rowControl<UITextField>(words[2], "text field");
    if (!found.control)
        return found.failure;
    if (found.control->text() != words[3])
        return HostReply::fail("field " + quoted(found.control->text()));
    return HostReply::ok();
}

HostReply SettingsApp::expectHeader(const Words& words)
{
    auto section = ControlLine::integer(words[2]);
    if (!section)
        return HostReply::fail("usage: expect header N \"TEXT\"");
    auto table = frontTable(layer());
    if (!table)
        return HostReply::fail("no table on the front screen");
    // The section is range-checked before its header is asked for; a section with no header
    // compares as empty text.
    if (*section < 0 || *section >= table->numberOfSections())
        return HostReply::fail("the table has " + std::to_string(table->numberOfSections()) + " sections");
    std::string header = table->headerTitleForSection(static_cast<long>(*section)).value_or("");
    if (header != words[3])
        return HostReply::fail("header " + quoted(header));
    return HostReply::ok();
}

std::vector<std::string> SettingsApp::visibleRowTitles()
{
    auto table = frontTable(layer());
    std::vector<std::string> titles;
    // The titles come from the rows that visibleRows returns for the front table, in its order;
    // with no table the list is empty.
    if (table)
        for (auto& row : visibleRows(layer(), *table))
            titles.push_back(rowTitle(*row.cell));
    return titles;
}

HostReply SettingsApp::expectRows(const Words& words)
{
    auto titles = visibleRowTitles();
    if (titles != std::vector<std::string>(words.begin() + 2, words.end()))
        return HostReply::fail("rows " + quotedList(titles));
    return HostReply::ok();
}

HostReply SettingsApp::expectRowCount(const Words& words)
{
    auto titles = visibleRowTitles();
    auto count = ControlLine::integer(words[2]);
    if (!count)
        return HostReply::fail("usage: expect row-count N");
    // Only the visible rows are counted, the same list that expect rows compares; the titles are
    // gathered even when the count word then fails to parse.
    if (static_cast<std::int64_t>(titles.size()) != *count)
        return HostReply::fail(std::to_string(titles.size()) + " rows");
    return HostReply::ok();
}

HostReply SettingsApp::expectPresented(const Words& words)
{
    auto presented = presentedScreen(window());
    std::string kind = "none";
    // The pattern screen reads as `pattern` and any image picker as `picker`; every other
    // controller goes by its class name, and no presented screen by `none`.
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

HostReply SettingsApp::expectUrl(const Words& words)
{
    const std::string& url = UIApplication::sharedApplication().lastOpenedURL();
    // An empty last URL is reported as no address opened, not as an empty quoted url.
    if (url != words[2])
        return HostReply::fail(url.empty() ? "no address was opened" : "url " + quoted(url));
    return HostReply::ok();
}

HostReply SettingsApp::expectAlbum(const Words& words)
{
    auto count = ControlLine::integer(words[2]);
    if (!count)
        return HostReply::fail("usage: expect album N");
    // The library's saved count is compared with the number given, and the failure gives the count
    // found.
    if (UIPhotoLibrary::savedCount() != *count)
        return HostReply::fail(std::to_string(UIPhotoLibrary::savedCount()) + " pictures saved");
    return HostReply::ok();
}

/*
 * Lists the installed apps by name and writes each app's lock entry to the settings store as soon
 * as its switch flips. viewDidLoad reads the platform registry through allInstalledApplications
 * and keeps the usable records in m_appListDic. That map goes from name to identifier, and its
 * sorted order gives the rows. The search bar and the table are built lazily on first use. Each
 * cell gets a new switch tagged with its row, and switchAction maps the tag back through the same
 * map, so a tag is right only while the map is unchanged between reloads. The search button
 * rebuilds the map from the registry; clearing the text brings back the full list.
 */
#include "AppListTableViewController.h"

#include "FLStatusBarHeight.h"
#include "ScreenSupport.h"

#include "platform/foundation/NSArray.h"
#include "platform/foundation/StringCase.h"
#include "platform/ui/UIScreen.h"
#include "shared/ProtectedCallback.h"
#include "shared/SettingsStore.h"

#include <iterator>

namespace {

constexpr double navigationBarHeight = 44;
constexpr double searchBarHeight = 40;

}

bool AppListTableViewController::AppRecord::matches(const std::string& lowercaseQuery) const
{
    // The query must already be lowercased; both names are lowercased here, so "Mail" matches
    // "ai". An empty localized name finds nothing, so the item name is tried next.
    return NSStringLowercase(localizedName).find(lowercaseQuery) != std::string::npos || NSStringLowercase(itemName).find(lowercaseQuery) != std::string::npos;
}

bool AppListTableViewController::AppRecord::isUsable() const
{
    // name() falls back to itemName, so a record is dropped only when both names are empty, when
    // it has no identifier, or when the identifier is one of the store's own keys.
    return !applicationIdentifier.empty() && !name().empty() && !SettingsStore::isReservedKey(applicationIdentifier);
}

std::vector<AppListTableViewController::AppRecord> AppListTableViewController::allInstalledApplications()
{
    // A private interface of the system, reached by name and spoken to by message sends only.
    std::vector<AppRecord> records;
    // Both classes are looked up by name at run time; if either is absent, the list is empty.
    Class workspaceClass = objc_getClass("LSApplicationWorkspace");
    Class proxyClass = objc_getClass("LSApplicationProxy");
    if (!workspaceClass || !proxyClass)
        return records;
    try {
        // defaultWorkspace is a class message, so it goes to the class object; a nil answer ends
        // the scan with no records.
        auto workspace = msgSend<std::shared_ptr<NSObject>()>(workspaceClass->classObject(), "defaultWorkspace");
        if (!workspace)
            return records;
        auto applications = msgSend<std::shared_ptr<NSArray>()>(workspace.get(), "allInstalledApplications");
        if (!applications)
            return records;
        for (auto& application : *applications) {
            // Entries that are not application proxies are skipped, so they are never sent the
            // proxy messages below.
            if (!application || !object_isKindOfClass(application.get(), proxyClass))
                continue;
            // The three strings are taken as they are, even when empty; isUsable does the
            // filtering later.
            records.push_back({ msgSend<NSString()>(application.get(), "applicationIdentifier"),
                msgSend<NSString()>(application.get(), "localizedName"), msgSend<NSString()>(application.get(), "itemName") });
        }
    } catch (const ObjCException&) {
        // A registry that does not answer as expected lists nothing rather than taking the Settings app down.
    }
    return records;
}

void AppListTableViewController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    setTitle(localized("开启应用锁"));
    m_appListDic.clear();
    m_switchArray.clear();
    installedApplications();
    view()->addSubview(searchBar());
    view()->addSubview(tableView());
    view()->setBackgroundColor(UIColor::whiteColor());
    tableView()->setBackgroundColor(UIColor::whiteColor());
}

std::shared_ptr<UISearchBar> AppListTableViewController::searchBar()
{
    if (!m_searchBar) {
        double width = UIScreen::mainScreen().bounds().size.width;
        // The bar sits just under the status and navigation bars: with a 20-point status bar its
        // top is 64 and it is 40 points tall.
        m_searchBar = std::make_shared<UISearchBar>(CGRectMake(0, FLStatusBarHeight() + navigationBarHeight, width, searchBarHeight));
        m_searchBar->setSearchBarStyle(UISearchBarStyle::Prominent);
        m_searchBar->setTintColor(std::nullopt);
        m_searchBar->setPlaceholder(localized("输入名称搜索App"));
        m_searchBar->setDelegate(this);
    }
    return m_searchBar;
}

std::shared_ptr<UITableView> AppListTableViewController::tableView()
{
    if (!m_tableView) {
        // The table starts where the search bar ends, 104 points down with a 20-point status bar,
        // and fills the rest of the view's height.
        double top = FLStatusBarHeight() + navigationBarHeight + searchBarHeight;
        double width = UIScreen::mainScreen().bounds().size.width;
        m_tableView = makeGroupedTable(CGRectMake(0, top, width, view()->bounds().size.height - top), this, this);
        // Registering "cell" lets cellForRowAtIndexPath dequeue a reused cell under that
        // identifier.
        m_tableView->registerClass<UITableViewCell>("cell");
    }
    return m_tableView;
}

void AppListTableViewController::installedApplications()
{
    // Rows are keyed by display name, so two apps with one name leave a single row holding the
    // later record's identifier. The map is not cleared here, so after a search this merges the
    // full list back in.
    for (auto& record : allInstalledApplications())
        if (record.isUsable())
            m_appListDic[record.name()] = record.applicationIdentifier;
    tableView()->reloadData();
}

long AppListTableViewController::numberOfSectionsInTableView(UITableView*) { return 1; }

long AppListTableViewController::numberOfRowsInSection(UITableView*, long) { return static_cast<long>(m_appListDic.size()); }

std::optional<std::string> AppListTableViewController::titleForHeaderInSection(UITableView*, long)
{
    // nullopt is the fallback here, so the table shows no header rather than failing.
    return guardedOr<std::optional<std::string>>(std::nullopt, "a header of the app picker", [&]() -> std::optional<std::string> {
        return localized("开启App锁(没见过的App请勿加锁以免影响系统正常运行)");
    });
}

std::optional<std::string> AppListTableViewController::bundleIdentifierAtRow(long row) const
{
    if (row < 0 || row >= static_cast<long>(m_appListDic.size()))
        return std::nullopt;
    // The map is sorted by name, so row 2 is the third name in that order. std::next walks from
    // the start, one step per row.
    return std::next(m_appListDic.begin(), row)->second;
}

std::shared_ptr<UITableViewCell> AppListTableViewController::cellForRowAtIndexPath(UITableView* table, NSIndexPath indexPath)
{
    return guardedOr<std::shared_ptr<UITableViewCell>>(nullptr, "a row of the app picker", [&]() -> std::shared_ptr<UITableViewCell> {
        // The store is loaded again for each cell, so every switch reads the current value from
        // the file.
        auto store = SettingsStore::load();
        auto cell = table ? table->dequeueReusableCellWithIdentifier("cell") : nullptr;
        if (!cell)
            cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "cell");
        cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
        auto identifier = bundleIdentifierAtRow(indexPath.row);
        // A row past the end of the map gets an empty title, and its switch is off.
        cell->textLabel()->setText(identifier ? std::next(m_appListDic.begin(), indexPath.row)->first : std::string());

        auto control = std::make_shared<UISwitch>();
        // The tag is the row; switchAction turns it back into the identifier through the map.
        control->setTag(indexPath.row);
        // The switch is on only when the stored value for this identifier reads as true; a missing
        // entry leaves it off.
        control->setOn(identifier && SettingsStore::truthValue(SettingsStore::valueForKey(store.get(), *identifier)));
        control->addTarget(this, &AppListTableViewController::switchAction, UIControlEvents::ValueChanged);
        // Every switch that is made is kept here; the array is emptied only in viewDidLoad.
        m_switchArray.push_back(control);
        cell->setAccessoryView(control);
        return cell;
    });
}

void AppListTableViewController::switchAction(UISwitch* sender)
{
    guarded("an app switch", [&] {
        if (!sender)
            return;
        auto identifier = bundleIdentifierAtRow(sender->tag());
        // A reserved identifier is refused here too, so no switch ever writes over one of the
        // store's own options.
        if (!identifier || SettingsStore::isReservedKey(*identifier))
            return;
        bool on = sender->isOn();
        // The body returns true to ask for the write. written is false when update reports
        // failure, or when the write throws and false is used as the fallback.
        bool written = guardedOr(false, "writing an app's lock entry", [&] {
            return SettingsStore::update([&](PlistDictionary& dic) {
                dic[*identifier] = PlistValue(on);
                return true;
            });
        });
        // The switch shows what the file holds: a write that failed, in any way, puts it back.
        if (!written)
            sender->setOn(!sender->isOn());
    });
}

bool AppListTableViewController::searchBarShouldBeginEditing(UISearchBar* bar)
{
    if (bar)
        bar->setShowsCancelButton(true, true);
    return true;
}

bool AppListTableViewController::searchBarShouldEndEditing(UISearchBar* bar)
{
    if (bar)
        bar->setShowsCancelButton(false, true);
    return true;
}

void AppListTableViewController::searchBarCancelButtonClicked(UISearchBar* bar)
{
    if (bar)
        bar->resignFirstResponder();
}

void AppListTableViewController::textDidChange(UISearchBar*, const std::string& searchText)
{
    guarded("the app search", [&] {
        // Only emptying the text restores the list; typing alone does not filter until the search
        // button is pressed.
        if (searchText.empty())
            installedApplications();
    });
}

void AppListTableViewController::searchBarSearchButtonClicked(UISearchBar* bar)
{
    guarded("the app search", [&] {
        if (!bar)
            return;
        std::string query = NSStringLowercase(bar->text());
        // An empty query leaves the list as it is.
        if (query.empty())
            return;
        // The map is emptied first so that only matches remain; each search reads the registry
        // again.
        m_appListDic.clear();
        for (auto& record : allInstalledApplications())
            if (record.isUsable() && record.matches(query))
                m_appListDic[record.name()] = record.applicationIdentifier;
        tableView()->reloadData();
    });
}

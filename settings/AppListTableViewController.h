#pragma once

#include "platform/ui/UISearchBar.h"
#include "platform/ui/UISwitch.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UIViewController.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The app picker: the installed apps by name, each with a switch that writes its lock entry
// into the settings store at once, and a search bar that filters the list by name.
class AppListTableViewController : public UIViewController,
                                   public UITableViewDataSource,
                                   public UITableViewDelegate,
                                   public UISearchBarDelegate {
public:
    // One application record of the registry, as far as the picker needs it.
    struct AppRecord {
        std::string applicationIdentifier;
        std::string localizedName;
        std::string itemName;
        // localizedName when it has one, else itemName.
        const std::string& name() const { return localizedName.empty() ? itemName : localizedName; }
        // An identifier that is one of the store's own keys is never listed: its switch would
        // overwrite that option.
        bool isUsable() const;
        // Case-blind substring match of the localized name, else of the item name.
        bool matches(const std::string& lowercaseQuery) const;
    };

    void viewDidLoad() override;

    std::shared_ptr<UITableView> tableView();
    std::shared_ptr<UISearchBar> searchBar();
    // App name -> bundle identifier; the rows are its keys, in its own order.
    std::map<std::string, std::string>& appListDic() { return m_appListDic; }
    const std::vector<std::shared_ptr<UISwitch>>& switchArray() const { return m_switchArray; }

    void installedApplications();

    long numberOfSectionsInTableView(UITableView*) override;
    long numberOfRowsInSection(UITableView*, long section) override;
    std::optional<std::string> titleForHeaderInSection(UITableView*, long section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView*, NSIndexPath) override;

    void switchAction(UISwitch* sender);

    bool searchBarShouldBeginEditing(UISearchBar*) override;
    bool searchBarShouldEndEditing(UISearchBar*) override;
    void searchBarCancelButtonClicked(UISearchBar*) override;
    void textDidChange(UISearchBar*, const std::string& searchText) override;
    void searchBarSearchButtonClicked(UISearchBar*) override;

    // The usable and unusable records of the platform's registry, in its order.
    static std::vector<AppRecord> allInstalledApplications();

private:
    // The bundle identifier behind a row, by its position in the name map.
    std::optional<std::string> bundleIdentifierAtRow(long row) const;

    std::shared_ptr<UITableView> m_tableView;
    std::shared_ptr<UISearchBar> m_searchBar;
    std::map<std::string, std::string> m_appListDic;
    std::vector<std::shared_ptr<UISwitch>> m_switchArray;
};

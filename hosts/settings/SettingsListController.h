/*
 * Declares the root list controller, which holds its entries and open callback by value and serves
 * as its own table's data source and delegate.
 */
#pragma once

#include "hosts/settings/SettingsEntries.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UIViewController.h"

#include <functional>
#include <vector>

// The Settings app's own first screen: one row per installed entry.
class SettingsListController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    SettingsListController(std::vector<SettingsEntry> entries, std::function<void(size_t)> open);

    void viewDidLoad() override;
    long numberOfRowsInSection(UITableView*, long) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView*, NSIndexPath) override;
    void didSelectRowAtIndexPath(UITableView*, NSIndexPath) override;

private:
    std::vector<SettingsEntry> m_entries;
    // Called with the tapped row's index into m_entries.
    std::function<void(size_t)> m_open;
};

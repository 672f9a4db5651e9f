/*
 * Shows the entries as a grouped table with one row per entry and passes a tapped row's index to
 * the open callback given at construction. The controller is both the table's data source and its
 * delegate, so row indexes map straight into m_entries.
 */
#include "hosts/settings/SettingsListController.h"

SettingsListController::SettingsListController(std::vector<SettingsEntry> entries, std::function<void(size_t)> open)
    : m_entries(std::move(entries))
    , m_open(std::move(open))
{
    setTitle("Settings");
}

void SettingsListController::viewDidLoad()
{
    auto table = std::make_shared<UITableView>(view()->bounds(), UITableViewStyle::Grouped);
    table->setDataSource(this);
    table->setDelegate(this);
    view()->addSubview(table);
}

long SettingsListController::numberOfRowsInSection(UITableView*, long) { return static_cast<long>(m_entries.size()); }

std::shared_ptr<UITableViewCell> SettingsListController::cellForRowAtIndexPath(UITableView*, NSIndexPath path)
{
    // PSLinkCell: the entry's label and a disclosure indicator.
    auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "PSLinkCell");
    // There is only one section, so path.row indexes m_entries in the order the entries were
    // given.
    cell->textLabel()->setText(m_entries[static_cast<size_t>(path.row)].label);
    cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

void SettingsListController::didSelectRowAtIndexPath(UITableView* table, NSIndexPath path)
{
    table->deselectRowAtIndexPath(path, true);
    // With an empty callback, a tap only deselects the row.
    if (m_open)
        m_open(static_cast<size_t>(path.row));
}

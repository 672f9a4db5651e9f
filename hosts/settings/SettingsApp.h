#pragma once

#include "hosts/common/HostLoop.h"
#include "hosts/settings/SettingsEntries.h"
#include "hosts/settings/SettingsScreen.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIImagePickerController;
class UINavigationController;
class UISearchBar;

// The Settings app as a tester drives it: the list of entries in a navigation stack, and the
// user's part played on control lines against whatever is in front.
class SettingsApp {
public:
    SettingsApp();
    HostReply handle(const std::vector<std::string>& words);

private:
    using Words = std::vector<std::string>;

    UIWindow& window() { return *m_window; }
    UIView& layer() { return *SettingsScreen::frontLayer(window()).view; }
    // The row titled so and a control of a kind on it, or the failure a tester would read.
    template <class Control> struct RowControl {
        std::optional<SettingsScreen::Row> row;
        std::shared_ptr<Control> control;
        HostReply failure;
    };
    template <class Control> RowControl<Control> rowControl(const std::string& title, const char* kind);
    std::shared_ptr<UISearchBar> searchBar();
    std::shared_ptr<UIImagePickerController> picker();
    std::vector<std::string> visibleRowTitles();

    HostReply openEntry(size_t index);
    HostReply tapView(const std::shared_ptr<UIView>&);
    HostReply tapText(const std::string& text);
    HostReply search(const std::string& text, bool pressSearch);

    // One method per control line, each given the whole line.
    HostReply open(const Words&);
    HostReply tap(const Words&);
    HostReply tapRow(const Words&);
    HostReply toggle(const Words&);
    HostReply typeInAlert(const Words&);
    HostReply typeInRow(const Words&);
    HostReply pressAlertButton(const Words&);
    HostReply draw(const Words&);
    HostReply back(const Words&);
    HostReply searchAndPress(const Words&);
    HostReply searchText(const Words&);
    HostReply searchCancel(const Words&);
    HostReply pickPhoto(const Words&);
    HostReply cancelPhoto(const Words&);
    HostReply longPress(const Words&);
    HostReply defaults(const Words&);
    HostReply screenLine(const Words&);

    // `expect KIND ...`: one method per kind.
    HostReply expect(const Words&);
    HostReply expectScreen(const Words&);
    HostReply expectAlert(const Words&);
    HostReply expectNoAlert(const Words&);
    HostReply expectActions(const Words&);
    HostReply expectToast(const Words&);
    HostReply expectSwitch(const Words&);
    HostReply expectField(const Words&);
    HostReply expectHeader(const Words&);
    HostReply expectRows(const Words&);
    HostReply expectRowCount(const Words&);
    HostReply expectPresented(const Words&);
    HostReply expectUrl(const Words&);
    HostReply expectAlbum(const Words&);

    std::vector<SettingsEntry> m_entries;
    std::shared_ptr<UIWindow> m_window;
    std::shared_ptr<UINavigationController> m_navigation;
};

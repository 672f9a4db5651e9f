#pragma once

#include "tests/model/ReferenceGate.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// A reference model of the settings bundle in the Settings app, written from what the system
// promises and not from the screens' code: what the user sees (the screen in front, the alert,
// the pattern screen, the switches, the field, the search) and what the files hold (the
// settings store, the settings password in the Settings app's defaults). Each action of the
// user is one method; a test plays the same actions on the real host and compares after each.
namespace Reference {

// A record of the application registry; an empty name is one the record does not have.
struct InstalledApp {
    std::string bundleIdentifier;
    std::string localizedName;
    std::string itemName;
};

class Settings {
public:
    enum class Screen {
        List,
        Root,
        Options,
        Picker
    };
    enum class Presented {
        None,
        SetPattern,
        Preview,
        ImagePicker
    };
    enum class Dialog {
        None,
        Message,
        Language,
        Password,
        Background
    };
    // The rows of the root screen that do something to the settings side.
    enum class RootRow {
        Options,
        Picker,
        SetPassword,
        DisablePassword,
        Language
    };
    enum class Switch {
        AllLock,
        Pattern,
        Biometric
    };

    struct Alert {
        Dialog kind { Dialog::None };
        std::string title;
        std::string message;
        // The buttons in the order they show.
        std::vector<std::string> buttons;
    };

    struct OptionsScreen {
        std::string title;
        bool allLock { false };
        bool pattern { false };
        bool biometric { false };
        std::string memoryTime;
        // Set mode's pending pattern: drawn once and waiting for its second drawing, or
        // confirmed and waiting for Save.
        std::optional<std::string> pending;
    };

    struct PickerScreen {
        std::string title;
        // App name to bundle identifier: the rows.
        std::map<std::string, std::string> rows;
        std::string searchText;
        bool editing { false };
    };

    explicit Settings(std::vector<InstalledApp> registry);

    // The files. `languageUnsure`: the store lacked "AppLockLanguage", or held it in another
    // form than an integer, while writes went through, so some text lookup may have written it
    // back as an integer or not yet.
    File store;
    std::optional<std::string> password;
    // The pattern lock's background picture is there.
    bool background { false };
    bool languageUnsure { false };
    // Save's log lines so far, and how many Saves reached the file (each posts the change
    // notification).
    int saveLogLines { 0 };
    int notifications { 0 };

    // From now on every write of the Settings app fails (a full disk, a read-only folder), or
    // goes through again.
    void setWritesFail(bool);
    bool writesFail() const { return m_writesFail; }
    // The driver changed the store behind the Settings app's back.
    void outsideStoreChange(File);

    // What the user sees.
    Screen screen() const { return m_screen; }
    std::string screenTitle() const;
    Presented presented() const { return m_presented; }
    const std::string& notice() const { return m_notice; }
    const std::optional<Alert>& alert() const { return m_alert; }
    // The text the front password dialog accepts, if any.
    const std::optional<std::string>& expectedEntry() const { return m_expected; }
    const OptionsScreen& options() const { return m_options; }
    const PickerScreen& picker() const { return m_picker; }
    bool english() const;
    // A Chinese text as the screens show it in the current language.
    std::string text(const std::string& chinese) const;
    // The row title of a switch on the lock options screen, and whether it is on.
    std::string switchTitle(Switch) const;
    bool switchOn(Switch) const;
    // Whether the app's row on the picker shows its switch on.
    bool pickerSwitchOn(const std::string& name) const;

    // The user's actions. Each may be taken only where the screen offers it.
    void open();
    void back();
    void tapRoot(RootRow);
    // Password dialogs: type into the field, then press "Sure" or "Cancel". Other alerts: press
    // the button with that Chinese text ("好的"; the language sheet's "取消", "English", "中文";
    // the background sheet's "从相册选择", "移除背景图", "取消").
    void type(const std::string&);
    void press(const std::string& chinese);
    void toggle(Switch);
    void setMemoryTime(const std::string&);
    void save();
    void openSetPattern();
    void openPreview();
    void openBackgroundSheet();
    // In the image picker: a picture is picked, or the picker cancelled.
    void pickPhoto();
    void cancelPhoto();
    void draw(const std::string& pattern);
    void cancelPattern();
    void togglePickerRow(const std::string& name);
    void search(const std::string&);
    void searchText(const std::string&);
    void searchCancel();

private:
    enum class Purpose {
        None,
        GuardOptions,
        GuardPicker,
        VerifyForNew,
        NewFirst,
        NewSecond,
        VerifyForDisable
    };

    bool write(Dictionary);
    bool languageWrittenBack() const;
    // A text was looked up: the Settings app writes the language it read back to the store.
    void lookedUp();
    void afterAction();
    void message(const std::string& chinese, const std::string& message = {});
    void passwordDialog(const std::string& chinese, Purpose, std::optional<std::string> expected);
    void newPasswordSequence();
    void passwordConfirmed(bool match);
    void pushOptions();
    void pushPicker();
    std::map<std::string, std::string> rowsMatching(const std::string& query) const;

    std::vector<InstalledApp> m_registry;
    bool m_writesFail { false };
    Screen m_screen { Screen::List };
    std::string m_rootTitle;
    Presented m_presented { Presented::None };
    std::string m_notice;
    std::optional<Alert> m_alert;
    Purpose m_purpose { Purpose::None };
    std::string m_field;
    std::optional<std::string> m_expected;
    std::vector<std::string> m_entered;
    OptionsScreen m_options;
    PickerScreen m_picker;
};

}

// The model-based random test of the settings side. For each seed it writes a random scenario
// of what a user does in the Settings app (the root screen's rows, the settings password set,
// changed, mistyped and cancelled, the language, the lock options' switches, field, patterns,
// background picture and Save, the app picker's switches with and without a search), with
// outside edits of the store and write faults in between. The reference model of the settings
// side writes after every step what the store, the settings password and the background
// picture hold and what the screen shows; after every Save a few apps are opened on the home
// screen, with the launch gate's reference model saying which lock covers them. The file is
// played through `quillmoor run`.
//
//   settings-model-run --quillmoor PATH [--events N] [--keep DIR] (--seed N... | --seeds FILE | --fresh)

#include "hosts/common/ControlLine.h"
#include "tests/model/ModelRun.h"
#include "tests/model/ReferenceGate.h"
#include "tests/model/ReferenceSettings.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

using Reference::Settings;
using Reference::Value;

// A registry small enough for every row to show at once: two records share the name "Notes"
// (the later one names the row, and a search finds it by its item name "Jotter"), one has only
// an item name, one has no name at all and never shows.
const std::vector<Reference::InstalledApp>& registry()
{
    // Built once and returned by reference. The scenario adds these records to the host in this
    // order, and the model is built from the same vector, so both sides see the same rows,
    // including the row named by the later of the two "Notes" records.
    static const std::vector<Reference::InstalledApp> apps {
        { "com.example.notes", "Notes", "Notes" },
        { "com.example.bank", "Bank", "Bank" },
        { "com.example.mail", "Mail", "Mail" },
        { "com.example.maps", "Maps", "Maps" },
        { "com.example.jotter", "Notes", "Jotter" },
        { "com.example.tv", "", "TV" },
        { "com.example.ghost", "", "" },
        { "com.example.camera", "Camera", "Camera" },
    };
    return apps;
}

// The picture the user picks for the pattern lock's background, put in the photo library first.
const std::string picture = QUILLMOOR_FIXTURES "/photo.jpg";

// The apps whose store keys the scenario sets directly and the gate round opens. They include both
// "Notes" records and the record with only an item name, so the gate is checked on apps the picker
// shows differently from their identifiers.
const std::vector<std::string> gateApps { "com.example.notes", "com.example.bank", "com.example.mail", "com.example.jotter", "com.example.tv" };

// Writes a scenario as text while playing each action on the reference models in step. Every
// random choice comes from the seeded Draws base, so a seed always gives the same scenario.
class Generator : ModelRun::Draws {
public:
    // The Settings model gets its own copy of the registry, the same records the scenario's "apps
    // add" lines install.
    explicit Generator(std::uint64_t seed)
        : Draws(seed)
        , m_settings(registry())
    {
    }

    // The host is set up before the Settings app opens: a cleared registry, every record added,
    // and the picture in the album. The optional starting lock also comes before the open, so the
    // first screens read it. With N events there are N+1 expectation blocks, one after the open
    // and one after each step.
    std::string scenario(int events)
    {
        line("# settings-model-run: a random road through the settings screens, checked against the reference model");
        line("apps clear");
        for (auto& app : registry())
            line(join({ "apps", "add", app.bundleIdentifier, app.localizedName, app.itemName }));
        line(join({ "album", "add", picture }));
        if (chance(0.5))
            startingLock();
        act("settings open", [&] { m_settings.open(); });
        expectations();
        for (int i = 0; i < events; ++i) {
            step();
            expectations();
        }
        return m_out.str();
    }

private:
    static std::string join(const std::vector<std::string>& words) { return ControlLine::join(words); }
    void line(const std::string& text) { m_out << text << '\n'; }
    template <typename Action>
    void act(const std::string& text, Action action)
    {
        line(text);
        action();
    }
    // The store as some earlier Save and picker left it, half of the time.
    void startingLock()
    {
        // Each put goes through outsidePut, so the model's store follows the script one key at a
        // time.
        outsidePut("AllLockOn", "string", "yes", Value::string("yes"));
        outsidePut("CirclePassWordOn", "string", "yes", Value::string("yes"));
        std::string stored = pattern();
        outsidePut("CirclePassWord", "string", stored, Value::string(stored));
        // Each gate app is locked on its own with even odds, so anywhere from none to all five
        // start locked.
        for (auto& app : gateApps)
            if (chance(0.5))
                outsidePut(app, "bool", "true", Value::boolean(true));
    }

    // `text` is the host's spelling of `value`, and the caller keeps the two in agreement; the
    // model sees only `value`.
    void outsidePut(const std::string& key, const std::string& type, const std::string& text, Value value)
    {
        line(join({ "store", "put", key, type, text }));
        // A missing store reads as empty, so a put after "store drop" leaves a store holding just
        // this key.
        Reference::Dictionary changed = m_settings.store.value_or(Reference::Dictionary {});
        changed[key] = std::move(value);
        m_settings.outsideStoreChange(std::move(changed));
    }

    // Edits of the store from outside the Settings app, made while no screen shows what the
    // store held: the screens read it when they are built.
    void outsideEdit()
    {
        static const std::vector<std::string> switches { "AllLockOn", "CirclePassWordOn", "FaceIDOn" };
        // Nine cases: app keys 2/9, lock switches 2/9, memory time, pattern, deletion, drop, and
        // one that only posts. Every put returns before the notification post, so "notify post" is
        // reached only by that last case and by a deletion or drop that was skipped.
        switch (pick(9)) {
        case 0:
        case 1: {
            auto& app = oneOf(gateApps);
            // Cases 3 and 4 both store bool true, so true is twice as likely as each other form.
            switch (pick(5)) {
            case 0:
                return outsidePut(app, "string", "yes", Value::string("yes"));
            case 1:
                return outsidePut(app, "int", "0", Value::number(0));
            case 2:
                return outsidePut(app, "bool", "false", Value::boolean(false));
            default:
                return outsidePut(app, "bool", "true", Value::boolean(true));
            }
        }
        case 2:
        case 3: {
            auto& key = oneOf(switches);
            if (chance(0.2))
                return outsidePut(key, "bool", "true", Value::boolean(true));
            // "yes" is listed twice, so string puts are "yes" half the time and "no" or "YES" a
            // quarter each.
            std::string text = oneOf<std::string>({ "yes", "yes", "no", "YES" });
            return outsidePut(key, "string", text, Value::string(text));
        }
        case 4:
            // The memory time goes in either as an integer or as a numeric string, the two forms
            // the Settings app must read.
            if (chance(0.3))
                return outsidePut("SaveLockTime", "int", "45", Value::number(45));
            return outsidePut("SaveLockTime", "string", "12", Value::string("12"));
        case 5: {
            std::string stored = pattern();
            return outsidePut("CirclePassWord", "string", stored, Value::string(stored));
        }
        case 6: {
            static const std::vector<std::string> keys { "AllLockOn", "CirclePassWordOn", "FaceIDOn", "SaveLockTime", "CirclePassWord",
                "AppLockLanguage", "com.example.bank" };
            auto& key = oneOf(keys);
            // On a missing store the erase is skipped and the store stays missing, yet the delete
            // line is still written if the language check passes.
            auto changed = m_settings.store;
            if (changed)
                changed->erase(key);
            // A deletion that would change the language under an open root screen is not written;
            // the edit falls through to the notification post.
            if (!keepsLanguage(changed))
                break;
            line("store delete " + key);
            return m_settings.outsideStoreChange(std::move(changed));
        }
        case 7:
            // A drop is tried only half the time, and only if losing the whole store keeps the
            // language.
            if (chance(0.5) && keepsLanguage(std::nullopt)) {
                line("store drop");
                return m_settings.outsideStoreChange(std::nullopt);
            }
            break;
        default:
            break;
        }
        // No store change comes with this post. The gate takes the current store and acts on the
        // notification only while it observes.
        line("notify post");
        syncGate();
        if (m_gate.observing())
            m_gate.changeNotification();
    }

    // The root screen keeps the language its rows were built in until the language choice
    // reloads them, so the language changes behind its back only while it is not open.
    bool keepsLanguage(const Reference::File& changed) const
    {
        // The list screen has no rows built, so any change is allowed there.
        if (m_settings.screen() == Settings::Screen::List)
            return true;
        // A copy of the whole model with only the store swapped lets english() read the changed
        // store without touching m_settings. For example, deleting "AppLockLanguage" under an open
        // root screen is refused when english() differs without the key.
        Settings after = m_settings;
        after.store = changed;
        return after.english() == m_settings.english();
    }

    // Forms of the language number whose integer reading is 0, 1 or 2, put while the Settings
    // app shows nothing that was looked up in the old language.
    void outsideLanguage()
    {
        // Called only from the list screen, so no text is on screen. Case 4 falls to the default,
        // int 0.
        switch (pick(5)) {
        case 0:
            return outsidePut("AppLockLanguage", "int", "2", Value::number(2));
        case 1:
            return outsidePut("AppLockLanguage", "string", "1", Value::string("1"));
        case 2:
            return outsidePut("AppLockLanguage", "bool", "true", Value::boolean(true));
        case 3:
            return outsidePut("AppLockLanguage", "int", "1", Value::number(1));
        default:
            return outsidePut("AppLockLanguage", "int", "0", Value::number(0));
        }
    }

    void writeFault()
    {
        // The model knows only failing or not. The fault's kind goes to the command line alone,
        // and a second fault step always clears the first.
        if (m_settings.writesFail()) {
            line("settings fault write none");
            return m_settings.setWritesFail(false);
        }
        line("settings fault write " + oneOf<std::string>({ "nospace", "flush", "rename", "readonly" }));
        m_settings.setWritesFail(true);
    }

    // The tap names the row in the language the screens use now.
    void tapText(const std::string& chinese) { line(join({ "settings", "tap", m_settings.text(chinese) })); }

    void onAlert()
    {
        auto& alert = *m_settings.alert();
        switch (alert.kind) {
        case Settings::Dialog::None:
        case Settings::Dialog::Message:
            // Message alerts and the None kind are both dismissed with their only button.
            line(join({ "settings", "alert", m_settings.text("好的") }));
            return m_settings.press("好的");
        case Settings::Dialog::Language: {
            int roll = pick(100);
            // English 45%, Chinese 35%, cancel 20%. "English" is written as it stands, while the
            // other two go through text() like every other button.
            std::string choice = roll < 45 ? "English" : roll < 80 ? "中文"
                                                                   : "取消";
            line(join({ "settings", "alert", choice == "English" ? choice : m_settings.text(choice) }));
            return m_settings.press(choice);
        }
        case Settings::Dialog::Background: {
            // The removal is only tried while writes go through: what a write fault does to a
            // deletion is the platform's matter.
            int roll = pick(100);
            // 0–44 picks a photo; 45–79 removes the background only while writes pass; everything
            // else cancels. While writes fail, cancel takes 55%.
            std::string choice = roll < 45 ? "从相册选择" : roll < 80 && !m_settings.writesFail() ? "移除背景图"
                                                                                                  : "取消";
            line(join({ "settings", "alert", m_settings.text(choice) }));
            return m_settings.press(choice);
        }
        case Settings::Dialog::Password:
            break;
        }
        // 15% of the time nothing is typed, so the field keeps what it held.
        if (chance(0.85)) {
            std::string typed;
            auto& expected = m_settings.expectedEntry();
            // The right entry is typed 60% of the time when the dialog expects one; otherwise the
            // text comes from a fixed list where "1234" appears twice, and it may match by chance.
            if (expected && chance(0.6))
                typed = *expected;
            else
                typed = oneOf<std::string>({ "", "1", "1234", "0000", "12#*", "98765", "1234" });
            line(join({ "settings", "type", typed }));
            m_settings.type(typed);
        }
        // Confirm 85%, cancel 15%, whether or not anything was typed.
        std::string button = chance(0.85) ? "确定" : "取消";
        line(join({ "settings", "alert", m_settings.text(button) }));
        m_settings.press(button);
    }

    void onPresented()
    {
        // Reopening the app while a pattern screen or the image picker shows is tried in 3% of
        // steps.
        if (chance(0.03))
            return act("settings open", [&] { m_settings.open(); });
        if (m_settings.presented() == Settings::Presented::ImagePicker) {
            if (chance(0.8))
                return act(join({ "settings", "photo", picture }), [&] { m_settings.pickPhoto(); });
            return act("settings photo-cancel", [&] { m_settings.cancelPhoto(); });
        }
        bool setting = m_settings.presented() == Settings::Presented::SetPattern;
        // The pattern screen is cancelled more often in preview (40%) than in set mode (15%), so
        // set mode gets more drawings in.
        if (chance(setting ? 0.15 : 0.4)) {
            // The cancel button is tapped through tapText rather than act, because its command
            // text depends on the language.
            tapText("取消");
            return m_settings.cancelPattern();
        }
        auto& pending = m_settings.options().pending;
        // In set mode with a pending pattern, redrawing it 60% of the time reaches the confirmed
        // state. Any other drawing is a fresh random pattern, which may or may not match.
        std::string drawn = setting && pending && chance(0.6) ? *pending : pattern();
        line("settings draw " + ModelRun::dots(drawn));
        m_settings.draw(drawn);
    }

    void onRoot()
    {
        // Outside edit 14%, reopen 4%, back 6%, options 22%, picker 20%, set password 13%, disable
        // password 9%, language 12%.
        int roll = pick(100);
        if (roll < 14)
            return outsideEdit();
        if (roll < 18)
            return act("settings open", [&] { m_settings.open(); });
        if (roll < 24)
            return act("settings back", [&] { m_settings.back(); });
        if (roll < 46) {
            tapText("应用锁设置");
            return m_settings.tapRoot(Settings::RootRow::Options);
        }
        if (roll < 66) {
            tapText("开启应用锁");
            return m_settings.tapRoot(Settings::RootRow::Picker);
        }
        if (roll < 79) {
            tapText("设置密码");
            return m_settings.tapRoot(Settings::RootRow::SetPassword);
        }
        if (roll < 88) {
            tapText("关闭密码");
            return m_settings.tapRoot(Settings::RootRow::DisablePassword);
        }
        tapText("修改语言");
        m_settings.tapRoot(Settings::RootRow::Language);
    }

    void onOptions()
    {
        static const std::vector<Settings::Switch> switches { Settings::Switch::AllLock, Settings::Switch::Pattern, Settings::Switch::Biometric };
        // Switches 36%, field 12%, Save 18%, set pattern 14%, preview 5%, background sheet 6%,
        // back 7%, reopen 2%.
        int roll = pick(100);
        if (roll < 36) {
            auto which = oneOf(switches);
            line(join({ "settings", "toggle", m_settings.switchTitle(which) }));
            return m_settings.toggle(which);
        }
        if (roll < 48) {
            // The entries include an empty one, a unit suffix, a negative, letters, a leading
            // space and a number past the 32-bit range.
            std::string typed = oneOf<std::string>({ "30", "0", "", "60s", "-5", "abc", " 45", "99999999999", "7" });
            line(join({ "settings", "field", m_settings.text("记忆解锁"), typed }));
            return m_settings.setMemoryTime(typed);
        }
        if (roll < 66) {
            tapText("保存");
            m_settings.save();
            // The gate round comes right after Save, so the launch gate is checked on the files
            // this Save left.
            return gateRound();
        }
        if (roll < 80) {
            tapText("设置密码");
            return m_settings.openSetPattern();
        }
        if (roll < 85) {
            tapText("预览图形锁");
            return m_settings.openPreview();
        }
        if (roll < 91) {
            tapText("图形锁背景图");
            return m_settings.openBackgroundSheet();
        }
        if (roll < 98)
            return act("settings back", [&] { m_settings.back(); });
        act("settings open", [&] { m_settings.open(); });
    }

    void onPicker()
    {
        auto& picker = m_settings.picker();
        int roll = pick(100);
        // When the picker has no rows, rolls under 45 fall through to the search branch.
        if (roll < 45 && !picker.rows.empty()) {
            auto row = picker.rows.begin();
            // The rows are a std::map ordered by name, so advancing a random count picks any shown
            // row with equal odds.
            std::advance(row, pick(static_cast<int>(picker.rows.size())));
            line(join({ "settings", "toggle", row->first }));
            return m_settings.togglePickerRow(row->first);
        }
        if (roll < 65) {
            std::string typed = oneOf<std::string>({ "no", "NOTES", "jot", "a", "M", "tv", "zz", "", "Ca" });
            line(join({ "settings", "search", typed }));
            return m_settings.search(typed);
        }
        if (roll < 77) {
            // An empty search text is twice as likely as "ba".
            std::string typed = oneOf<std::string>({ "", "", "ba" });
            line(join({ "settings", "search-text", typed }));
            return m_settings.searchText(typed);
        }
        // Search cancel is offered only while the search field is editing; otherwise these rolls
        // go to back.
        if (roll < 85 && picker.editing)
            return act("settings search-cancel", [&] { m_settings.searchCancel(); });
        if (roll < 97)
            return act("settings back", [&] { m_settings.back(); });
        act("settings open", [&] { m_settings.open(); });
    }

    void step()
    {
        // Order of priority: an alert blocks everything, then a presented screen. Write faults are
        // toggled only when neither shows.
        if (m_settings.alert())
            return onAlert();
        if (m_settings.presented() != Settings::Presented::None)
            return onPresented();
        if (chance(0.03))
            return writeFault();
        switch (m_settings.screen()) {
        case Settings::Screen::List:
            if (chance(0.3))
                return outsideLanguage();
            if (chance(0.3))
                return outsideEdit();
            return act("settings open", [&] { m_settings.open(); });
        case Settings::Screen::Root:
            return onRoot();
        case Settings::Screen::Options:
            return onOptions();
        case Settings::Screen::Picker:
            return onPicker();
        }
    }

    // The gate model reads a copy of the Settings model's store, taken before each gate check.
    void syncGate() { m_gate.store = m_settings.store; }

    // After a Save, a few apps opened on the home screen: the launch gate must decide as its
    // model does on the files the settings side left.
    void gateRound()
    {
        syncGate();
        // The gate hears a change notification only when Saves have reached the file since the
        // last round. Several Saves in between count once, and only while the gate observes.
        if (m_settings.notifications != m_notified) {
            m_notified = m_settings.notifications;
            if (m_gate.observing())
                m_gate.changeNotification();
        }
        // One to three apps are opened each round.
        for (int i = 0, count = 1 + pick(3); i < count; ++i) {
            auto& app = oneOf(gateApps);
            line("springboard open " + app);
            // The number of covers before the launch shows whether this launch added a new lock
            // screen.
            size_t before = m_gate.covers(app).size();
            m_gate.appear(app);
            auto top = m_gate.topOfFront();
            line(std::string("springboard expect lock ") + (top ? Reference::name(*top) : "none"));
            // A new lock screen looks its texts up in the language the store holds.
            if (top == Reference::Lock::Pattern && m_gate.covers(app).size() > before)
                line(std::string("springboard expect text ") + (m_settings.english() ? "\"Please draw the unlock pattern\"" : "请绘制解锁图案"));
            if (top == Reference::Lock::Pattern && chance(0.7)) {
                std::string stored = Reference::storedPattern(m_gate.store);
                // With no pattern stored, a random pattern is drawn and may not unlock.
                std::string drawn = stored == Reference::noPattern ? pattern() : stored;
                line("springboard draw " + ModelRun::dots(drawn));
                m_gate.draw(drawn);
            } else if (top == Reference::Lock::Biometric && chance(0.5)) {
                // The biometry result is set before the tap that starts the prompt. m_prompts
                // counts every prompt over the whole scenario, so the expected number keeps
                // rising.
                line("springboard biometry next pass");
                line("springboard tap 187.5,333.5");
                m_gate.biometricEvaluation(true);
                line("springboard expect prompt " + std::to_string(++m_prompts));
            }
            std::string kinds;
            for (auto lock : m_gate.covers(app))
                kinds += std::string(" ") + Reference::name(lock);
            // "none" stands for an empty cover list.
            line("springboard expect covers " + app + (kinds.empty() ? " none" : kinds));
            line("springboard home");
            m_gate.goHome();
        }
        // In 30% of rounds the device is locked afterwards, for the gate model to act on.
        if (chance(0.3)) {
            line("springboard lock");
            m_gate.deviceLock();
        }
    }

    // The Other type, and any value outside the listed kinds, is written as "absent".
    static std::string typeAndValue(const Value& value)
    {
        switch (value.type) {
        case Value::Type::String:
            return join({ "string", value.text });
        case Value::Type::Bool:
            return value.flag ? "bool true" : "bool false";
        case Value::Type::Integer:
            return "int " + std::to_string(value.integer);
        case Value::Type::Real:
            return "real " + ControlLine::format(value.real);
        case Value::Type::Other:
            break;
        }
        return "absent";
    }

    void storeExpectations()
    {
        auto& store = m_settings.store;
        bool unsure = m_settings.languageUnsure;
        // While the language is unsure, the exact key set is not claimed, and "AppLockLanguage" is
        // the one key left unchecked. A missing store then gives no store lines at all.
        if (!unsure) {
            if (!store) {
                line("store expect-missing");
                return;
            }
            std::vector<std::string> words { "store", "expect-only" };
            for (auto& [key, value] : *store)
                words.push_back(key);
            line(join(words));
        }
        if (!store)
            return;
        for (auto& [key, value] : *store)
            if (!(unsure && key == "AppLockLanguage"))
                line(join({ "store", "expect", key }) + " " + typeAndValue(value));
    }

    void screenExpectations()
    {
        // The alert is checked first, with its title, message and buttons in the order they show.
        auto& alert = m_settings.alert();
        if (alert) {
            line(join({ "settings", "expect", "alert", alert->title, alert->message }));
            std::vector<std::string> words { "settings", "expect", "actions" };
            words.insert(words.end(), alert->buttons.begin(), alert->buttons.end());
            line(join(words));
        } else {
            line("settings expect no-alert");
        }
        auto presented = m_settings.presented();
        line(std::string("settings expect presented ")
            + (presented == Settings::Presented::None ? "none" : presented == Settings::Presented::ImagePicker ? "picker"
                                                                                                               : "pattern"));
        // The image picker shows nothing the model predicts. A pattern screen is checked only by
        // its notice text.
        if (presented == Settings::Presented::ImagePicker)
            return;
        if (presented != Settings::Presented::None) {
            line(join({ "settings", "expect", "text", m_settings.notice() }));
            return;
        }
        line(join({ "settings", "expect", "screen", m_settings.screenTitle() }));
        // With an alert in front, only the screen title under it is checked, not its switches,
        // field or rows.
        if (alert)
            return;
        if (m_settings.screen() == Settings::Screen::Options) {
            for (auto which : { Settings::Switch::AllLock, Settings::Switch::Pattern, Settings::Switch::Biometric })
                line(join({ "settings", "expect", "switch", m_settings.switchTitle(which), m_settings.switchOn(which) ? "on" : "off" }));
            line(join({ "settings", "expect", "field", m_settings.text("记忆解锁"), m_settings.options().memoryTime }));
        }
        if (m_settings.screen() == Settings::Screen::Picker) {
            auto& rows = m_settings.picker().rows;
            // The row count catches a row that shows on one side but not the other.
            line("settings expect row-count " + std::to_string(rows.size()));
            for (auto& [name, identifier] : rows)
                line(join({ "settings", "expect", "switch", name, m_settings.pickerSwitchOn(name) ? "on" : "off" }));
        }
    }

    void expectations()
    {
        storeExpectations();
        // The settings password lives in the Settings app's defaults, apart from the store.
        line(m_settings.password ? join({ "settings", "defaults", "expect", "darizoder_SetPassWord", *m_settings.password })
                                 : std::string("settings defaults expect darizoder_SetPassWord absent"));
        line(std::string("file expect /var/mobile/Library/Preferences/Quillmoor/customCircleLockBg.png ")
            + (m_settings.background ? "exists" : "absent"));
        screenExpectations();
        // The log count is written only when a Save added lines, and it gives the running total,
        // not the new lines.
        if (m_settings.saveLogLines != m_logged) {
            m_logged = m_settings.saveLogLines;
            line("log count \"即将发送通知了\" " + std::to_string(m_logged));
        }
    }

    std::ostringstream m_out;
    Settings m_settings;
    Reference::Gate m_gate;
    // The last notification count passed on to the gate.
    int m_notified { 0 };
    // The last Save log count written.
    int m_logged { 0 };
    // Biometric prompts started on the gate so far.
    int m_prompts { 0 };
};

}

int main(int argc, char** argv)
{
    // A new Generator for every seed, so no model state carries over from one seed to the next.
    return ModelRun::main(argc, argv, "settings-model-run", 300, "tests/model/settings-seeds.txt",
        [](std::uint64_t seed, int events) { return Generator(seed).scenario(events); });
}

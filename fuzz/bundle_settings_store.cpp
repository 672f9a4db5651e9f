// Any bytes as the settings store, read and written the way the settings bundle does: the
// language lookup (which writes the language back), the lock options screen's switches and
// memory-unlock field, its Save, and the app picker's switches and a switch change. The
// Settings app must survive, show what the reference readings say, and every write must keep
// every key it does not own exactly as it was.
#include "fuzz/FuzzDevice.h"
#include "platform/apps/LSApplicationWorkspace.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "settings/AppListTableViewController.h"
#include "settings/QuestionTableViewController.h"
#include "shared/LanguageManager.h"
#include "sim/KnownDevicePaths.h"
#include "tests/model/ReferenceFiles.h"

#include <cmath>

namespace {

constexpr const char* storePath = KnownDevicePaths::settingsStore;

// What the store holds after a writer set `changed` over `before` (nullopt: it could not read
// the file, so it started from nothing). Dates are kept to the whole second by the writer.
bool keptTheRest(const std::optional<PlistDictionary>& before, const PlistDictionary& changed)
{
    auto after = PropertyList::dictionaryWithContentsOfFile(storePath);
    if (!after)
        return false;
    PlistDictionary expected = before.value_or(PlistDictionary {});
    for (auto& [key, value] : changed)
        expected[key] = value;
    if (after->size() != expected.size())
        return false;
    for (auto& [key, value] : expected) {
        auto found = after->find(key);
        if (found == after->end())
            return false;
        if (value.isDate() && found->second.isDate()) {
            if (std::floor(value.asDate()->secondsSinceReferenceDate) != std::floor(found->second.asDate()->secondsSinceReferenceDate))
                return false;
        } else if (value.isReal() && found->second.isReal() && std::isnan(*value.asReal())) {
            if (!std::isnan(*found->second.asReal()))
                return false;
        } else if (!(PropertyList::isWritableAsXML(value) ? found->second == value : true)) {
            return false;
        }
    }
    return true;
}

std::optional<PlistDictionary> storeNow()
{
    auto bytes = FileSystem::readFile(storePath);
    auto parsed = bytes ? PropertyList::parse(*bytes) : std::nullopt;
    if (!parsed || !parsed->isDictionary())
        return std::nullopt;
    return *parsed->asDictionary();
}

bool writable(const std::optional<PlistDictionary>& store) { return !store || PropertyList::isWritableAsXML(PlistValue(*store)); }

void writeStore(std::string_view bytes) { FuzzDevice::put(storePath, bytes); }

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool ready = [] {
        FuzzDevice::root();
        FileSystem::createDirectory(KnownDevicePaths::cachesFolder, true);
        UIApplication::sharedApplication().keyWindow()->setFrame(UIScreen::mainScreen().bounds());
        return true;
    }();
    (void)ready;
    auto bytes = FuzzDevice::text(data, size);
    auto& window = *UIApplication::sharedApplication().keyWindow();

    // The language lookup reads the store and writes the number it read back when it differs.
    writeStore(bytes);
    auto before = storeNow();
    auto model = Reference::fromPropertyList(bytes);
    std::int64_t reading = Reference::moment(model && model->count("AppLockLanguage") ? &model->at("AppLockLanguage") : nullptr);
    std::int64_t language = reading >= 0 && reading <= 0xFFFFFFFFll ? reading : 0;
    std::string cancel = LanguageManager::getLanguageString("取消");
    if (cancel != (language == 1 ? "Cancel" : "取消"))
        FuzzDevice::fail("the language read is not " + std::to_string(language));
    if (writable(before) && !keptTheRest(before, { { "AppLockLanguage", PlistValue(language) } }))
        FuzzDevice::fail("the language write-back changed other keys");

    // The lock options screen shows the switches and the memory-unlock text, and Save keeps
    // every key that it does not own.
    writeStore(bytes);
    {
        auto controller = std::make_shared<QuestionTableViewController>();
        window.addSubview(controller->view());
        // The rows on screen are built, each reading the store afresh.
        controller->tableView()->visibleCells();
        RunLoop::main().runUntilIdle();
        auto value = [&](const char* key) { return model && model->count(key) ? &model->at(key) : nullptr; };
        if (controller->allLockOnBtn()->isOn() != Reference::isOn(value("AllLockOn"))
            || controller->circleSwitchBtn()->isOn() != Reference::isOn(value("CirclePassWordOn"))
            || controller->faceIDSwitchBtn()->isOn() != Reference::isOn(value("FaceIDOn")))
            FuzzDevice::fail(std::string("a switch of the lock options shows another state than the store says: ")
                + (controller->allLockOnBtn()->isOn() ? "on " : "off ") + (controller->circleSwitchBtn()->isOn() ? "on " : "off ")
                + (controller->faceIDSwitchBtn()->isOn() ? "on" : "off"));
        auto* memory = value("SaveLockTime");
        if (memory && memory->type == Reference::Value::Type::String && controller->saveLockTextField()->text() != memory->text)
            FuzzDevice::fail("the memory-unlock field does not show the stored text");
        auto yesNo = [](const std::shared_ptr<UISwitch>& control) { return PlistValue(control->isOn() ? "yes" : "no"); };
        PlistDictionary saved { { "SaveLockTime", controller->saveLockTextField()->text() }, { "AllLockOn", yesNo(controller->allLockOnBtn()) },
            { "CirclePassWordOn", yesNo(controller->circleSwitchBtn()) }, { "FaceIDOn", yesNo(controller->faceIDSwitchBtn()) } };
        before = storeNow();
        controller->saveBtnClick();
        if (auto alert = controller->presentedViewController())
            alert->dismissViewControllerAnimated(false);
        RunLoop::main().runUntilIdle();
        if (writable(before) && !keptTheRest(before, saved))
            FuzzDevice::fail("Save changed keys it does not own");
        controller->view()->removeFromSuperview();
    }

    // The app picker shows each app's switch by the entry's truth value, and a switch change
    // writes that one entry.
    writeStore(bytes);
    {
        PlistArray registry;
        std::vector<std::string> apps { "com.example.notes" };
        if (model)
            for (auto& [key, entry] : *model)
                if (apps.size() < 6 && !key.empty())
                    apps.push_back(key);
        for (size_t i = 0; i < apps.size(); ++i)
            registry.push_back(PlistDictionary { { "applicationIdentifier", apps[i] }, { "localizedName", "App " + std::to_string(i) } });
        FuzzDevice::put(LSApplicationWorkspace::registryPath, PropertyList::serializeXML(PlistValue(registry)));
        auto picker = std::make_shared<AppListTableViewController>();
        window.addSubview(picker->view());
        picker->tableView()->visibleCells();
        RunLoop::main().runUntilIdle();
        // The screen's own lookups may have written the language back by now.
        auto shown = FileSystem::readFile(storePath);
        auto onScreen = shown ? Reference::fromPropertyList(*shown) : std::nullopt;
        for (auto& control : picker->switchArray()) {
            auto row = picker->appListDic().begin();
            std::advance(row, std::min<long>(control->tag(), static_cast<long>(picker->appListDic().size()) - 1));
            const auto& identifier = row->second;
            bool locked = Reference::locks(onScreen && onScreen->count(identifier) ? &onScreen->at(identifier) : nullptr);
            if (control->isOn() != locked)
                FuzzDevice::fail("the app picker shows " + identifier + (locked ? " off" : " on"));
        }
        if (!picker->switchArray().empty()) {
            auto control = picker->switchArray().front();
            auto row = picker->appListDic().begin();
            std::advance(row, control->tag());
            before = storeNow();
            control->setOn(!control->isOn());
            picker->switchAction(control.get());
            if (writable(before) && !keptTheRest(before, { { row->second, PlistValue(control->isOn()) } }))
                FuzzDevice::fail("the app picker's switch changed other keys");
        }
        picker->view()->removeFromSuperview();
    }

    // What this input made is given back before the next one.
    FuzzDevice::remove(storePath);
    return 0;
}

/*
 * Shows the lock options in four sections. The switches and the memory-unlock field reflect the
 * SettingsStore file when each row is built, and they are written back only when Save is tapped.
 * Switch changes are checked at once in switchBtnAction, which keeps the pattern and biometric
 * switches from both being on; the master switch and the field wait for Save. A new pattern is
 * drawn twice in the pattern lock screen and held in m_circlePwArray until Save writes its first
 * entry. The background picture comes from the photo library, is scaled against the screen and is
 * written as JPEG to backgroundPicturePath. A successful save posts
 * SettingsStore::changeNotification on the Darwin notify center.
 */
#include "QuestionTableViewController.h"

#include "ScreenSupport.h"
#include "Toast.h"

#include "platform/foundation/NSData.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/FoundationVersion.h"
#include "platform/foundation/SystemLog.h"
#include "platform/notify/NotifyCenter.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "shared/ProtectedCallback.h"
#include "shared/CirclLockViewController.h"
#include "shared/SettingsStore.h"

#include <algorithm>
#include <cmath>

namespace {

// The lock options table's sections, top to bottom, and the rows of the pattern lock's.
namespace Section {
// The order sets each section's index, and count sizes the rows table in numberOfRowsInSection.
enum : long {
    MasterSwitch,
    MemoryUnlock,
    PatternLock,
    Biometric,
    count
};
}
namespace PatternRow {
// Only Switch holds a control; the other three rows act on tap in didSelectRowAtIndexPath.
enum : long {
    Switch,
    SetPattern,
    Background,
    Preview,
    count
};
}

// The memory-unlock row: the field's usual inset, the room kept after a longer title, the
// row's right margin and its height (points).
constexpr double fieldInset = 100;
constexpr double fieldGap = 8;
constexpr double rowMargin = 16;
constexpr double rowHeight = 45;

// What the memory-unlock field shows for the stored value: a text as it is, a number in decimal.
std::string memoryUnlockText(const PlistValue* value)
{
    // A missing value gives an empty field, so the placeholder shows; a value of any other type
    // shows empty too.
    if (!value)
        return {};
    if (auto* string = value->asString())
        return *string;
    // Numbers and bools are shown through description, e.g. a stored 30 shows as 30.
    if (value->isInteger() || value->isReal() || value->isBool())
        return value->description();
    return {};
}

}

void QuestionTableViewController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    setTitle(localized("应用锁选择"));
    // The Save button sits in the navigation bar; nothing reaches the store until it is tapped.
    navigationItem().setRightBarButtonItem(std::make_shared<UIBarButtonItem>(sureBtn()));
    view()->addSubview(tableView());
}

std::shared_ptr<UITableView> QuestionTableViewController::tableView()
{
    if (!m_tableView) {
        m_tableView = makeGroupedTable(view()->bounds(), this, this);
    }
    return m_tableView;
}

std::shared_ptr<UIButton> QuestionTableViewController::sureBtn()
{
    // Made once and kept, with saveBtnClick as its tap target.
    if (!m_sureBtn) {
        m_sureBtn = UIButton::buttonWithType(UIButtonType::Custom);
        m_sureBtn->setTitle(localized("保存"), UIControlState::Normal);
        m_sureBtn->setTitleColor(UIColor::blackColor(), UIControlState::Normal);
        m_sureBtn->sizeToFit();
        m_sureBtn->addTarget(this, &QuestionTableViewController::saveBtnClick, UIControlEvents::TouchUpInside);
    }
    return m_sureBtn;
}

std::shared_ptr<UISwitch> QuestionTableViewController::makeSwitch()
{
    auto control = std::make_shared<UISwitch>();
    // Every switch shares switchBtnAction, which tells them apart by comparing the sender with the
    // stored pointers.
    control->addTarget(this, &QuestionTableViewController::switchBtnAction, UIControlEvents::ValueChanged);
    return control;
}

std::shared_ptr<UISwitch> QuestionTableViewController::allLockOnBtn()
{
    // Each switch is created on first use and kept, so the value the user set survives the
    // rebuilding of its cell.
    if (!m_allLockOnBtn)
        m_allLockOnBtn = makeSwitch();
    return m_allLockOnBtn;
}

std::shared_ptr<UISwitch> QuestionTableViewController::circleSwitchBtn()
{
    if (!m_circleSwitchBtn)
        m_circleSwitchBtn = makeSwitch();
    return m_circleSwitchBtn;
}

std::shared_ptr<UISwitch> QuestionTableViewController::faceIDSwitchBtn()
{
    if (!m_faceIDSwitchBtn)
        m_faceIDSwitchBtn = makeSwitch();
    return m_faceIDSwitchBtn;
}

std::shared_ptr<UITextField> QuestionTableViewController::saveLockTextField()
{
    // One field is made and kept for the memory-unlock row.
    if (!m_saveLockTextField) {
        m_saveLockTextField = std::make_shared<UITextField>();
        m_saveLockTextField->setPlaceholder(localized("记忆解锁时间(单位：秒)"));
        m_saveLockTextField->setTextColor(UIColor::blackColor());
        m_saveLockTextField->setFont(UIFont::systemFontOfSize(14));
        m_saveLockTextField->setKeyboardType(UIKeyboardType::PhonePad);
    }
    return m_saveLockTextField;
}

long QuestionTableViewController::numberOfSectionsInTableView(UITableView*) { return Section::count; }

std::pair<int, int> QuestionTableViewController::backgroundPixelSize(int pixelWidth, int pixelHeight, CGSize screenPoints, double screenScale)
{
    // Converts the screen's points to pixels, rounding up, and passes that target to
    // UIImagePixelSizeCovering; the small epsilon keeps an exact product from rounding up, e.g.
    // 375 by 667 points at scale 2 give a target of 750 by 1334 even if a product comes out a hair
    // above the whole number.
    return UIImagePixelSizeCovering(pixelWidth, pixelHeight, static_cast<int>(std::ceil(screenPoints.width * screenScale - 1e-9)),
        static_cast<int>(std::ceil(screenPoints.height * screenScale - 1e-9)));
}

CGRect QuestionTableViewController::memoryUnlockFieldFrame(double titleRight, double screenWidth)
{
    // The field starts at x 100 unless the title ends past 92, and then 8 points after it; it is
    // at most half the screen wide and never runs past the 16-point margin. E.g. on a 375-point
    // screen, a title ending at 150 gives x 158 and width min(187.5, 201) = 187.5, and one ending
    // at 350 gives x 358 and width 1.
    double x = std::max(fieldInset, titleRight + fieldGap);
    double width = std::max(0.0, std::min(screenWidth / 2, screenWidth - rowMargin - x));
    return CGRectMake(x, 0, width, rowHeight);
}

long QuestionTableViewController::numberOfRowsInSection(UITableView*, long section)
{
    return guardedOr<long>(0, "the rows of the lock options", [&]() -> long {
        static constexpr long rows[Section::count] = { 1, 1, PatternRow::count, 1 };
        // Out-of-range sections yield 0 rows, e.g. section 2 yields PatternRow::count, 4.
        return section >= 0 && section < Section::count ? rows[section] : 0;
    });
}

std::optional<std::string> QuestionTableViewController::titleForHeaderInSection(UITableView*, long section)
{
    return guardedOr<std::optional<std::string>>(std::nullopt, "a header of the lock options", [&]() -> std::optional<std::string> {
        switch (section) {
        case Section::MasterSwitch: return localized("是否开启App锁，不开启则会直接打开App");
        case Section::MemoryUnlock: return localized("记忆解锁时间，解锁后多久无需解锁");
        case Section::PatternLock: return localized("图形锁(如未设置密码，则任何图形都可解锁)");
        case Section::Biometric: return localized("指纹/面容锁(系统未设置指纹面容则无法使用)");
        }
        // An unknown section gets an empty header rather than none.
        return std::string();
    });
}

std::shared_ptr<UITableViewCell> QuestionTableViewController::cellForRowAtIndexPath(UITableView*, NSIndexPath indexPath)
{
    return guardedOr<std::shared_ptr<UITableViewCell>>(nullptr, "a row of the lock options", [&]() -> std::shared_ptr<UITableViewCell> {
        // The store is read afresh for every cell, so the shown values follow the file as it is
        // when the row is built.
        auto store = SettingsStore::load();
        auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Value1, "cell");
        cell->setSelectionStyle(UITableViewCellSelectionStyle::None);

        // A switch shows the stored "yes"; anything else leaves it as the user set it.
        auto switchRow = [&](const char* title, const std::shared_ptr<UISwitch>& control, const char* key) {
            cell->textLabel()->setText(localized(title));
            cell->setAccessoryView(control);
            if (SettingsStore::isYes(SettingsStore::valueForKey(store.get(), key)))
                control->setOn(true);
        };

        switch (indexPath.section) {
        case Section::MasterSwitch: switchRow("开启App锁", allLockOnBtn(), SettingsStore::allLockOnKey); break;
        case Section::MemoryUnlock: {
            cell->textLabel()->setText(localized("记忆解锁"));
            // The one kept field is moved into each new cell built for this row, and its text is
            // reset from the store, so unsaved typing is replaced when the row is rebuilt.
            auto field = saveLockTextField();
            field->setText(memoryUnlockText(SettingsStore::valueForKey(store.get(), SettingsStore::saveLockTimeKey)));
            double screenWidth = UIScreen::mainScreen().bounds().size.width;
            // Lay the row out at its width now, to learn where its title ends.
            cell->setFrame(CGRectMake(0, 0, screenWidth, rowHeight));
            auto title = cell->textLabel();
            // The title's right edge is its left edge plus its fitted text width, e.g. a title at
            // x 16 fitting in 64 points ends at 80 and leaves the field at x 100.
            double titleRight = title->frame().minX() + title->sizeThatFits(title->frame().size).width;
            field->setFrame(memoryUnlockFieldFrame(titleRight, screenWidth));
            cell->addSubview(field);
            break;
        }
        case Section::PatternLock:
            switch (indexPath.row) {
            case PatternRow::Switch: switchRow("使用图形锁", circleSwitchBtn(), SettingsStore::circlePassWordOnKey); break;
            case PatternRow::SetPattern: cell->textLabel()->setText(localized("设置密码")); break;
            case PatternRow::Background: cell->textLabel()->setText(localized("图形锁背景图")); break;
            case PatternRow::Preview: cell->textLabel()->setText(localized("预览图形锁")); break;
            }
            break;
        case Section::Biometric: switchRow("使用指纹/面容", faceIDSwitchBtn(), SettingsStore::faceIDOnKey); break;
        }
        return cell;
    });
}

void QuestionTableViewController::didSelectRowAtIndexPath(UITableView*, NSIndexPath indexPath)
{
    guarded("a tap on the lock options", [&] {
        // Only the pattern lock's last three rows respond to taps; switch rows and the other
        // sections act through their controls.
        if (indexPath.section != Section::PatternLock)
            return;
        switch (indexPath.row) {
        case PatternRow::SetPattern: showPatternLock(true); break;
        case PatternRow::Background: showBackgroundSheet(indexPath); break;
        case PatternRow::Preview: showPatternLock(false); break;
        }
    });
}

void QuestionTableViewController::switchBtnAction(UISwitch* sender)
{
    guarded("a lock option switch", [&] {
        if (!sender)
            return;
        if (sender == m_circleSwitchBtn.get()) {
            auto store = SettingsStore::load();
            // A change of the pattern switch needs a stored pattern or a pending one drawn since
            // the screen opened; without either, the switch is forced off with a prompt.
            if (!SettingsStore::valueForKey(store.get(), SettingsStore::circlePassWordKey) && m_circlePwArray.empty()) {
                showAlertVcTitle(localized("请先设置密码"), std::nullopt);
                circleSwitchBtn()->setOn(false);
                return;
            }
            // A change that passes the check turns the biometric switch off, so the two are not on
            // together.
            faceIDSwitchBtn()->setOn(false);
            return;
        }
        if (sender == m_faceIDSwitchBtn.get()) {
            // Systems before iOS 8 have no Touch ID interface at all.
            if (NSFoundationVersionNumber < NSFoundationVersionNumber_iOS_8_0) {
                makeToast(*view(), localized("设备不支持Face ID及Touch ID"));
                faceIDSwitchBtn()->setOn(false);
                return;
            }
            // Likewise, a biometric change turns the pattern switch off.
            circleSwitchBtn()->setOn(false);
        }
        // The master switch waits for Save.
    });
}

void QuestionTableViewController::saveBtnClick()
{
    guarded("saving the lock options", [&] {
        // Every option is written in one update: the field's text as a string, the three switches
        // as yes or no, and the pending pattern's first entry only when one was drawn, so a stored
        // pattern stays when none is pending.
        bool written = SettingsStore::update([this](PlistDictionary& dic) {
            dic[SettingsStore::saveLockTimeKey] = saveLockTextField()->text();
            if (!m_circlePwArray.empty())
                dic[SettingsStore::circlePassWordKey] = m_circlePwArray.front();
            auto yesNo = [](const std::shared_ptr<UISwitch>& control) { return PlistValue(control->isOn() ? "yes" : "no"); };
            dic[SettingsStore::circlePassWordOnKey] = yesNo(circleSwitchBtn());
            dic[SettingsStore::faceIDOnKey] = yesNo(faceIDSwitchBtn());
            dic[SettingsStore::allLockOnKey] = yesNo(allLockOnBtn());
            NSLog("即将发送通知了" + PlistValue(dic).description());
            return true;
        });
        // The launch gate must not hear of a save that did not reach the file.
        if (!written) {
            showAlertVcTitle(localized("保存失败"), std::nullopt);
            return;
        }
        // Posted on the Darwin center so that other processes hear it; it carries only its name,
        // with no object or user info.
        CFNotificationCenterPostNotification(CFNotificationCenterGetDarwinNotifyCenter(), SettingsStore::changeNotification, nullptr, nullptr, true);
        showAlertVcTitle(localized("保存成功"), std::nullopt);
    });
}

void QuestionTableViewController::showPatternLock(bool setMode)
{
    // With setMode true a new pattern is collected; with false the lock screen is only previewed
    // and closes on any drawing or on cancel.
    auto lock = std::make_shared<CirclLockViewController>();
    // The blocks stored in the lock screen hold it and this controller weakly, so neither is kept
    // alive through them.
    std::weak_ptr<CirclLockViewController> weakLock = lock;
    auto weakSelf = weakOf(this);
    auto close = [weakLock] {
        if (auto screen = weakLock.lock())
            screen->dismissViewControllerAnimated(true);
    };
    if (setMode) {
        lock->setCompleteBlock([weakSelf, weakLock, close](const std::string& pattern) {
            auto self = weakSelf.lock();
            auto screen = weakLock.lock();
            if (!self || !screen)
                return;
            auto& pending = self->m_circlePwArray;
            // The first drawing is kept and a second is asked for. A match closes the screen with
            // the pattern still pending for Save. A mismatch empties the list, so the next drawing
            // counts as a first one again.
            if (pending.empty()) {
                pending.push_back(pattern);
                screen->lockView()->noticeLable()->setText(localized("请再绘制一次"));
            } else if (pending.front() == pattern) {
                close();
            } else {
                screen->lockView()->noticeLable()->setText(localized("两次绘制不一致"));
                pending.clear();
            }
        });
        // Cancel discards any pending pattern, so Save keeps the stored one.
        lock->setCancleBlock([weakSelf, close] {
            if (auto self = weakSelf.lock())
                self->m_circlePwArray.clear();
            close();
        });
    } else {
        lock->setCompleteBlock([close](const std::string&) { close(); });
        lock->setCancleBlock(close);
    }
    // Over full screen presentation leaves the options view in place behind the lock screen.
    lock->setModalPresentationStyle(UIModalPresentationStyle::OverFullScreen);
    presentViewController(lock, true);
}

void QuestionTableViewController::showBackgroundSheet(NSIndexPath indexPath)
{
    auto sheet = UIAlertController::alertControllerWithTitle(localized("背景图"), std::nullopt, UIAlertControllerStyle::ActionSheet);
    // The sheet is anchored to the tapped row's cell.
    anchorActionSheet(*sheet, tableView()->cellForRowAtIndexPath(indexPath));
    auto weakSelf = weakOf(this);
    sheet->addAction(UIAlertAction::actionWithTitle(localized("从相册选择"), UIAlertActionStyle::Default, [weakSelf](UIAlertAction*) {
        guarded("opening the photo library", [&] {
            auto self = weakSelf.lock();
            // When the photo library is unavailable, the choice does nothing.
            if (self && UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType::PhotoLibrary))
                self->presentImagePickerController();
        });
    }));
    sheet->addAction(UIAlertAction::actionWithTitle(localized("移除背景图"), UIAlertActionStyle::Default, [weakSelf](UIAlertAction*) {
        guarded("removing the background picture", [&] {
            if (auto self = weakSelf.lock())
                self->removeBackgroundPicture();
        });
    }));
    sheet->addAction(UIAlertAction::actionWithTitle(localized("取消"), UIAlertActionStyle::Cancel));
    presentViewController(sheet, true);
}

void QuestionTableViewController::presentImagePickerController()
{
    auto picker = std::make_shared<UIImagePickerController>();
    picker->setSourceType(UIImagePickerControllerSourceType::PhotoLibrary);
    picker->setDelegate(this);
    presentViewController(picker, true);
}

void QuestionTableViewController::makePictureDirectory()
{
    auto& files = NSFileManager::defaultManager();
    // Creates the picture directory when the check on its path fails, before any write or removal
    // in it.
    if (!files.isExecutableFileAtPath(pictureDirectory))
        files.createDirectoryAtPath(pictureDirectory, true);
}

void QuestionTableViewController::didFinishPickingMediaWithInfo(UIImagePickerController* picker, const UIImagePickerInfo& info)
{
    guarded("the picked background picture", [&] {
        // Run first, so that the write below has a directory to go into.
        makePictureDirectory();
        // A picture that cannot be encoded leaves the old background in place.
        auto picked = info.find(UIImagePickerControllerOriginalImage);
        auto image = picked == info.end() ? nullptr : std::dynamic_pointer_cast<UIImage>(picked->second);
        // A photo larger than the screen is stored at the least size that still covers it, so that
        // the lock screen reads and decodes no more than it shows and the file stays within the
        // size a picture may have.
        if (image) {
            auto [width, height] = backgroundPixelSize(image->pixelWidth(), image->pixelHeight(), UIScreen::mainScreen().bounds().size, UIScreen::mainScreen().scale());
            if (width != image->pixelWidth() || height != image->pixelHeight())
                image = image->imageScaledToPixelSize(width, height);
        }
        // Quality 1.0 is the highest JPEG quality; only a non-empty encoding is written, and the
        // picker is dismissed in either case.
        std::string jpeg = UIImageJPEGRepresentation(image.get(), 1.0);
        if (!jpeg.empty())
            NSData(jpeg).writeToFile(backgroundPicturePath, true);
        if (picker)
            picker->dismissViewControllerAnimated(true);
    });
}

void QuestionTableViewController::imagePickerControllerDidCancel(UIImagePickerController* picker)
{
    guarded("closing the photo picker", [&] {
        if (picker)
            picker->dismissViewControllerAnimated(true);
    });
}

void QuestionTableViewController::removeBackgroundPicture()
{
    makePictureDirectory();
    std::string error;
    // A failure is reported the same way whether no picture was set or the removal failed; the
    // error text is not shown.
    if (!NSFileManager::defaultManager().removeItemAtPath(backgroundPicturePath, &error)) {
        showAlertVcTitle(localized("移除背景失败"), localized("可能未设置或者移除失败"));
        return;
    }
    // Success passes an empty detail rather than none.
    showAlertVcTitle(localized("移除背景成功"), std::string());
}

void QuestionTableViewController::showAlertVcTitle(const std::string& title, std::optional<std::string> detailMes)
{
    showMessageAlert(*this, title, std::move(detailMes));
}

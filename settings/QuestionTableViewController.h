#pragma once

#include "platform/ui/UIButton.h"
#include "platform/ui/UIImagePickerController.h"
#include "platform/ui/UISwitch.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIViewController.h"
#include "shared/DevicePaths.h"

#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

// The lock options: master switch, memory-unlock time, pattern lock (switch, new pattern,
// background picture, preview) and Touch ID / Face ID. Nothing reaches the settings store
// until Save; only the background picture is written at once.
class QuestionTableViewController : public UIViewController,
                                    public UITableViewDataSource,
                                    public UITableViewDelegate,
                                    public UIImagePickerControllerDelegate {
public:
    static constexpr const char* pictureDirectory = DevicePaths::pictureFolder;
    static constexpr const char* backgroundPicturePath = DevicePaths::backgroundPicture;
    // Where the memory-unlock field sits on its row: 100 points in, or after the row's title
    // when the title reaches further (titleRight: where the title ends), so that neither runs
    // under the other. Half the screen wide, and never past the row's right margin.
    static CGRect memoryUnlockFieldFrame(double titleRight, double screenWidth);
    // The pixel size a picked background is stored at: the picture's own when it is no larger
    // than the screen in pixels, otherwise scaled down, aspect kept and never cropped, to the
    // least size that still covers the screen.
    static std::pair<int, int> backgroundPixelSize(int pixelWidth, int pixelHeight, CGSize screenPoints, double screenScale);

    void viewDidLoad() override;

    std::shared_ptr<UITableView> tableView();
    std::shared_ptr<UIButton> sureBtn();
    std::shared_ptr<UISwitch> allLockOnBtn();
    std::shared_ptr<UISwitch> circleSwitchBtn();
    std::shared_ptr<UISwitch> faceIDSwitchBtn();
    std::shared_ptr<UITextField> saveLockTextField();
    // Set mode's pending pattern: empty, or the one pattern drawn (and maybe confirmed).
    std::vector<std::string>& circlePwArray() { return m_circlePwArray; }

    long numberOfSectionsInTableView(UITableView*) override;
    long numberOfRowsInSection(UITableView*, long section) override;
    std::optional<std::string> titleForHeaderInSection(UITableView*, long section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView*, NSIndexPath) override;
    void didSelectRowAtIndexPath(UITableView*, NSIndexPath) override;

    void switchBtnAction(UISwitch* sender);
    void saveBtnClick();

    void presentImagePickerController();
    void didFinishPickingMediaWithInfo(UIImagePickerController*, const UIImagePickerInfo&) override;
    void imagePickerControllerDidCancel(UIImagePickerController*) override;

    void showAlertVcTitle(const std::string& title, std::optional<std::string> detailMes);

private:
    std::shared_ptr<UISwitch> makeSwitch();
    void showPatternLock(bool setMode);
    void showBackgroundSheet(NSIndexPath);
    void removeBackgroundPicture();
    static void makePictureDirectory();

    std::shared_ptr<UITableView> m_tableView;
    std::shared_ptr<UIButton> m_sureBtn;
    std::shared_ptr<UISwitch> m_allLockOnBtn;
    std::shared_ptr<UISwitch> m_circleSwitchBtn;
    std::shared_ptr<UISwitch> m_faceIDSwitchBtn;
    std::shared_ptr<UITextField> m_saveLockTextField;
    std::vector<std::string> m_circlePwArray;
};

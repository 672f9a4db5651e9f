/*
 * Shows one of two promotion pictures with its text, chosen by m_isPublic, and lets a long press
 * on the picture save it to the photo album. The press opens a confirm alert, and its OK action
 * loads the picture from the bundle, writes it and then reports success. The alert action and the
 * album completion hold the page only weakly, so a page closed in the meantime is neither kept
 * alive nor shown an alert.
 */
#include "PublicViewController.h"

#include "ADPrefsHelper.h"
#include "ScreenSupport.h"

#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIImagePickerController.h"
#include "shared/ProtectedCallback.h"

void PublicViewController::viewDidLoad()
{
    InformationPage::viewDidLoad();
    imageView()->setImage(ADPrefsHelper::imageNamed(m_isPublic ? publicPicture : socialPicture));
    descLabel()->setText(m_isPublic ? publicText : socialText);

    // Image views ignore touches by default, so the press would never be recognised without this.
    imageView()->setUserInteractionEnabled(true);
    auto press = std::make_shared<UILongPressGestureRecognizer>(this, &PublicViewController::handleLongPress);
    // Holding for half a second starts the press.
    press->setMinimumPressDuration(0.5);
    press->shouldBegin = [](UIGestureRecognizer&) { return true; };
    imageView()->addGestureRecognizer(press);
}

void PublicViewController::handleLongPress(UILongPressGestureRecognizer* press)
{
    guarded("a long press on a picture", [&] { offerToSave(press); });
}

void PublicViewController::offerToSave(UILongPressGestureRecognizer* press)
{
    // One alert per press: the press reports again when it moves and when it ends.
    if (press && press->state() != UIGestureRecognizerState::Began)
        return;
    auto alert = UIAlertController::alertControllerWithTitle("保存图片", "是否保存该图片到相册", UIAlertControllerStyle::Alert);
    alert->addAction(UIAlertAction::actionWithTitle(localized("取消"), UIAlertActionStyle::Cancel));
    auto weakSelf = weakOf(this);
    alert->addAction(UIAlertAction::actionWithTitle(localized("确定"), UIAlertActionStyle::Default, [weakSelf](UIAlertAction*) {
        guarded("saving the picture", [&] {
            if (auto self = weakSelf.lock())
                self->saveImageToAlbum();
        });
    }));
    presentViewController(alert, true);
}

void PublicViewController::saveImageToAlbum()
{
    // The picture is loaded from the bundle again rather than taken from the image view. If it
    // cannot be loaded, nothing is saved and no alert is shown.
    auto picture = ADPrefsHelper::imageNamed(m_isPublic ? publicPicture : socialPicture);
    if (!picture)
        return;
    auto weakSelf = weakOf(this);
    // The album's report is not examined: it has saved or the platform has told the user why not.
    UIImageWriteToSavedPhotosAlbum(picture, [weakSelf](UIImage*, std::shared_ptr<NSError>) {
        if (auto self = weakSelf.lock())
            showMessageAlert(*self, localized("保存成功"), std::nullopt);
    });
}

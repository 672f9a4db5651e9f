/*
 * Builds the picture lock and judges its taps. Construction lays out the panel, shuffles six
 * picture paths together with their numbers, and adds one tappable tile per position, tagged with
 * that position. It then adds the lazily made reset button, notice and Cancel. Each tap toggles
 * its tile in the selection. From three picks on, the tags are mapped through the order and
 * judged.
 */
#include "gate/ImageLockView.h"

#include "gate/ImageLockRules.h"
#include "platform/foundation/SystemLog.h"
#include "platform/ui/UIScreen.h"
#include "shared/LanguageManager.h"
#include "shared/LockScreenControls.h"
#include "shared/ProtectedCallback.h"

#include <algorithm>
#include <cctype>

namespace {

// An array's description as NSLog("%@") prints it, kept on one line so that each log call
// stays one line of the log file. Strings that are not plain words are quoted.
std::string arrayDescription(const std::vector<std::string>& items)
{
    std::string text = "(";
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string& item = items[i];
        // Only non-empty words of letters, digits or underscores are plain. The numbers print
        // bare, as in (4, 2, 6, 1, 3, 5), and the paths are quoted because of their slashes and
        // dots.
        bool plain = !item.empty() && std::all_of(item.begin(), item.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
        text += i ? ", " : "";
        text += plain ? item : "\"" + item + "\"";
    }
    return text + ")";
}

}

ImageLockView::ImageLockView(CGRect frame, bool showsPictures)
    : UIView(frame)
    , m_showsPictures(showsPictures)
{
    configureView();
}

void ImageLockView::configureView()
{
    m_currentImagesOrder.clear();
    m_selectImages.clear();
    m_imageViewArray.clear();

    // The panel is centred on the main screen while the notice and Cancel follow this view's own
    // bounds, so the two can differ when the view is not full screen.
    auto layout = imageLockLayout(UIScreen::mainScreen().bounds().size, bounds().size);

    setBackgroundColor(UIColor::whiteColor());
    setClipsToBounds(true);
    layer().cornerRadius = 8;

    m_contentView = std::make_shared<UIView>(layout.contentView);
    m_contentView->setClipsToBounds(true);
    m_contentView->layer().cornerRadius = 6;
    m_contentView->layer().borderWidth = 0.1;
    m_contentView->layer().borderColor = UIColor::lightGrayColor();
    m_contentView->setBackgroundColor(UIColor::whiteColor());
    addSubview(m_contentView);

    std::vector<std::string> paths;
    std::vector<std::string> numbers;
    for (int n = 1; n <= 6; ++n) {
        paths.push_back(std::string(pictureDirectory) + "/lock" + std::to_string(n) + ".png");
        numbers.push_back(std::to_string(n));
    }
    imageLockShuffle(paths, numbers);
    // The shuffle swapped both lists alike, so entry p names the picture whose path is paths[p].
    m_currentImagesOrder = numbers;

    for (int p = 0; p < 6; ++p) {
        auto tile = std::make_shared<ImageView>(layout.tiles[p]);
        // A missing or undecodable picture, or one that memory does not suffice for, leaves the
        // tile blank; it still counts as its number.
        if (m_showsPictures)
            tile->setImage(lockScreenPicture(paths[p]));
        // judgeTap reads this tag back and uses it as an index into m_currentImagesOrder.
        tile->setTag(p);
        // Lets a test driver find the tile that shows a picture, without reading pixels.
        tile->setAccessibilityIdentifier("lock" + m_currentImagesOrder[p]);
        tile->layer().borderColor = UIColor::whiteColor();
        tile->layer().borderWidth = 0.5;
        tile->setUserInteractionEnabled(true);
        tile->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>(this, &ImageLockView::tapImageView));
        m_contentView->addSubview(tile);
        m_imageViewArray.push_back(tile);
    }

    auto reset = resetButton();
    reset->setFrame(layout.resetButton);
    m_contentView->addSubview(reset);
    // The reset button goes in the panel, and the notice and Cancel go on the view itself,
    // matching the coordinates their frames were computed in.
    auto notice = noticeLable();
    notice->setFrame(layout.noticeLable);
    addSubview(notice);
    auto cancel = cancleBtn();
    cancel->setFrame(layout.cancleBtn);
    addSubview(cancel);

    guarded("the picture lock's log lines", [&] {
        NSLog(arrayDescription(paths));
        NSLog(arrayDescription(m_currentImagesOrder));
    });
}

std::shared_ptr<UILabel> ImageLockView::noticeLable()
{
    if (!m_noticeLable)
        m_noticeLable = lockScreenLabel("请选择3张正确图片", 18, UIColor::darkGrayColor());
    return m_noticeLable;
}

std::shared_ptr<UIButton> ImageLockView::resetButton()
{
    if (!m_resetButton) {
        m_resetButton = lockScreenTextButton("重选", 15);
        m_resetButton->addTarget(this, &ImageLockView::resetBtnClick, UIControlEvents::TouchUpInside);
    }
    return m_resetButton;
}

std::shared_ptr<UIButton> ImageLockView::cancleBtn()
{
    if (!m_cancleBtn) {
        m_cancleBtn = lockScreenTextButton("取消", 17);
        m_cancleBtn->addTarget(this, &ImageLockView::cancleBtnClick, UIControlEvents::TouchUpInside);
    }
    return m_cancleBtn;
}

void ImageLockView::tapImageView(UITapGestureRecognizer* recognizer)
{
    guarded("a tap on the picture lock", [&] { judgeTap(recognizer); });
}

void ImageLockView::judgeTap(UITapGestureRecognizer* recognizer)
{
    auto* view = recognizer ? recognizer->view() : nullptr;
    // A null recognizer or a view that is not one of these tiles ends in no match, and the tap is
    // ignored.
    auto tile = std::find_if(m_imageViewArray.begin(), m_imageViewArray.end(), [&](auto& t) { return t.get() == view; });
    if (tile == m_imageViewArray.end())
        return;

    // Tapping a picked tile again unpicks it, so the count can fall back below three.
    auto selected = std::find(m_selectImages.begin(), m_selectImages.end(), *tile);
    if (selected != m_selectImages.end()) {
        m_selectImages.erase(selected);
        (*tile)->setIsSelected(false);
    } else {
        m_selectImages.push_back(*tile);
        (*tile)->setIsSelected(true);
    }
    // After a right pick the selection is kept, so a fourth tap judges four positions, which never
    // match.
    if (m_selectImages.size() < 3)
        return;

    std::vector<long> positions;
    // Positions follow tap order, but any order of the three right pictures passes.
    for (auto& picked : m_selectImages)
        positions.push_back(picked->tag());
    // The owner's answer may take this view off the screen.
    if (imageLockSelectionIsRight(m_currentImagesOrder, positions)) {
        callProtected(*this, m_completeBlock, true);
        return;
    }
    // The notice and the selection are reset before the false call, so the owner already finds the
    // view ready for another try. m_noticeLable was set by noticeLable() during construction.
    m_noticeLable->setText(LanguageManager::getLanguageString("图片选择错误"));
    clearSelection();
    callProtected(*this, m_completeBlock, false);
}

void ImageLockView::clearSelection()
{
    // Only the selection goes; the shuffled order and the tiles stay where they were.
    m_selectImages.clear();
    for (auto& tile : m_imageViewArray)
        tile->setIsSelected(false);
}

void ImageLockView::resetBtnClick()
{
    guarded("the picture lock's Retry", [this] { clearSelection(); });
}

void ImageLockView::cancleBtnClick()
{
    // Cancel does nothing to the view itself; whatever happens is left to the owner's block.
    guarded("the picture lock's Cancel", [this] { callProtected(*this, m_cancleBlock); });
}

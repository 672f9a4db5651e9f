#pragma once

#include "gate/ImageView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITapGestureRecognizer.h"
#include "platform/ui/UIView.h"
#include "shared/DevicePaths.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The picture lock: six pictures in a shuffled order, three of them right ("lock1" to "lock3").
// It judges every third tap and tells its owner; removing it is the owner's business.
class ImageLockView : public UIView {
public:
    // The picture numbered N is the file lockN.png here; nothing of the system writes them.
    static constexpr const char* pictureDirectory = DevicePaths::pictureFolder;

    // Without pictures the tiles are blank, as when the files are missing; they still count.
    explicit ImageLockView(CGRect frame, bool showsPictures = true);

    // YES: the three right pictures. NO: a wrong pick, already told and cleared by the view.
    const std::function<void(bool)>& completeBlock() const { return m_completeBlock; }
    void setCompleteBlock(std::function<void(bool)> block) { m_completeBlock = std::move(block); }
    const std::function<void()>& cancleBlock() const { return m_cancleBlock; }
    void setCancleBlock(std::function<void()> block) { m_cancleBlock = std::move(block); }

    std::shared_ptr<UIView> contentView() const { return m_contentView; }
    const std::vector<std::shared_ptr<ImageView>>& imageViewArray() const { return m_imageViewArray; }
    // Entry p is the number of the picture at position p; fixed for the life of the view.
    const std::vector<std::string>& currentImagesOrder() const { return m_currentImagesOrder; }
    const std::vector<std::shared_ptr<ImageView>>& selectImages() const { return m_selectImages; }

    std::shared_ptr<UILabel> noticeLable();
    std::shared_ptr<UIButton> resetButton();
    std::shared_ptr<UIButton> cancleBtn();

    void tapImageView(UITapGestureRecognizer*);
    void resetBtnClick();
    void cancleBtnClick();

private:
    void configureView();
    void clearSelection();
    void judgeTap(UITapGestureRecognizer*);

    std::function<void(bool)> m_completeBlock;
    std::function<void()> m_cancleBlock;
    std::shared_ptr<UIView> m_contentView;
    std::vector<std::shared_ptr<ImageView>> m_imageViewArray;
    std::vector<std::string> m_currentImagesOrder;
    std::vector<std::shared_ptr<ImageView>> m_selectImages;
    std::shared_ptr<UILabel> m_noticeLable;
    std::shared_ptr<UIButton> m_resetButton;
    std::shared_ptr<UIButton> m_cancleBtn;
    bool m_showsPictures { true };
};

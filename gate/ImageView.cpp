#include "gate/ImageView.h"

#include "shared/LockScreenControls.h"

namespace {
constexpr double badgeSize = 16;
}

ImageView::ImageView(CGRect frame)
    : UIView(frame)
{
    configureView();
}

void ImageView::configureView()
{
    // Set once: the tiles never change size.
    m_imageView = std::make_shared<UIImageView>(bounds());
    m_imageView->setContentMode(UIViewContentMode::ScaleAspectFit);
    addSubview(m_imageView);
    CGSize size = bounds().size;
    m_selectedIcon = std::make_shared<UIImageView>(CGRectMake(size.width - badgeSize, size.height - badgeSize, badgeSize, badgeSize));
    addSubview(m_selectedIcon);
}

void ImageView::setImage(std::shared_ptr<UIImage> image)
{
    m_image = image;
    m_imageView->setImage(std::move(image));
}

void ImageView::setIsSelected(bool selected)
{
    // Selected first: without its badge a tile is still picked, only unmarked.
    m_isSelected = selected;
    m_selectedIcon->setImage(selected ? lockScreenPicture(badgePath) : nullptr);
}

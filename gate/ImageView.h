#pragma once

#include "platform/ui/UIImageView.h"
#include "platform/ui/UIView.h"
#include "shared/DevicePaths.h"

#include <memory>

// One tile of the picture lock: the picture, fitted, and a 16-point badge in the bottom-right
// corner while the tile is selected. The tile's tag holds its position in the grid.
class ImageView : public UIView {
public:
    explicit ImageView(CGRect frame);

    std::shared_ptr<UIImage> image() const { return m_image; }
    void setImage(std::shared_ptr<UIImage>);
    bool isSelected() const { return m_isSelected; }
    // The badge file is read anew at every selection.
    void setIsSelected(bool);

    std::shared_ptr<UIImageView> imageView() const { return m_imageView; }
    std::shared_ptr<UIImageView> selectedIcon() const { return m_selectedIcon; }

    static constexpr const char* badgePath = DevicePaths::pickedPictureBadge;

private:
    void configureView();

    std::shared_ptr<UIImage> m_image;
    bool m_isSelected { false };
    std::shared_ptr<UIImageView> m_imageView;
    std::shared_ptr<UIImageView> m_selectedIcon;
};

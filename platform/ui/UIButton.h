#pragma once

#include "platform/ui/UIControl.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UILabel.h"

#include <map>
#include <memory>
#include <string>

enum class UIButtonType {
    Custom = 0,
    System = 1,
    DetailDisclosure = 2,
    InfoLight = 3,
    InfoDark = 4,
    ContactAdd = 5
};

// A control with a title, an image and a background image per state. A value missing for the
// current state falls back to the normal state's. The background image fills the bounds; the
// image is drawn aspect-fit in the bounds, and the title over it, centred.
class UIButton : public UIControl {
public:
    static std::shared_ptr<UIButton> buttonWithType(UIButtonType);

    explicit UIButton(CGRect frame = {}, UIButtonType = UIButtonType::Custom);

    UIButtonType buttonType() const { return m_type; }

    void setTitle(std::string title, UIControlState = UIControlState::Normal);
    std::optional<std::string> titleForState(UIControlState) const;
    void setTitleColor(UIColor, UIControlState = UIControlState::Normal);
    UIColor titleColorForState(UIControlState) const;
    void setImage(std::shared_ptr<UIImage>, UIControlState = UIControlState::Normal);
    std::shared_ptr<UIImage> imageForState(UIControlState) const;
    void setBackgroundImage(std::shared_ptr<UIImage>, UIControlState = UIControlState::Normal);
    std::shared_ptr<UIImage> backgroundImageForState(UIControlState) const;

    // What the current state shows.
    std::optional<std::string> currentTitle() const { return titleForState(state()); }
    UIColor currentTitleColor() const { return titleColorForState(state()); }
    std::shared_ptr<UIImage> currentImage() const { return imageForState(state()); }
    std::shared_ptr<UIImage> currentBackgroundImage() const { return backgroundImageForState(state()); }

    // Holds the title's font, alignment and line settings; its text and colour follow the state.
    // It is drawn by the button and is not one of its subviews.
    std::shared_ptr<UILabel> titleLabel();

    std::optional<std::string> displayedText() const override;
    CGSize sizeThatFits(CGSize) const override;
    void drawRect(CGContextRef, CGRect) override;

private:
    using ImageMap = std::map<UIControlState, std::shared_ptr<UIImage>>;
    template <class T> static std::optional<T> lookup(const std::map<UIControlState, T>&, UIControlState);
    void storeImage(ImageMap&, std::shared_ptr<UIImage>, UIControlState);

    UIButtonType m_type { UIButtonType::Custom };
    std::map<UIControlState, std::string> m_titles;
    std::map<UIControlState, UIColor> m_titleColors;
    ImageMap m_images;
    ImageMap m_backgroundImages;
    std::shared_ptr<UILabel> m_titleLabel;
};

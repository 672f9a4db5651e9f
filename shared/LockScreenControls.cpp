#include "shared/LockScreenControls.h"

#include "shared/LanguageManager.h"

std::shared_ptr<UILabel> lockScreenLabel(std::string_view chineseText, double fontSize, UIColor textColor)
{
    auto label = std::make_shared<UILabel>();
    label->setFont(UIFont::systemFontOfSize(fontSize));
    label->setTextColor(textColor);
    label->setTextAlignment(NSTextAlignment::Center);
    label->setText(LanguageManager::getLanguageString(chineseText));
    return label;
}

std::shared_ptr<UIButton> lockScreenTextButton(std::string_view chineseTitle, double fontSize)
{
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setTitle(LanguageManager::getLanguageString(chineseTitle), UIControlState::Normal);
    button->setTitleColor(UIColor::darkGrayColor(), UIControlState::Normal);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(fontSize));
    return button;
}

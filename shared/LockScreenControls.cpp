/*
 * Builds the basic lock-screen controls: labels and text buttons get their font, colour and
 * translated text here, and pictures are loaded so that any exception is caught and answers
 * nullptr instead of unwinding.
 */
#include "shared/LockScreenControls.h"

#include "shared/LanguageManager.h"
#include "shared/ProtectedCallback.h"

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

std::shared_ptr<UIImage> lockScreenPicture(std::string_view what, const std::function<std::shared_ptr<UIImage>()>& load) noexcept
{
    // guardedOr runs `load`, logs a failure under `what` and then answers nullptr, so a throwing
    // loader still leaves the screen without its picture rather than without the call returning.
    return guardedOr<std::shared_ptr<UIImage>>(nullptr, what, load);
}

std::shared_ptr<UIImage> lockScreenPicture(const std::string& path) noexcept
{
    try {
        return UIImage::imageWithContentsOfFile(path);
    } catch (const std::exception& error) {
        logCaughtFailure("reading the picture", error.what(), path);
    } catch (...) {
    }
    // Both catches fall through to here, so any failure reading the file answers no picture.
    return nullptr;
}

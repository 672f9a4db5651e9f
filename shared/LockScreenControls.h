#pragma once

#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"

#include "platform/ui/UIImage.h"

#include <functional>
#include <memory>
#include <string_view>

// The plain controls every lock screen is made of, styled in one place. Titles and texts are
// the Chinese keys of the language table, shown in the current language.

// A centred label in the system font.
std::shared_ptr<UILabel> lockScreenLabel(std::string_view chineseText, double fontSize, UIColor textColor);
// A borderless button with a dark grey title in the system font; the caller adds its action.
std::shared_ptr<UIButton> lockScreenTextButton(std::string_view chineseTitle, double fontSize);
// A picture of a lock screen, or none when it cannot be had for any reason, memory running out
// included: a lock screen goes without the picture (a plain dot, a blank tile, no badge), never
// without the proof. The failure is logged with what the picture is.
std::shared_ptr<UIImage> lockScreenPicture(std::string_view what, const std::function<std::shared_ptr<UIImage>()>& load) noexcept;
std::shared_ptr<UIImage> lockScreenPicture(const std::string& path) noexcept;

#pragma once

#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"

#include <memory>
#include <string_view>

// The plain controls every lock screen is made of, styled in one place. Titles and texts are
// the Chinese keys of the language table, shown in the current language.

// A centred label in the system font.
std::shared_ptr<UILabel> lockScreenLabel(std::string_view chineseText, double fontSize, UIColor textColor);
// A borderless button with a dark grey title in the system font; the caller adds its action.
std::shared_ptr<UIButton> lockScreenTextButton(std::string_view chineseTitle, double fontSize);

#pragma once

#include "platform/foundation/NSBundle.h"
#include "platform/ui/UIImage.h"

#include <memory>
#include <string_view>

// Loads pictures from the settings bundle's own folder, wherever the Settings app loaded the
// bundle from: the folder is the one that holds this code.
class ADPrefsHelper : public NSObject {
public:
    static ADPrefsHelper& sharedInstance();

    // The bundle of the settings code; nullptr only if the loader cannot place the code.
    const std::shared_ptr<NSBundle>& prefsBundle() const { return m_prefsBundle; }

    // The named picture of the bundle ("logo.png"), or nullptr when it is missing or unreadable.
    static std::shared_ptr<UIImage> imageNamed(std::string_view name);

private:
    ADPrefsHelper();

    std::shared_ptr<NSBundle> m_prefsBundle;
};

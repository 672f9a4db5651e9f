#pragma once

#include "platform/runtime/Runtime.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// NSBundle: a folder that holds a loaded program or library together with its resources.
// Paths are device paths when the folder lies under the device root, as the code of the
// system names them.
class NSBundle : public NSObject {
public:
    explicit NSBundle(std::string bundlePath);

    // The bundle whose executable holds this address (code or data of a loaded library or of
    // the program), as bundleForClass: finds the bundle of a class. nullptr when no loaded
    // file holds the address.
    static std::shared_ptr<NSBundle> bundleForAddress(const void* address);

    const std::string& bundlePath() const { return m_bundlePath; }
    // The path of a resource file ("logo.png") in the bundle, or nullopt when there is none.
    std::optional<std::string> pathForResource(std::string_view fileName) const;

    std::string description() const override;

private:
    std::string m_bundlePath;
};

#pragma once

#include "platform/ui/UIImageView.h"
#include "platform/ui/UIViewController.h"
#include "shared/CirclLockView.h"
#include "shared/DevicePaths.h"

#include <functional>
#include <memory>
#include <string>

// What a finished drawing reports is the deliverable's own: the launch gate's lock says that the
// drawing was accepted, the settings bundle's hands the pattern text to whoever presented it.
#if defined(QUILLMOOR_LAUNCH_GATE)
using CirclLockCompletion = std::function<void(bool)>;
#elif defined(QUILLMOOR_SETTINGS_BUNDLE)
using CirclLockCompletion = std::function<void(const std::string&)>;
#else
#error "the pattern lock is compiled into the launch gate or the settings bundle"
#endif

// The pattern lock screen: the grid over the user's background picture. What a finished
// drawing means is the deliverable's: the launch gate checks it against the stored pattern and
// reports a boolean, the settings bundle hands the pattern text to whoever presented it (set
// and preview modes are the callbacks the presenter gives).
class CirclLockViewController : public UIViewController {
public:
    // The background picture, written by the lock options screen; read once, when the view loads.
    static constexpr const char* backgroundImagePath = DevicePaths::backgroundPicture;

    void viewDidLoad() override;
    void configureView();

    // Launch gate: one boolean, YES once a drawing is accepted. Settings bundle: the pattern text.
    const CirclLockCompletion& completeBlock() const { return m_completeBlock; }
    void setCompleteBlock(CirclLockCompletion block) { m_completeBlock = std::move(block); }
    const std::function<void()>& cancleBlock() const { return m_cancleBlock; }
    void setCancleBlock(std::function<void()> block) { m_cancleBlock = std::move(block); }

    // Off for the plainer screen that stands in when the whole one could not be built: the grid
    // on white, no picture read. Takes effect when the view loads.
    bool showsBackgroundPicture() const { return m_showsBackgroundPicture; }
    void setShowsBackgroundPicture(bool shows) { m_showsBackgroundPicture = shows; }

    std::shared_ptr<CirclLockView> lockView() const { return m_lockView; }
    std::shared_ptr<UIImageView> imageView() const { return m_imageView; }

private:
    // Per deliverable (GatePatternLock.cpp, BundlePatternLock.cpp): the check, or the forward of the pattern text.
    void patternDrawn(const std::string& patternText);

    CirclLockCompletion m_completeBlock;
    std::function<void()> m_cancleBlock;
    std::shared_ptr<CirclLockView> m_lockView;
    std::shared_ptr<UIImageView> m_imageView;
    bool m_showsBackgroundPicture { true };
};

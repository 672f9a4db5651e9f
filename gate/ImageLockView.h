#pragma once

#include "platform/ui/UIView.h"

#include <functional>

// Stand-in until the picture lock exists.
class ImageLockView : public UIView {
public:
    explicit ImageLockView(CGRect frame);
    const std::function<void(bool)>& completeBlock() const { return m_completeBlock; }
    void setCompleteBlock(std::function<void(bool)> block) { m_completeBlock = std::move(block); }
    const std::function<void()>& cancleBlock() const { return m_cancleBlock; }
    void setCancleBlock(std::function<void()> block) { m_cancleBlock = std::move(block); }

private:
    std::function<void(bool)> m_completeBlock;
    std::function<void()> m_cancleBlock;
};

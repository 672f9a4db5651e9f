#pragma once

#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIView.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class NSTimer;

// The full-screen nine-dot grid on which the user draws a pattern. When the finger lifts it
// turns the dots touched into the pattern text ("14789") and hands it to its owner; it never
// judges a pattern itself.
class CirclLockView : public UIView {
public:
    explicit CirclLockView(CGRect frame);
    ~CirclLockView() override;

    // Called once at the end of every drawing that touched at least one dot.
    const std::function<void(const std::string&)>& completeBlock() const { return m_completeBlock; }
    void setCompleteBlock(std::function<void(const std::string&)> block) { m_completeBlock = std::move(block); }
    // Called when Cancel is tapped.
    const std::function<void()>& cancleBlock() const { return m_cancleBlock; }
    void setCancleBlock(std::function<void()> block) { m_cancleBlock = std::move(block); }

    std::shared_ptr<UILabel> noticeLable();
    std::shared_ptr<UIButton> cancleBtn();

    // Shows the pattern in the wrong look and clears it after one second.
    void showErrorCircles(const std::string& patternText);
    void clearSelectedButton();
    void clearColor();
    // Does nothing while the finger is moving, so a drawing under way is never wiped.
    void clearColorAndSelectedButton();
    void cancleBtnClick();

    // The nine dots (dot n at index n - 1) and the drawing under way, in the order drawn.
    const std::vector<std::shared_ptr<UIButton>>& circleArray() const { return m_circleArray; }
    const std::vector<std::shared_ptr<UIButton>>& selectedCircleArray() const { return m_selectedCircleArray; }
    CGPoint nowPoint() const { return m_nowPoint; }
    bool isWrongColor() const { return m_isWrongColor; }
    bool isDrawing() const { return m_isDrawing; }

    // The dot whose square holds the point (view coordinates), or nullptr.
    std::shared_ptr<UIButton> btnContainsPoint(CGPoint) const;

    void touchesBegan(const UITouchSet&, const UIEvent*) override;
    void touchesMoved(const UITouchSet&, const UIEvent*) override;
    void touchesEnded(const UITouchSet&, const UIEvent*) override;
    void touchesCancelled(const UITouchSet&, const UIEvent*) override;
    void drawRect(CGContextRef, CGRect) override;

    static constexpr long dotTagBase = 10000;

    enum class DotLook {
        Normal,
        Selected,
        Wrong
    };
    // Where the dot images come from differs per deliverable (gate: installed files; settings
    // bundle: its own resources), so each defines this: GatePatternLock.cpp, BundlePatternLock.cpp.
    static std::shared_ptr<UIImage> dotImage(DotLook);

private:
    void initCircles();
    void errorTimerFired();
    void updatePositionWithTouches(const UITouchSet&);
    void endPosition();
    std::string patternText() const;

    std::vector<std::shared_ptr<UIButton>> m_circleArray;
    std::vector<std::shared_ptr<UIButton>> m_selectedCircleArray;
    CGPoint m_nowPoint;
    std::shared_ptr<NSTimer> m_timer;
    bool m_isWrongColor { false };
    bool m_isDrawing { false };
    std::function<void(const std::string&)> m_completeBlock;
    std::function<void()> m_cancleBlock;
    std::shared_ptr<UILabel> m_noticeLable;
    std::shared_ptr<UIButton> m_cancleBtn;
    std::shared_ptr<UIImage> m_selectedImage;
    std::shared_ptr<UIImage> m_wrongImage;
};

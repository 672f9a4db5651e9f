/*
 * Runs the nine-dot pattern grid: initCircles builds the dots from circlLockLayout, touches add
 * each newly entered dot to m_selectedCircleArray and move m_nowPoint, and drawRect strokes a line
 * through the chosen centres to the finger. When the finger lifts or the touch is cancelled,
 * endPosition turns the dots' tags into pattern text and hands it to m_completeBlock.
 * showErrorCircles reselects a pattern with the wrong picture and a one-second timer clears it;
 * m_isDrawing keeps each clear from wiping a drawing under way.
 */
#include "shared/CirclLockView.h"

#include "platform/ui/CGContext.h"
#include "platform/ui/NSTimer.h"
#include "platform/ui/UIScreen.h"
#include "shared/CirclLockLayout.h"
#include "shared/LockScreenControls.h"
#include "shared/ProtectedCallback.h"

#include <algorithm>

namespace {

const UIColor lineColor = UIColor::colorWithRed(18 / 255.0, 150 / 255.0, 219 / 255.0, 0.8);
// The same width feeds circlLineDamage, so the area marked for redraw covers the whole stroke.
constexpr double lineWidth = 10;
constexpr double errorDisplaySeconds = 1.0;
constexpr double plainDotBorder = 2;

}

CirclLockView::CirclLockView(CGRect frame)
    : UIView(frame)
{
    initCircles();
}

CirclLockView::~CirclLockView()
{
    // The error timer targets this view, so it is stopped here to keep it from calling
    // errorTimerFired after the view is destroyed.
    if (m_timer)
        m_timer->invalidate();
}

void CirclLockView::initCircles()
{
    setClipsToBounds(true);
    m_circleArray.clear();
    m_selectedCircleArray.clear();

    // The layout uses the main screen's height rather than the view's own height to work out the
    // tall-screen offset.
    auto layout = circlLockLayout(bounds().size, UIScreen::mainScreen().bounds().size.height);
    auto picture = [](DotLook look) { return lockScreenPicture("reading a dot picture", [look] { return dotImage(look); }); };
    auto normalImage = picture(DotLook::Normal);
    m_selectedImage = picture(DotLook::Selected);
    m_wrongImage = picture(DotLook::Wrong);
    for (int i = 0; i < 9; ++i) {
        auto dot = UIButton::buttonWithType(UIButtonType::Custom);
        dot->setFrame(layout.dots[i]);
        // Tag is the base plus the dot number, e.g. index 4 gets 10005; patternText subtracts the
        // base to get back "5".
        dot->setTag(dotTagBase + i + 1);
        dot->setBackgroundColor(UIColor::clearColor());
        // Without its picture a dot is a plain ring in the line's colour: still there to be drawn.
        if (!normalImage) {
            dot->layer().cornerRadius = layout.dots[i].size.width / 2;
            dot->layer().borderWidth = plainDotBorder;
            dot->layer().borderColor = lineColor;
        }
        // Touches fall through the dots to the grid, which does its own hit test.
        dot->setUserInteractionEnabled(false);
        dot->setAlpha(1.0);
        dot->setBackgroundImage(normalImage, UIControlState::Normal);
        // Only the Selected state's picture changes later: showErrorCircles swaps it for the wrong
        // look and clearColor puts it back.
        dot->setBackgroundImage(m_selectedImage, UIControlState::Selected);
        addSubview(dot);
        m_circleArray.push_back(dot);
    }

    // A half-white veil, so the owner's background picture shows through.
    setBackgroundColor(UIColor::colorWithWhite(1, 0.5));

    auto notice = noticeLable();
    notice->setFrame(layout.noticeLable);
    addSubview(notice);
    auto cancel = cancleBtn();
    cancel->setFrame(layout.cancleBtn);
    addSubview(cancel);
}

std::shared_ptr<UILabel> CirclLockView::noticeLable()
{
    if (!m_noticeLable)
        m_noticeLable = lockScreenLabel("请绘制解锁图案", 16, UIColor::darkGrayColor());
    return m_noticeLable;
}

std::shared_ptr<UIButton> CirclLockView::cancleBtn()
{
    if (!m_cancleBtn) {
        m_cancleBtn = lockScreenTextButton("取消", 15);
        m_cancleBtn->addTarget(this, &CirclLockView::cancleBtnClick, UIControlEvents::TouchUpInside);
    }
    return m_cancleBtn;
}

void CirclLockView::cancleBtnClick()
{
    // The owner may let go of this view from inside its callback.
    guarded("the pattern lock's Cancel", [this] { callProtected(*this, m_cancleBlock); });
}

std::shared_ptr<UIButton> CirclLockView::btnContainsPoint(CGPoint point) const
{
    // A linear search over the nine frames; the first dot whose frame holds the point is returned.
    for (auto& dot : m_circleArray)
        if (dot->frame().contains(point))
            return dot;
    return nullptr;
}

void CirclLockView::updatePositionWithTouches(const UITouchSet& touches)
{
    // Only the first touch in the set is followed; an empty set or a null touch changes nothing.
    if (touches.empty() || !touches.front())
        return;
    // Only the line's last stretch moves: the segment from the last dot to the finger, before
    // and after, and the segment to a dot just touched.
    std::vector<CGPoint> moved;
    if (!m_selectedCircleArray.empty())
        moved = { m_nowPoint, m_selectedCircleArray.back()->center() };
    m_nowPoint = touches.front()->locationInView(this);
    moved.push_back(m_nowPoint);
    // A dot enters a pattern once; dots the line merely crosses are not filled in.
    auto dot = btnContainsPoint(m_nowPoint);
    if (dot && !dot->isSelected()) {
        dot->setSelected(true);
        m_selectedCircleArray.push_back(dot);
        moved.push_back(dot->center());
    }
    // Before the first dot is reached no line exists, so nothing needs redrawing.
    if (m_selectedCircleArray.empty())
        return;
    setNeedsDisplayInRect(circlLineDamage(moved, lineWidth));
}

void CirclLockView::touchesBegan(const UITouchSet& touches, const UIEvent*)
{
    guarded("a touch on the pattern grid", [&] {
        // Clearing m_isDrawing first lets a new touch wipe a wrong pattern still on show instead
        // of waiting for the timer.
        m_isDrawing = false;
        if (m_isWrongColor)
            clearColorAndSelectedButton();
        updatePositionWithTouches(touches);
    });
}

void CirclLockView::touchesMoved(const UITouchSet& touches, const UIEvent*)
{
    guarded("a touch on the pattern grid", [&] {
        // While this flag is set, an error timer that fires does nothing, so the drawing under way
        // stays on screen.
        m_isDrawing = true;
        updatePositionWithTouches(touches);
    });
}

void CirclLockView::touchesEnded(const UITouchSet&, const UIEvent*)
{
    guarded("a drawing on the pattern grid", [this] { endPosition(); });
}

void CirclLockView::touchesCancelled(const UITouchSet&, const UIEvent*)
{
    // A cancelled touch ends the drawing just as a lift does, so its dots are still reported.
    guarded("a drawing on the pattern grid", [this] { endPosition(); });
}

std::string CirclLockView::patternText() const
{
    std::string text;
    // Example: dots 1, 4, 7, 8, 9 touched in that order give "14789".
    for (auto& dot : m_selectedCircleArray)
        text += std::to_string(dot->tag() - dotTagBase);
    return text;
}

void CirclLockView::endPosition()
{
    // Cleared before the reset below, which is skipped while m_isDrawing is set.
    m_isDrawing = false;
    // The text is taken before clearColorAndSelectedButton empties the selection it is built from.
    std::string text = patternText();
    // The grid is idle again before its owner hears of the drawing.
    clearColorAndSelectedButton();
    // A drawing that touched no dot, or a grid with no owner callback, reports nothing.
    if (!m_completeBlock || text.empty())
        return;
    // The owner's answer may remove this view (and its owner) from the screen: keep both the
    // view and the callback alive until it has returned.
    auto keepAlive = weak_from_this().lock();
    callProtected(*this, m_completeBlock, text);
    clearSelectedButton();
}

void CirclLockView::clearSelectedButton()
{
    for (auto& dot : m_circleArray)
        dot->setSelected(false);
    m_selectedCircleArray.clear();
    setNeedsDisplay();
}

void CirclLockView::clearColor()
{
    // Only a wrong-look grid needs its nine dots' Selected picture reset.
    if (!m_isWrongColor)
        return;
    m_isWrongColor = false;
    for (auto& dot : m_circleArray)
        dot->setBackgroundImage(m_selectedImage, UIControlState::Selected);
}

void CirclLockView::clearColorAndSelectedButton()
{
    if (m_isDrawing)
        return;
    clearColor();
    clearSelectedButton();
}

void CirclLockView::showErrorCircles(const std::string& text)
{
    m_isWrongColor = true;
    // circlDotsOfPatternText yields only 1 to 9, so number - 1 always indexes one of the nine
    // dots; dots already selected, or repeated in the text, are added only once.
    for (int number : circlDotsOfPatternText(text)) {
        auto& dot = m_circleArray[number - 1];
        if (dot->isSelected())
            continue;
        dot->setSelected(true);
        m_selectedCircleArray.push_back(dot);
    }
    for (auto& dot : m_circleArray)
        if (dot->isSelected())
            dot->setBackgroundImage(m_wrongImage, UIControlState::Selected);
    setNeedsDisplay();
    // After one second errorTimerFired clears the wrong look, unless a drawing is under way by
    // then.
    m_timer = NSTimer::scheduledTimerWithTimeInterval(errorDisplaySeconds, this, &CirclLockView::errorTimerFired, false);
}

void CirclLockView::errorTimerFired()
{
    guarded("clearing the wrong pattern", [this] { clearColorAndSelectedButton(); });
}

void CirclLockView::drawRect(CGContextRef context, CGRect)
{
    // With no dot chosen there is no line; a null context is skipped as well.
    if (m_selectedCircleArray.empty() || !context)
        return;
    CGContextBeginPath(context);
    auto first = m_selectedCircleArray.front()->center();
    CGContextMoveToPoint(context, first.x, first.y);
    for (size_t i = 1; i < m_selectedCircleArray.size(); ++i) {
        auto centre = m_selectedCircleArray[i]->center();
        CGContextAddLineToPoint(context, centre.x, centre.y);
    }
    // The line runs on from the last dot to the finger, so the open end follows the touch between
    // dots.
    CGContextAddLineToPoint(context, m_nowPoint.x, m_nowPoint.y);
    CGContextSetLineWidth(context, lineWidth);
    CGContextSetStrokeColorWithColor(context, lineColor);
    // Round joins reach half the stroke past each point, which is the reach circlLineDamage allows
    // for.
    CGContextSetLineJoin(context, CGLineJoin::Round);
    CGContextStrokePath(context);
}

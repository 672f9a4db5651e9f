/*
 * Builds a navigation stack out of UIViewController children. The controller's view is a container
 * holding the bar and the top controller's view. Push and pop swap that view, send appearance
 * callbacks while on screen, and rebuild the bar from every controller's navigation item. The bar
 * lays out a back button, left and right item views and a centred title, shortening the back title
 * until it fits. Items report changes through a handler set when they are adopted, and each
 * container layout also refreshes the bar. The root passed to the constructor joins the stack
 * lazily, on first access.
 */
#include "platform/ui/UINavigationController.h"

#include "platform/ui/CGContext.h"
#include "platform/ui/NSStringDrawing.h"
#include "platform/ui/UILayout.h"
#include "platform/ui/UIScreen.h"

#include <algorithm>

namespace {

// How far left and right items sit in from the bar's edges.
constexpr double sideMargin = 16;
// Room the back button keeps for its chevron before its title starts.
constexpr double backChevronWidth = 26;
constexpr double titleFontSize = 17;
// The least space between the title and a button beside it.
constexpr double titleGap = 8;
// What a back button says when the screen's own title does not fit beside the bar's title.
constexpr const char* shortBackTitle = "Back";
const UIColor barColor = UIColor::colorWithRGBA(0.97, 0.97, 0.97, 1);
const UIColor hairlineColor = UIColor::colorWithRGBA(0.7, 0.7, 0.72, 1);

}

// The navigation controller's own view: it tells the views inside which bar covers them.
class UILayoutContainerView : public UIView {
public:
    // Holds the controller weakly, so the view does not own its controller.
    UILayoutContainerView(CGRect frame, std::weak_ptr<UINavigationController> owner)
        : UIView(frame)
        , controller(std::move(owner))
    {
    }
    std::weak_ptr<UINavigationController> controller;

protected:
    void layoutSubviews() override
    {
        // Every layout pass of the container refreshes the bar; nothing happens once the
        // controller is gone.
        if (auto navigation = controller.lock())
            navigation->updateNavigationBar();
    }
};

// The bar's background: it reaches up behind the status bar and ends in a hairline.
class UINavigationBarBackground : public UIView {
public:
    using UIView::UIView;
    void drawRect(CGContextRef context, CGRect) override
    {
        CGRect b = bounds();
        CGContextSetFillColorWithColor(context, barColor);
        CGContextFillRect(context, b);
        CGContextSetFillColorWithColor(context, hairlineColor);
        // A half-point line along the bottom edge, over the fill.
        CGContextFillRect(context, { { b.minX(), b.maxY() - 0.5 }, { b.size.width, 0.5 } });
    }
};

// The back button: a chevron and the title of the screen it goes back to.
class UINavigationBarBackButton : public UIButton {
public:
    UINavigationBarBackButton()
        : UIButton({}, UIButtonType::System)
    {
    }
    CGSize sizeThatFits(CGSize) const override
    {
        NSTextAttributes text;
        text.font = UIFont::systemFontOfSize(titleFontSize);
        CGSize size = NSStringBoundingSize(currentTitle().value_or(""), { 1000, 0 }, text);
        // Width is the title plus the chevron plus 4 points of slack, so a 40-point title gives
        // 70. Height is always the bar's 44.
        return { size.width + backChevronWidth + 4, UINavigationBar::height };
    }
    void drawRect(CGContextRef context, CGRect) override
    {
        UIColor tint = currentTitleColor();
        double mid = bounds().size.height / 2;
        CGContextSetStrokeColorWithColor(context, tint);
        CGContextSetLineWidth(context, 3);
        CGContextSetLineCap(context, CGLineCap::Round);
        CGContextSetLineJoin(context, CGLineJoin::Round);
        CGContextBeginPath(context);
        // The chevron: two strokes meeting at x 8, reaching 10 points above and below the middle.
        CGContextMoveToPoint(context, 18, mid - 10);
        CGContextAddLineToPoint(context, 8, mid);
        CGContextAddLineToPoint(context, 18, mid + 10);
        CGContextStrokePath(context);
        NSTextAttributes text;
        text.font = UIFont::systemFontOfSize(titleFontSize);
        text.color = tint;
        CGSize size = NSStringBoundingSize(currentTitle().value_or(""), { 1000, 0 }, text);
        // The title starts just after the chevron and is centred vertically.
        NSStringDrawInRect(context, currentTitle().value_or(""), { { backChevronWidth, mid - size.height / 2 }, { bounds().size.width - backChevronWidth, size.height } }, text);
    }
};

UIBarButtonItem::UIBarButtonItem(std::shared_ptr<UIView> customView)
    : m_customView(std::move(customView))
{
}

UIBarButtonItem::UIBarButtonItem(std::string title, UIBarButtonItemStyle style, std::function<void()> action)
    : m_title(std::move(title))
    , m_action(std::move(action))
    , m_style(style)
{
}

namespace {

const char* systemItemTitle(UIBarButtonSystemItem item)
{
    switch (item) {
    case UIBarButtonSystemItem::Done: return "Done";
    case UIBarButtonSystemItem::Cancel: return "Cancel";
    case UIBarButtonSystemItem::Save: return "Save";
    case UIBarButtonSystemItem::Edit: return "Edit";
    case UIBarButtonSystemItem::Add: return "+";
    }
    // Reached only for values outside the enum.
    return "";
}

}

UIBarButtonItem::UIBarButtonItem(UIBarButtonSystemItem item, std::function<void()> action)
    : m_title(systemItemTitle(item))
    , m_action(std::move(action))
{
    // Done and Save are drawn bold; the other system items stay Plain.
    if (item == UIBarButtonSystemItem::Done || item == UIBarButtonSystemItem::Save)
        m_style = UIBarButtonItemStyle::Done;
}

std::shared_ptr<UIView> UIBarButtonItem::barView()
{
    if (m_customView)
        return m_customView;
    // The button is made once and reused, so repeated bar updates keep the same view.
    if (!m_button) {
        m_button = UIButton::buttonWithType(UIButtonType::System);
        m_button->setTitle(m_title);
        m_button->titleLabel()->setFont(m_style == UIBarButtonItemStyle::Done ? UIFont::boldSystemFontOfSize(titleFontSize) : UIFont::systemFontOfSize(titleFontSize));
        // The action may drop the item: hold what is needed by value.
        m_button->addAction([action = m_action](UIControl&) {
            if (action)
                action();
        },
            UIControlEvents::TouchUpInside);
        // Sized to its title when made; the bar keeps that frame when it places the item.
        m_button->sizeToFit();
    }
    return m_button;
}

UINavigationBar::UINavigationBar(CGRect frame)
    : UIView(frame)
    , m_titleLabel(std::make_shared<UILabel>())
    , m_backButton(std::make_shared<UINavigationBarBackButton>())
    , m_background(std::make_shared<UINavigationBarBackground>(CGRect {}))
{
    m_titleLabel->setFont(UIFont::boldSystemFontOfSize(titleFontSize));
    m_titleLabel->setTextAlignment(NSTextAlignment::Center);
    m_backButton->setHidden(true);
    // Reads onBack at tap time, so it can be set after the bar is made.
    m_backButton->addAction([this](UIControl&) {
        if (onBack)
            onBack();
    },
        UIControlEvents::TouchUpInside);
}

void UINavigationBar::addSubviewsOnce()
{
    // A view cannot take subviews while it is being made, so they join at the first use.
    if (m_background->superview().get() == this)
        return;
    // The background goes in first so the title and back button draw over it.
    addSubview(m_background);
    addSubview(m_titleLabel);
    addSubview(m_backButton);
}

void UINavigationBar::setItems(std::vector<UINavigationItem*> items, std::vector<std::string> fallbackTitles)
{
    addSubviewsOnce();
    // Uses the controller's title when the item has none. fallbackTitles must be at least as long
    // as items.
    auto titleOf = [&](size_t i) { return items[i]->title().value_or(fallbackTitles[i]); };
    UINavigationItem* top = items.empty() ? nullptr : items.back();
    m_titleLabel->setText(top ? titleOf(items.size() - 1) : std::string());

    // Only the top item's buttons are shown.
    std::shared_ptr<UIView> left = top && top->leftBarButtonItem() ? top->leftBarButtonItem()->barView() : nullptr;
    std::shared_ptr<UIView> right = top && top->rightBarButtonItem() ? top->rightBarButtonItem()->barView() : nullptr;
    // Old item views leave the bar unless the new top item reuses them, so a view shared across
    // screens stays put.
    for (auto* old : { &m_leftView, &m_rightView })
        if (*old && *old != left && *old != right)
            (*old)->removeFromSuperview();
    m_leftView = left;
    m_rightView = right;
    // Adds new item views that are not already in the bar.
    for (auto& view : { left, right })
        if (view && view->superview().get() != this)
            addSubview(view);

    // The back button needs a screen below, no left item, and an item that does not hide it. top
    // is non-null here because items has at least two entries.
    bool showsBack = items.size() > 1 && !left && !top->hidesBackButton();
    if (showsBack) {
        std::string back = titleOf(items.size() - 2);
        // An empty title below falls back to "Back".
        m_backTitle = back.empty() ? shortBackTitle : back;
        m_backButton->setTitle(m_backTitle);
    }
    m_backButton->setHidden(!showsBack);
    // Lays out now rather than at the next pass, so frames are right as soon as the items change.
    layoutSubviews();
    setNeedsDisplay();
}

std::string UINavigationBar::topTitle() const { return m_titleLabel->text(); }

void UINavigationBar::layoutSubviews()
{
    addSubviewsOnce();
    CGRect b = bounds();
    // The background is stretched upward by the bar's own y offset to cover the status bar. A bar
    // at y 20 gets a background from y -20, 64 high.
    double top = frame().minY();
    m_background->setFrame({ { 0, -top }, { b.size.width, top + b.size.height } });

    double leftEdge = sideMargin;
    double rightEdge = b.size.width - sideMargin;
    auto place = [&](const std::shared_ptr<UIView>& view, bool onLeft) {
        if (!view || view->isHidden())
            return;
        CGSize size = view->frame().size;
        // A view with no size yet is measured within half the bar's width.
        if (size.width <= 0 || size.height <= 0)
            size = view->sizeThatFits({ b.size.width / 2, height });
        size.height = std::min(size.height, height);
        double x = onLeft ? leftEdge : rightEdge - size.width;
        view->setFrame({ { x, (height - size.height) / 2 }, size });
        if (onLeft)
            leftEdge = x + size.width;
        else
            rightEdge = x;
    };
    if (!m_backButton->isHidden()) {
        // As on a phone, the back button gives way before the title is cut: the screen's own
        // title, else "Back", else the chevron alone.
        NSTextAttributes text = m_titleLabel->textAttributes();
        double titleWidth = NSStringBoundingSize(m_titleLabel->text(), { 1000, 0 }, text).width;
        // Room left of the centred title, minus the gap. Example: a 375-wide bar and a 100-wide
        // title give 187.5 - 50 - 8 = 129.5 points for the back button.
        double room = b.size.width / 2 - titleWidth / 2 - titleGap;
        // Tries the full title, then "Back", then an empty title that leaves only the chevron. The
        // last candidate stays even if it does not fit.
        for (std::string candidate : { m_backTitle, std::string(shortBackTitle), std::string() }) {
            m_backButton->setTitle(candidate);
            if (m_backButton->sizeThatFits({}).width <= room)
                break;
        }
        CGSize size = m_backButton->sizeThatFits({});
        m_backButton->setFrame({ { 0, 0 }, size });
        // The back button sits at x 0 and the left edge moves past it.
        leftEdge = size.width;
    }
    place(m_leftView, true);
    place(m_rightView, false);
    // The title stays centred on the bar: it gets the width both sides leave free.
    double half = std::max(0.0, std::min(b.size.width / 2 - leftEdge, rightEdge - b.size.width / 2) - titleGap);
    m_titleLabel->setFrame({ { b.size.width / 2 - half, 0 }, { 2 * half, height } });
}

// Draws nothing itself; the background subview paints the bar.
void UINavigationBar::drawRect(CGContextRef, CGRect) { }

// The root is held until first use; see adoptPendingRoot.
UINavigationController::UINavigationController(std::shared_ptr<UIViewController> rootViewController)
    : m_pendingRoot(std::move(rootViewController))
{
}

void UINavigationController::adoptPendingRoot() const
{
    if (!m_pendingRoot)
        return;
    // Called from const accessors, so const is cast away to add the child.
    auto self = const_cast<UINavigationController*>(this);
    // The pending root is cleared before adopting it, so a re-entrant stack read does not adopt it
    // twice.
    auto root = std::move(self->m_pendingRoot);
    self->m_pendingRoot.reset();
    self->adopt(root);
}

void UINavigationController::adopt(const std::shared_ptr<UIViewController>& controller)
{
    addChildViewController(controller);
    // Weak, so an item's handler does not keep the navigation controller alive.
    std::weak_ptr<UINavigationController> weak = std::static_pointer_cast<UINavigationController>(sharedFromThis());
    controller->navigationItem().setChangeHandler([weak] {
        if (auto navigation = weak.lock())
            navigation->updateNavigationBar();
    });
}

const std::vector<std::shared_ptr<UIViewController>>& UINavigationController::viewControllers() const
{
    // Every read of the stack passes through here, so the pending root joins first.
    adoptPendingRoot();
    return childViewControllers();
}

std::shared_ptr<UIViewController> UINavigationController::topViewController() const
{
    auto& stack = viewControllers();
    return stack.empty() ? nullptr : stack.back();
}

std::shared_ptr<UIViewController> UINavigationController::visibleViewController() const
{
    auto top = topViewController();
    // A presented controller takes precedence over the top of the stack.
    if (auto presented = presentedViewController())
        return presented;
    return top;
}

void UINavigationController::loadView()
{
    std::weak_ptr<UINavigationController> weak = std::static_pointer_cast<UINavigationController>(sharedFromThis());
    // The container fills the main screen and refreshes the bar on each layout.
    auto container = std::make_shared<UILayoutContainerView>(UIScreen::mainScreen().bounds(), weak);
    container->setBackgroundColor(UIColor::whiteColor());
    setView(container);
    // The bar sits below the safe top, full width and 44 high.
    m_bar = std::make_shared<UINavigationBar>(CGRect { { 0, UILayout::safeTopInWindow() }, { container->bounds().size.width, UINavigationBar::height } });
    m_bar->onBack = [weak] {
        if (auto navigation = weak.lock())
            navigation->popViewControllerAnimated(true);
    };
    m_bar->setHidden(m_navigationBarHidden);
    container->addSubview(m_bar);
    // Inserted at index 0 so the top view lies under the bar.
    if (auto top = topViewController())
        container->insertSubview(top->view(), 0);
    layoutContent();
}

std::shared_ptr<UINavigationBar> UINavigationController::navigationBar()
{
    // Touches view() first so loadView has made the bar.
    view();
    return m_bar;
}

// Appearance callbacks are sent only while the view is in a window.
bool UINavigationController::isOnScreen() { return isViewLoaded() && view()->window(); }

void UINavigationController::layoutContent()
{
    if (!isViewLoaded())
        return;
    auto container = view();
    CGRect b = container->bounds();
    if (auto top = topViewController())
        top->view()->setFrame(b);
    updateNavigationBar();
}

void UINavigationController::updateNavigationBar()
{
    // There is no bar to update before loadView.
    if (!m_bar)
        return;
    CGRect b = view()->bounds();
    // The frame is recomputed each time because the safe top can change.
    m_bar->setFrame({ { 0, UILayout::safeTopInWindow() }, { b.size.width, UINavigationBar::height } });
    m_bar->setHidden(m_navigationBarHidden);
    std::vector<UINavigationItem*> items;
    std::vector<std::string> titles;
    // The bar gets the whole stack, so it can name the back button after the screen below.
    for (auto& controller : viewControllers()) {
        items.push_back(&controller->navigationItem());
        titles.push_back(controller->title());
    }
    m_bar->setItems(std::move(items), std::move(titles));
}

std::string UINavigationController::topTitle()
{
    auto top = topViewController();
    if (!top)
        return {};
    return top->navigationItem().title().value_or(top->title());
}

double UINavigationController::barBottom()
{
    // A hidden bar covers nothing, so content starts at the view's top.
    if (m_navigationBarHidden)
        return 0;
    return UILayout::safeTopInWindow() + UINavigationBar::height;
}

void UINavigationController::pushViewController(std::shared_ptr<UIViewController> controller, bool animated)
{
    if (!controller)
        return;
    auto& stack = viewControllers();
    // Pushing a controller already on the stack does nothing.
    if (std::find(stack.begin(), stack.end(), controller) != stack.end())
        return;
    // Read before adopt, which makes the new controller the top.
    auto previous = topViewController();
    bool onScreen = isOnScreen();
    adopt(controller);
    // Without a loaded view only the stack changes; loadView shows the top later.
    if (!isViewLoaded())
        return;
    auto view = controller->view();
    view->setFrame(this->view()->bounds());
    if (onScreen) {
        if (previous)
            previous->viewWillDisappear(animated);
        controller->viewWillAppear(animated);
    }
    // Goes under the bar at index 0. The previous view then leaves, so only the top view is in the
    // container.
    this->view()->insertSubview(view, 0);
    if (previous && previous->isViewLoaded())
        previous->view()->removeFromSuperview();
    updateNavigationBar();
    // The new view lays out at its new frame on the next pass.
    UILayout::setNeedsLayoutInTree(*view);
    if (onScreen) {
        if (previous)
            previous->viewDidDisappear(animated);
        controller->viewDidAppear(animated);
    }
}

std::shared_ptr<UIViewController> UINavigationController::popViewControllerAnimated(bool animated)
{
    auto& stack = viewControllers();
    // The root is never popped.
    if (stack.size() < 2)
        return nullptr;
    auto leaving = stack.back();
    auto next = stack[stack.size() - 2];
    bool onScreen = isOnScreen();
    if (onScreen) {
        leaving->viewWillDisappear(animated);
        next->viewWillAppear(animated);
    }
    // Detached from this controller, and its item's handler is cleared, so later changes to its
    // item no longer touch this bar.
    leaving->removeFromParentViewController();
    leaving->navigationItem().setChangeHandler({});
    if (isViewLoaded()) {
        if (leaving->isViewLoaded())
            leaving->view()->removeFromSuperview();
        auto view = next->view();
        view->setFrame(this->view()->bounds());
        this->view()->insertSubview(view, 0);
        UILayout::setNeedsLayoutInTree(*view);
    }
    updateNavigationBar();
    if (onScreen) {
        leaving->viewDidDisappear(animated);
        next->viewDidAppear(animated);
    }
    return leaving;
}

void UINavigationController::popToRootViewControllerAnimated(bool animated)
{
    // Each pop sends its own appearance calls, so on screen every controller in between also gets
    // appear and disappear calls.
    while (viewControllers().size() > 1)
        popViewControllerAnimated(animated);
}

void UINavigationController::setNavigationBarHidden(bool hidden, bool)
{
    // No change, no work.
    if (m_navigationBarHidden == hidden)
        return;
    m_navigationBarHidden = hidden;
    if (!isViewLoaded())
        return;
    updateNavigationBar();
    // Views in the tree lay out again, so any that inset below the bar can follow the new bottom.
    UILayout::setNeedsLayoutInTree(*view());
}

void UINavigationController::viewWillAppear(bool animated)
{
    // Appearance calls go to the top controller only.
    if (auto top = topViewController())
        top->viewWillAppear(animated);
}

void UINavigationController::viewDidAppear(bool animated)
{
    if (auto top = topViewController())
        top->viewDidAppear(animated);
}

void UINavigationController::viewWillDisappear(bool animated)
{
    if (auto top = topViewController())
        top->viewWillDisappear(animated);
}

void UINavigationController::viewDidDisappear(bool animated)
{
    if (auto top = topViewController())
        top->viewDidDisappear(animated);
}

double UILayout::coveredTopInWindow(const UIView& view)
{
    // Walks up to the nearest container. A container whose controller is gone or whose bar is
    // hidden ends the walk, and the safe top is used.
    for (const UIView* v = &view; v; v = v->superview().get()) {
        auto* container = dynamic_cast<const UILayoutContainerView*>(v);
        if (!container)
            continue;
        auto navigation = container->controller.lock();
        if (!navigation || navigation->isNavigationBarHidden())
            break;
        // Converts the bar's bottom from the container into window coordinates.
        return container->convertPointToView({ 0, navigation->barBottom() }, nullptr).y;
    }
    return safeTopInWindow();
}

/*
 * Builds alerts and action sheets out of ordinary views. A dimming view covers the screen, and
 * buildContent lays out a rounded box on it from the title, message, text fields and actions; a
 * sheet's cancel action gets a box of its own. Each action becomes a button whose press calls
 * performAction. Content is rebuilt on every viewWillAppear, and contentView and buttonForAction
 * build it on demand when it does not exist yet.
 */
#include "platform/ui/UIAlertController.h"

#include "platform/ui/NSStringDrawing.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double alertWidth = 270;
constexpr double alertPadding = 16;
constexpr double alertTop = 19;
constexpr double alertButtonHeight = 44;
constexpr double fieldHeight = 26;
constexpr double sheetMargin = 8;
constexpr double sheetButtonHeight = 57;
constexpr double cornerRadius = 13;
const UIColor boxColor = UIColor::colorWithRGBA(0.97, 0.97, 0.97, 1);
const UIColor lineColor = UIColor::colorWithRGBA(0.8, 0.8, 0.82, 1);
const UIColor sheetTextColor = UIColor::colorWithRGBA(0.56, 0.56, 0.58, 1);

// Lays out a centred, word-wrapped label with no line limit across the box width less padding on
// both sides, places it at y and advances y by its height rounded up. In a 270-point alert the
// text gets 238 points of width.
std::shared_ptr<UILabel> makeLabel(const std::string& text, UIFont font, UIColor color, double width, double& y)
{
    auto label = std::make_shared<UILabel>();
    label->setText(text);
    label->setFont(font);
    label->setTextColor(color);
    label->setTextAlignment(NSTextAlignment::Center);
    label->setNumberOfLines(0);
    label->setLineBreakMode(NSLineBreakMode::ByWordWrapping);
    CGSize size = NSStringBoundingSize(text, { width - 2 * alertPadding, 0 }, label->textAttributes());
    label->setFrame({ { alertPadding, y }, { width - 2 * alertPadding, std::ceil(size.height) } });
    y += std::ceil(size.height);
    return label;
}

// Takes no touches, so a line drawn over the edge of a button never catches a press meant for that
// button.
std::shared_ptr<UIView> hairline(CGRect frame)
{
    auto line = std::make_shared<UIView>(frame);
    line->setBackgroundColor(lineColor);
    line->setUserInteractionEnabled(false);
    return line;
}

// A missing string and an empty one count alike, so an empty title adds neither a label nor the
// gap after it.
bool hasText(const std::optional<std::string>& text) { return text && !text->empty(); }

// The white or light grey rounded panel that alerts and sheets are made of; its frame is set
// once what it holds is laid out.
std::shared_ptr<UIView> roundedBox(double width, UIColor color)
{
    auto box = std::make_shared<UIView>(CGRect { {}, { width, 0 } });
    box->setBackgroundColor(color);
    box->layer().cornerRadius = cornerRadius;
    box->setClipsToBounds(true);
    return box;
}

}

std::shared_ptr<UIAlertAction> UIAlertAction::actionWithTitle(std::string title, UIAlertActionStyle style, Handler handler)
{
    return std::make_shared<UIAlertAction>(std::move(title), style, std::move(handler));
}

UIAlertAction::UIAlertAction(std::string title, UIAlertActionStyle style, Handler handler)
    : m_title(std::move(title))
    , m_handler(std::move(handler))
    , m_style(style)
{
}

std::shared_ptr<UIAlertController> UIAlertController::alertControllerWithTitle(std::optional<std::string> title, std::optional<std::string> message, UIAlertControllerStyle style)
{
    return std::make_shared<UIAlertController>(std::move(title), std::move(message), style);
}

UIAlertController::UIAlertController(std::optional<std::string> title, std::optional<std::string> message, UIAlertControllerStyle style)
    : m_message(std::move(message))
    , m_style(style)
{
    // Goes through setAlertTitle so that the inherited view-controller title mirrors it, with an
    // absent title passed on as the empty string.
    setAlertTitle(std::move(title));
    // Alerts keep the screen beneath them on show.
    setModalPresentationStyle(UIModalPresentationStyle::OverFullScreen);
}

void UIAlertController::setAlertTitle(std::optional<std::string> title)
{
    m_alertTitle = std::move(title);
    setTitle(m_alertTitle.value_or(""));
}

void UIAlertController::setMessage(std::optional<std::string> message) { m_message = std::move(message); }

void UIAlertController::addAction(std::shared_ptr<UIAlertAction> action)
{
    if (!action)
        return;
    // Only the first Cancel action is kept; a later one is reported on stderr and dropped.
    if (action->style() == UIAlertActionStyle::Cancel
        && std::any_of(m_actions.begin(), m_actions.end(), [](auto& a) { return a->style() == UIAlertActionStyle::Cancel; })) {
        std::fprintf(stderr, "Warning: UIAlertController can only have one action with a style of Cancel; \"%s\" is ignored\n", action->title().c_str());
        return;
    }
    m_actions.push_back(std::move(action));
}

// Other actions keep the order they were added in. The cancel action moves to the front (the left)
// when an alert has exactly two actions, which then sit side by side, and to the back in every
// other case. Without a cancel action the order is unchanged.
std::vector<std::shared_ptr<UIAlertAction>> UIAlertController::actionsInDisplayOrder() const
{
    std::vector<std::shared_ptr<UIAlertAction>> others;
    std::shared_ptr<UIAlertAction> cancel;
    for (auto& action : m_actions) {
        if (action->style() == UIAlertActionStyle::Cancel)
            cancel = action;
        else
            others.push_back(action);
    }
    if (!cancel)
        return others;
    bool sideBySide = m_style == UIAlertControllerStyle::Alert && m_actions.size() == 2;
    if (sideBySide)
        others.insert(others.begin(), cancel);
    else
        others.push_back(cancel);
    return others;
}

void UIAlertController::addTextFieldWithConfigurationHandler(std::function<void(UITextField*)> configurationHandler)
{
    if (m_style != UIAlertControllerStyle::Alert) {
        std::fprintf(stderr, "Warning: text fields can only be added to an alert controller of style Alert\n");
        return;
    }
    // The field is created at its final width; buildAlert sets its vertical position. The handler
    // gets a raw pointer while m_textFields keeps the field.
    auto field = std::make_shared<UITextField>(CGRect { {}, { alertWidth - 2 * alertPadding, fieldHeight } });
    field->setBorderStyle(UITextBorderStyle::RoundedRect);
    field->setFont(UIFont::systemFontOfSize(13));
    m_textFields.push_back(field);
    if (configurationHandler)
        configurationHandler(field.get());
}

UIPopoverPresentationController* UIAlertController::popoverPresentationController()
{
    // Only action sheets expose a popover controller; an alert gets nullptr.
    return m_style == UIAlertControllerStyle::ActionSheet ? &m_popover : nullptr;
}

void UIAlertController::loadView()
{
    // A translucent black layer the size of the main screen dims what lies beneath; OverFullScreen
    // keeps that content on screen.
    auto dimming = std::make_shared<UIView>(UIScreen::mainScreen().bounds());
    dimming->setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
    setView(dimming);
}

void UIAlertController::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    // Rebuilt on every appearance, so titles, messages, fields and actions changed since the last
    // showing are laid out anew.
    buildContent();
}

std::shared_ptr<UIView> UIAlertController::contentView()
{
    if (!m_box)
        buildContent();
    return m_box;
}

std::shared_ptr<UIButton> UIAlertController::buttonForAction(const UIAlertAction* action)
{
    if (!m_box)
        buildContent();
    for (auto& [owner, button] : m_buttons)
        if (owner == action)
            return button;
    return nullptr;
}

void UIAlertController::buildContent()
{
    // The old boxes leave the root view and the old buttons are forgotten first, so a rebuild
    // never stacks a second box and buttonForAction never finds a stale button.
    for (auto& old : { m_box, m_cancelBox })
        if (old)
            old->removeFromSuperview();
    m_buttons.clear();
    m_cancelBox.reset();
    if (m_style == UIAlertControllerStyle::Alert)
        buildAlert();
    else
        buildActionSheet();
}

std::shared_ptr<UIButton> UIAlertController::makeButton(const std::shared_ptr<UIAlertAction>& action, CGRect frame, double fontSize)
{
    auto button = std::make_shared<UIButton>(frame, UIButtonType::System);
    button->setTitle(action->title());
    // Destructive actions get red titles and all others system blue; each fades to 30% alpha while
    // highlighted, and only Cancel is bold.
    UIColor color = action->style() == UIAlertActionStyle::Destructive ? UIColor::colorWithRGBA(1, 0.23, 0.19, 1) : UIColor::systemBlueColor();
    button->setTitleColor(color);
    button->setTitleColor(color.colorWithAlphaComponent(0.3), UIControlState::Highlighted);
    bool bold = action->style() == UIAlertActionStyle::Cancel;
    button->titleLabel()->setFont(bold ? UIFont::boldSystemFontOfSize(fontSize) : UIFont::systemFontOfSize(fontSize));
    button->setEnabled(action->isEnabled());
    std::weak_ptr<UIAlertController> weak = std::static_pointer_cast<UIAlertController>(sharedFromThis());
    std::weak_ptr<UIAlertAction> weakAction = action;
    // The button lives inside this controller's view, so it captures the controller and the action
    // weakly to keep them from holding each other alive.
    button->addAction([weak, weakAction](UIControl&) {
        auto alert = weak.lock();
        auto pressed = weakAction.lock();
        if (alert && pressed)
            alert->performAction(pressed);
    },
        UIControlEvents::TouchUpInside);
    // Recorded against the action's raw pointer so that buttonForAction can look the button up.
    m_buttons.emplace_back(action.get(), button);
    return button;
}

// Stacks content down from y = 19: a 17-point bold title, 3 points, a 13-point message, 12 points
// before any text fields (26 tall, 4 apart), then 17 points before the buttons. With a title
// measuring 21 and two actions, y = 19 + 21 + 17 = 57, the buttons end at 101, and the box is 101
// tall.
void UIAlertController::buildAlert()
{
    auto root = view();
    CGRect screen = root->bounds();
    auto ordered = actionsInDisplayOrder();
    auto box = roundedBox(alertWidth, boxColor);
    double y = alertTop;
    if (hasText(m_alertTitle))
        box->addSubview(makeLabel(*m_alertTitle, UIFont::boldSystemFontOfSize(17), UIColor::blackColor(), alertWidth, y));
    if (hasText(m_message)) {
        y += hasText(m_alertTitle) ? 3 : 0;
        box->addSubview(makeLabel(*m_message, UIFont::systemFontOfSize(13), UIColor::blackColor(), alertWidth, y));
    }
    if (!m_textFields.empty())
        y += 12;
    for (auto& field : m_textFields) {
        field->setFrame({ { alertPadding, y }, { alertWidth - 2 * alertPadding, fieldHeight } });
        box->addSubview(field);
        y += fieldHeight + 4;
    }
    y += 17;
    // ordered holds every action, so this matches the two-action rule in actionsInDisplayOrder
    // that put the cancel action on the left.
    bool sideBySide = ordered.size() == 2;
    if (!ordered.empty())
        box->addSubview(hairline({ { 0, y - 0.5 }, { alertWidth, 0.5 } }));
    if (sideBySide) {
        double half = alertWidth / 2;
        box->addSubview(makeButton(ordered[0], { { 0, y }, { half, alertButtonHeight } }, 17));
        box->addSubview(makeButton(ordered[1], { { half, y }, { half, alertButtonHeight } }, 17));
        // A 0.5-point vertical line centred on the split between the two halves.
        box->addSubview(hairline({ { half - 0.25, y }, { 0.5, alertButtonHeight } }));
        y += alertButtonHeight;
    } else {
        for (size_t i = 0; i < ordered.size(); ++i) {
            if (i > 0)
                box->addSubview(hairline({ { 0, y - 0.5 }, { alertWidth, 0.5 } }));
            box->addSubview(makeButton(ordered[i], { { 0, y }, { alertWidth, alertButtonHeight } }, 17));
            y += alertButtonHeight;
        }
    }
    // y has become the box's height here, so the box is centred on the screen both ways.
    box->setFrame({ { (screen.size.width - alertWidth) / 2, (screen.size.height - y) / 2 }, { alertWidth, y } });
    root->addSubview(box);
    m_box = box;
}

void UIAlertController::buildActionSheet()
{
    auto root = view();
    CGRect screen = root->bounds();
    // The sheet spans the screen width less 8 points on each side; title and message get 14 points
    // of space above and below them.
    double width = screen.size.width - 2 * sheetMargin;
    std::shared_ptr<UIAlertAction> cancel;
    std::vector<std::shared_ptr<UIAlertAction>> others;
    for (auto& action : actionsInDisplayOrder()) {
        if (action->style() == UIAlertActionStyle::Cancel)
            cancel = action;
        else
            others.push_back(action);
    }

    auto box = roundedBox(width, boxColor);
    double y = 0;
    if (hasText(m_alertTitle) || hasText(m_message)) {
        y = 14;
        if (hasText(m_alertTitle))
            box->addSubview(makeLabel(*m_alertTitle, UIFont::boldSystemFontOfSize(13), sheetTextColor, width, y));
        if (hasText(m_message)) {
            y += hasText(m_alertTitle) ? 4 : 0;
            box->addSubview(makeLabel(*m_message, UIFont::systemFontOfSize(13), sheetTextColor, width, y));
        }
        y += 14;
    }
    for (auto& action : others) {
        // A line goes only between a button and what lies above it, so the top button of a sheet
        // without a header has none.
        if (y > 0)
            box->addSubview(hairline({ { 0, y - 0.5 }, { width, 0.5 } }));
        box->addSubview(makeButton(action, { { 0, y }, { width, sheetButtonHeight } }, 20));
        y += sheetButtonHeight;
    }
    double bottomInset = UIApplication::sharedApplication().keyWindow()->safeAreaInsets().bottom;
    // The sheet rests 8 points above the key window's bottom safe-area inset.
    double bottom = screen.size.height - sheetMargin - bottomInset;
    if (cancel) {
        auto cancelBox = roundedBox(width, UIColor::whiteColor());
        cancelBox->setFrame({ { sheetMargin, bottom - sheetButtonHeight }, { width, sheetButtonHeight } });
        cancelBox->addSubview(makeButton(cancel, { { 0, 0 }, { width, sheetButtonHeight } }, 20));
        root->addSubview(cancelBox);
        m_cancelBox = cancelBox;
        // With a screen 844 tall and an inset of 34, bottom is 802, the cancel box spans 745 to
        // 802, and the main box ends at 737.
        bottom -= sheetButtonHeight + sheetMargin;
    }
    box->setFrame({ { sheetMargin, bottom - y }, { width, y } });
    // A sheet with only a cancel action and no title or message leaves y at 0, so the empty box is
    // hidden.
    box->setHidden(y <= 0);
    root->addSubview(box);
    m_box = box;
}

void UIAlertController::performAction(const std::shared_ptr<UIAlertAction>& action)
{
    // m_performing turns away a second action that arrives while the dismissal below is running.
    if (!action || !action->isEnabled() || m_performing)
        return;
    m_performing = true;
    // Holds this controller alive through the dismissal and the handler.
    auto keep = sharedFromThis();
    // A first responder inside the alert, such as one of its text fields, resigns before the
    // dismissal.
    if (auto responder = UIResponderChain::firstResponder(); responder && isViewLoaded() && responder->isDescendantOfView(view().get()))
        UIResponderChain::resignCurrent();
    if (presentingViewController())
        dismissViewControllerAnimated(true);
    m_performing = false;
    // The handler runs after the dismissal has begun and after the guard is lowered.
    if (action->handler())
        action->handler()(action.get());
}

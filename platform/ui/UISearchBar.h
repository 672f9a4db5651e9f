#pragma once

#include "platform/ui/UIButton.h"
#include "platform/ui/UIDelegateReference.h"
#include "platform/ui/UIView.h"

#include <memory>
#include <optional>
#include <string>

class UISearchBar;

enum class UISearchBarStyle {
    Default,
    Prominent,
    Minimal
};

// What a search bar tells its owner, named by the selector rule (searchBar:textDidChange: is
// textDidChange(searchBar, text)). Every method has UIKit's default.
class UISearchBarDelegate {
public:
    virtual ~UISearchBarDelegate() = default;
    virtual bool searchBarShouldBeginEditing(UISearchBar*) { return true; }
    virtual void searchBarTextDidBeginEditing(UISearchBar*) { }
    virtual bool searchBarShouldEndEditing(UISearchBar*) { return true; }
    virtual void searchBarTextDidEndEditing(UISearchBar*) { }
    virtual void textDidChange(UISearchBar*, const std::string&) { }
    virtual void searchBarSearchButtonClicked(UISearchBar*) { }
    virtual void searchBarCancelButtonClicked(UISearchBar*) { }
};

// A search field with an optional Cancel button on its right. A tap on the field begins
// editing (when the delegate allows); typing replaces the text and reports textDidChange; the
// keyboard's Search key reports searchBarSearchButtonClicked. Setting text from code reports
// nothing.
class UISearchBar : public UIView {
public:
    UISearchBar();
    explicit UISearchBar(CGRect frame);

    const std::string& text() const { return m_text; }
    void setText(std::string);
    const std::string& placeholder() const { return m_placeholder; }
    void setPlaceholder(std::string);
    UISearchBarStyle searchBarStyle() const { return m_style; }
    void setSearchBarStyle(UISearchBarStyle);
    std::optional<UIColor> tintColor() const { return m_tintColor; }
    void setTintColor(std::optional<UIColor> color) { m_tintColor = color; }
    std::optional<UIColor> barTintColor() const { return m_barTintColor; }
    void setBarTintColor(std::optional<UIColor>);

    bool showsCancelButton() const { return m_showsCancelButton; }
    void setShowsCancelButton(bool shows, bool animated = false);
    // The Cancel button, while it shows.
    std::shared_ptr<UIButton> cancelButton() const;

    // Held weakly when the delegate is an object owned by a shared_ptr, otherwise unretained.
    void setDelegate(UISearchBarDelegate*);
    UISearchBarDelegate* delegate() const;

    bool isFirstResponder() const;
    // Asks searchBarShouldBeginEditing; false when the delegate refuses.
    bool becomeFirstResponder();
    // Asks searchBarShouldEndEditing; false when the delegate refuses.
    bool resignFirstResponder();

    // The user's actions.
    void typeText(const std::string& text);
    void pressSearchButton();

    // The frame of the search field within the bar.
    CGRect fieldFrame() const;

    std::optional<std::string> displayedText() const override;
    void drawRect(CGContextRef, CGRect) override;
    std::shared_ptr<UIView> hitTest(CGPoint, const UIEvent*) override;
    void touchesBegan(const UITouchSet&, const UIEvent*) override { }
    void touchesMoved(const UITouchSet&, const UIEvent*) override { }
    void touchesEnded(const UITouchSet&, const UIEvent*) override;
    void touchesCancelled(const UITouchSet&, const UIEvent*) override { }

protected:
    void layoutSubviews() override;

private:
    std::string m_text;
    std::string m_placeholder;
    std::optional<UIColor> m_tintColor;
    std::optional<UIColor> m_barTintColor;
    std::shared_ptr<UIButton> m_cancelButton;
    UIDelegateReference<UISearchBarDelegate> m_delegate;
    UISearchBarStyle m_style { UISearchBarStyle::Default };
    bool m_showsCancelButton { false };
};

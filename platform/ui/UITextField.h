#pragma once

#include "platform/ui/NSStringDrawing.h"
#include "platform/ui/UIControl.h"

#include <functional>
#include <memory>
#include <string>

enum class UIKeyboardType {
    Default,
    ASCIICapable,
    NumbersAndPunctuation,
    URL,
    NumberPad,
    PhonePad,
    NamePhonePad,
    EmailAddress,
    DecimalPad
};
enum class UITextBorderStyle {
    None,
    Line,
    Bezel,
    RoundedRect
};

// One line of editable text. Setting text from code sends nothing; the user's typing does:
// a tap (or the first key) begins editing (EditingDidBegin), each change sends EditingChanged.
// The keyboard kind is recorded, not enforced: pasted text may hold anything.
class UITextField : public UIControl {
public:
    UITextField();
    explicit UITextField(CGRect frame);

    const std::string& text() const { return m_text; }
    void setText(std::string);
    const std::string& placeholder() const { return m_placeholder; }
    void setPlaceholder(std::string);
    UIFont font() const { return m_attributes.font; }
    void setFont(UIFont);
    UIColor textColor() const { return m_attributes.color; }
    void setTextColor(UIColor);
    NSTextAlignment textAlignment() const { return m_attributes.alignment; }
    void setTextAlignment(NSTextAlignment);
    UIKeyboardType keyboardType() const { return m_keyboardType; }
    void setKeyboardType(UIKeyboardType type) { m_keyboardType = type; }
    bool isSecureTextEntry() const { return m_secureTextEntry; }
    void setSecureTextEntry(bool);
    UITextBorderStyle borderStyle() const { return m_borderStyle; }
    void setBorderStyle(UITextBorderStyle);

    // The one view that takes typed text at a time (the keyboard's owner).
    bool isFirstResponder() const;
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isEditing() const { return isFirstResponder(); }

    // The user replaces the whole content with text, as selecting all and typing does.
    void typeText(const std::string& text);

    // What the field shows: bullets for secure entry, else the text, else the placeholder.
    std::optional<std::string> displayedText() const override;
    void drawRect(CGContextRef, CGRect) override;
    void touchesEnded(const UITouchSet&, const UIEvent*) override;

private:
    std::string m_text;
    std::string m_placeholder;
    NSTextAttributes m_attributes;
    UIKeyboardType m_keyboardType { UIKeyboardType::Default };
    UITextBorderStyle m_borderStyle { UITextBorderStyle::None };
    bool m_secureTextEntry { false };
};

// Who holds the keyboard: the text field or search bar being edited. Becoming first responder
// makes the previous one resign.
namespace UIResponderChain {
std::shared_ptr<UIView> firstResponder();
// resign is how the view ends its editing when another one takes the keyboard.
void setFirstResponder(const std::shared_ptr<UIView>&, std::function<void()> resign);
void clear();
// Whether the view shows the caret: it holds the keyboard and no presented screen covers it.
bool showsCaret(const UIView&);
// A screen was presented or dismissed: the keyboard's owner draws its caret again.
void coverChanged();
// Ends editing of whoever holds the keyboard (endEditing: on the window).
void resignCurrent();
}

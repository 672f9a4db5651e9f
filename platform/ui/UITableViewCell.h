#pragma once

#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIView.h"

#include <memory>
#include <string>

enum class UITableViewCellStyle {
    Default,
    Value1,
    Value2,
    Subtitle
};
enum class UITableViewCellSelectionStyle {
    None,
    Blue,
    Gray,
    Default
};
enum class UITableViewCellAccessoryType {
    None,
    DisclosureIndicator,
    DetailDisclosureButton,
    Checkmark
};

// A row of a table. Its labels and image sit on the content view; the accessory (a view, or a
// drawn indicator) sits at the right edge, outside the content view.
class UITableViewCell : public UIView {
public:
    static constexpr double defaultHeight = 44;

    UITableViewCell()
        : UITableViewCell(UITableViewCellStyle::Default, {})
    {
    }
    // initWithStyle:reuseIdentifier:
    UITableViewCell(UITableViewCellStyle, std::string reuseIdentifier);

    UITableViewCellStyle style() const { return m_style; }
    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }

    std::shared_ptr<UIView> contentView() const { return m_contentView; }
    std::shared_ptr<UILabel> textLabel() const { return m_textLabel; }
    // Shown by the value-1, value-2 and subtitle styles; the default style has none to show.
    std::shared_ptr<UILabel> detailTextLabel() const { return m_detailTextLabel; }
    std::shared_ptr<UIImageView> imageView() const { return m_imageView; }

    std::shared_ptr<UIView> accessoryView() const { return m_accessoryView; }
    void setAccessoryView(std::shared_ptr<UIView>);
    UITableViewCellAccessoryType accessoryType() const { return m_accessoryType; }
    void setAccessoryType(UITableViewCellAccessoryType);

    UITableViewCellSelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(UITableViewCellSelectionStyle style) { m_selectionStyle = style; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected, bool animated = false);

    // Called before the table hands the cell out again from its reuse pool.
    virtual void prepareForReuse();

    // Where the table puts the cell within a section, for the separator lines.
    void setSectionPosition(bool first, bool last);

    void drawRect(CGContextRef, CGRect) override;

protected:
    void layoutSubviews() override;

private:
    UITableViewCellStyle m_style;
    std::string m_reuseIdentifier;
    std::shared_ptr<UIView> m_contentView;
    std::shared_ptr<UILabel> m_textLabel;
    std::shared_ptr<UILabel> m_detailTextLabel;
    std::shared_ptr<UIImageView> m_imageView;
    std::shared_ptr<UIView> m_accessoryView;
    UITableViewCellAccessoryType m_accessoryType { UITableViewCellAccessoryType::None };
    UITableViewCellSelectionStyle m_selectionStyle { UITableViewCellSelectionStyle::Default };
    bool m_selected { false };
    bool m_firstInSection { false };
    bool m_lastInSection { false };
};

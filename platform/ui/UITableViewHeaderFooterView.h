#pragma once

#include "platform/ui/UILabel.h"
#include "platform/ui/UIView.h"

#include <memory>

// The view above a section: its title in small grey letters.
class UITableViewHeaderFooterView : public UIView {
public:
    UITableViewHeaderFooterView();
    std::shared_ptr<UILabel> textLabel() const { return m_textLabel; }

protected:
    void layoutSubviews() override;

private:
    std::shared_ptr<UILabel> m_textLabel;
};

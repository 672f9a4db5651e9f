#pragma once

#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIViewController.h"

#include <memory>

// What the contact and promotion pages share: a picture centred near the top and a grey
// wrapping text below it.
class InformationPage : public UIViewController {
public:
    void viewDidLoad() override;

    std::shared_ptr<UIImageView> imageView();
    std::shared_ptr<UILabel> descLabel();

private:
    std::shared_ptr<UIImageView> m_imageView;
    std::shared_ptr<UILabel> m_descLabel;
};

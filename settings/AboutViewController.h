#pragma once

#include "InformationPage.h"

// The contact page: the logo and how to reach the maker with a problem.
class AboutViewController : public InformationPage {
public:
    // The support message, a key of the language table.
    static constexpr const char* supportText = "如有问题，请发送邮件至 support@quillmoor.example，并附上截图或录屏及详细描述。";

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void keepNavigationBarShown(bool animated);
};

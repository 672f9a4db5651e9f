/*
 * Lays out the page: an image view and a grey label, each made on first use. Subclasses fill them
 * in after calling this viewDidLoad.
 */
#include "InformationPage.h"

void InformationPage::viewDidLoad()
{
    UIViewController::viewDidLoad();
    auto page = view();
    page->setBackgroundColor(UIColor::whiteColor());
    double width = page->bounds().size.width;
    // This is a 120-point square centred across the width. On a 375-point view its left edge is
    // 127.5, and it spans y 100 to 220, where the label begins.
    imageView()->setFrame(CGRectMake(width / 2 - 60, 100, 120, 120));
    page->addSubview(imageView());
    descLabel()->setFrame(CGRectMake(20, 220, width - 40, 200));
    page->addSubview(descLabel());
}

std::shared_ptr<UIImageView> InformationPage::imageView()
{
    if (!m_imageView)
        m_imageView = std::make_shared<UIImageView>();
    return m_imageView;
}

std::shared_ptr<UILabel> InformationPage::descLabel()
{
    if (!m_descLabel) {
        m_descLabel = std::make_shared<UILabel>();
        m_descLabel->setTextColor(UIColor::grayColor());
        m_descLabel->setFont(UIFont::systemFontOfSize(14));
        m_descLabel->setTextAlignment(NSTextAlignment::Center);
        m_descLabel->setLineBreakMode(NSLineBreakMode::ByWordWrapping);
        // Zero lines lets the label wrap onto as many lines as its text needs.
        m_descLabel->setNumberOfLines(0);
    }
    return m_descLabel;
}

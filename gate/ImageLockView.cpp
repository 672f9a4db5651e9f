#include "gate/ImageLockView.h"

ImageLockView::ImageLockView(CGRect frame)
    : UIView(frame)
{
    setBackgroundColor(UIColor::whiteColor());
}

#include "shared/CirclLockViewController.h"

void CirclLockViewController::viewDidLoad()
{
    view()->setBackgroundColor(UIColor::whiteColor());
}

#include "gate/FaceIDLockViewController.h"

void FaceIDLockViewController::viewDidLoad()
{
    view()->setBackgroundColor(UIColor::whiteColor());
}

#include "platform/preferences/PSViewController.h"

namespace {

// The framework's classes exist before any bundle is loaded.
[[maybe_unused]] const Class registered = [] {
    Class viewController = objc_registerClass<UIViewController>("UIViewController");
    return objc_registerClass<PSViewController>("PSViewController", viewController);
}();

}

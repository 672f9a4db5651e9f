#include "platform/foundation/FoundationVersion.h"

// The Foundation of iOS 14.
double NSFoundationVersionNumber = 1751.108;

#pragma once

#include <string_view>

// The Darwin notify center: name-only notifications that cross processes. Each observing
// process has a FIFO per name in the device's notify folder; a post writes one byte into every
// FIFO of that name, and the observer's main run loop calls its callbacks. No broker process.

struct __CFNotificationCenter;
using CFNotificationCenterRef = __CFNotificationCenter*;
using CFStringRef = const char*;
using CFDictionaryRef = const void*;
using CFNotificationCallback = void (*)(CFNotificationCenterRef center, void* observer, CFStringRef name, const void* object,
    CFDictionaryRef userInfo);

enum CFNotificationSuspensionBehavior {
    CFNotificationSuspensionBehaviorDrop = 1,
    CFNotificationSuspensionBehaviorCoalesce = 2,
    CFNotificationSuspensionBehaviorHold = 3,
    CFNotificationSuspensionBehaviorDeliverImmediately = 4,
};

CFNotificationCenterRef CFNotificationCenterGetDarwinNotifyCenter();
void CFNotificationCenterAddObserver(CFNotificationCenterRef, const void* observer, CFNotificationCallback, CFStringRef name,
    const void* object, CFNotificationSuspensionBehavior);
void CFNotificationCenterPostNotification(CFNotificationCenterRef, CFStringRef name, const void* object, CFDictionaryRef userInfo,
    bool deliverImmediately);

namespace NotifyCenter {
// The device folder that holds the observers' FIFOs. A post writes only into FIFOs of this
// folder, reached without following a link, so never outside the device root.
inline constexpr const char* folder = "/var/run/notifyd";

// An observer whose channel cannot be made (the folder is missing and cannot be made, or is no
// folder) is kept, the failure logged once, and its channel tried again by this call. True when
// a channel was made now. The main run loop does the same before it serves anything, and also
// makes again a channel that is gone from the folder (emptied, or the FIFO replaced); each
// time it calls the channel's observers once, since the posts meanwhile were missed.
bool openPendingChannels();

// Test hook: calls this process's observers of the name at once, as the delivery of a post
// would, without the FIFOs (fuzz targets post thousands of times a second).
void deliverInProcess(CFStringRef name);
}

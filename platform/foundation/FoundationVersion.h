#pragma once

// NSFoundationVersionNumber: the version of the Foundation the process runs with, for code
// that must tell system releases apart. The stand-in reports a current system; a test may
// lower it to play an older one.
extern double NSFoundationVersionNumber;

// Versions that callers compare against, as the platform names them.
inline constexpr double NSFoundationVersionNumber_iOS_7_1 = 1047.25;
inline constexpr double NSFoundationVersionNumber_iOS_8_0 = 1140.11;

// File: identity.h
//
// The application's identity, fixed at build time, in one place for the host, the bridge and
// the command surface.
#pragma once

#include "dispatch/build_version.h"

namespace quillo::identity {

inline constexpr const char* kProductName = "Quillo";
inline constexpr const char* kVersion = QUILLO_BUILD_VERSION;
inline constexpr const char* kBundleId = "com.quillo.app";
inline constexpr const char* kWindowTitle = "Quillo · 织痕";
inline constexpr const char* kTabbingId = "com.quillo.app.compare";
inline constexpr const char* kKeychainService = "com.quillo.app.model-presets";

inline constexpr const char* kMainWindowLabel = "main";
inline constexpr const char* kCompareWindowPrefix = "compare-";
inline constexpr const char* kOpenSettingsEvent = "quillo://open-settings";

inline constexpr int kWindowWidth = 1320;
inline constexpr int kWindowHeight = 840;
inline constexpr int kWindowMinWidth = 860;
inline constexpr int kWindowMinHeight = 580;

// The product's download page, a build setting (cache variable QUILLO_DOWNLOAD_PAGE, compiled
// into identity.cpp alone).
const char* downloadPage();

}  // namespace quillo::identity

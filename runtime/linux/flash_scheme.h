#pragma once
// The URI scheme pages reach the bundled player through.
#include <string_view>

typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;

namespace rt {

class FlashBundle;

inline constexpr const char* kFlashScheme = "qz-ruffle";
// Where a page finds the bundle; a file is this followed by its name.
inline constexpr std::string_view kFlashBundleAddress = "qz-ruffle://ruffle/";

// Answers `request` with the bundle file it names, or with "not found".
void ServeFlashBundleFile(const FlashBundle& bundle, WebKitURISchemeRequest* request);

}  // namespace rt

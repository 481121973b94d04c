#pragma once
// What the runtime's own error box tells the player: what failed, in plain
// Chinese, and what to try next. A code for support stays at the end where
// there is one; names of the program's inner parts never appear.
#include <optional>
#include <string>
#include <string_view>

namespace rt {

// Microsoft's page for the web view runtime's installer.
inline constexpr std::string_view kRuntimeDownloadAddress = "https://go.microsoft.com/fwlink/p/?LinkId=2124703";

// A question: "Yes" opens the runtime's download page.
std::string MissingRuntimeMessage();
// Windows names no local application data folder for the user.
std::string DataFolderMissingMessage();
std::string MissingLoaderMessage(std::string_view loader_path_utf8);
std::string EngineFailureMessage(long result);
std::string EngineSilentMessage();
std::string ControlFailureMessage();
std::string WindowFailureMessage();
std::string SystemServicesMessage(long result);
std::string OutOfMemoryMessage();
std::string LibraryLoadMessage(std::string_view library, std::string_view system_reason);
std::string MissingFunctionMessage(std::string_view library, std::string_view function);

// The address the error box offers to open for `message`, if its message is
// one the player can act on that way: a Yes/No box then.
std::optional<std::string> OfferedAddressFor(const std::string& message);

}  // namespace rt

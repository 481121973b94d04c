#include "runtime/windows/web_view_flash.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "core/byte_array.h"
#include "runtime/runtime.h"
#include "runtime/windows/wide_text.h"

extern const unsigned char FlashPageScriptSource[];

namespace rt {
namespace {

// A name of its own under a domain reserved for examples, so no real site is
// ever shadowed; not under ".local", which the engine resolves slowly.
constexpr std::wstring_view kPlayerHost = L"ruffle.qingzhuan.example";
constexpr std::string_view kPlayerBase = "https://ruffle.qingzhuan.example/";
constexpr std::string_view kPlayerScript = "ruffle.js";

// The player's settings a page may override with its own; the same as on Linux.
constexpr std::string_view kPlayerDefaults =
    R"({"autoplay": "on", "unmuteOverlay": "hidden", "splashScreen": false, "polyfills": true})";
constexpr std::string_view kBlockedEvent = "qz-flash-blocked";
constexpr std::string_view kSeenAnimation = "qz-flash-seen";

std::wstring PlayerFolder() { return WidePath(ExecutableDirectory() + "\\ruffle"); }

bool IsFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The scripts the player loads on demand, by name, sorted.
std::vector<std::string> ChunkNames(const std::wstring& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((folder + L"\\*.js").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = Utf8FromWide(found.cFileName);
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && name != kPlayerScript && name.ends_with(".js"))
      names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

std::string PageScriptText() {
  const auto payload = ByteArrayPayload(FlashPageScriptSource);
  return std::string(payload.begin(), payload.end());
}

// The engine has no user style sheets: the page script's sheet, which starts
// an invisible animation on every <embed> and <object>, is adopted by each
// document instead. Constructed sheets are outside any page's policy.
std::string SeenStyleScript() {
  const std::string name(kSeenAnimation);
  const std::string sheet = "embed, object { animation: " + name + " 1ms !important; }\n@keyframes " + name +
                            " { from { --" + name + ": 0; } to { --" + name + ": 1; } }\n";
  return "(function (css) { try { const sheet = new CSSStyleSheet(); sheet.replaceSync(css); "
         "document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet]; } catch (error) {} })(" +
         JsStringLiteral(sheet) + ");\n";
}

}  // namespace

std::string JsStringLiteral(std::string_view text) {
  std::string literal = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      literal += '\\';
      literal += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      literal += escaped;
    } else {
      literal += c;
    }
  }
  return literal + "\"";
}

std::string FlashScriptSettings(const std::string& base, const std::vector<std::string>& chunks) {
  std::string listed;
  for (const std::string& name : chunks) {
    if (!listed.empty()) listed += ", ";
    listed += JsStringLiteral(name);
  }
  return "{\"base\": " + JsStringLiteral(base) + ", \"player\": " + JsStringLiteral(kPlayerScript) + ", \"chunks\": [" +
         listed + "], \"defaults\": " + std::string(kPlayerDefaults) +
         ", \"seenAnimation\": " + JsStringLiteral(kSeenAnimation) +
         ", \"blockedEvent\": " + JsStringLiteral(kBlockedEvent) + "}";
}

std::optional<FlashPlayerPages> InstalledFlashPlayerPages() {
#ifdef QZ_WITH_FLASH_PLAYER
  const std::wstring folder = PlayerFolder();
  if (!IsFile(folder + L"\\" + WideFromUtf8(kPlayerScript))) return std::nullopt;
  const std::string settings = FlashScriptSettings(std::string(kPlayerBase), ChunkNames(folder));
  const std::string page_script = PageScriptText() + "(" + settings + ");\n";
  return FlashPlayerPages{std::wstring(kPlayerHost), folder,
                          {WideFromUtf8(page_script), WideFromUtf8(SeenStyleScript())}};
#else
  // Built without the player: a folder of that name beside the program is
  // not taken for one.
  return std::nullopt;
#endif
}

}  // namespace rt

#include "runtime/windows/web_view_flash.h"

#include <windows.h>

#include <algorithm>
#include <string_view>

#include "core/byte_array.h"
#include "core/json_string.h"
#include "runtime/flash_script_text.h"
#include "runtime/runtime.h"
#include "runtime/windows/player_file.h"
#include "runtime/windows/wide_text.h"

extern const unsigned char FlashPageScriptSource[];

namespace rt {
namespace {

// A name of its own under a domain reserved for examples, so no real site is
// ever shadowed; not under ".local", which the engine resolves slowly.
constexpr std::wstring_view kPlayerHost = L"ruffle.qingzhuan.example";
constexpr std::string_view kPlayerBase = "https://ruffle.qingzhuan.example/";

// In its plain form: each file function takes the long form of its whole
// path, which a file's name may carry past the classic limit.
std::wstring PlayerFolder() { return WideNativePath(ExecutableDirectory() + "\\ruffle"); }

bool IsFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The scripts the player loads on demand, by name, sorted.
std::vector<std::string> ChunkNames(const std::wstring& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(PlayerFilePath(folder, L"*.js").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = Utf8FromWide(found.cFileName);
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && name != kFlashPlayerScript && name.ends_with(".js"))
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
  return "(function (css) { try { const sheet = new CSSStyleSheet(); sheet.replaceSync(css); "
         "document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet]; } catch (error) {} })(" +
         JsonStringLiteral(FlashSeenStyleSheet()) + ");\n";
}

}  // namespace

std::optional<FlashPlayerPages> InstalledFlashPlayerPages() {
#ifdef QZ_WITH_FLASH_PLAYER
  const std::wstring folder = PlayerFolder();
  if (!IsFile(PlayerFilePath(folder, WideFromUtf8(kFlashPlayerScript)))) return std::nullopt;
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

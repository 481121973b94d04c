/*
 * Writes icon sizes from three sources: the window's answers to WM_GETICON, the icons registered
 * with its class, and the first icon group in its process's executable. For the last, the window
 * leads to a process id, then to an image path, then to a module mapped as data. A failure on the
 * way ends as a JSON null. The key is already written by then, so each writing helper must put out
 * exactly one value on every path.
 */
#include "icon_facts.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace reader {
namespace {

// Applies to each WM_GETICON request, so a silent window can cost about twice this for its two
// icons.
constexpr UINT kAnswerWithinMs = 2000;

// GetIconInfo leaves both bitmaps to its caller. unique_ptr skips the deleter for null, which is
// the colour bitmap of a monochrome icon.
struct BitmapDeleter {
  void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
};
using OwnedBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, BitmapDeleter>;

struct LibraryDeleter {
  void operator()(HMODULE module) const { FreeLibrary(module); }
};
using OwnedLibrary = std::unique_ptr<std::remove_pointer_t<HMODULE>, LibraryDeleter>;

// An icon's size from its bitmaps; a monochrome icon's mask is twice its height.
void WriteSize(JsonWriter& out, HICON icon) {
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return out.Null();
  const OwnedBitmap mask(info.hbmMask), colour(info.hbmColor);
  BITMAP bitmap{};
  if (!GetObjectW(colour ? colour.get() : mask.get(), sizeof bitmap, &bitmap)) return out.Null();
  out.BeginArray();
  out.Number(bitmap.bmWidth);
  // With no colour bitmap, a 32 by 64 mask is written as [32, 32].
  out.Number(colour ? bitmap.bmHeight : bitmap.bmHeight / 2);
  out.EndArray();
}

void WriteIconSize(JsonWriter& out, HICON icon) {
  if (icon == nullptr) return out.Null();
  out.BeginObject();
  out.Key("size");
  WriteSize(out, icon);
  out.EndObject();
}

HICON AskedIcon(HWND window, WPARAM which) {
  DWORD_PTR icon = 0;
  // A timeout and a failed send both count as no icon. The handle returned still belongs to the
  // other program, so it is not destroyed here.
  if (!SendMessageTimeoutW(window, WM_GETICON, which, 0, SMTO_ABORTIFHUNG, kAnswerWithinMs, &icon)) return nullptr;
  return reinterpret_cast<HICON>(icon);
}

std::wstring ImageOf(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (process == nullptr) return {};
  std::wstring path(MAX_PATH * 4, L'\0');
  // Goes in as the buffer's capacity and comes back as the path's length without the terminator,
  // which the resize below relies on.
  DWORD length = static_cast<DWORD>(path.size());
  const BOOL found = QueryFullProcessImageNameW(process, 0, path.data(), &length);
  CloseHandle(process);
  path.resize(found ? length : 0);
  return path;
}

BOOL CALLBACK TakeFirstGroup(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) {
  auto& first = *reinterpret_cast<std::wstring*>(found);
  // A resource may be named by an integer packed into the pointer. The "#1" form is one
  // FindResourceW accepts, so a single string carries either sort.
  first = IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<std::uintptr_t>(name)) : name;
  // Stops after the first group. The enumeration then reports FALSE itself, so the caller tests
  // the string and not the return value.
  return FALSE;
}

#pragma pack(push, 2)
struct GroupHeader {
  WORD reserved, type, count;
};
// Packed to 14 bytes as in the resource; default alignment would pad it to 16 and misplace each
// entry after the first.
struct GroupEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bit_count;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

// The first icon group, as the shell shows the file: each image's size (0
// in the table stands for 256).
void WriteExecutableGroup(JsonWriter& out, const std::wstring& image) {
  const OwnedLibrary module(image.empty() ? nullptr
                                          : LoadLibraryExW(image.c_str(), nullptr,
                                                           LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
  std::wstring first;
  if (module) EnumResourceNamesW(module.get(), MAKEINTRESOURCEW(14), TakeFirstGroup, reinterpret_cast<LONG_PTR>(&first));
  HRSRC found = first.empty() ? nullptr : FindResourceW(module.get(), first.c_str(), MAKEINTRESOURCEW(14));
  HGLOBAL loaded = found == nullptr ? nullptr : LoadResource(module.get(), found);
  // These bytes lie inside the mapped module and are valid only while it stays loaded.
  const auto* bytes = loaded == nullptr ? nullptr : static_cast<const std::uint8_t*>(LockResource(loaded));
  const DWORD size = found == nullptr ? 0 : SizeofResource(module.get(), found);
  if (bytes == nullptr || size < sizeof(GroupHeader)) return out.Null();
  const auto* header = reinterpret_cast<const GroupHeader*>(bytes);
  out.BeginArray();
  // An entry counts only if it fits whole: 34 bytes hold the 6-byte header and two entries, even
  // if the header claims five.
  for (WORD i = 0; i < header->count && sizeof(GroupHeader) + (i + 1u) * sizeof(GroupEntry) <= size; ++i) {
    const auto* entry = reinterpret_cast<const GroupEntry*>(bytes + sizeof(GroupHeader) + i * sizeof(GroupEntry));
    out.BeginArray();
    out.Number(entry->width == 0 ? 256 : entry->width);
    out.Number(entry->height == 0 ? 256 : entry->height);
    out.EndArray();
  }
  out.EndArray();
}

}  // namespace

void WriteIcons(JsonWriter& out, HWND window) {
  out.Key("icons");
  out.BeginObject();
  out.Key("small");
  WriteIconSize(out, AskedIcon(window, ICON_SMALL));
  out.Key("big");
  WriteIconSize(out, AskedIcon(window, ICON_BIG));
  out.Key("class_small");
  WriteIconSize(out, reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICONSM)));
  out.Key("class_big");
  WriteIconSize(out, reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICON)));
  out.Key("exe_group");
  WriteExecutableGroup(out, ImageOf(window));
  out.EndObject();
}

}  // namespace reader

#include "runtime/windows/calls_by_name.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cwctype>
#include <memory>
#include <vector>

#include "runtime/lifecycle.h"
#include "runtime/runtime.h"
#include "runtime/windows/error_texts.h"
#include "runtime/windows/executable.h"
#include "runtime/windows/wide_text.h"

namespace rt {
namespace {

// Every system library the program calls into by name.
constexpr std::array<std::string_view, 7> kSystemLibraries = {
    "wininet.dll", "user32.dll", "shell32.dll", "kernel32.dll", "ole32.dll", "oleacc.dll", "comctl32.dll"};

struct LibraryFreer {
  void operator()(HMODULE module) const { FreeLibrary(module); }
};
using LibraryHandle = std::unique_ptr<std::remove_pointer_t<HMODULE>, LibraryFreer>;

struct LoadedLibrary {
  std::string name;
  LibraryHandle handle;
};

std::vector<LoadedLibrary>& Loaded() {
  static std::vector<LoadedLibrary> libraries;
  return libraries;
}

struct FarewellCall {
  std::string library;
  std::string function;
};

std::vector<FarewellCall>& Farewells() {
  static std::vector<FarewellCall> calls;
  return calls;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The four-iterator form of std::equal also compares lengths, so a name that is only a prefix of
// another does not match.
bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

[[noreturn]] void CannotLoad(const std::string& library, DWORD error) {
  const std::string why = SystemErrorText(error, library);
  FatalError(LibraryLoadMessage(library, why));
}

// The system folder is searched for each library's own dependencies too, so
// nothing beside the executable or in the current directory slips in that way.
HMODULE Load(const std::string& library) {
  // A system library goes in by bare name, and the flag limits the search to the system folder.
  if (IsSystemLibrary(library))
    return LoadLibraryExW(WideFromUtf8(library).c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  // Without the executable's own path there is no safe place to load from.
  const std::wstring executable = ExecutablePath();
  if (executable.empty()) return nullptr;
  const std::wstring path = PathBesideExecutable(DirectoryOfModulePath(executable), library);
  // The full path picks the file itself; the flag then governs only where its dependencies are
  // looked for.
  return LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

HMODULE LoadOnce(const std::string& library) {
  for (const auto& loaded : Loaded())
    if (SameName(loaded.name, library)) return loaded.handle.get();
  LibraryHandle handle(Load(library));
  // The error code is read straight after the failed load, before another system call can
  // overwrite it.
  if (!handle) CannotLoad(library, GetLastError());
  // The list takes ownership here; callers get a borrowed handle they must not free.
  Loaded().push_back({library, std::move(handle)});
  return Loaded().back().handle.get();
}

}  // namespace

bool IsSystemLibrary(std::string_view library) {
  return std::any_of(kSystemLibraries.begin(), kSystemLibraries.end(),
                     [library](std::string_view system) { return SameName(system, library); });
}

std::wstring PathBesideExecutable(std::string_view executable_directory, std::string_view library) {
  std::string path(executable_directory);
  path += '\\';
  path += library;
  return WidePath(path);
}

namespace {

// "%1" becomes the subject; "%2" and on, and "%%", are dropped or unescaped.
std::wstring FillInserts(std::wstring_view text, const std::wstring& subject) {
  // With the subject "a.dll", "%1 is bad" becomes "a.dll is bad" and "100%%" becomes "100%". "%12"
  // is insert twelve, not insert one followed by a 2, so all its digits are skipped and nothing is
  // put in. A lone "%" at the end is kept.
  std::wstring filled;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != L'%' || i + 1 == text.size()) {
      filled += text[i];
    } else if (text[i + 1] == L'%') {
      filled += L'%';
      ++i;
    } else if (iswdigit(text[i + 1])) {
      if (text[i + 1] == L'1' && (i + 2 == text.size() || !iswdigit(text[i + 2]))) filled += subject;
      while (i + 1 < text.size() && iswdigit(text[i + 1])) ++i;
    } else {
      filled += text[i];
    }
  }
  return filled;
}

}  // namespace

std::string SystemErrorText(unsigned long error, std::string_view subject) {
  std::array<wchar_t, 512> buffer{};
  // No insert arguments are passed, so the system must leave "%1" in the text for FillInserts. On
  // failure the length is 0 and the result is empty, which makes CannotLoad leave out the reason.
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                      buffer.data(), static_cast<DWORD>(buffer.size()), nullptr);
  std::wstring_view text(buffer.data(), length);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.remove_suffix(1);
  return Utf8FromWide(FillInserts(text, WideFromUtf8(subject)));
}

void* FunctionByName(const char* library, const char* function) {
  HMODULE module = LoadOnce(library);
  FARPROC address = GetProcAddress(module, function);
  if (address == nullptr) FatalError(MissingFunctionMessage(library, function));
  return reinterpret_cast<void*>(address);
}

void CallBeforeUnloading(const char* library, const char* function) {
  // A repeated registration is dropped, so the call is made once. Library names match without
  // regard to ASCII case, function names exactly, as exports do.
  for (const FarewellCall& call : Farewells())
    if (SameName(call.library, library) && call.function == function) return;
  Farewells().push_back({library, function});
}

namespace {

void SayFarewell(const LoadedLibrary& loaded) {
  using Farewell = void(WINAPI*)();
  for (const FarewellCall& call : Farewells()) {
    if (!SameName(call.library, loaded.name)) continue;
    if (FARPROC address = GetProcAddress(loaded.handle.get(), call.function.c_str()))
      reinterpret_cast<Farewell>(reinterpret_cast<void*>(address))();
  }
}

}  // namespace

void UnloadLibrariesLoadedByName() {
  auto& libraries = Loaded();
  while (!libraries.empty()) {
    // The last library loaded goes first. Its farewell calls must come before pop_back, which
    // destroys the handle and so frees the module.
    SayFarewell(libraries.back());
    libraries.pop_back();
  }
  Farewells().clear();
  Notify("libraries-unloaded");
}

}  // namespace rt

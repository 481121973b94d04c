#pragma once
// Texts and files as the stand-in's pieces hand them over: wide text in
// memory the caller frees with CoTaskMemFree, as the engine's getters give
// it, and whole files read at once. The tests that read the stand-in's
// records build it in too.
#include <windows.h>

#include <string>

namespace standin {

// A copy of `text` for an engine getter's out parameter.
HRESULT CopyText(const std::wstring& text, LPWSTR* out);
std::wstring Wide(const std::string& utf8);
// Every byte of the file at `path`; nothing when it cannot be opened.
std::string FileBytes(const std::wstring& path);

}  // namespace standin

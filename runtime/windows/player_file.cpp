#include "runtime/windows/player_file.h"

#include <algorithm>
#include <memory>
#include <string>

#include "runtime/windows/wide_text.h"

namespace rt {
namespace {

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using FileHandle = std::unique_ptr<void, HandleCloser>;

constexpr DWORD kChunk = 1 << 16;
constexpr LONGLONG kLargestServed = 0x7fffffff;

bool IsMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

}  // namespace

bool CopyWholeFile(const FileRead& read, LONGLONG size, IStream& stream) {
  std::string buffer(kChunk, '\0');
  for (LONGLONG copied = 0; copied < size;) {
    const auto wanted = static_cast<DWORD>(std::min<LONGLONG>(kChunk, size - copied));
    DWORD got = 0;
    if (!read(buffer.data(), wanted, got) || got == 0 || got > wanted) return false;
    ULONG written = 0;
    if (FAILED(stream.Write(buffer.data(), got, &written)) || written != got) return false;
    copied += got;
  }
  return true;
}

std::wstring PlayerFilePath(const std::wstring& folder, std::wstring_view name) {
  return LongPathForm(folder + L"\\" + std::wstring(name));
}

WholeFileStream StreamOfWholeFile(const std::wstring& path) {
  const FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) return {{}, IsMissing(GetLastError())};
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > kLargestServed) return {};
  ComPtr<IStream> stream;
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.Out())) || !stream) return {};
  const FileRead read = [handle = file.get()](void* into, DWORD wanted, DWORD& got) {
    return ReadFile(handle, into, wanted, &got, nullptr) != FALSE;
  };
  if (!CopyWholeFile(read, size.QuadPart, *stream.Get())) return {};
  const LARGE_INTEGER start{};
  if (FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr))) return {};
  return {std::move(stream), false};
}

}  // namespace rt

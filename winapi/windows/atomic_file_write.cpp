#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>

#include "runtime/windows/wide_text.h"
#include "winapi/file_ops.h"

namespace {

constexpr int kNameAttempts = 64;
constexpr std::size_t kLargestWrite = 1 << 20;

class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() { Close(); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  bool Close() {
    if (!valid()) return true;
    const BOOL closed = CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return closed != FALSE;
  }

 private:
  HANDLE handle_;
};

std::size_t NameStart(const std::string& path) {
  const auto separator = path.find_last_of("/\\");
  return separator == std::string::npos ? 0 : separator + 1;
}

// A name no other writer picks: this process, the moment and a count.
std::wstring TemporaryName(const std::wstring& path) {
  static std::atomic<std::uint32_t> count{0};
  const std::wstring suffix = std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64()) +
                              L"-" + std::to_wstring(count.fetch_add(1));
  const auto separator = path.find_last_of(L'\\');
  const std::size_t name_at = separator == std::wstring::npos ? 0 : separator + 1;
  return path.substr(0, name_at) + L"." + path.substr(name_at) + L"." + suffix + L".tmp";
}

// A new, empty file of its own beside the target, shared with nobody.
HANDLE CreateTemporary(const std::wstring& path, std::wstring& temporary) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    temporary = TemporaryName(path);
    const HANDLE file =
        CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  return INVALID_HANDLE_VALUE;
}

bool WriteAll(HANDLE file, std::span<const unsigned char> bytes) {
  while (!bytes.empty()) {
    const auto size = static_cast<DWORD>(std::min(bytes.size(), kLargestWrite));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), size, &written, nullptr) || written == 0) return false;
    bytes = bytes.subspan(written);
  }
  return true;
}

// The temporary file takes the name only if no entry has it: the system's
// rename without replacing checks and renames in one step.
NewFileOutcome TakeName(const std::wstring& temporary, const std::wstring& path) {
  if (MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) return NewFileOutcome::Written;
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES ? NewFileOutcome::AlreadyExists
                                                                     : NewFileOutcome::Failed;
}

NewFileOutcome WriteThroughTemporary(const std::wstring& path, std::span<const unsigned char> bytes) {
  std::wstring temporary;
  FileHandle file(CreateTemporary(path, temporary));
  if (!file.valid()) return NewFileOutcome::Failed;
  const bool complete = WriteAll(file.get(), bytes) && FlushFileBuffers(file.get()) && file.Close();
  const NewFileOutcome outcome = complete ? TakeName(temporary, path) : NewFileOutcome::Failed;
  file.Close();
  if (outcome != NewFileOutcome::Written) DeleteFileW(temporary.c_str());
  return outcome;
}

}  // namespace

NewFileOutcome WriteNewFileAtomically(const std::string& path, std::span<const unsigned char> bytes) {
  if (path.empty() || NameStart(path) == path.size()) return NewFileOutcome::Failed;
  try {
    return WriteThroughTemporary(rt::WidePath(path), bytes);
  } catch (...) {
    return NewFileOutcome::Failed;
  }
}

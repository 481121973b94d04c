#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cwchar>
#include <string>
#include <string_view>

#include "runtime/windows/wide_text.h"
#include "winapi/file_ops.h"
#include "winapi/windows/temporary_path.h"

namespace {

constexpr int kNameAttempts = 64;
constexpr std::size_t kLargestWrite = 1 << 20;
constexpr std::wstring_view kTemporaryEnd = L".tmp";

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

std::size_t NameStart(const std::wstring& path) {
  const auto separator = path.find_last_of(L'\\');
  return separator == std::wstring::npos ? 0 : separator + 1;
}

std::size_t NameStart(const std::string& path) {
  const auto separator = path.find_last_of("/\\");
  return separator == std::string::npos ? 0 : separator + 1;
}

// ".NAME." before the writer's own part, beside NAME.
std::wstring TemporaryStem(const std::wstring& path) {
  const std::size_t name_at = NameStart(path);
  return path.substr(0, name_at) + L"." + path.substr(name_at) + L".";
}

}  // namespace

// A name no other writer picks: this process, the moment and a count. It is
// longer than the target's, so it takes the long-path form on its own
// length, not the target's.
std::wstring TemporaryPathBeside(const std::wstring& path) {
  static std::atomic<std::uint32_t> count{0};
  const std::wstring suffix = std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64()) +
                              L"-" + std::to_wstring(count.fetch_add(1));
  return rt::LongPathForm(TemporaryStem(path) + suffix + std::wstring(kTemporaryEnd));
}

namespace {

bool ProcessRunning(DWORD id) {
  const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;  // another user's: alive
  DWORD code = 0;
  const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  CloseHandle(process);
  return running;
}

// The writer's process id leads the part after the stem: a temporary file of
// a process still running may be on its way to its name.
bool LeftByEndedWriter(std::wstring_view found_name, std::wstring_view stem_name) {
  if (found_name.size() <= stem_name.size() + kTemporaryEnd.size() || !found_name.starts_with(stem_name) ||
      !found_name.ends_with(kTemporaryEnd))
    return false;
  const std::wstring own(found_name.substr(stem_name.size()));
  wchar_t* end = nullptr;
  const unsigned long id = std::wcstoul(own.c_str(), &end, 10);
  if (end == own.c_str() || *end != L'-') return false;
  return id != GetCurrentProcessId() && !ProcessRunning(static_cast<DWORD>(id));
}

void RemoveStranded(const std::wstring& path) {
  const std::wstring stem = TemporaryStem(path);
  const std::wstring folder = path.substr(0, NameStart(path));
  const std::wstring stem_name = stem.substr(folder.size());
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(rt::LongPathForm(stem + L"*" + std::wstring(kTemporaryEnd)).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring_view name(found.cFileName);
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && LeftByEndedWriter(name, stem_name))
      DeleteFileW(rt::LongPathForm(folder + std::wstring(name)).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// A new, empty file of its own beside the target, shared with nobody.
HANDLE CreateTemporary(const std::wstring& path, std::wstring& temporary) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    temporary = TemporaryPathBeside(path);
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
NewFileOutcome TakeName(const std::wstring& temporary, const std::wstring& native_path) {
  const std::wstring path = rt::LongPathForm(native_path);
  if (MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) return NewFileOutcome::Written;
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES ? NewFileOutcome::AlreadyExists
                                                                     : NewFileOutcome::Failed;
}

// `path` is in its plain form: each name made from it takes the long-path
// form as it is used.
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
    return WriteThroughTemporary(rt::WideNativePath(path), bytes);
  } catch (...) {
    return NewFileOutcome::Failed;
  }
}

void RemoveStrandedTemporaries(const std::string& path) {
  if (path.empty() || NameStart(path) == path.size()) return;
  try {
    RemoveStranded(rt::WideNativePath(path));
  } catch (...) {
    // Out of memory: they stay until the next start.
  }
}

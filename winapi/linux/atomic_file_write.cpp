#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "winapi/file_ops.h"

namespace {

constexpr int kNameAttempts = 64;

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() { Close(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  bool Close() {
    if (fd_ < 0) return true;
    const int rc = close(fd_);
    fd_ = -1;
    return rc == 0;
  }

 private:
  int fd_;
};

// The directory part with its slash ("./" for a bare name), so that the
// root directory needs no special case.
std::string DirectoryWithSlash(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string RandomSuffix() {
  std::uint64_t value = 0;
  if (getrandom(&value, sizeof value, 0) != sizeof value) value ^= static_cast<std::uint64_t>(getpid()) << 20;
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string suffix;
  for (int i = 0; i < 10; ++i, value /= 62) suffix += kDigits[value % 62];
  return suffix;
}

// A new, empty file with a name of its own beside the target; hidden by its
// dot, so one stranded by a crash stays out of sight.
int CreateTemporary(const std::string& path, std::string& temporary) {
  const std::string stem = DirectoryWithSlash(path) + "." + NameOf(path) + ".";
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    temporary = stem + RandomSuffix();
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool WriteAll(int fd, std::span<const unsigned char> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Gives `temporary` the name `path` unless an entry already has it.
NewFileOutcome RenameNoReplace(const std::string& temporary, const std::string& path) {
  if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
    return NewFileOutcome::Written;
  if (errno == EEXIST) return NewFileOutcome::AlreadyExists;
  if (errno != EINVAL && errno != ENOSYS) return NewFileOutcome::Failed;
  // A file system without the flag: a hard link is just as exclusive.
  if (link(temporary.c_str(), path.c_str()) == 0) return NewFileOutcome::Written;
  return errno == EEXIST ? NewFileOutcome::AlreadyExists : NewFileOutcome::Failed;
}

void SyncDirectory(const std::string& path) {
  FileDescriptor directory(open(DirectoryWithSlash(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.valid()) fsync(directory.get());
}

}  // namespace

NewFileOutcome WriteNewFileAtomically(const std::string& path, std::span<const unsigned char> bytes) {
  if (path.empty() || NameOf(path).empty()) return NewFileOutcome::Failed;
  std::string temporary;
  FileDescriptor file(CreateTemporary(path, temporary));
  if (!file.valid()) return NewFileOutcome::Failed;
  const bool complete = WriteAll(file.get(), bytes) && fsync(file.get()) == 0 && file.Close();
  const NewFileOutcome outcome = complete ? RenameNoReplace(temporary, path) : NewFileOutcome::Failed;
  unlink(temporary.c_str());  // gone already after a rename; the extra name after a link
  if (outcome == NewFileOutcome::Written) SyncDirectory(path);
  return outcome;
}

void RemoveStrandedTemporaries(const std::string&) {}

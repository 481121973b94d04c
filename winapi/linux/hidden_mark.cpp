/*
 * Adds a file's name to the `.hidden` list in its directory. MarkHidden opens the list through
 * LockedFile and keeps the lock while it reads the text, looks for the name and appends it if
 * absent.
 */
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "winapi/file_ops.h"

namespace {

class LockedFile {
 public:
  // O_APPEND puts each write at the end of the file wherever reading stopped, and O_NOFOLLOW makes
  // the open fail if the list is a symbolic link.
  explicit LockedFile(const std::string& path)
      : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644)) {
    // A file that cannot be locked is closed again, so valid() means both open and locked.
    if (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) Release();
  }
  ~LockedFile() { Release(); }
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;
  int fd() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  void Release() {
    if (fd_ >= 0) close(fd_);  // closing drops the lock
    fd_ = -1;
  }
  int fd_;
};

bool ReadAll(int fd, std::string& text) {
  if (lseek(fd, 0, SEEK_SET) < 0) return false;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

// Compares whole lines, so "a.db" is not found in "a.db.bak"; a last line without a line break is
// compared too.
bool ListsName(const std::string& text, const std::string& name) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == name) return true;
    start = end + 1;
  }
  return false;
}

// write may take only part of the text, so the loop goes on from what is done.
bool AppendAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool MarkHidden(const std::string& path) {
  const auto slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // A path ending in a slash has no name, and a name with a line break would become two entries.
  if (name.empty() || name.find('\n') != std::string::npos) return false;
  // The lock keeps two programs starting together from both adding the line.
  LockedFile list(directory + "/.hidden");  // "" + "/.hidden" for the root
  std::string text;
  if (!list.valid() || !ReadAll(list.fd(), text)) return false;
  if (ListsName(text, name)) return true;
  // If the list is "a" without a final line break, adding "b" writes "\nb\n"; otherwise the two
  // would join into "ab".
  const std::string separator = text.empty() || text.back() == '\n' ? "" : "\n";
  return AppendAll(list.fd(), separator + name + "\n");
}

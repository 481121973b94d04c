/*
 * Finds the running program's folder through the kernel's link to its executable.
 */
#include <limits.h>
#include <unistd.h>

#include <string>

#include "runtime/runtime.h"

namespace rt {

std::string ExecutableDirectory() {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
  // readlink cuts a long path silently, so a full buffer counts as a failure.
  if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) return ".";
  const std::string path(buffer, static_cast<size_t>(length));
  const auto slash = path.rfind('/');
  // "/opt/a/prog" gives "/opt/a"; "/prog" gives an empty string, to which "/name" can still be
  // appended.
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace rt

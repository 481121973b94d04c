/*
 * Tests whether a path names a directory entry; lstat does not follow links, so a dangling
 * symbolic link counts as present.
 */
#include <sys/stat.h>

#include "winapi/file_ops.h"

bool PathEntryExists(const std::string& path) {
  struct stat info;
  return !path.empty() && lstat(path.c_str(), &info) == 0;
}

/*
 * Loads libraries on first use, looks up their functions and unloads them at shutdown. Two lists
 * are shared: the open handles in load order, and the functions to call before a library goes.
 * Unloading walks the first list backwards and consults the second for each entry.
 */
#include "runtime/linux/calls_by_name.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "runtime/lifecycle.h"
#include "runtime/runtime.h"

namespace rt {
namespace {

struct LoadedLibrary {
  std::string name;
  void* handle;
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

void SayFarewell(const LoadedLibrary& loaded) {
  for (const FarewellCall& call : Farewells()) {
    // Names are compared as spelled, so a farewell must be registered under the same text the
    // library was loaded by; one for a library that was not loaded is skipped.
    if (call.library != loaded.name) continue;
    dlerror();
    if (void* address = dlsym(loaded.handle, call.function.c_str())) reinterpret_cast<void (*)()>(address)();
  }
}

bool EntryExists(const std::string& path) {
  struct stat info;
  // lstat does not follow links, so a dangling link beside the executable also counts as an entry.
  return lstat(path.c_str(), &info) == 0;
}

void* LoadLibrary(const std::string& library) {
  for (const auto& loaded : Loaded())
    if (loaded.name == library) return loaded.handle;
  // A file of that name beside the executable is the one to load, even when it
  // turns out to be unusable: the search does not go on past it.
  const std::string beside = LibraryCandidateInDirectory(ExecutableDirectory(), library);
  const bool has_path = library.find('/') != std::string::npos;
  const std::string target = (!has_path && EntryExists(beside)) ? beside : library;
  // RTLD_NOW resolves undefined functions here, so a missing dependency shows up at load and not
  // in a later call; RTLD_LOCAL keeps the symbols from libraries loaded afterwards.
  void* handle = dlopen(target.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    FatalError("无法加载库“" + library + "”。\n" + (why ? why : ""));
  }
  Loaded().push_back({library, handle});
  return handle;
}

}  // namespace

std::string LibraryCandidateInDirectory(const std::string& directory, const std::string& library) {
  return directory + "/" + library;
}

void* FunctionByName(const char* library, const char* function) {
  void* handle = LoadLibrary(library);
  // Clears an older error, so that none is left over from before this lookup.
  dlerror();
  void* address = dlsym(handle, function);
  if (address == nullptr) FatalError("在库“" + std::string(library) + "”中找不到函数“" + function + "”。");
  return address;
}

void CallBeforeUnloading(const char* library, const char* function) {
  for (const FarewellCall& call : Farewells())
    if (call.library == library && call.function == function) return;
  Farewells().push_back({library, function});
}

void UnloadLibrariesLoadedByName() {
  auto& libraries = Loaded();
  while (!libraries.empty()) {
    // The farewell must come before dlclose, which may unmap the function's code.
    SayFarewell(libraries.back());
    dlclose(libraries.back().handle);
    libraries.pop_back();
  }
  Farewells().clear();
  Notify("libraries-unloaded");
}

}  // namespace rt

// Deploys the skin kit as the program does at start-up, and does nothing
// else: beside itself, or in the directory given as its argument. With
// --gate it first waits for the end of its standard input, so that several
// copies can be let go at one moment.
#include <unistd.h>

#include <string>

#include "skin/skin_engine.h"
#include "skin/skin_platform.h"

namespace {

std::string g_directory;
Text GivenDirectory() { return g_directory; }
SkinH_AttachResFunction NoKit() { return nullptr; }  // never called: only the file is deployed
const SkinPlatform kGivenDirectory{&GivenDirectory, &NoKit};

void WaitForTheGate() {
  char byte;
  while (read(STDIN_FILENO, &byte, 1) > 0) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  int next = 1;
  if (next < argc && std::string(argv[next]) == "--gate") {
    WaitForTheGate();
    ++next;
  }
  if (next < argc) {
    g_directory = argv[next];
    ReplaceSkinPlatform(&kGivenDirectory);
  }
  EnsureSkinEngineFile();
  return 0;
}

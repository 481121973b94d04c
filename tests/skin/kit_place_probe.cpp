// Deploys the kit as the program does at start, with the real platform: the
// executable's directory as the process itself finds it. Prints the path it
// chose, so the test can compare it with where the file landed.
#include <cstdio>

#include "skin/skin_engine.h"

int main() {
  std::printf("%s\n", SkinEnginePath().c_str());
  EnsureSkinEngineFile();
  return 0;
}

// Writes the file named on the command line and marks it hidden, as the
// program does with its skin kit's library, so that the attribute can be
// read from outside Wine.
#include <cstdio>

#include "winapi/file_ops.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: hidden_mark_probe PATH\n");
    return 2;
  }
  const unsigned char bytes[] = {'M', 'Z'};
  if (WriteNewFileAtomically(argv[1], bytes) != NewFileOutcome::Written) return 3;
  return MarkHidden(argv[1]) ? 0 : 4;
}

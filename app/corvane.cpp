// The program: command line, batch mode and the editor window.
#include <cstdio>

int main(int, char**) {
  std::fprintf(stderr, "Corvane: the editor window is not built yet.\n");
  return 1;
}

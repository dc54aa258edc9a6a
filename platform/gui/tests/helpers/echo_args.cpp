// Writes its arguments, one a line, into the file named by the first: the
// tests of IOsCommand read what a started program received.

#include <fstream>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::ofstream out(argv[1], std::ios::binary);
  for (int i = 2; i < argc; ++i) out << argv[i] << '\n';
  return out ? 3 : 1;
}

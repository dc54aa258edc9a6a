// A stand-in for the bond-distance program nexdist in gnexdist's tests: run
// as "nexdist code", it reads code.cfl and writes the result files that
// gnexdist shows, code.bvs, code_sum.bvs and code_str.vesta, each naming the
// job and its atom lines; exit status 1 without code.cfl.
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string code = argv[1];
  std::ifstream input(code + ".cfl");
  if (!input) return 1;
  std::vector<std::string> atoms;
  for (std::string line; std::getline(input, line);)
    if (line.starts_with("Atom ")) atoms.push_back(line);
  for (const std::string suffix : {".bvs", "_sum.bvs", "_str.vesta"}) {
    std::ofstream out(code + suffix);
    out << "Stand-in bond-distance results of " << code << ".cfl: " << atoms.size() << " atoms\n";
    for (const std::string& atom : atoms) out << atom << "\n";
  }
  return 0;
}

/*
 * Reads a file whole, in binary so line ends stay untouched, and splits text into lines with
 * getline.
 */
#include "support/text_file.h"

#include <fstream>
#include <sstream>

namespace zv::test {

std::string read_text_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> text_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // A cut last line still counts as a line; a final newline adds no empty line after it.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace zv::test

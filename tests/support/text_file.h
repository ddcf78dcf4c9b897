#pragma once
// Reading what a test's program wrote.

#include <filesystem>
#include <string>
#include <vector>

namespace zv::test {

// The whole file as it is; empty when it cannot be read.
std::string read_text_file(const std::filesystem::path& path);

// The lines of a text, without their line ends.
std::vector<std::string> text_lines(const std::string& text);

}  // namespace zv::test

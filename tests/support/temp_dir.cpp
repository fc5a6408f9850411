/*
 * Gives tests a scratch folder: the constructor creates a uniquely named folder under the system
 * temporary folder, Write puts files into it and creates any parent folders, and the destructor
 * removes the whole tree. ReadWholeFile returns a file's bytes unchanged.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace talonyx::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "talonyx-test-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so the buffer itself becomes the new folder's
    // path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::Write(const std::string& name, const std::string& text) const {
    auto file = path_ / name;
    std::filesystem::create_directories(file.parent_path());
    // Binary mode writes the bytes exactly as given, with no newline translation.
    std::ofstream out(file, std::ios::binary);
    out << text;
    return file;
}

std::string ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace talonyx::test

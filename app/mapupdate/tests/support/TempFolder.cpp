/*
 * Makes a uniquely named directory under the system's temporary path, and writes and reads whole
 * files in binary.
 */
#include "TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

TempFolder::TempFolder()
{
    std::string pattern =
        (std::filesystem::temp_directory_path() / "orvix-mapupdate-XXXXXX").string();
    // mkdtemp replaces the trailing X's in place, so pattern holds the real directory name
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    // With an error code a failed removal is ignored instead of thrown from the destructor.
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

void WriteFile(const std::filesystem::path& file, const std::string& content)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/*
 * Creates a uniquely named folder on construction and deletes it recursively on destruction.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace quarrow::test {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quarrow-test-XXXXXX").string();
    // Replaces the X's in place, so `pattern` then holds the real name.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    root = pattern;
}

TempDir::~TempDir()
{
    // Collects any failure, so that the destructor doesn't throw.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

} // namespace quarrow::test

#pragma once

#include <filesystem>

namespace quarrow::test {

/// A fresh, empty folder under the system's temporary folder, removed with everything in it on destruction.
class TempDir final {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return root; }

private:
    std::filesystem::path root;
};

} // namespace quarrow::test

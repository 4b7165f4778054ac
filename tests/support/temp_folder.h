// The tests' files: the one temporary folder (new and empty from mkdtemp, a test's own so
// that test programs and two builds' runs side by side never share or delete each other's
// files, removed with all it holds when the object goes; a WorkingFolder is also the working
// directory while it lives), and whole files written and read. No test framework here (the
// benchmarks use it too): failures to make or write throw std::runtime_error.
#pragma once
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace tublo_test {

// Writes `bytes` exactly as given to the file at `path` (relative: to the working directory),
// making the folders it names; returns the path.
inline std::string write_file(const std::filesystem::path& path, const char* bytes, size_t size) {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes, static_cast<std::streamsize>(size));
    if (!out.good()) throw std::runtime_error("cannot write " + path.string());
    return path.string();
}
inline std::string write_file(const std::filesystem::path& path, const std::string& bytes) {
    return write_file(path, bytes.data(), bytes.size());
}
inline std::string write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    return write_file(path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The whole of the file at `path`, the vector exactly as large as the file (so the sanitizers
// see any read past its end); empty when it cannot be read.
inline std::vector<uint8_t> read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    bytes.shrink_to_fit();
    return bytes;
}
inline std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class TempFolder {
public:
    TempFolder() {
        std::string name = (std::filesystem::temp_directory_path() / "tublo-test-XXXXXX").string();
        if (!mkdtemp(name.data())) throw std::runtime_error("cannot make a temporary folder");
        dir_ = name;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return dir_; }
    // `name` (which may name subfolders) inside the folder, as a string.
    std::string file(const std::string& name) const { return (dir_ / name).string(); }

    // Writes `bytes` exactly as given to `name`, making the subfolders it names; returns its path.
    std::string write(const std::string& name, const std::string& bytes) const {
        return write_file(dir_ / name, bytes);
    }
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        return write_file(dir_ / name, bytes);
    }
    void remove(const std::string& name) const {
        std::error_code ignored;
        std::filesystem::remove(dir_ / name, ignored);
    }

private:
    std::filesystem::path dir_;
};

// A temporary folder that is the working directory while it lives; the old one comes back
// before the folder goes.
class WorkingFolder : public TempFolder {
public:
    WorkingFolder() : old_(std::filesystem::current_path()) { std::filesystem::current_path(path()); }
    ~WorkingFolder() {
        std::error_code ignored;
        std::filesystem::current_path(old_, ignored);
    }

private:
    std::filesystem::path old_;
};

}  // namespace tublo_test

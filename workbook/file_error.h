// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace parvane {

// A failure tied to one file: which file, where in it (a part, a record, a row; may be empty)
// and what is wrong. The words shown to the user are made from these fields in one place (the app).
class FileError : public std::runtime_error {
 public:
  enum class Kind {
    Read,     // the file could not be opened or parsed as what it should be
    Write,    // the file could not be written
    Content,  // the file reads, but a value in it is not what the program needs
  };

  FileError(Kind kind, std::filesystem::path file, std::string place, std::string problem);

  Kind kind() const { return kind_; }
  const std::filesystem::path& file() const { return file_; }
  const std::string& place() const { return place_; }
  const std::string& problem() const { return problem_; }

 private:
  Kind kind_;
  std::filesystem::path file_;
  std::string place_;
  std::string problem_;
};

inline FileError ReadError(std::filesystem::path file, std::string place, std::string problem) {
  return FileError(FileError::Kind::Read, std::move(file), std::move(place), std::move(problem));
}
inline FileError WriteError(std::filesystem::path file, std::string place, std::string problem) {
  return FileError(FileError::Kind::Write, std::move(file), std::move(place), std::move(problem));
}
inline FileError ContentError(std::filesystem::path file, std::string place, std::string problem) {
  return FileError(FileError::Kind::Content, std::move(file), std::move(place), std::move(problem));
}

}  // namespace parvane

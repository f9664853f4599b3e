// SPDX-License-Identifier: MIT
#include "workbook/atomic_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "tests/support/case_name.h"
#include "tests/support/test_support.h"
#include "workbook/file_error.h"

namespace parvane {
namespace {

using testing::FolderListing;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Checks what SaveAtomically promises its callers: a writer callback fills a temporary file, and
// the target changes only once that has succeeded. The tests hand it callbacks that write, rename
// or throw, then compare the target's contents and the folder's listing with what was there
// before. Each test works in its own TempDir, so a listing with one name proves that no temporary
// file stayed behind.
TEST(AtomicFile, WritesBesideTheTargetAndRenamesItOver) {
  TempDir folder;
  const auto target = folder / "figure.png";
  WriteFile(target, "the earlier figure");
  std::filesystem::path given;
  // The callback keeps the path it was given, so that the checks after the save can compare it
  // with the target. Lying in the same folder matters because a rename replaces a file in one step
  // only within one file system.
  SaveAtomically(target, [&](const std::filesystem::path& temporary) {
    given = temporary;
    EXPECT_EQ(ReadFile(target), "the earlier figure") << "the target changed before the write was done";
    WriteFile(temporary, "the new figure");
  });
  EXPECT_EQ(given.parent_path(), target.parent_path()) << "the temporary file lies in another folder";
  EXPECT_NE(given, target) << "the target itself was handed out";
  EXPECT_EQ(ReadFile(target), "the new figure");
  EXPECT_EQ(FolderListing(folder.path()), std::set<std::string>{"figure.png"}) << "the temporary file was left";
}

// The inner rename puts a different file at the temporary path. The save must therefore publish
// whatever lies at that path when the callback returns, not the file it may have created there
// beforehand.
TEST(AtomicFile, AWriterThatReplacesItsTemporaryFileIsSavedToo) {
  TempDir folder;
  const auto target = folder / "data.xls";
  SaveAtomically(target, [&](const std::filesystem::path& temporary) {
    // As a writer that saves atomically itself does: a file of its own renamed over the one given.
    WriteFile(folder / "inner", "written by the inner save");
    std::filesystem::rename(folder / "inner", temporary);
  });
  EXPECT_EQ(ReadFile(target), "written by the inner save");
  EXPECT_EQ(FolderListing(folder.path()), std::set<std::string>{"data.xls"});
}

TEST(AtomicFile, ANewFileGetsTheDefaultModeThoughTheWriterNeededToWriteIt) {
  TempDir folder;
  const auto target = folder / "data.xls";
  // A umask that makes new files read-only for their owner too.
  const mode_t saved = ::umask(0277);
  // WriteFile opens the temporary file by its path, which mode 0400 would refuse to an owner
  // without root's rights. The file has to be writable while the callback runs and lose that
  // permission by the end of the save.
  SaveAtomically(target, [&](const std::filesystem::path& temporary) { WriteFile(temporary, "the report"); });
  ::umask(saved);
  struct stat saved_file {};
  ASSERT_EQ(::stat(target.c_str(), &saved_file), 0) << "no file after the save";
  // A new file's usual 0666 under umask 0277 leaves 0666 & ~0277 = 0400: read permission for the
  // owner and nothing else.
  EXPECT_EQ(saved_file.st_mode & 07777, 0400u)
      << "the saved file's mode is " << std::oct << (saved_file.st_mode & 07777);
  EXPECT_EQ(ReadFile(target), "the report");
}

struct FailedWriteCase {
  const char* what;
  // Writes part of the file, then fails.
  std::function<void(const std::filesystem::path& temporary)> write;
  // The problem of the FileError that comes out; empty when another exception must pass through.
  std::string problem;
};

class AtomicFileFailure : public ::testing::TestWithParam<FailedWriteCase> {};

// An empty problem selects the expected outcome: with a text, a FileError must arrive and carry
// it; without one, the writer's logic_error must arrive unchanged. An exception of another type is
// caught by neither handler and fails the test through GoogleTest. The checks after the handlers
// hold for both outcomes.
TEST_P(AtomicFileFailure, LeavesTheEarlierFileAndNothingElse) {
  const FailedWriteCase& c = GetParam();
  TempDir folder;
  const auto target = folder / "data.xls";
  WriteFile(target, "the earlier report");
  try {
    SaveAtomically(target, [&](const std::filesystem::path& temporary) {
      // Written before the failure, so that there is a partly filled temporary file to clean up
      // and half a report that could wrongly reach the target.
      WriteFile(temporary, "half a report");
      c.write(temporary);
    });
    ADD_FAILURE() << c.what << ": the save did not fail";
  } catch (const FileError& error) {
    EXPECT_FALSE(c.problem.empty()) << c.what << ": became a FileError: " << error.what();
    EXPECT_EQ(error.kind(), FileError::Kind::Write) << c.what;
    // The caller knows the target and not the temporary name, so the error has to name the target.
    EXPECT_EQ(error.file(), target) << c.what << ": the error names another file";
    EXPECT_EQ(error.problem(), c.problem) << c.what << ": the problem is worded wrongly";
  } catch (const std::logic_error& error) {
    EXPECT_TRUE(c.problem.empty()) << c.what << ": passed through as it was: " << error.what();
  }
  EXPECT_EQ(ReadFile(target), "the earlier report") << c.what << ": the earlier file changed";
  EXPECT_EQ(FolderListing(folder.path()), std::set<std::string>{"data.xls"}) << c.what << ": a file was left";
}

INSTANTIATE_TEST_SUITE_P(Table, AtomicFileFailure,
                         ::testing::Values(FailedWriteCase{"the writer's own file error passes through",
                                                           [](const std::filesystem::path& temporary) {
                                                             // The temporary file lies in the target's folder, so
                                                             // this path equals the target and meets the check on
                                                             // error.file().
                                                             throw WriteError(temporary.parent_path() / "data.xls", "",
                                                                              "the PNG could not be written");
                                                           },
                                                           "the PNG could not be written"},
                                           FailedWriteCase{"a system error is put in plain words",
                                                           [](const std::filesystem::path&) {
                                                             // Carries an errno value but no file name; the save
                                                             // has to supply the target's path and turn ENOSPC
                                                             // into the wording below.
                                                             throw std::system_error(ENOSPC, std::generic_category());
                                                           },
                                                           "the disk is full"},
                                           FailedWriteCase{"any other exception passes through",
                                                           [](const std::filesystem::path&) {
                                                             // invalid_argument derives from logic_error, so it
                                                             // reaches the test's second handler, where the empty
                                                             // problem is expected.
                                                             throw std::invalid_argument("a cell text is too long");
                                                           },
                                                           ""}),
                         testing::NamedByWhat{});

TEST(AtomicFile, AMissingFolderFailsBeforeTheWriterRuns) {
  TempDir folder;
  bool written = false;
  try {
    SaveAtomically(folder / "missing" / "data.xls", [&](const std::filesystem::path&) { written = true; });
    ADD_FAILURE() << "a save into a missing folder reported success";
  } catch (const FileError& error) {
    EXPECT_EQ(error.file(), folder / "missing" / "data.xls");
    EXPECT_EQ(error.problem(), "the folder does not exist");
  }
  EXPECT_FALSE(written) << "the writer ran without a file to write";
}

}  // namespace
}  // namespace parvane

// SPDX-License-Identifier: MIT
#include "workbook/xls/xls_writer.h"

#include <sys/stat.h>

#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/case_name.h"
#include "tests/support/test_support.h"
#include "workbook/file_error.h"

namespace parvane {
namespace {

using testing::FileSizeLimit;
using testing::FolderListing;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Builds the same 500 rows of text and numbers on each call. The texts alone take more than 2500
// bytes, so the file cannot fit under the 1024-byte limit of the failed-save test.
XlsWriter SampleWriter() {
  XlsWriter writer;
  const auto sheet = writer.AddSheet("Data");
  for (std::uint32_t row = 0; row < 500; ++row) {
    writer.Write(sheet, row, 0, "row " + std::to_string(row));
    writer.Write(sheet, row, 1, row * 1.5);
  }
  return writer;
}

struct SheetNameCase {
  std::string name;
  bool accepted;
};

TEST(XlsWriter, AcceptsOnlySheetNamesExcelAccepts) {
  const std::vector<SheetNameCase> cases = {
      {"Data", true},
      {std::string(31, 'x'), true},
      {[] {
         std::string name;
         for (int i = 0; i < 31; ++i) name += "\xE6\xBC\xA2";  // 31 characters in 93 bytes
         return name;
       }(),
       true},
      {"", false},
      {std::string(32, 'x'), false},
      {"a:b", false},
      {"a\\b", false},
      {"a/b", false},
      {"a?b", false},
      {"a*b", false},
      {"a[b", false},
      {"a]b", false},
      {"\xFF", false},
      {"data", false},  // Excel compares sheet names without case; "Data" is taken
  };
  // Refusals share a writer that already holds "Data", which is what makes "data" a duplicate.
  // Accepted names each get a fresh writer, as "Data" itself would otherwise be refused here.
  XlsWriter writer;
  writer.AddSheet("Data");
  for (const SheetNameCase& c : cases) {
    if (c.accepted) {
      XlsWriter fresh;
      EXPECT_NO_THROW(fresh.AddSheet(c.name)) << "refused the sheet name '" << c.name << "'";
    } else {
      EXPECT_THROW(writer.AddSheet(c.name), std::invalid_argument) << "accepted the sheet name '" << c.name << "'";
    }
  }
}

TEST(XlsWriter, RefusesCellsOutsideTheSheetAndTextsExcelCannotHold) {
  XlsWriter writer;
  const auto sheet = writer.AddSheet("Data");
  // The limits are tested in pairs, the last value accepted and the first refused: row 65535 and
  // 65536, column 255 and 256, text length 32767 and 32768.
  EXPECT_NO_THROW(writer.Write(sheet, 65535, 255, 1.0)) << "refused the last cell of a sheet";
  EXPECT_NO_THROW(writer.Write(sheet, 0, 0, std::string(32767, 'a'))) << "refused a text of 32767 characters";
  EXPECT_THROW(writer.Write(sheet, 65536, 0, 1.0), std::out_of_range) << "accepted row 65536";
  EXPECT_THROW(writer.Write(sheet, 0, 256, 1.0), std::out_of_range) << "accepted column 256";
  EXPECT_THROW(writer.Write(sheet + 1, 0, 0, 1.0), std::out_of_range) << "accepted a sheet that was never added";
  EXPECT_THROW(writer.Write(sheet, 0, 0, std::string(32768, 'a')), std::invalid_argument)
      << "accepted a text of 32768 characters";
  // 0xC3 opens a two-byte UTF-8 sequence, but the text ends before its second byte.
  EXPECT_THROW(writer.Write(sheet, 0, 0, "caf\xC3"), std::invalid_argument) << "accepted a text that is not UTF-8";
}

TEST(XlsWriter, SaveWritesTheBytesOfBytesAndReplacesAnEarlierFile) {
  TempDir folder;
  const auto target = folder / "data.xls";
  WriteFile(target, "an earlier file");
  const XlsWriter writer = SampleWriter();
  writer.Save(target);
  const auto bytes = writer.Bytes();
  EXPECT_EQ(ReadFile(target), std::string(bytes.begin(), bytes.end())) << "the saved file differs from Bytes()";
  EXPECT_EQ(FolderListing(folder.path()), std::set<std::string>{"data.xls"}) << "a temporary file was left behind";
}

struct ModeCase {
  const char* what;
  std::optional<mode_t> earlier;  // the mode of the file the save replaces; none: no file yet
  std::optional<mode_t> after;    // none: the default for a new file (0666 less the umask)
};

class XlsWriterMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(XlsWriterMode, ASavedFileKeepsThePermissionsOfTheFileItReplaces) {
  const ModeCase& c = GetParam();
  TempDir folder;
  const auto target = folder / "data.xls";
  if (c.earlier) {
    WriteFile(target, "the earlier report");
    // chmod sets the mode exactly, whereas a mode given at creation would be reduced by the umask.
    // The test needs the earlier file to have precisely the mode in the table.
    ASSERT_EQ(::chmod(target.c_str(), *c.earlier), 0) << c.what << ": cannot set the earlier file's mode";
  }
  // The umask can be read only by setting it, so it is set to 0 and put back at once. It belongs
  // to the whole process, so no file may be created between the two calls.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  SampleWriter().Save(target);
  struct stat saved {};
  ASSERT_EQ(::stat(target.c_str(), &saved), 0) << c.what << ": no file after the save";
  // With a umask of 022 a new file is expected to get 0666 & ~022 = 0644.
  const mode_t expected = c.after.value_or(0666 & ~mask);
  // 07777 drops the file-type bits but keeps the set-id and sticky bits. A set-user-id bit carried
  // over from 04755 would therefore show up against the expected 0755.
  EXPECT_EQ(saved.st_mode & 07777, expected)
      << c.what << ": the saved file's mode is " << std::oct << (saved.st_mode & 07777) << ", expected " << expected;
}

INSTANTIATE_TEST_SUITE_P(Table, XlsWriterMode,
                         ::testing::Values(ModeCase{"owner only", 0600, 0600},
                                           ModeCase{"owner and group reading", 0640, 0640},
                                           ModeCase{"read-only for everyone", 0444, 0444},
                                           ModeCase{"set-id bits are not carried over", 04755, 0755},
                                           ModeCase{"a new file", std::nullopt, std::nullopt}),
                         testing::NamedByWhat{});

// One way for a save to fail, with the exact wording expected in the error. Only the case that
// needs the lowered limit sets the last field.
struct FailedSaveCase {
  const char* what;
  // Prepares the folder and returns the target path and the path whose content must not change.
  std::function<std::pair<std::filesystem::path, std::filesystem::path>(const TempDir&)> prepare;
  const char* problem;
  bool limit_file_size = false;
};

TEST(XlsWriter, FailedSaveLeavesEverythingAsItWasAndSaysWhy) {
  const std::vector<FailedSaveCase> cases = {
      {"the folder is missing",
       [](const TempDir& folder) {
         WriteFile(folder / "earlier.xls", "earlier");
         return std::make_pair(folder / "missing" / "data.xls", folder / "earlier.xls");
       },
       "the folder does not exist"},
      {"the folder is a regular file",
       [](const TempDir& folder) {
         WriteFile(folder / "folder", "a file where the folder should be");
         return std::make_pair(folder / "folder" / "data.xls", folder / "folder");
       },
       "the folder's path names a file, not a folder"},
      {"the target is a folder holding a file",
       [](const TempDir& folder) {
         std::filesystem::create_directory(folder / "data.xls");
         WriteFile(folder / "data.xls" / "inside.txt", "inside");
         return std::make_pair(folder / "data.xls", folder / "data.xls" / "inside.txt");
       },
       "a folder has the file's name"},
      {"the file system stops the write part way",
       [](const TempDir& folder) {
         WriteFile(folder / "data.xls", "the earlier report");
         return std::make_pair(folder / "data.xls", folder / "data.xls");
       },
       "the file is larger than the system allows", true},
  };
  const XlsWriter writer = SampleWriter();
  for (const FailedSaveCase& c : cases) {
    TempDir folder;
    const auto [target, kept] = c.prepare(folder);
    const std::string kept_before = ReadFile(kept);
    const auto listing_before = FolderListing(folder.path());
    try {
      std::optional<FileSizeLimit> limit;
      if (c.limit_file_size) limit.emplace(1024);
      writer.Save(target);
      ADD_FAILURE() << c.what << ": the save did not fail";
    } catch (const FileError& error) {
      EXPECT_EQ(error.kind(), FileError::Kind::Write) << c.what << ": not a write error";
      EXPECT_EQ(error.file(), target) << c.what << ": the error names another file";
      EXPECT_EQ(error.problem(), c.problem) << c.what << ": the problem is worded wrongly";
    }
    EXPECT_EQ(ReadFile(kept), kept_before) << c.what << ": the earlier file changed";
    EXPECT_EQ(FolderListing(folder.path()), listing_before) << c.what << ": the folder changed";
  }
}

}  // namespace
}  // namespace parvane

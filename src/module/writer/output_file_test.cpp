#include "writer/output_file.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "test_files.h"

namespace writer {
namespace {

// The save writes a one-line document as it stands with CR LF after it, and
// any other through the string list, every line ended by CR LF. The line
// break is looked for in blocks: one at each place a block begins or ends, or
// in the bytes after the last block, must still send the text the list's way.
TEST(SaveDocumentText, EndsEveryLineWithCrLfWhereverTheBreakIs) {
  const sbrep::testing::TempDir folder;
  const std::string path = (folder.path() / "out.xml").string();
  const std::string plain(150, 'x');

  writer::SaveDocumentText(plain, AnsiString(path));
  EXPECT_EQ(sbrep::testing::ReadBytes(path), plain + "\r\n");

  for (const char brk : {'\n', '\r'}) {
    for (const std::size_t at : {0, 15, 16, 47, 63, 64, 127, 128, 140, 148}) {
      SCOPED_TRACE(testing::Message() << "break " << int(brk) << " at " << at);
      std::string text = plain;
      text[at] = brk;
      writer::SaveDocumentText(text, AnsiString(path));
      const std::string before = plain.substr(0, at);
      const std::string after = plain.substr(at + 1);
      EXPECT_EQ(sbrep::testing::ReadBytes(path),
                (at == 0 ? "\r\n" : before + "\r\n") + after + "\r\n");
    }
  }
}

}  // namespace
}  // namespace writer

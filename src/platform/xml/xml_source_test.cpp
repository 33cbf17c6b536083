/*
 * Exercises the input side of XML loading, from raw source bytes to UTF-8 text or a refusal. The
 * first tests work in memory: a byte search is compared with a naive loop, and tables of cases run
 * through one helper that turns either outcome into a single string. The later tests write real
 * files in a temporary folder and read them back, checking size limits, short reads and the
 * wording of system errors. Expected refusals are compared word for word, so a change to a
 * message, or to how lines and columns are counted, shows up here.
 */
#include "platform/xml/xml_source.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/file_system/source_file.h"
#include "platform/text/text.h"
#include "platform/xml/xml_source_support.h"
#include "platform/xml/xml_source_testing.h"
#include "sbrep/sysutils.h"
#include "test_files.h"

namespace platform {
namespace {

using testing::kMaxSourceBytes;

// Prepared strips this name from the failure text, so its prefix literal has to change along with
// it.
const AnsiString kPath("s.xml");

// What preparing `bytes` gives: the text, or "!" and the failure text after
// "源文件“s.xml”".
std::string Prepared(std::string_view bytes) {
  try {
    return PrepareXmlSource(kPath, bytes, testing::kSourceLimit);
  } catch (const Sysutils::EXmlError& e) {
    const std::string message = Utf8FromAnsi(e.Message().view());
    const std::string prefix = "源文件“s.xml”";
    // A message that lacks the expected prefix is kept whole, so the comparison fails with the
    // full text visible.
    return "!" + (message.starts_with(prefix) ? message.substr(prefix.size()) : message);
  }
}

// Works on code units and adds no byte-order mark; a case that wants one prepends it. A character
// beyond U+FFFF is already two units here: U+20000 is D840 DC00 and comes out as 40 D8 00 DC.
std::string Utf16Le(std::u16string_view text) {
  std::string bytes;
  for (const char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

// The same with the high byte first: 表, U+8868, gives 88 68.
std::string Utf16Be(std::u16string_view text) {
  std::string bytes;
  for (const char16_t c : text) {
    bytes += static_cast<char>(c >> 8);
    bytes += static_cast<char>(c & 0xFF);
  }
  return bytes;
}

struct Case {
  const char* what;
  std::string bytes;
  std::string prepared;  // or "!" and the failure text
};

// The word-at-a-time search must find exactly the first wanted byte wherever
// it sits in a word or the short tail, next to bytes that differ from it only
// in the top bit or by one (which the subtraction borrows from), and nothing
// when neither byte comes.
TEST(XmlSource, FindsTheFirstOfTwoBytesAtEveryOffset) {
  using platform::xml_source_support::FindEitherByte;
  // The filler holds both wanted bytes with the top bit set (A6 for &, BC for <), then their
  // neighbours 25, 27, 3D and 3B, then 00 and 01. The length 8 is given because the literal
  // contains a NUL, at which a plain conversion would stop.
  const std::string filler = std::string("\xA6\xBC%\x27\x3D;\x00\x01", 8);
  for (std::size_t size = 0; size <= 20; ++size) {
    // When first equals size, neither byte is placed, which covers the case where nothing is
    // found.
    for (std::size_t first = 0; first <= size; ++first) {
      std::string text;
      for (std::size_t i = 0; i < size; ++i) text += filler[i % filler.size()];
      if (first < size) text[first] = first % 2 ? '&' : '<';
      // A second hit three bytes on catches a search that reports a later match, and gives starts
      // beyond the first one something to find.
      if (first + 3 < size) text[first + 3] = '&';
      for (std::size_t from = 0; from <= size; ++from) {
        // Stops at size when nothing matches, so the search is expected to return the text's
        // length then, not a special value.
        std::size_t naive = from;
        while (naive < size && text[naive] != '<' && text[naive] != '&') ++naive;
        EXPECT_EQ(FindEitherByte(text, from, '<', '&'), naive)
            << "size " << size << ", first " << first << ", from " << from;
      }
    }
  }
}

// A mark and a declaration that disagree are refused, not ranked. UTF-16 without a mark is not
// guessed either: the bytes 3C 00 are taken as "<" followed by U+0000, hence the refusal at column
// 2.
TEST(XmlSource, DecidesTheEncodingOnceByMarkAndDeclaration) {
  const Case cases[] = {
      {"UTF-8 without declaration", "<r>表</r>", "<r>表</r>"},
      {"UTF-8 mark", "\xEF\xBB\xBF<r>表</r>", "<r>表</r>"},
      {"declared encoding blanked, version and standalone kept",
       "<?xml version='1.0' encoding='utf-8' standalone='yes'?><r/>",
       "<?xml version='1.0'                  standalone='yes'?><r/>"},
      {"line breaks of the declaration kept",
       "<?xml version=\"1.0\"\nencoding\r\n=\"UTF-8\"?>\n<r/>",
       "<?xml version=\"1.0\"\n        \r\n        ?>\n<r/>"},
      {"UTF-16 LE mark",
       "\xFF\xFE" + Utf16Le(u"<?xml version='1.0' encoding='UTF-16'?><r>表\U00020000</r>"),
       "<?xml version='1.0'                  ?><r>表\U00020000</r>"},
      {"UTF-16 BE mark", "\xFE\xFF" + Utf16Be(u"<r>表</r>"), "<r>表</r>"},
      {"GBK", "<?xml version='1.0' encoding='GBK'?><r>\xB1\xED</r>",
       "<?xml version='1.0'               ?><r>表</r>"},
      {"GB2312 and GB18030 read as GB18030, four-byte sequences included",
       "<?xml version='1.0' encoding='gb2312'?><r>\x95\x32\x82\x36\xA2\xE3</r>",
       "<?xml version='1.0'                  ?><r>\U00020000€</r>"},
      {"a processing instruction named xml-... is no declaration",
       "<?xml-stylesheet href='a'?><r/>", "<?xml-stylesheet href='a'?><r/>"},
      {"unknown encoding", "<?xml version='1.0' encoding='Shift_JIS'?><r/>",
       "!的字符编码“Shift_JIS”不受支持"},
      {"over-long encoding name shown cut",
       "<?xml version='1.0' encoding='" + std::string(5000, 'E') + "'?><r/>",
       "!的字符编码“" + std::string(40, 'E') + "…”不受支持"},
      {"UTF-16 mark with UTF-8 declared",
       "\xFF\xFE" + Utf16Le(u"<?xml version='1.0' encoding='UTF-8'?><r/>"),
       "!的开头（UTF-16字节顺序标记）与声明的字符编码“UTF-8”不符"},
      {"UTF-8 mark with GBK declared", "\xEF\xBB\xBF<?xml version='1.0' encoding='GBK'?><r/>",
       "!的开头（UTF-8字节顺序标记）与声明的字符编码“GBK”不符"},
      {"UTF-16 declared without a mark", "<?xml version='1.0' encoding='UTF-16'?><r/>",
       "!的开头（没有字节顺序标记）与声明的字符编码“UTF-16”不符"},
      {"doubled UTF-8 mark", "\xEF\xBB\xBF\xEF\xBB\xBF<r/>",
       "!不是格式正确的XML：第1行第1列：开头有多余的字节顺序标记"},
      {"UTF-16 of an odd length", "\xFF\xFE" + Utf16Le(u"<r/>\n") + "x",
       "!不是格式正确的XML：第2行第1列：UTF-16文本的字节数为奇数"},
      {"unpaired surrogate", "\xFE\xFF" + Utf16Be(u"<r>") + "\xD8\x00" + Utf16Be(u"</r>"),
       "!不是格式正确的XML：第1行第4列：字节序列不符合UTF-16编码"},
      {"UTF-16 without a mark", Utf16Le(u"<r/>"),
       "!不是格式正确的XML：第1行第2列：不允许的字符U+0000"},
      {"NUL after the document element", std::string("<r/>\n\0", 6),
       "!不是格式正确的XML：第2行第1列：不允许的字符U+0000"},
      {"control character in a value", "<r>a\x01</r>",
       "!不是格式正确的XML：第1行第5列：不允许的字符U+0001"},
      {"U+FFFE", "<r>\xEF\xBF\xBE</r>", "!不是格式正确的XML：第1行第4列：不允许的字符U+FFFE"},
      {"bad UTF-8 counted in characters, CR LF one break", "<r>\r\n表\xE4\xB8</r>",
       "!不是格式正确的XML：第2行第2列：字节序列不符合UTF-8编码"},
      {"overlong UTF-8", "<r>\xC0\xBC</r>",
       "!不是格式正确的XML：第1行第4列：字节序列不符合UTF-8编码"},
      {"byte GBK does not define", "<?xml version='1.0' encoding='GBK'?>\n<r>\xB1\xED\x80</r>",
       "!不是格式正确的XML：第2行第5列：字节序列不符合所声明的编码“GBK”"},
      {"GBK cut at the end", "<?xml version='1.0' encoding='GBK'?><r/>\xB1",
       "!不是格式正确的XML：第1行第41列：字节序列不符合所声明的编码“GBK”"},
      {"version other than 1.0", "<?xml version='1.1'?><r/>",
       "!不是格式正确的XML：第1行第1列：XML声明不正确"},
      {"declaration without version", "<?xml encoding='UTF-8'?><r/>",
       "!不是格式正确的XML：第1行第1列：XML声明不正确"},
      {"bad standalone", "<?xml version='1.0' standalone='maybe'?><r/>",
       "!不是格式正确的XML：第1行第1列：XML声明不正确"},
      {"unclosed declaration", "<?xml version='1.0' encoding='GBK'",
       "!不是格式正确的XML：第1行第1列：XML声明不正确"},
      {"encoding name that is no name", "<?xml version='1.0' encoding='G B'?><r/>",
       "!不是格式正确的XML：第1行第1列：XML声明不正确"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Prepared(c.bytes), c.prepared) << c.what;
  }
}

std::string Repeat(std::string_view text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

// The quoted value holds both < and >, so a scan that took either for markup would lose count of
// the levels.
std::string Nested(int depth) {
  std::string xml;
  for (int i = 0; i < depth; ++i) xml += "<d a='<&amp;>'>";
  for (int i = 0; i < depth; ++i) xml += "</d>";
  return xml;
}

// Limits are tested on both sides, 256 accepted and 257 refused, for levels and for names. Only
// the upper-case keyword gets the DOCTYPE refusal; the lower-case one is reported as an incorrect
// markup declaration.
TEST(XmlSource, EnforcesLimitsAndStructureAndRefusesADoctype) {
  const std::string long_name(257, 'n');
  const std::string longest_name(256, 'n');
  // An over-long name is reported at its own first character: in "<a>&nnn…" that is column 5,
  // after the &. A mismatched end tag is reported at its <, and a source cut short one past its
  // last character: the 13 characters of "<a><b>1</b><c" give column 14.
  const Case cases[] = {
      {"256 levels", Nested(256), Nested(256)},
      {"257 levels", Nested(257), "!的元素嵌套超过256层"},
      {"empty elements open no level", "<r>" + Repeat("<e/>", 300) + "</r>", ""},
      {"markup in comments, CDATA and processing instructions is no markup",
       "<r><!-- <a><a> --><![CDATA[<a><a>]]><?p <a>?></r>", ""},
      {"256 characters", "<" + longest_name + "/>", "<" + longest_name + "/>"},
      {"element name", "<r>\n <" + long_name + "/></r>", "!第2行第3列的名称超过256个字符"},
      {"Chinese characters count once", "<" + Repeat("表", 256) + "/>", ""},
      {"closing name", "<a></" + long_name + ">", "!第1行第6列的名称超过256个字符"},
      {"attribute name", "<a " + long_name + "='1'/>", "!第1行第4列的名称超过256个字符"},
      {"entity reference", "<a>&" + long_name + ";</a>", "!第1行第5列的名称超过256个字符"},
      {"entity reference in an attribute", "<a b='&" + long_name + ";'/>",
       "!第1行第8列的名称超过256个字符"},
      {"processing instruction", "<?" + long_name + "?><a/>", "!第1行第3列的名称超过256个字符"},
      {"end tag of another name", "<a>\n<b></a></b>",
       "!不是格式正确的XML：第2行第4列：结束标记“</a>”与开始标记“<b>”不匹配"},
      {"end tag of no element", "<a/></a>",
       "!不是格式正确的XML：第1行第5列：结束标记“</a>”没有对应的开始标记"},
      {"cut short", "<a><b>1</b><c", "!不是格式正确的XML：第1行第14列：元素“<c>”没有结束"},
      {"cut in a comment", "<a><!-- </a> -", "!不是格式正确的XML：第1行第15列：元素“<a>”没有结束"},
      {"no document element", "<?xml version='1.0'?>\n<!-- c -->\n",
       "!不是格式正确的XML：第3行第1列：没有文档元素"},
      {"second document element", "<a></a>\n<a/>",
       "!不是格式正确的XML：第2行第1列：文档元素之后不能再有元素"},
      {"> in attribute values and text is no markup", "<a b='>' c=\"/>\">x > y</a>", ""},
      {"no name after <", "<a>< b/></a>", "!不是格式正确的XML：第1行第4列：“<”之后没有名称"},
      {"no name after </", "<a></>", "!不是格式正确的XML：第1行第4列：“</”之后没有名称"},
      {"a DOCTYPE in lower case", "<!doctype r><r/>",
       "!不是格式正确的XML：第1行第1列：不正确的标记声明"},
      {"DOCTYPE", "<!DOCTYPE r [<!ENTITY e 'x'>]><r>&e;</r>",
       "!含有文档类型定义（DOCTYPE），不予处理"},
      {"DOCTYPE after comments and a declaration",
       "\xEF\xBB\xBF<?xml version='1.0'?>\n<!-- <r> -->\n<?p ?><!DOCTYPE r SYSTEM 'x'><r/>",
       "!含有文档类型定义（DOCTYPE），不予处理"},
      {"DOCTYPE in UTF-16", "\xFF\xFE" + Utf16Le(u"<!DOCTYPE r><r/>"),
       "!含有文档类型定义（DOCTYPE），不予处理"},
  };
  for (const Case& c : cases) {
    const std::string got = Prepared(c.bytes);
    // An empty expectation means only that the source must be accepted; the prepared text is not
    // compared.
    if (c.prepared.empty()) {
      EXPECT_NE(got.front(), '!') << c.what << ": " << got;
    } else {
      EXPECT_EQ(got, c.prepared) << c.what;
    }
  }
}

class XmlSourceFile : public ::testing::Test {
 protected:
  // Each call overwrites the same s.xml, so a path from an earlier call then leads to the new
  // bytes. The temporary stream closes at the end of its statement, so the file is complete before
  // the path is returned.
  std::string Write(const std::string& bytes) {
    const std::string path = folder_ + "/s.xml";
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Gives the whole failure text, path included, or "read" when nothing was refused.
  static std::string Error(const std::string& path) {
    try {
      ReadXmlSource(AnsiFromUtf8(path), testing::kSourceLimit);
    } catch (const Sysutils::EXmlError& e) {
      return Utf8FromAnsi(e.Message().view());
    }
    return "read";
  }

  // Must stay declared before folder_, whose initializer calls it; members are initialized in
  // order of declaration.
  sbrep::testing::TempDir temp_{"sbrep_source_"};
  std::string folder_ = temp_.path().string();
};

TEST_F(XmlSourceFile, ReadsUpToTheLimitAndNoFurther) {
  // The 7 is the length of "<r>" plus "</r>", which makes the source exactly as long as the limit.
  std::string largest = "<r>" + std::string(kMaxSourceBytes - 7, ' ') + "</r>";
  ASSERT_EQ(largest.size(), kMaxSourceBytes);
  EXPECT_EQ(ReadXmlSource(AnsiFromUtf8(Write(largest)), testing::kSourceLimit), largest);

  const std::string path = Write(largest + " ");
  EXPECT_EQ(Error(path), "源文件“" + path + "”有2097153字节，超过月度申报数据的上限2097152字节");
  // A source without an end, or one that grows while it is read, is read only
  // to one byte past the limit.
  EXPECT_EQ(Error("/dev/zero"), "源文件“/dev/zero”超过月度申报数据的上限2097152字节");
}

// The caller's limit and its words, whatever they are, decide and are said.
TEST_F(XmlSourceFile, TheCallersLimitAndItsNameDecideTheRefusal) {
  // The limit of 11 is exactly the length of "<r>1234</r>"; one more digit makes 12 bytes and must
  // be refused.
  constexpr XmlSourceLimit kSmall{11, "测试的上限"};
  EXPECT_EQ(ReadXmlSource(AnsiFromUtf8(Write("<r>1234</r>")), kSmall), "<r>1234</r>");
  const std::string path = Write("<r>12345</r>");
  try {
    ReadXmlSource(AnsiFromUtf8(path), kSmall);
    // Without this the test would pass silently if nothing were thrown.
    ADD_FAILURE() << "read";
  } catch (const Sysutils::EXmlError& e) {
    EXPECT_EQ(Utf8FromAnsi(e.Message().view()),
              "源文件“" + path + "”有12字节，超过测试的上限11字节");
    // The limit is also the last of the exception's arguments, as text apart from the message.
    EXPECT_EQ(e.Arguments().back().str(), "11");
  }
}

TEST_F(XmlSourceFile, ReadsAFileLargerThanItsSizeSaysWhole) {
  // A /proc file reports size 0.
  std::ifstream version("/proc/version", std::ios::binary);
  const std::string expected((std::istreambuf_iterator<char>(version)), {});
  // If the file could not be opened, both sides might be empty and the comparison would prove
  // nothing.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(ReadSourceFile(AnsiString("/proc/version"), kMaxSourceBytes).bytes, expected);

  // Far more than the size said (some, or none), in reads of uneven lengths:
  // all of it up to the limit, and one byte past the limit when there is more.
  for (const std::size_t said : {std::size_t{0}, std::size_t{10}}) {
    for (const std::size_t holds :
         {std::size_t{0}, std::size_t{1}, std::size_t{300'000}, kMaxSourceBytes,
          kMaxSourceBytes + 9}) {
      std::size_t given = 0;
      const SourceBytes read =
          ReadBounded(said, kMaxSourceBytes, [&](char* buffer, std::size_t room) {
            // Hands out at most 7777 bytes a call and returns 0 once everything is given. Since n
            // never exceeds what is left, the subtraction cannot wrap.
            const std::size_t n = std::min({room, holds - given, std::size_t{7'777}});
            for (std::size_t i = 0; i < n; ++i) {
              // The letter depends on the position in the whole source, not in the chunk. A lost
              // chunk of 7777 bytes would shift the letters by 3, so the check below sees it.
              buffer[i] = static_cast<char>('a' + (given + i) % 26);
            }
            given += n;
            return n;
          });
      const std::string_view bytes = read.view();
      // With the limit plus 9 bytes on offer, exactly 2097153 must come back: enough to show that
      // the source is too large.
      ASSERT_EQ(bytes.size(), std::min(holds, kMaxSourceBytes + 1)) << said << " " << holds;
      for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Stops at the first wrong byte, where an expectation per byte could report millions of
        // failures.
        if (bytes[i] != static_cast<char>('a' + i % 26)) FAIL() << "byte " << i;
      }
    }
  }
}

// The endings are the system's own wording, so these expectations hold on Linux with untranslated
// messages.
TEST_F(XmlSourceFile, SaysWhyAFileCannotBeRead) {
  EXPECT_EQ(Error(folder_ + "/没有.xml"),
            "无法读取源文件“" + folder_ + "/没有.xml”：No such file or directory");
  EXPECT_EQ(Error(folder_), "无法读取源文件“" + folder_ + "”：Is a directory");
}

}  // namespace
}  // namespace platform

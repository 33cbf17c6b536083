// What only the native backend can say: expat's own reasons for the faults
// that only the parser finds, and the C library's reasons for unreadable files.
// Everything both backends hold is in tests/contract/xml_document_contract_test.cpp.
#include "platform/xml/xml_document.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/text/text.h"
#include "platform/xml/xml_source_testing.h"
#include "sbrep/sysutils.h"
#include "test_files.h"

namespace platform {
namespace {

// Each test writes bytes into a temporary folder, loads them through XmlDocument::Load and
// compares the outcome as UTF-8 text. For refused input, that outcome is the whole message of the
// EXmlError; for accepted input, it is the tree that Dump flattens to one line. The fixture holds
// the folder and the two helpers, so a message that contains the path can be rebuilt from folder_.
class XmlDocumentTest : public ::testing::Test {
 protected:
  // Writes `bytes` to a file of the temporary folder and returns its narrow path.
  AnsiString Write(std::string_view bytes, std::string_view name = "source.xml") {
    const std::string path = folder_ + "/" + std::string(name);
    // Binary mode keeps line breaks as given, on which the expected lines and columns depend. The
    // unnamed stream closes at the end of this statement, so the file is complete before its path
    // is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return AnsiFromUtf8(path);
  }

  // The message of the error that loading `path` raises, as UTF-8.
  static std::string LoadError(const AnsiString& path) {
    try {
      XmlDocument::Load(path, testing::kSourceLimit);
    } catch (const Sysutils::EXmlError& e) {
      return Utf8FromAnsi(e.Message().view());
    }
    // Records the failure without leaving the function, which must still return a string.
    ADD_FAILURE() << "loaded: " << Utf8FromAnsi(path.view());
    return {};
  }

  sbrep::testing::TempDir temp_{"sbrep_xml_"};
  // Must stay declared after temp_, since members are initialised in that order and this one reads
  // it.
  std::string folder_ = temp_.path().string();
};

struct MalformedCase {
  std::string_view xml;
  // The tail of the message, after the prefix that names the file.
  std::string_view where_and_why;
};

TEST_F(XmlDocumentTest, ReportsWhereAndWhyExpatRefusesADocument) {
  // Columns count from 1: in the second case the repeated `b` is the tenth character. The markup
  // check accepts these texts, so the parser's own error is rethrown.
  const MalformedCase cases[] = {
      {"<a>&undefined;</a>", "第1行第4列：undefined entity"},
      {"<a b='1' b='2'/>", "第1行第10列：duplicate attribute"},
      {"<a>x</a>\njunk", "第2行第1列：junk after document element"},
      {"<a b=1/>", "第1行第6列：not well-formed (invalid token)"},
  };
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(std::string(c.xml));
    const AnsiString path = Write(c.xml);
    EXPECT_EQ(LoadError(path), "源文件“" + Utf8FromAnsi(path.view()) + "”不是格式正确的XML：" +
                                   std::string(c.where_and_why));
  }
}

// The tree below `node` in one line: name[children], "text".
std::string Dump(const XmlNode& node) {
  if (!node.IsElement()) return "\"" + Utf8FromWide(node.Text()) + "\"";
  std::string dump = Utf8FromWide(node.NodeName());
  // A childless element prints as its bare name, `c` and not `c[]`.
  if (node.HasChildNodes()) {
    dump += "[";
    for (int i = 0; i < node.ChildCount(); ++i) dump += (i ? "," : "") + Dump(node.Child(i));
    dump += "]";
  }
  return dump;
}

TEST_F(XmlDocumentTest, KeepsOnlyWhatTheOutlineNames) {
  constexpr std::u16string_view kPaths[] = {u"r/s", u"r/t/u"};
  const XmlOutline outline{kPaths};
  struct Case {
    const char* what;
    std::string_view xml;
    std::string_view tree;
  };
  const Case cases[] = {
      {"a path's end keeps everything below it; on the way only elements stay, beside it names",
       "<r>x<a><b>1</b>2</a><s><b>1<c/></b>2<!--c-->3<![CDATA[4]]></s>y<![CDATA[z]]><a/></r>",
       "r[a,s[b[\"1\",c],\"2\",\"3\",\"4\"],a]"},
      {"every element of a name on the path matches, in any order",
       "<r><s>1</s><t><v><w/></v><u><w>2</w></u></t><s>3</s></r>",
       "r[s[\"1\"],t[v,u[w[\"2\"]]],s[\"3\"]]"},
      {"an element below a path's end keeps its content whatever its name",
       "<r><s><r><t>1</t></r></s></r>", "r[s[r[t[\"1\"]]]]"},
      {"another document element is kept by its name alone", "<q><s>1</s></q>", "q"},
      {"content skipped is still parsed: its nesting and what comes after it",
       "<r><a><a><a>x<![CDATA[y]]></a></a></a>z<s>1</s></r>", "r[a,s[\"1\"]]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        Dump(XmlDocument::Load(Write(c.xml), outline, testing::kSourceLimit)->DocumentElement()),
        c.tree)
        << c.what;
  }
  // A large source of which little is kept keeps the text of what is kept,
  // beside the text of what is not.
  const std::string large = "<r><a>" + std::string(100000, 'x') +
                            "</a>y<s><b>1</b><![CDATA[2]]>3</s><t><u>4</u></t></r>";
  EXPECT_EQ(Dump(XmlDocument::Load(Write(large), outline, testing::kSourceLimit)->DocumentElement()),
            "r[a,s[b[\"1\"],\"2\",\"3\"],t[u[\"4\"]]]");
  // What is not kept is checked all the same.
  try {
    XmlDocument::Load(Write("<r><a><b></a></b></r>"), outline, testing::kSourceLimit);
    ADD_FAILURE() << "loaded";
  } catch (const Sysutils::EXmlError& e) {
    EXPECT_EQ(
        Utf8FromAnsi(e.Message().view()),
        "源文件“" + folder_ +
            "/source.xml”不是格式正确的XML：第1行第10列：结束标记“</a>”与开始标记“<b>”不匹配");
  }
}

TEST_F(XmlDocumentTest, ReportsAFileThatCannotBeRead) {
  const AnsiString missing = AnsiFromUtf8(folder_ + "/没有.xml");
  EXPECT_EQ(LoadError(missing),
            "无法读取源文件“" + folder_ + "/没有.xml”：No such file or directory");
  EXPECT_EQ(LoadError(AnsiFromUtf8(folder_)), "无法读取源文件“" + folder_ + "”：Is a directory");
}

}  // namespace
}  // namespace platform

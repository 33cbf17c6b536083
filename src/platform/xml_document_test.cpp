/*
 * Tests the loaded XML tree and the errors of loading from the outside: a test writes bytes to a
 * temporary folder or names a stored fixture, loads it through XmlDocument::Load and looks at the
 * nodes or the message. Tree tests mostly flatten the result with Dump and compare one string, so
 * an extra, lost or reordered node shows at once. Refusals go through LoadError and are compared
 * as whole UTF-8 messages, so a change of wording breaks them as much as a wrong position does.
 */
#include "platform/xml_document.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/text.h"
#include "sbrep/sysutils.h"

namespace platform {
namespace {

class XmlDocumentTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer to
    // the literal.
    char pattern[] = "/tmp/sbrep_xml_XXXXXX";
    // A fatal failure here makes gtest skip the test body, so no test goes on to write with an
    // empty folder_.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Writes `bytes` to a file of the temporary folder and returns its narrow path.
  AnsiString Write(std::string_view bytes, std::string_view name = "source.xml") {
    const std::string path = folder_ + "/" + std::string(name);
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // caller can load the file.
    std::ofstream(path, std::ios::binary) << bytes;
    return AnsiFromUtf8(path);
  }

  // Reuses one file name, so a second call in a test overwrites the first source; documents loaded
  // earlier are unaffected, as their trees are in memory.
  std::unique_ptr<XmlDocument> LoadText(std::string_view bytes) {
    return XmlDocument::Load(Write(bytes));
  }

  // The message of the error that loading `path` raises, as UTF-8.
  static std::string LoadError(const AnsiString& path) {
    // Only EXmlError counts as a refusal; another exception type escapes and fails the test. A
    // load that succeeds is recorded as a failure, and the empty result then fails the caller's
    // comparison too.
    try {
      XmlDocument::Load(path);
    } catch (const Sysutils::EXmlError& e) {
      return Utf8FromAnsi(e.Message().view());
    }
    ADD_FAILURE() << "loaded: " << Utf8FromAnsi(path.view());
    return {};
  }

  std::string folder_;
};

AnsiString Fixture(std::string_view name) {
  return AnsiFromUtf8(std::string(SBREP_FIXTURES) + "/xml/" + std::string(name));
}

// The tree below `node` in one line: name[children], "text", <![cdata]>.
std::string Dump(const XmlNode& node) {
  // Whatever is neither an element nor named #text prints as CDATA, so a null node gives <![]>,
  // the same as an empty section. Quotes inside a value are not escaped.
  if (!node.IsElement()) {
    const std::string text = Utf8FromWide(node.Text());
    return node.NodeName() == u"#text" ? "\"" + text + "\"" : "<![" + text + "]>";
  }
  std::string dump = Utf8FromWide(node.NodeName());
  if (node.HasChildNodes()) {
    dump += "[";
    for (int i = 0; i < node.ChildCount(); ++i) dump += (i ? "," : "") + Dump(node.Child(i));
    dump += "]";
  }
  return dump;
}

struct TreeCase {
  const char* what;
  std::string_view xml;
  std::string_view tree;
};

TEST_F(XmlDocumentTest, ShowsElementsTextAndCdataOnly) {
  // Character data is gathered until the next markup and dropped if it is all whitespace, which is
  // why references merge into one text node. CDATA skips that whitespace test: in "<a> <![CDATA[
  // ]]> </a>" both outer blanks vanish and the inner one stays.
  const TreeCase cases[] = {
      {"comments and processing instructions are no nodes",
       "<?xml version='1.0'?><!--head--><a><!--c--><?pi data?><b/></a><?tail?>", "a[b]"},
      {"whitespace between elements and as an element's only content is dropped",
       "<a>\n  <b> \t\r\n </b>\r\n\t<c/>\n</a>\n", "a[b,c]"},
      {"text is kept as it stands, whitespace around it included", "<a>  x y \n</a>",
       "a[\"  x y \n\"]"},
      {"entity and character references merge with the text around them",
       "<a>R&amp;D &lt;&#x4E2D;&#25991;&gt; &quot;&apos;</a>", "a[\"R&D <中文> \"'\"]"},
      {"a CDATA section is a node of its own", "<a>x<![CDATA[<y>&amp;]]>z</a>",
       "a[\"x\",<![<y>&amp;]>,\"z\"]"},
      {"a whitespace-only CDATA section is kept", "<a> <![CDATA[ ]]> </a>", "a[<![ ]>]"},
      {"a comment ends a run of text, as in a DOM", "<a>x<!--c-->y</a>", "a[\"x\",\"y\"]"},
      {"names keep their prefix",
       "<gssm:r xmlns:gssm='urn:g'><gssm:x/><y:z xmlns:y='urn:y'/></gssm:r>", "gssm:r[gssm:x,y:z]"},
      {"mixed content keeps document order", "<a>1<b>2</b>3<c>4<d/></c></a>",
       "a[\"1\",b[\"2\"],\"3\",c[\"4\",d]]"},
      {"attributes are no nodes", "<a k='v'><b k='&amp;'/></a>", "a[b]"},
      {"Chinese names and values", "<DZSBB><项目>货币资金</项目></DZSBB>",
       "DZSBB[项目[\"货币资金\"]]"},
  };
  for (const TreeCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Dump(LoadText(c.xml)->DocumentElement()), c.tree);
  }
}

TEST_F(XmlDocumentTest, FindsChildrenByNameAndByPosition) {
  // Positions count text and CDATA too: 0 is "t", 1 the first b, 2 c, 3 B, 4 the second b, 5 the
  // CDATA section.
  const auto document = LoadText("<r>t<b>1</b><c/><B>x</B><b>2</b><![CDATA[b]]></r>");
  const XmlNode root = document->DocumentElement();
  EXPECT_EQ(root.NodeName(), u"r");
  EXPECT_TRUE(root.IsElement());
  ASSERT_EQ(root.ChildCount(), 6);
  EXPECT_EQ(root.FindChild(u"b").Text(), u"1");  // the first of that name
  EXPECT_EQ(root.FindChild(u"B").Text(), u"x");  // names are case-sensitive
  EXPECT_FALSE(root.FindChild(u"d"));
  EXPECT_FALSE(root.FindChild(u"#text"));  // only elements are found by name
  EXPECT_EQ(root.Child(0).NodeName(), u"#text");
  EXPECT_FALSE(root.Child(0).IsElement());
  EXPECT_EQ(root.Child(4).Text(), u"2");
  EXPECT_EQ(root.Child(5).NodeName(), u"#cdata-section");
  EXPECT_FALSE(root.Child(6));
  EXPECT_FALSE(root.Child(-1));
  // A text record keeps its length where an element keeps its child count, so "t" would report 1
  // child if the kind were not asked first.
  EXPECT_EQ(root.Child(0).ChildCount(), 0);
  EXPECT_FALSE(root.Child(0).Child(0));
  EXPECT_FALSE(root.Child(0).FindChild(u"b"));
}

TEST_F(XmlDocumentTest, TextJoinsOnlyTheElementsOwnText) {
  const auto document = LoadText("<r><m>a<b>inner</b>c<![CDATA[d]]></m><e/><t>v</t></r>");
  const XmlNode root = document->DocumentElement();
  const XmlNode mixed = root.FindChild(u"m");
  // "a", "c" and the CDATA "d" are joined in order; "inner" belongs to b and is left out.
  EXPECT_EQ(mixed.Text(), u"acd");
  EXPECT_FALSE(mixed.HoldsTextOnly());
  EXPECT_FALSE(root.HoldsTextOnly());
  EXPECT_EQ(root.Text(), u"");
  const XmlNode empty = root.FindChild(u"e");
  EXPECT_EQ(empty.Text(), u"");
  EXPECT_TRUE(empty.HoldsTextOnly());
  EXPECT_FALSE(empty.HasChildNodes());
  EXPECT_TRUE(root.FindChild(u"t").HoldsTextOnly());
  EXPECT_TRUE(root.FindChild(u"t").Child(0).HoldsTextOnly());
}

// A miss in Child or FindChild returns this same null node, so chained calls such as
// FindChild(name).Text() need no check in between.
TEST(XmlNodeTest, NullNodeAnswersAsEmpty) {
  const XmlNode null;
  EXPECT_FALSE(null);
  EXPECT_FALSE(null.IsElement());
  EXPECT_EQ(null.NodeName(), u"");
  EXPECT_EQ(null.ChildCount(), 0);
  EXPECT_FALSE(null.HasChildNodes());
  EXPECT_FALSE(null.Child(0));
  EXPECT_FALSE(null.FindChild(u"a"));
  EXPECT_EQ(null.Text(), u"");
  EXPECT_TRUE(null.HoldsTextOnly());
}

TEST_F(XmlDocumentTest, NodesOutliveTheirDocument) {
  auto document = LoadText("<r><a>kept</a></r>");
  const XmlNode a = document->DocumentElement().FindChild(u"a");
  document->SetActive(false);
  EXPECT_EQ(a.Text(), u"kept");
  document.reset();
  // Even a new handle can be made after the document is gone, because it shares ownership through
  // the handle it comes from.
  EXPECT_EQ(a.Child(0).Text(), u"kept");
}

// Many nodes, deep nesting and values that span expat's input blocks.
TEST_F(XmlDocumentTest, LoadsLargeAndDeepDocuments) {
  std::string xml = "<r>";
  for (int i = 0; i < 20000; ++i) {
    xml += "<x><h>" + std::to_string(i) + "</h><n>项目" + std::to_string(i) + "</n></x>\n";
  }
  // Together with <r>, 256 levels: the deepest document that loads.
  for (int i = 0; i < 255; ++i) xml += "<d>";
  for (int i = 0; i < 255; ++i) xml += "</d>";
  xml += "</r>";
  const auto document = LoadText(xml);
  const XmlNode root = document->DocumentElement();
  // 20000 x elements and the outermost d. The line break after each x must be dropped, or there
  // would be 40001 children and the positions used below would shift.
  ASSERT_EQ(root.ChildCount(), 20001);
  EXPECT_EQ(root.Child(12345).Child(1).Text(), u"项目12345");
  XmlNode deep = root.Child(20000);
  int depth = 0;
  while (deep.HasChildNodes()) {
    deep = deep.Child(0);
    ++depth;
  }
  // Starts on the outermost of 255 nested d elements, so 254 steps reach the innermost.
  EXPECT_EQ(depth, 254);
}

// One level more than the deepest document the previous test loads, so the two pin the limit from
// both sides.
TEST_F(XmlDocumentTest, RefusesNestingDeeperThanMsxmlAccepts) {
  std::string xml;
  for (int i = 0; i < 257; ++i) xml += "<d>";
  for (int i = 0; i < 257; ++i) xml += "</d>";
  const AnsiString path = Write(xml);
  EXPECT_EQ(LoadError(path), "源文件“" + Utf8FromAnsi(path.view()) + "”的元素嵌套超过256层");
}

TEST_F(XmlDocumentTest, RefusesADoctype) {
  // An internal entity, an external identifier and nested entities, where b would grow to 100
  // characters and r to 300. All get the same message, with no position.
  const std::string_view documents[] = {
      "<!DOCTYPE r [<!ENTITY e \"boom\">]><r>&e;</r>",
      "<?xml version='1.0'?>\n<!DOCTYPE r SYSTEM \"file:///etc/passwd\"><r/>",
      "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
      "<r>&b;&b;&b;</r>",
  };
  for (const std::string_view xml : documents) {
    SCOPED_TRACE(std::string(xml));
    const AnsiString path = Write(xml);
    EXPECT_EQ(LoadError(path),
              "源文件“" + Utf8FromAnsi(path.view()) + "”含有文档类型定义（DOCTYPE），不予处理");
  }
}

struct MalformedCase {
  std::string_view xml;
  std::string_view where_and_why;
};

TEST_F(XmlDocumentTest, ReportsWhereADocumentIsNotWellFormed) {
  const MalformedCase cases[] = {
      {"<a>\n  <b></a>", "第2行第6列：结束标记“</a>”与开始标记“<b>”不匹配"},
      {"<a>&undefined;</a>", "第1行第4列：undefined entity"},
      {"", "第1行第1列：没有文档元素"},
      {"<a>\xE4\xB8</a>", "第1行第4列：字节序列不符合UTF-8编码"},
      {"<a/><b/>", "第1行第5列：文档元素之后不能再有元素"},
      {"<a b='1' b='2'/>", "第1行第10列：duplicate attribute"},
  };
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(std::string(c.xml));
    const AnsiString path = Write(c.xml);
    EXPECT_EQ(LoadError(path), "源文件“" + Utf8FromAnsi(path.view()) + "”不是格式正确的XML：" +
                                   std::string(c.where_and_why));
  }
}

TEST_F(XmlDocumentTest, ReportsAFileThatCannotBeRead) {
  const AnsiString missing = AnsiFromUtf8(folder_ + "/没有.xml");
  EXPECT_EQ(LoadError(missing),
            "无法读取源文件“" + folder_ + "/没有.xml”：No such file or directory");
  EXPECT_EQ(LoadError(AnsiFromUtf8(folder_)), "无法读取源文件“" + folder_ + "”：Is a directory");
}

TEST_F(XmlDocumentTest, LoadsFromAChinesePath) {
  // The file is created under its UTF-8 name but loaded by the narrow form of it, so Load has to
  // convert the path back to find it.
  const AnsiString path = Write("<r>1</r>", "报表.xml");
  EXPECT_EQ(XmlDocument::Load(path)->DocumentElement().Text(), u"1");
}

TEST_F(XmlDocumentTest, DecodesTheDeclaredEncoding) {
  const auto gbk = XmlDocument::Load(Fixture("gbk.xml"));
  const XmlNode item = gbk->DocumentElement().FindChild(u"SB_ZCFZB_XM");
  EXPECT_EQ(Dump(item), "SB_ZCFZB_XM[HC[\"1\"],XMMC[\"货币资金&现金\"]]");

  // U+20000 lies outside the basic plane: four bytes in GB18030 and a surrogate pair in UTF-16, so
  // it exercises the longest form of each.
  EXPECT_EQ(Dump(XmlDocument::Load(Fixture("gb18030.xml"))->DocumentElement()),
            "DZSBB[XMMC[\"利润表€é\U00020000\"]]");
  EXPECT_EQ(Dump(XmlDocument::Load(Fixture("gb2312.xml"))->DocumentElement()),
            "DZSBB[XMMC[\"期末数\"]]");
  for (const char* name : {"utf16le_bom.xml", "utf16be_bom.xml"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Dump(XmlDocument::Load(Fixture(name))->DocumentElement()),
              "DZSBB[XMMC[\"营业收入\U00020000\"]]");
  }
}

// A Chinese code page is decoded block by block: a character that a block
// boundary cuts in two must come out whole wherever the cut falls.
TEST_F(XmlDocumentTest, DecodesLargeGbkDocuments) {
  // The longest character here takes four bytes, so shifts of 0 to 3 move a fixed cut through its
  // positions. The source declares GBK but holds U+20000, which only GB18030 can encode, so it
  // loads only if GBK is decoded as that superset.
  for (const std::size_t padding : {0, 1, 2, 3}) {
    SCOPED_TRACE(padding);
    std::string utf8 = "<?xml version='1.0' encoding='GBK'?><r>" + std::string(padding, 'p');
    for (int i = 0; i < 12000; ++i) utf8 += "<v>表€\U00020000</v>";
    utf8 += "</r>";
    const auto document = XmlDocument::Load(Write(AnsiFromUtf8(utf8).view()));
    const XmlNode root = document->DocumentElement();
    // Any padding forms one text node ahead of the v elements; the loop below skips it.
    ASSERT_EQ(root.ChildCount(), padding ? 12001 : 12000);
    for (int i = 0; i < root.ChildCount(); ++i) {
      if (root.Child(i).IsElement() && root.Child(i).Text() != u"表€\U00020000") {
        // FAIL leaves the test at the first bad value instead of reporting thousands.
        FAIL() << "child " << i << ": " << Utf8FromWide(root.Child(i).Text());
      }
    }
  }
}

TEST_F(XmlDocumentTest, RefusesBadBytesAndUnknownEncodings) {
  EXPECT_EQ(LoadError(Fixture("gbk_bad_byte.xml")),
            "源文件“" + std::string(SBREP_FIXTURES) +
                "/xml/gbk_bad_byte.xml”不是格式正确的XML：第3行第11列：字节序列不符合所声明的编码“GBK”");
  // The bytes are plain ASCII, so the declared name alone causes the refusal.
  const AnsiString path = Write("<?xml version='1.0' encoding='Shift_JIS'?><r/>");
  EXPECT_EQ(LoadError(path),
            "源文件“" + Utf8FromAnsi(path.view()) + "”的字符编码“Shift_JIS”不受支持");
}

}  // namespace
}  // namespace platform

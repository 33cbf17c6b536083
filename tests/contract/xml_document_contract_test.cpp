// The XML document model's contract, held by both builds: this file is
// compiled into the native test program (Debian's libexpat1) and into the
// Windows platform test program (the DLL's static expat, under Wine).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "contract_support.h"
#include "platform/text/text.h"
#include "platform/xml/xml_document.h"
#include "platform/xml/xml_source.h"
#include "platform/xml/xml_source_testing.h"
#include "sbrep/sysutils.h"

namespace contract {
namespace {

// Passed to each load in these tests. It carries the largest size, 2097152 bytes, and the name of
// the data that the message on an oversized source quotes.
constexpr const platform::XmlSourceLimit& kLimit = platform::testing::kSourceLimit;

using platform::XmlDocument;
using platform::XmlNode;

// Sources go through a real file, so decoding, checks and parsing run as in a load by path. Good
// ones are compared as the one-line text of Dump, refused ones by their whole message.
class XmlDocumentContract : public ScratchFolder {
 protected:
  std::unique_ptr<XmlDocument> LoadText(std::string_view bytes) {
    // Each call writes over the same scratch file, so a test that needs two sources at once has to
    // name the second.
    return XmlDocument::Load(Write(bytes), kLimit);
  }

  // The message of the error that loading `path` raises, as UTF-8.
  static std::string LoadError(const AnsiString& path) {
    // Just EXmlError is caught: an exception of another type leaves the function and fails the
    // test.
    try {
      XmlDocument::Load(path, kLimit);
    } catch (const Sysutils::EXmlError& e) {
      return Utf8(e.Message());
    }
    // Reached when the load succeeded. The failure is recorded and the empty text returned lets
    // the caller's comparison fail too, without ending the test.
    ADD_FAILURE() << "loaded: " << Utf8(path);
    return {};
  }
  std::string SourceError(std::string_view bytes) { return LoadError(Write(bytes)); }
  // "源文件“<the scratch source>”".
  std::string Named() const { return "源文件“" + Utf8(PathIn("来源.xml")) + "”"; }
};

// The tree below `node` in one line: name[children], "text", <![cdata]>.
std::string Dump(const XmlNode& node) {
  // Text and CDATA nodes are the leaves. The name tells them apart, and the different brackets
  // keep a CDATA section from passing for text in a comparison.
  if (!node.IsElement()) {
    const std::string text = platform::Utf8FromWide(node.Text());
    return node.NodeName() == u"#text" ? "\"" + text + "\"" : "<![" + text + "]>";
  }
  std::string dump = platform::Utf8FromWide(node.NodeName());
  // An element without children is its bare name, so <b/> and <b> </b> both give b.
  if (node.HasChildNodes()) {
    dump += "[";
    // Depth first in document order, with a comma before each child but the first. The recursion
    // goes as deep as the tree, which the loader keeps to 256 levels.
    for (int i = 0; i < node.ChildCount(); ++i) dump += (i ? "," : "") + Dump(node.Child(i));
    dump += "]";
  }
  return dump;
}

// The views refer to string literals, which last for the whole run. `what` appears in the trace of
// a failing case.
struct TreeCase {
  const char* what;
  std::string_view xml;
  std::string_view tree;
};

TEST_F(XmlDocumentContract, ShowsElementsTextAndCdataOnly) {
  // In the case of the CR reference, &#13; gives a CR that stays, and the CR LF after it becomes
  // one LF, so the value is x, CR, LF, y. In the whitespace-only CDATA case the blanks around the
  // section are dropped but the one inside is not, which leaves a single child.
  const TreeCase cases[] = {
      {"comments and processing instructions are no nodes",
       "<?xml version='1.0'?><!--head--><a><!--c--><?pi data?><b/></a><?tail?>", "a[b]"},
      {"whitespace between elements and as an element's only content is dropped",
       "<a>\n  <b> \t\r\n </b>\r\n\t<c/>\n</a>\n", "a[b,c]"},
      {"text is kept as it stands, whitespace around it included", "<a>  x y \n</a>",
       "a[\"  x y \n\"]"},
      {"a value's leading and trailing line breaks are kept", "<a>\n\t现金&#10;</a>",
       "a[\"\n\t现金\n\"]"},
      {"a CR reference stays, a CR LF in the source is one LF", "<a>x&#13;\r\ny</a>",
       "a[\"x\r\ny\"]"},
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
    // The document is a temporary that lasts to the end of the full expression, long enough for
    // Dump to walk it.
    EXPECT_EQ(Dump(LoadText(c.xml)->DocumentElement()), c.tree);
  }
}

// Text with no reference or CR anywhere in the source is taken another way
// than text beside them: the trees are the same, with the markup that ends a
// run of text in every form a tag may take.
TEST_F(XmlDocumentContract, TextIsTheSameWithOrWithoutReferencesInTheSource) {
  const TreeCase cases[] = {
      {"empty-element tags in every form", "a<b/>c<b />d<b k='/'/>e<b\n/>f",
       "r[\"a\",b,\"c\",b,\"d\",b,\"e\",b,\"f\"]"},
      {"tags with blanks and attributes", "<b\n>1</b\n><c k='>'>2</c >3<d k=\"x\">4</d>",
       "r[b[\"1\"],c[\"2\"],\"3\",d[\"4\"]]"},
      {"comments, processing instructions and CDATA end runs", "x<!--c-->y<?p d?>z<![CDATA[w]]>v",
       "r[\"x\",\"y\",\"z\",<![w]>,\"v\"]"},
      {"blank runs between markup are dropped", "\n <b>1</b>\n <!--c-->\n <b> </b> <?p?>\t",
       "r[b[\"1\"],b]"},
      {"text with > and ]", "a>b]c<b>]]</b>", "r[\"a>b]c\",b[\"]]\"]]"},
      {"an empty CDATA section and one of markup", "<![CDATA[]]><![CDATA[<b>]]>",
       "r[<![]>,<![<b>]>]"},
      {"nested values with text around them", "现金<b><c>1</c>2<d/></b>结余",
       "r[\"现金\",b[c[\"1\"],\"2\",d],\"结余\"]"},
  };
  constexpr std::u16string_view kWhole[] = {u"r"};
  for (const TreeCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool reference : {false, true}) {
      const std::string xml = (reference ? "<r z='&#38;'>" : "<r>") + std::string(c.xml) + "</r>";
      EXPECT_EQ(Dump(LoadText(xml)->DocumentElement()), c.tree) << xml;
      const AnsiString path = Write(xml);
      EXPECT_EQ(Dump(XmlDocument::Load(path, platform::XmlOutline{kWhole}, kLimit)->DocumentElement()),
                c.tree)
          << xml;
    }
  }
}

TEST_F(XmlDocumentContract, FindsChildrenByNameAndByPosition) {
  const auto document = LoadText("<r>t<b>1</b><c/><B>x</B><b>2</b><![CDATA[b]]></r>");
  const XmlNode root = document->DocumentElement();
  EXPECT_EQ(root.NodeName(), u"r");
  EXPECT_TRUE(root.IsElement());
  // Positions count text and CDATA too: 0 is the text t, 1 the first b, 2 c, 3 B, 4 the second b,
  // 5 the CDATA section.
  ASSERT_EQ(root.ChildCount(), 6);
  EXPECT_EQ(root.FindChild(u"b").Text(), u"1");  // the first of that name
  EXPECT_EQ(root.FindChild(u"B").Text(), u"x");  // names are case-sensitive
  EXPECT_FALSE(root.FindChild(u"d"));
  EXPECT_FALSE(root.FindChild(u"#text"));  // only elements are found by name
  EXPECT_EQ(root.Child(0).NodeName(), u"#text");
  EXPECT_FALSE(root.Child(0).IsElement());
  EXPECT_EQ(root.Child(4).Text(), u"2");
  EXPECT_EQ(root.Child(5).NodeName(), u"#cdata-section");
  // A position outside 0 to 5 gives the null node, not an error; so does a name that is not found.
  // Calls can therefore be chained without a check at each step.
  EXPECT_FALSE(root.Child(6));
  EXPECT_FALSE(root.Child(-1));
  EXPECT_EQ(root.Child(0).ChildCount(), 0);
  EXPECT_FALSE(root.Child(0).Child(0));
  EXPECT_FALSE(root.Child(0).FindChild(u"b"));
}

TEST_F(XmlDocumentContract, TextJoinsOnlyTheElementsOwnText) {
  const auto document = LoadText("<r><m>a<b>inner</b>c<![CDATA[d]]></m><e/><t>v</t></r>");
  const XmlNode root = document->DocumentElement();
  const XmlNode mixed = root.FindChild(u"m");
  // The a, the c and the CDATA section's d are joined in order; the text inside <b> belongs to b
  // and is left out.
  EXPECT_EQ(mixed.Text(), u"acd");
  EXPECT_FALSE(mixed.HoldsTextOnly());
  EXPECT_FALSE(root.HoldsTextOnly());
  // The root holds elements alone, so it has no text of its own although its children do.
  EXPECT_EQ(root.Text(), u"");
  const XmlNode empty = root.FindChild(u"e");
  EXPECT_EQ(empty.Text(), u"");
  // The question is whether an element stands among the children. With no children at all the
  // answer is yes, text only, and a text node answers the same.
  EXPECT_TRUE(empty.HoldsTextOnly());
  EXPECT_FALSE(empty.HasChildNodes());
  EXPECT_TRUE(root.FindChild(u"t").HoldsTextOnly());
  EXPECT_TRUE(root.FindChild(u"t").Child(0).HoldsTextOnly());
}

// Both widths: the UTF-8 accessor must hand out the same characters as the
// UTF-16 one, references resolved and text and CDATA joined.
TEST_F(XmlDocumentContract, ChildTextIsTheChildsTextByPosition) {
  const auto document =
      LoadText("<r><m>a<b/>c</m><e/><t>v&amp;w<![CDATA[<x>]]>&#x1D11E;</t>z<c>表1</c></r>");
  const XmlNode root = document->DocumentElement();
  ASSERT_EQ(root.ChildCount(), 5);
  std::u16string text = u"before";
  std::string utf8 = "before";
  EXPECT_FALSE(root.ChildText(0, text));  // holds an element: left as it was
  EXPECT_FALSE(root.ChildTextUtf8(0, utf8));
  EXPECT_EQ(text, u"before");
  EXPECT_EQ(utf8, "before");
  for (int i = 1; i < root.ChildCount(); ++i) {
    ASSERT_TRUE(root.ChildText(i, text)) << i;
    ASSERT_TRUE(root.ChildTextUtf8(i, utf8)) << i;
    EXPECT_EQ(text, root.Child(i).Text()) << i;
    EXPECT_EQ(utf8, platform::Utf8FromWide(text)) << i;
  }
  EXPECT_EQ(text, u"表1");
  ASSERT_TRUE(root.ChildTextUtf8(2, utf8));
  EXPECT_EQ(utf8, "v&w<x>𝄞");
  for (const int beyond : {-1, 5}) {
    text = u"before";
    utf8 = "before";
    EXPECT_TRUE(root.ChildText(beyond, text));
    EXPECT_TRUE(root.ChildTextUtf8(beyond, utf8));
    EXPECT_EQ(text, u"");
    EXPECT_EQ(utf8, "");
  }
  EXPECT_TRUE(XmlNode().ChildText(0, text));
  EXPECT_TRUE(XmlNode().ChildTextUtf8(0, utf8));
  EXPECT_EQ(text, u"");
  EXPECT_EQ(utf8, "");

  // A child whose only child is an element holds no text either.
  const auto nested = LoadText("<r><a><b>x</b></a></r>");
  utf8 = "before";
  EXPECT_FALSE(nested->DocumentElement().ChildTextUtf8(0, utf8));
  EXPECT_EQ(utf8, "before");
}

TEST(XmlNodeContract, NullNodeAnswersAsEmpty) {
  const XmlNode null;
  EXPECT_FALSE(null);
  EXPECT_FALSE(null.IsElement());
  EXPECT_EQ(null.NodeName(), u"");
  EXPECT_EQ(null.ChildCount(), 0);
  EXPECT_FALSE(null.HasChildNodes());
  EXPECT_FALSE(null.Child(0));
  EXPECT_FALSE(null.FindChild(u"a"));
  EXPECT_EQ(null.Text(), u"");
  // Follows from having no child that is an element; code that asks this first then reads "" from
  // a null node.
  EXPECT_TRUE(null.HoldsTextOnly());
}

TEST_F(XmlDocumentContract, NodesOutliveTheirDocument) {
  auto document = LoadText("<r><a>kept</a></r>");
  const XmlNode a = document->DocumentElement().FindChild(u"a");
  // The document lets go of its tree in two steps, first by becoming inactive, then by being
  // destroyed. The node must keep what it points to alive through both, its children included.
  document->SetActive(false);
  EXPECT_EQ(a.Text(), u"kept");
  document.reset();
  EXPECT_EQ(a.Child(0).Text(), u"kept");
}

TEST_F(XmlDocumentContract, LoadsLargeAndDeepDocuments) {
  // Built well below the size limit, so that the number of elements and the nesting are what is
  // tried here. The line break after each </x> is dropped as whitespace and takes up no position.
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
  // The 20000 x elements and the outermost d, which therefore stands at position 20000.
  ASSERT_EQ(root.ChildCount(), 20001);
  EXPECT_EQ(root.Child(12345).Child(1).Text(), u"项目12345");
  XmlNode deep = root.Child(20000);
  int depth = 0;
  // Starts on the first of the 255 nested d elements, so it takes 254 steps to the innermost one,
  // which has no children.
  while (deep.HasChildNodes()) {
    deep = deep.Child(0);
    ++depth;
  }
  EXPECT_EQ(depth, 254);
}

TEST_F(XmlDocumentContract, LoadsFromAChinesePath) {
  EXPECT_EQ(XmlDocument::Load(Write("<r>1</r>", "报表.xml"), kLimit)->DocumentElement().Text(),
            u"1");
}

TEST_F(XmlDocumentContract, DecodesEveryKnownEncoding) {
  // Each of the loads below is compared as decoded text, so a wrong table or byte order shows up
  // as wrong characters even if the parse succeeds.
  const auto gbk = XmlDocument::Load(Fixture("xml/gbk.xml"), kLimit);
  EXPECT_EQ(Dump(gbk->DocumentElement().FindChild(u"SB_ZCFZB_XM")),
            "SB_ZCFZB_XM[HC[\"1\"],XMMC[\"货币资金&现金\"]]");
  EXPECT_EQ(Dump(XmlDocument::Load(Fixture("xml/gb18030.xml"), kLimit)->DocumentElement()),
            "DZSBB[XMMC[\"利润表€é\U00020000\"]]");
  EXPECT_EQ(Dump(XmlDocument::Load(Fixture("xml/gb2312.xml"), kLimit)->DocumentElement()),
            "DZSBB[XMMC[\"期末数\"]]");
  // The same content in both byte orders. U+20000 takes a surrogate pair in UTF-16, so the order
  // within and between the units counts.
  for (const char* name : {"xml/utf16le_bom.xml", "xml/utf16be_bom.xml"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Dump(XmlDocument::Load(Fixture(name), kLimit)->DocumentElement()),
              "DZSBB[XMMC[\"营业收入\U00020000\"]]");
  }
  // The byte order mark is taken off and does not turn up as text or as a fault before the root.
  EXPECT_EQ(Dump(LoadText("\xEF\xBB\xBF<r>表</r>")->DocumentElement()), "r[\"表\"]");
  // Declared GBK, with a four-byte GB18030 character: read as GB18030.
  EXPECT_EQ(Dump(LoadText("<?xml version='1.0' encoding='GBK'?><r>\x95\x32\x82\x36</r>")
                     ->DocumentElement()),
            "r[\"\U00020000\"]");
}

// Many characters of every length, after 0 to 3 bytes of padding.
TEST_F(XmlDocumentContract, DecodesLargeGbkDocuments) {
  // One <v> element takes 15 bytes, so each document is about 180000 bytes long. The padding
  // shifts all the characters by one byte at a time, so a block boundary in the decoding falls on
  // different bytes of a character.
  for (const std::size_t padding : {0, 1, 2, 3}) {
    SCOPED_TRACE(padding);
    std::string bytes = "<?xml version='1.0' encoding='GBK'?><r>" + std::string(padding, 'p');
    // 表 (two bytes), € (two bytes in GB18030), U+20000 (four bytes).
    for (int i = 0; i < 12000; ++i) bytes += "<v>\xB1\xED\xA2\xE3\x95\x32\x82\x36</v>";
    bytes += "</r>";
    const auto document = XmlDocument::Load(Write(bytes), kLimit);
    const XmlNode root = document->DocumentElement();
    // With padding, the p characters are a text node of their own at position 0; with none there
    // is no such node.
    ASSERT_EQ(root.ChildCount(), padding ? 12001 : 12000);
    for (int i = 0; i < root.ChildCount(); ++i) {
      // The padding node is passed over. FAIL leaves the test at the first wrong child, which
      // avoids thousands of messages for one shift in the decoding.
      if (root.Child(i).IsElement() && root.Child(i).Text() != u"表€\U00020000") {
        FAIL() << "child " << i << ": " << platform::Utf8FromWide(root.Child(i).Text());
      }
    }
  }
}

// What the shared input side refuses: the same text, position included, on both builds.
TEST_F(XmlDocumentContract, RefusesSourcesAlikeWithTheSameText) {
  struct Case {
    std::string bytes;
    std::string after_name;  // the message after "源文件“<path>”"
  };
  // One level more than the 256 that LoadsLargeAndDeepDocuments loads.
  std::string deep;
  for (int i = 0; i < 257; ++i) deep += "<d>";
  for (int i = 0; i < 257; ++i) deep += "</d>";
  // Columns count characters from 1, without a leading byte order mark. In the second line of
  // <a>\n  <b></a> the end tag follows two blanks and <b>, hence column 6. Names are placed at
  // their first character: in <a>&eee that is column 5, after the &, and for &#000 the # counts as
  // part of the name. Sources with NUL bytes are given with a length, as the literal alone would
  // end at the first NUL.
  const Case cases[] = {
      {deep, "的元素嵌套超过256层"},
      {"<!DOCTYPE r [<!ENTITY e \"boom\">]><r>&e;</r>", "含有文档类型定义（DOCTYPE），不予处理"},
      {"<?xml version='1.0'?>\n<!DOCTYPE r SYSTEM \"file:///etc/passwd\"><r/>",
       "含有文档类型定义（DOCTYPE），不予处理"},
      {std::string("\xFF\xFE<\0!\0D\0O\0C\0T\0Y\0P\0E\0 \0r\0>\0<\0r\0/\0>\0", 32),
       "含有文档类型定义（DOCTYPE），不予处理"},
      {"<a>\n  <b></a>", "不是格式正确的XML：第2行第6列：结束标记“</a>”与开始标记“<b>”不匹配"},
      {"", "不是格式正确的XML：第1行第1列：没有文档元素"},
      {"<a><b>1", "不是格式正确的XML：第1行第8列：元素“<b>”没有结束"},
      {"<a/><b/>", "不是格式正确的XML：第1行第5列：文档元素之后不能再有元素"},
      {"<a>\xE4\xB8</a>", "不是格式正确的XML：第1行第4列：字节序列不符合UTF-8编码"},
      {std::string("<a/>\0", 5), "不是格式正确的XML：第1行第5列：不允许的字符U+0000"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF<a/>", "不是格式正确的XML：第1行第1列：开头有多余的字节顺序标记"},
      {std::string("\xFF\xFE<\0a\0/\0>\0x", 11),
       "不是格式正确的XML：第1行第5列：UTF-16文本的字节数为奇数"},
      {"<a>&" + std::string(257, 'e') + ";</a>", "第1行第5列的名称超过256个字符"},
      {"<" + std::string(1 << 20, 'n') + "/>", "第1行第2列的名称超过256个字符"},
      {"<?xml version='1.0' encoding='Shift_JIS'?><r/>", "的字符编码“Shift_JIS”不受支持"},
      {"<?xml version='1.0' encoding='GB18030'?><r>\x80</r>",
       "不是格式正确的XML：第1行第44列：字节序列不符合所声明的编码“GB18030”"},
      {"\xEF\xBB\xBF<?xml version='1.0' encoding='GBK'?><r/>",
       "的开头（UTF-8字节顺序标记）与声明的字符编码“GBK”不符"},
      // Rules a parser reading well-formed text does not keep by itself.
      {std::string("<\0r\0/\0>\0", 8), "不是格式正确的XML：第1行第2列：不允许的字符U+0000"},
      {std::string("\xEF\xBB\xBF\xFF\xFE<\0r\0/\0>\0", 13),
       "不是格式正确的XML：第1行第1列：字节序列不符合UTF-8编码"},
      {"<r>&#" + std::string(300, '0') + "65;</r>", "第1行第5列的名称超过256个字符"},
      {"<r " + std::string(257, 'a') + "='1'/>", "第1行第4列的名称超过256个字符"},
      {"<?" + std::string(257, 'p') + "?><r/>", "第1行第3列的名称超过256个字符"},
      {"<r><!-- \x01 --></r>", "不是格式正确的XML：第1行第9列：不允许的字符U+0001"},
      {"<r a='\xEF\xBF\xBF'/>", "不是格式正确的XML：第1行第7列：不允许的字符U+FFFF"},
      {"<r>\xED\xA0\x80</r>", "不是格式正确的XML：第1行第4列：字节序列不符合UTF-8编码"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after_name);
    // SourceError writes to the default name, so Named() fits each of these cases.
    EXPECT_EQ(SourceError(c.bytes), Named() + c.after_name);
  }
  // A file from the fixtures has its own path, so the start of the message is put together here
  // instead of by Named().
  EXPECT_EQ(LoadError(Fixture("xml/gbk_bad_byte.xml")),
            "源文件“" + Utf8(Fixture("xml/gbk_bad_byte.xml")) +
                "”不是格式正确的XML：第3行第11列：字节序列不符合所声明的编码“GBK”");
}

// Faults only the parser finds: the parser's reason with its position, the
// same on both builds, which parse with the same expat.
TEST_F(XmlDocumentContract, RefusesWhatOnlyTheParserFinds) {
  struct Case {
    std::string xml;
    std::string after_name;  // the message after "源文件“<path>”不是格式正确的XML："
  };
  // Names of 256 characters pass the length check and get as far as the parser; 257 are refused
  // before it. In the duplicate case the element name fills columns 2 to 257 and the first
  // attribute 259 to 514; ='1' and a blank end at 519, so the second attribute starts at 520.
  const Case cases[] = {
      {"<r>&undefined;</r>", "第1行第4列：undefined entity"},
      {"<r a='1'\n a='2'/>", "第2行第2列：duplicate attribute"},
      {"<r a=1/>", "第1行第6列：not well-formed (invalid token)"},
      {"<r>x</r>junk", "第1行第9列：junk after document element"},
      {"<r>&" + std::string(256, 'e') + ";</r>", "第1行第4列：undefined entity"},
      {"<" + std::string(256, 'e') + " " + std::string(256, 'a') + "='1' " + std::string(256, 'a') +
           "='2'/>",
       "第1行第520列：duplicate attribute"},
      // Name characters are those of XML 1.0 before its fifth edition.
      {"<egg\u017F/>", "第1行第5列：not well-formed (invalid token)"},
      {"<r>\n<a\u30FF/></r>", "第2行第3列：not well-formed (invalid token)"},
      {"<a\u0EC7/>", "第1行第3列：not well-formed (invalid token)"},
  };
  for (const Case& c : cases) {
    // Cut to 40 characters, since some of these sources hold names of 256.
    SCOPED_TRACE(c.xml.substr(0, 40));
    EXPECT_EQ(SourceError(c.xml), Named() + "不是格式正确的XML：" + c.after_name);
  }
}

// Long runs of blanks are not given to the parser where the tree drops them:
// every tree and every failure is that of the same source with a short run
// in their place, but for the lines the runs add to a failure's line. A run
// is "@" in the cases, a number of lines of blanks that leaves the column
// after it as it is; in a tree, where the run is part of a value, as the
// parser gives it (a CR LF as one LF).
TEST_F(XmlDocumentContract, LongBlankRunsChangeNoTreeAndNoFailure) {
  struct Case {
    const char* what;
    std::string_view xml;
    std::string_view tree;  // empty for a failure
    // The failure after "不是格式正确的XML：", its line less the lines of the
    // runs, which all stand before it.
    unsigned long line = 0;
    std::string_view column_and_reason = {};
  };
  const Case cases[] = {
      {"between tags", "<r>@<a/>@<b>@</b>@</r>@", "r[a,b]"},
      {"before text: what the text takes from the source",
       "<r><a/>@<b/>\n x<c/>@<d>@</d>\n\ty</r>", "r[a,b,\"\n x\",c,d,\"\n\ty\"]"},
      {"after text, before a tag", "<r>x<a/>@<b/></r>", "r[\"x\",a,b]"},
      {"before CDATA", "<r><a/>@<![CDATA[ x ]]>@</r>", "r[a,<![ x ]>]"},
      {"before a comment and a processing instruction",
       "<r><a/>@<!--c-->\n x<b/>@<?p?>\n y</r>", "r[a,\"\n x\",b,\"\n y\"]"},
      {"inside a comment", "<r><!-- x>@<y -->\n z<a/></r>", "r[\"\n z\",a]"},
      {"inside CDATA", "<r><a/><![CDATA[>@<]]></r>", "r[a,<![>@<]>]"},
      {"inside a processing instruction", "<r><?p x>@<y?><a/></r>", "r[a]"},
      {"after text with a '>' in it", "<r>x>@<a/></r>", "r[\"x>@\",a]"},
      {"before the document element and after it",
       "<?xml version='1.0'?>@<!--c-->@<r/>@<!--c-->@<?p?>@", "r"},
      {"inside an attribute value", "<r><a k='>@<'/></r>", "", 1, "第1列：not well-formed (invalid token)"},
      {"inside a comment that is not well-formed", "<r><!--x>@<y---></r>", "", 1,
       "第5列：not well-formed (invalid token)"},
      {"a malformed tag after the run", "<r><a/>@<b c=1/></r>", "", 1,
       "第6列：not well-formed (invalid token)"},
      {"a duplicate attribute after two runs", "<r><a/>@<b/>@<c d='1' d='2'/></r>", "", 1,
       "第10列：duplicate attribute"},
      {"an undefined entity after the run (a source the input side checks first)",
       "<r><a/>@<b>&u;</b></r>", "", 1, "第4列：undefined entity"},
      {"a malformed tag after the XML declaration", "<?xml version='1.0'?>@<r c=1/>", "", 1,
       "第6列：not well-formed (invalid token)"},
      {"an element after the document element", "<r/>@<x/>", "", 1,
       "第1列：文档元素之后不能再有元素"},
      {"an element not closed at the end", "<r><a/>@", "", 1, "第1列：元素“<r>”没有结束"},
  };
  const auto with_runs = [](std::string_view text, const std::string& run) {
    std::string out;
    for (const char c : text) c == '@' ? out += run : out += c;
    return out;
  };
  for (const char* line_break : {"\n", "\r\n"}) {
    // Below and far above the shortest run that is passed over.
    for (const std::size_t lines : {1u, 3u, 600u}) {
      std::string run;
      for (std::size_t i = 0; i < lines; ++i) run += std::string(" \t  ") + line_break;
      std::string parsed_run;
      for (std::size_t i = 0; i < lines; ++i) parsed_run += " \t  \n";
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", lines of blanks: " + std::to_string(lines) +
                     (line_break[0] == '\r' ? " ending in CR LF" : ""));
        const std::string xml = with_runs(c.xml, run);
        if (!c.tree.empty()) {
          EXPECT_EQ(Dump(LoadText(xml)->DocumentElement()), with_runs(c.tree, parsed_run));
          continue;
        }
        const std::size_t runs = static_cast<std::size_t>(
            std::count(c.xml.begin(), c.xml.end(), '@'));
        EXPECT_EQ(SourceError(xml), Named() + "不是格式正确的XML：第" +
                                        std::to_string(c.line + runs * lines) + "行" +
                                        std::string(c.column_and_reason));
      }
    }
  }
  // Blanks are space, tab, LF and CR only: a long run with any other
  // character in it is text, or refused where XML does not allow it, wherever
  // the character stands among the bytes the search looks at first and the
  // words it reads.
  const std::string blanks(600, ' ');
  for (const std::size_t before : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 248u, 249u, 505u, 2000u}) {
    const std::string run(before, ' ');
    for (const char* other : {"\u00A0", "\u3000", "\u0085", "x"}) {
      SCOPED_TRACE(std::string(other) + " after " + std::to_string(before) + " blanks");
      EXPECT_EQ(Dump(LoadText("<r><a/>" + run + other + blanks + "<b/></r>")->DocumentElement()),
                "r[a,\"" + run + other + blanks + "\",b]");
    }
    for (const char* other : {"\x01", "\x0B", "\x0C", "\x1F"}) {
      SCOPED_TRACE(std::to_string(other[0]) + " after " + std::to_string(before) + " blanks");
      char code[8];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(other[0]));
      EXPECT_EQ(SourceError("<r><a/>" + run + other + blanks + "<b/></r>"),
                Named() + "不是格式正确的XML：第1行第" + std::to_string(8 + before) +
                    "列：不允许的字符" + code);
    }
  }
}

// No namespace processing: a prefix is part of the name, bound or not, and two
// attributes that would be one through their namespaces are two.
TEST_F(XmlDocumentContract, NamesAreAsWritten) {
  // Attributes do not show in the dump, so what the case with two prefixes proves is that the
  // source loads at all and is not refused as a duplicate attribute.
  const TreeCase cases[] = {
      {"a prefix bound to no namespace", "<x:DZSBB><x:a/></x:DZSBB>", "x:DZSBB[x:a]"},
      {"names that are no namespace names", "<A:._-0><_:._-0/><a:b:c/></A:._-0>",
       "A:._-0[_:._-0,a:b:c]"},
      {"one attribute through two prefixes of one namespace",
       "<r xmlns:a='urn:x' xmlns:b='urn:x' a:k='1' b:k='2'><a:k/></r>", "r[a:k]"},
      {"a middle dot and a combining mark inside a name", "<a\u00B7\u0EC8/>", "a\u00B7\u0EC8"},
  };
  for (const TreeCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Dump(LoadText(c.xml)->DocumentElement()), c.tree);
  }
}

TEST_F(XmlDocumentContract, RefusesAnOversizedSourceBeforeParsing) {
  // The 7 is the length of <r> and </r> together, so this source has exactly 2097152 bytes and
  // still loads. One blank more is refused, and the message gives the actual size of 2097153.
  const std::string largest =
      "<r>" + std::string(platform::testing::kMaxSourceBytes - 7, ' ') + "</r>";
  EXPECT_EQ(LoadText(largest)->DocumentElement().NodeName(), u"r");
  EXPECT_EQ(SourceError(largest + " "),
            Named() + "有2097153字节，超过月度申报数据的上限2097152字节");
}

// Bytes in memory load as the same bytes in a file do, and fail with the same text.
TEST_F(XmlDocumentContract, LoadsBytesAsALoadOfTheFileWould) {
  // Two sources that load, one of them needing decoding, then a mismatched tag, a DOCTYPE and a
  // source one byte over the limit: a refusal from different stages of the load.
  const std::string sources[] = {
      "<r>表<a/>x&#10;</r>", "<?xml version='1.0' encoding='GBK'?><r>\xB1\xED</r>",    "<r><a></r>",
      "<!DOCTYPE r><r/>",    std::string(platform::testing::kMaxSourceBytes + 1, ' '),
  };
  for (const std::string& bytes : sources) {
    const AnsiString path = Write(bytes);
    // Each string ends up holding either the tree or the error message, so one comparison covers
    // both outcomes, and a source that loads one way but fails the other shows as a difference.
    std::string from_file;
    std::string from_memory;
    try {
      from_file = Dump(XmlDocument::Load(path, kLimit)->DocumentElement());
    } catch (const Sysutils::EXmlError& e) {
      from_file = Utf8(e.Message());
    }
    try {
      // The path goes along with the bytes so that a message can name the source, as it does when
      // the file is read.
      from_memory = Dump(XmlDocument::LoadBytes(path, bytes, kLimit)->DocumentElement());
    } catch (const Sysutils::EXmlError& e) {
      from_memory = Utf8(e.Message());
    }
    EXPECT_EQ(from_memory, from_file);
  }
}

TEST_F(XmlDocumentContract, SaysWhichFileCannotBeRead) {
  const AnsiString missing = PathIn("没有.xml");
  const std::string prefix = "无法读取源文件“" + Utf8(missing) + "”：";
  const std::string message = LoadError(missing);
  // The prefix is compared exactly, but for the reason that follows just its presence is checked,
  // since its wording comes from the system.
  EXPECT_EQ(message.substr(0, prefix.size()), prefix) << message;
  EXPECT_GT(message.size(), prefix.size()) << "the system's reason follows";
  // A path that exists but is a folder is also reported as unreadable, not as malformed or empty
  // XML. rfind from position 0 tests that the message starts with these words.
  const std::string folder = LoadError(NarrowPath(folder_));
  EXPECT_EQ(folder.rfind("无法读取源文件“", 0), 0u) << folder;
}

}  // namespace
}  // namespace contract

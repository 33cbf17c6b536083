// The Windows backends of the platform layer, run under Wine against the module's
// objects: code page 936 text, the file system and the MSXML 6 document model.
//
// The dialogs are answered from a second thread, as a user would answer them.
//
// The shared fixtures folder comes from the environment variable SBREP_FIXTURES
// (a Windows path, or a Unix path that Wine's drive Z: shows); without it, it is
// found from this file's own path.
#include <gtest/gtest.h>
#include <windows.h>
// After <windows.h>, which it builds on.
#include <shlobj.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "platform/text.h"
#include "platform/user_interface.h"
#include "platform/xml_document.h"
#include "sbrep/sysutils.h"

namespace {

namespace fs = std::filesystem;
using System::AnsiString;

// ---- Helpers, independent of the code under test ----------------------------------

std::string Narrow(const std::wstring& wide) {
  const int size = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string narrow(size, '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), narrow.data(), size,
                      nullptr, nullptr);
  return narrow;
}

AnsiString NarrowPath(const fs::path& path) { return Narrow(path.wstring()); }

// Text of the module's language as it is held in this UTF-8 source.
AnsiString Cp936(std::u16string_view text) {
  return Narrow(std::wstring(text.begin(), text.end()));
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::wstring> FileNames(const fs::path& folder) {
  std::vector<std::wstring> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().wstring());
  }
  return names;
}

fs::path FixturesFolder() {
  if (const char* configured = std::getenv("SBREP_FIXTURES"); configured && *configured) {
    std::string path = configured;
    if (path.front() == '/') path = "Z:" + path;
    return fs::path(path).make_preferred();
  }
  std::string source = __FILE__;  // .../tests/wine/platform_test.cpp
  if (source.front() == '/') source = "Z:" + source;
  return fs::path(source).make_preferred().parent_path().parent_path() / "fixtures";
}

// A fresh folder below the temporary folder, with a Chinese name so that every
// path crosses the code page conversion; removed with everything in it.
class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    static int count = 0;
    folder_ =
        fs::temp_directory_path() / (L"sbrep平台测试_" + std::to_wstring(GetCurrentProcessId()) +
                                     L"_" + std::to_wstring(++count));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    platform::FailNthWriteForTesting(0);
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(folder_, ignored)) {
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    fs::remove_all(folder_, ignored);
  }

  fs::path folder_;
};

// ---- Text conversions -------------------------------------------------------------

TEST(TextWin32, SystemCodePageIs936) {
  // Everything below assumes the runner's zh_CN locale; a different code page
  // would make the other failures misleading.
  ASSERT_EQ(GetACP(), 936u);
}

TEST(TextWin32, FailureTextHasItsCodePage936Bytes) {
  const AnsiString narrow = platform::AnsiFromUtf8("没有生成资产负债表、利润表文件！");
  const std::string expected =
      "\xC3\xBB\xD3\xD0\xC9\xFA\xB3\xC9\xD7\xCA\xB2\xFA\xB8\xBA\xD5\xAE"
      "\xB1\xED\xA1\xA2\xC0\xFB\xC8\xF3\xB1\xED\xCE\xC4\xBC\xFE\xA3\xA1";
  EXPECT_EQ(narrow.str(), expected);
  EXPECT_EQ(std::strlen(narrow.c_str()) + 1, 33u);  // with its terminating zero
  EXPECT_EQ(platform::WideFromAnsi(expected), u"没有生成资产负债表、利润表文件！");
  EXPECT_EQ(platform::Utf8FromAnsi(expected), "没有生成资产负债表、利润表文件！");
}

TEST(TextWin32, WideAndUtf8RoundTripEveryPlane) {
  const std::u16string wide = u"A&b 营业收入 \U00020000 €";
  const std::string utf8 = platform::Utf8FromWide(wide);
  EXPECT_EQ(utf8, "A&b 营业收入 \xF0\xA0\x80\x80 \xE2\x82\xAC");
  EXPECT_EQ(platform::WideFromUtf8(utf8), wide);
}

TEST(TextWin32, UnconvertibleAndMalformedTextIsReplaced) {
  struct NarrowCase {
    const char* name;
    std::u16string_view wide;
    std::string_view narrow;
  };
  // Characters that code page 936 lacks become '?', without best-fit look-alikes.
  const NarrowCase to_narrow[] = {
      {"hangul", u"a\uD55Cb", "a?b"},
      {"latin capital with grave", u"\u00C0", "?"},
      {"lone surrogate", u"x\xD800y", "x?y"},
  };
  for (const auto& c : to_narrow) {
    EXPECT_EQ(platform::AnsiFromWide(c.wide).str(), c.narrow) << c.name;
  }

  struct WideCase {
    const char* name;
    std::string_view bytes;
    std::u16string_view wide;
  };
  const WideCase from_narrow[] = {
      {"lead byte at the end", "ab\x81", u"ab\uFFFD"},
      {"lead byte before ASCII",
       "\x81"
       "0z",
       u"\uFFFD0z"},
      {"valid pair after a bad one", "\x81\x20\xC0\xFB", u"\uFFFD 利"},
  };
  for (const auto& c : from_narrow) {
    EXPECT_EQ(platform::WideFromAnsi(c.bytes), c.wide) << c.name;
  }
  const WideCase from_utf8[] = {
      {"truncated sequence", "a\xC3(b", u"a\uFFFD(b"},
      {"stray continuation byte", "\x80z", u"\uFFFDz"},
  };
  for (const auto& c : from_utf8) {
    EXPECT_EQ(platform::WideFromUtf8(c.bytes), c.wide) << c.name;
  }
  EXPECT_EQ(platform::Utf8FromWide(u"x\xDC00"), "x\xEF\xBF\xBD");
}

// ---- File system ------------------------------------------------------------------

using FileSystemWin32 = ScratchFolder;

TEST_F(FileSystemWin32, FileExistsOnlyForFiles) {
  const fs::path file = folder_ / L"资产负债表.xml";
  WriteBytes(file, "12345");
  fs::create_directory(folder_ / L"子目录");

  EXPECT_EQ(platform::kPathDelimiter, '\\');
  EXPECT_TRUE(platform::FileExists(NarrowPath(file)));
  EXPECT_FALSE(platform::FileExists(NarrowPath(folder_ / L"子目录")));
  EXPECT_FALSE(platform::FileExists(NarrowPath(folder_ / L"没有.xml")));
  EXPECT_FALSE(platform::FileExists(""));

  EXPECT_EQ(platform::FileSize(NarrowPath(file)), 5u);
  EXPECT_EQ(platform::FileSize(NarrowPath(folder_ / L"没有.xml")), std::nullopt);
}

TEST_F(FileSystemWin32, SaveCreatesAndReplacesWithExactBytes) {
  const fs::path file = folder_ / L"月度财务报表.XML";
  const std::string first = "<?xml?>\r\n\xE6\x9C\x88\0end";
  platform::WriteFileAtomically(NarrowPath(file), first);
  EXPECT_EQ(ReadBytes(file), first);

  WriteBytes(file, std::string(10000, 'x'));  // longer than the new content
  platform::WriteFileAtomically(NarrowPath(file), "short\r\n");
  EXPECT_EQ(ReadBytes(file), "short\r\n");
  EXPECT_EQ(FileNames(folder_), std::vector<std::wstring>{L"月度财务报表.XML"});
}

TEST_F(FileSystemWin32, SaveOfEmptyTextGivesEmptyFile) {
  const fs::path file = folder_ / L"empty.xml";
  platform::WriteFileAtomically(NarrowPath(file), "");
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(fs::file_size(file), 0u);
}

TEST_F(FileSystemWin32, FailedSaveLeavesTargetAndNoTemporaryFile) {
  const fs::path file = folder_ / L"报表.XML";
  const AnsiString path = NarrowPath(file);
  const std::string old_content = "old content\r\n";
  const std::string big(3u << 20, 'n');  // more than one write

  struct Case {
    const char* name;
    int failing_write;
    bool read_only;
  };
  const Case cases[] = {
      {"read-only target", 0, true},
      {"disk full on the first write", 1, false},
      {"disk full after a part was written", 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(file, old_content);
    if (c.read_only) SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
    platform::FailNthWriteForTesting(c.failing_write);
    try {
      platform::WriteFileAtomically(path, big);
      ADD_FAILURE() << "no error";
    } catch (const Sysutils::EFileError& error) {
      const std::string message = error.Message().str();
      EXPECT_EQ(message.rfind(Cp936(u"无法写入文件“").str() + path.str() + Cp936(u"”：").str(), 0),
                0u)
          << message;
      EXPECT_GT(message.size(), path.str().size() + 16) << "no system text";
    }
    platform::FailNthWriteForTesting(0);
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadBytes(file), old_content);
    EXPECT_EQ(FileNames(folder_), std::vector<std::wstring>{L"报表.XML"});
  }
}

TEST_F(FileSystemWin32, SaveIntoMissingFolderFailsNamingThePath) {
  const AnsiString path = NarrowPath(folder_ / L"没有这个目录" / L"x.XML");
  try {
    platform::WriteFileAtomically(path, "x");
    FAIL() << "no error";
  } catch (const Sysutils::EFileError& error) {
    EXPECT_NE(error.Message().str().find(path.str()), std::string::npos);
  }
  EXPECT_EQ(FileNames(folder_), std::vector<std::wstring>{});
}

// ---- Dialogs ----------------------------------------------------------------------

// Answers the first dialog (window class "#32770") that this process shows: a
// folder dialog with `folder` (or a cancel when empty), a message box with OK.
// Keeps what the dialog showed. Gives up with a cancel after about half a minute,
// so that a dialog nobody recognises cannot hold the test for ever.
class DialogAnswerer {
 public:
  explicit DialogAnswerer(std::wstring folder = L"")
      : folder_(std::move(folder)), thread_([this] { Run(); }) {}
  ~DialogAnswerer() { Join(); }

  // Waits until the dialog has been answered (or given up); read the fields after.
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

  std::wstring caption;
  std::vector<std::wstring> texts;  // of the static controls, in window order
  bool seen = false;

 private:
  static BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (process == GetCurrentProcessId() && IsWindowVisible(window) &&
        std::wstring(name) == L"#32770") {
      *reinterpret_cast<HWND*>(found) = window;
      return FALSE;
    }
    return TRUE;
  }
  static std::wstring TextOf(HWND window) {
    std::wstring text(GetWindowTextLengthW(window) + 1, L'\0');
    text.resize(GetWindowTextW(window, text.data(), static_cast<int>(text.size())));
    return text;
  }
  static BOOL CALLBACK CollectStatic(HWND child, LPARAM texts) {
    wchar_t name[16] = {};
    GetClassNameW(child, name, 16);
    if (std::wstring(name) == L"Static") {
      reinterpret_cast<std::vector<std::wstring>*>(texts)->push_back(TextOf(child));
    }
    return TRUE;
  }

  void Run() {
    HWND dialog = nullptr;
    for (int attempt = 0; attempt < 300 && dialog == nullptr; ++attempt) {
      Sleep(100);
      EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&dialog));
    }
    if (dialog == nullptr) return;
    seen = true;
    Sleep(200);  // let the dialog finish its set-up before it is answered
    caption = TextOf(dialog);
    EnumChildWindows(dialog, CollectStatic, reinterpret_cast<LPARAM>(&texts));
    const bool folder_dialog = FindWindowExW(dialog, nullptr, L"SysTreeView32", nullptr) != nullptr;
    if (folder_dialog && !folder_.empty()) {
      SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(folder_.c_str()));
    }
    PostMessageW(dialog, WM_COMMAND, folder_dialog && folder_.empty() ? IDCANCEL : IDOK, 0);
  }

  std::wstring folder_;
  std::thread thread_;
};

bool Contains(const std::vector<std::wstring>& texts, const std::wstring& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

using UserInterfaceWin32 = ScratchFolder;

TEST_F(UserInterfaceWin32, ChosenFolderComesBackWithoutTrailingBackslash) {
  // Wine's dialog does not select folders inside the user's profile (where the
  // temporary folder is), so this one stands on drive C:.
  const fs::path chosen =
      fs::path(L"C:\\") / (L"sbrep输出目录" + std::to_wstring(GetCurrentProcessId()));
  fs::create_directory(chosen);
  struct Remove {
    fs::path path;
    ~Remove() { fs::remove_all(path); }
  } remove{chosen};
  struct Case {
    const char* name;
    std::wstring select;
    std::wstring expected;
  };
  const Case cases[] = {
      {"folder", chosen.wstring(), chosen.wstring()},
      {"drive root", L"C:\\", L"C:\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AnsiString folder = "untouched";
    bool chosen_one = false;
    {
      DialogAnswerer answerer(c.select);
      chosen_one = platform::PlatformUserInterface().ChooseFolder(
          platform::AnsiFromUtf8("选择目录要生成XML文件的目录"), folder);
    }
    ASSERT_TRUE(chosen_one);
    EXPECT_EQ(folder.str(), Narrow(c.expected));
  }
}

TEST_F(UserInterfaceWin32, FolderDialogShowsTheInstructionAndCanBeCancelled) {
  AnsiString folder = "untouched";
  DialogAnswerer answerer;  // cancels
  const bool chosen = platform::PlatformUserInterface().ChooseFolder(
      platform::AnsiFromUtf8("选择目录要生成XML文件的目录"), folder);
  answerer.Join();
  EXPECT_FALSE(chosen);
  EXPECT_EQ(folder.str(), "untouched");
  EXPECT_TRUE(answerer.seen);
  EXPECT_TRUE(Contains(answerer.texts, L"选择目录要生成XML文件的目录"));
}

TEST(UserInterfaceWin32Message, InformationBoxShowsTheTextUnderItsTitle) {
  const std::wstring text = L"成功生成文件在：\n\rC:\\报表\\YDCWBB_1_20247.XML";
  DialogAnswerer answerer;
  platform::PlatformUserInterface().ShowInformation(Narrow(text));
  answerer.Join();
  EXPECT_TRUE(answerer.seen);
  EXPECT_EQ(answerer.caption, L"信息");
  EXPECT_TRUE(Contains(answerer.texts, text)) << answerer.texts.size() << " static texts";
}

// ---- XML document model -----------------------------------------------------------

class XmlDocumentMsxml : public ScratchFolder {
 protected:
  // Writes `utf8` (this file's own encoding) as a source file and loads it.
  std::unique_ptr<platform::XmlDocument> LoadText(std::string_view utf8) {
    const fs::path file = folder_ / L"来源.xml";
    WriteBytes(file, utf8);
    return platform::XmlDocument::Load(NarrowPath(file));
  }
  // The message of the error that loading `bytes` raises, or "" when it loads.
  std::string LoadError(std::string_view bytes) {
    try {
      LoadText(bytes);
    } catch (const Sysutils::EXmlError& error) {
      return error.Message().str();
    }
    return "";
  }
  AnsiString SourcePath() const { return NarrowPath(folder_ / L"来源.xml"); }
};

TEST_F(XmlDocumentMsxml, IndentedFileGivesElementPositions) {
  auto document = LoadText(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!-- before the root -->\n"
      "<DZSBB>\n"
      "  <SB_SYB_BTXX>\n"
      "    <TBRQ>2024-01-31</TBRQ>\n"
      "    <!-- a comment is no node -->\n"
      "    <?pi neither is this?>\n"
      "    <SSQ>2024-01</SSQ>\n"
      "  </SB_SYB_BTXX>\n"
      "  <EMPTY>   \n\t  </EMPTY>\n"
      "  <SELF/>\n"
      "</DZSBB>\n");
  const platform::XmlNode root = document->DocumentElement();
  ASSERT_TRUE(root);
  EXPECT_EQ(root.NodeName(), u"DZSBB");
  EXPECT_TRUE(root.IsElement());
  ASSERT_EQ(root.ChildCount(), 3);
  EXPECT_FALSE(root.HoldsTextOnly());

  const platform::XmlNode header = root.Child(0);
  EXPECT_EQ(header.NodeName(), u"SB_SYB_BTXX");
  ASSERT_EQ(header.ChildCount(), 2);
  EXPECT_EQ(header.Child(0).Text(), u"2024-01-31");
  EXPECT_EQ(header.Child(1).NodeName(), u"SSQ");
  EXPECT_EQ(header.Child(1).Text(), u"2024-01");
  EXPECT_EQ(header.Text(), u"") << "elements below are not looked at";

  for (const int index : {1, 2}) {
    const platform::XmlNode empty = root.Child(index);
    SCOPED_TRACE(index);
    EXPECT_EQ(empty.ChildCount(), 0);
    EXPECT_FALSE(empty.HasChildNodes());
    EXPECT_TRUE(empty.HoldsTextOnly());
    EXPECT_EQ(empty.Text(), u"");
  }
  EXPECT_FALSE(root.Child(3));
  EXPECT_FALSE(root.Child(-1));
  EXPECT_EQ(root.FindChild(u"SELF").NodeName(), u"SELF");
  EXPECT_FALSE(root.FindChild(u"self"));
}

TEST_F(XmlDocumentMsxml, TextNodesKeepTheirValues) {
  auto document = LoadText(
      "<r>"
      "<amp>A&amp;B &lt;&#x4E2D;&#25991;&gt;</amp>"
      "<spaced>  12.50 \n</spaced>"
      "<breaks>\n\t现金&#10;</breaks>"
      "<cdata><![CDATA[<x> & y]]></cdata>"
      "<mixed>a<![CDATA[b]]>c</mixed>"
      "<chinese>货币资金</chinese>"
      "<nested>t<in>u</in>v</nested>"
      "</r>");
  const platform::XmlNode root = document->DocumentElement();
  EXPECT_EQ(root.FindChild(u"amp").Text(), u"A&B <中文>");
  EXPECT_EQ(root.FindChild(u"spaced").Text(), u"  12.50 \n");
  EXPECT_EQ(root.FindChild(u"breaks").Text(), u"\n\t现金\n");
  EXPECT_EQ(root.FindChild(u"chinese").Text(), u"货币资金");

  const platform::XmlNode cdata = root.FindChild(u"cdata");
  ASSERT_EQ(cdata.ChildCount(), 1);
  EXPECT_EQ(cdata.Child(0).NodeName(), u"#cdata-section");
  EXPECT_FALSE(cdata.Child(0).IsElement());
  EXPECT_TRUE(cdata.Child(0).HoldsTextOnly());
  EXPECT_EQ(cdata.Text(), u"<x> & y");

  const platform::XmlNode mixed = root.FindChild(u"mixed");
  ASSERT_EQ(mixed.ChildCount(), 3);
  EXPECT_EQ(mixed.Child(0).NodeName(), u"#text");
  EXPECT_EQ(mixed.Child(0).Text(), u"a");
  EXPECT_TRUE(mixed.HoldsTextOnly());
  EXPECT_EQ(mixed.Text(), u"abc");

  const platform::XmlNode nested = root.FindChild(u"nested");
  EXPECT_FALSE(nested.HoldsTextOnly());
  EXPECT_EQ(nested.ChildCount(), 3);
  EXPECT_EQ(nested.Text(), u"tv");
}

TEST_F(XmlDocumentMsxml, NamesCarryTheirPrefixAndFirstMatchWins) {
  auto document = LoadText(
      "<g:DZSBB xmlns:g='urn:x' xmlns='urn:d'>text<g:a>1</g:a><a>2</a><g:a>3</g:a></g:DZSBB>");
  const platform::XmlNode root = document->DocumentElement();
  EXPECT_EQ(root.NodeName(), u"g:DZSBB");
  EXPECT_EQ(root.FindChild(u"g:a").Text(), u"1");
  EXPECT_EQ(root.FindChild(u"a").Text(), u"2");
  EXPECT_FALSE(root.FindChild(u"#text")) << "only elements are found by name";
  EXPECT_EQ(root.Child(0).Text(), u"text");
}

TEST_F(XmlDocumentMsxml, NodesOutliveTheDocument) {
  platform::XmlNode cell;
  {
    auto document = LoadText("<r><row><c>v</c></row></r>");
    const platform::XmlNode row = document->DocumentElement().Child(0);
    document->SetActive(false);
    cell = row.Child(0);
    EXPECT_EQ(document->DocumentElement().NodeName(), u"r");
  }
  EXPECT_EQ(cell.Text(), u"v");
  EXPECT_EQ(platform::XmlNode().ChildCount(), 0);
  EXPECT_EQ(platform::XmlNode().Text(), u"");
}

TEST_F(XmlDocumentMsxml, DoctypeIsRefusedBeforeAnythingIsExpanded) {
  const AnsiString expected =
      Cp936(u"源文件“") + SourcePath() + Cp936(u"”含有文档类型定义（DOCTYPE），不予处理");
  // An entity that would name a file outside the document if it were expanded.
  const std::string external = "<!DOCTYPE r [<!ENTITY x SYSTEM 'file:///C:/windows/win.ini'>]>";
  const std::string laughs =
      "<!DOCTYPE r [<!ENTITY a 'aaaaaaaaaa'><!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'>"
      "<!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;'><!ENTITY d '&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;'>]>";
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"external entity", "<?xml version='1.0'?>" + external + "<r>&x;</r>"},
      {"nested entities", laughs + "<r>&d;</r>"},
      {"after comments and a processing instruction",
       "\xEF\xBB\xBF<?xml version='1.0'?>\n<!-- <r> -->\n<?p ?>\n<!DOCTYPE r><r/>"},
      {"UTF-16 with a byte-order mark",
       std::string("\xFF\xFE<\0!\0D\0O\0C\0T\0Y\0P\0E\0 \0r\0>\0<\0r\0/\0>\0", 32)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LoadError(c.bytes), expected.str()) << c.name;
  }
}

TEST_F(XmlDocumentMsxml, MalformedSourceGivesLineAndColumn) {
  const std::string named =
      Cp936(u"源文件“").str() + SourcePath().str() + Cp936(u"”不是格式正确的XML：").str();
  EXPECT_EQ(LoadError("<r>\n<a>1</a>\n<b>2</c>\n</r>"),
            named + Cp936(u"第3行第5列：结束标记“</c>”与开始标记“<b>”不匹配").str());
  EXPECT_EQ(LoadError(""), named + Cp936(u"第1行第1列：没有文档元素").str());
  // Faults that only MSXML finds: its reason, and its position where it gives one.
  for (const std::string& xml : std::initializer_list<std::string>{
           "<r>&undefined;</r>", "<r a='1' a='2'/>", "<r a=1/>",
           "<r>&" + std::string(256, 'e') + ";</r>",
           "<" + std::string(256, 'e') + " " + std::string(256, 'a') + "='1' " +
               std::string(256, 'a') + "='2'/>"}) {
    const std::string message = LoadError(xml);
    EXPECT_EQ(message.rfind(named, 0), 0u) << message;
  }
}

TEST_F(XmlDocumentMsxml, UnreadableSourceIsAnXmlError) {
  const AnsiString missing = NarrowPath(folder_ / L"没有.xml");
  try {
    platform::XmlDocument::Load(missing);
    FAIL() << "no error";
  } catch (const Sysutils::EXmlError& error) {
    const std::string prefix =
        Cp936(u"无法读取源文件“").str() + missing.str() + Cp936(u"”：").str();
    EXPECT_EQ(error.Message().str().rfind(prefix, 0), 0u) << error.Message().str();
  }
  EXPECT_THROW(platform::XmlDocument::Load(NarrowPath(folder_)), Sysutils::EXmlError);
}

// The text of the fixture's element XMMC, wherever it stands.
std::u16string ItemNameOfFixture(const char* file) {
  const fs::path path = FixturesFolder() / "xml" / file;
  EXPECT_TRUE(fs::exists(path)) << path.string();
  auto document = platform::XmlDocument::Load(NarrowPath(path));
  const platform::XmlNode root = document->DocumentElement();
  EXPECT_EQ(root.NodeName(), u"DZSBB");
  platform::XmlNode name = root.FindChild(u"XMMC");
  if (!name) name = root.FindChild(u"SB_ZCFZB_XM").FindChild(u"XMMC");
  return name.Text();
}

TEST(XmlDocumentMsxmlEncodings, DeclaredAndMarkedEncodingsLoad) {
  struct Case {
    const char* file;
    const char16_t* item_name;
  };
  const Case cases[] = {
      {"gbk.xml", u"货币资金&现金"},
      {"gb2312.xml", u"期末数"},
      {"utf16le_bom.xml", u"营业收入\U00020000"},
      {"utf16be_bom.xml", u"营业收入\U00020000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ItemNameOfFixture(c.file), c.item_name) << c.file;
  }
}

// The module decodes GB18030 itself: a system without code page 54936 (Wine 8
// has none) reads it all the same.
TEST(XmlDocumentMsxmlEncodings, Gb18030FourByteCharactersLoad) {
  EXPECT_EQ(ItemNameOfFixture("gb18030.xml"), u"利润表€é\U00020000");
}

TEST(XmlDocumentMsxmlEncodings, UndefinedGbkByteIsNotWellFormed) {
  const fs::path path = FixturesFolder() / "xml" / "gbk_bad_byte.xml";
  try {
    platform::XmlDocument::Load(NarrowPath(path));
    FAIL() << "loaded";
  } catch (const Sysutils::EXmlError& error) {
    const std::string prefix = Cp936(u"源文件“").str() + NarrowPath(path).str() +
                               Cp936(u"”不是格式正确的XML：第3行第11列：").str();
    EXPECT_EQ(error.Message().str().rfind(prefix, 0), 0u) << error.Message().str();
  }
}

}  // namespace

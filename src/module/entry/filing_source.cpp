#include "entry/filing_source.h"

#include <string>
#include <string_view>
#include <utility>

#include "base/export_failure.h"
#include "entry/statement_export.h"
#include "platform/text/text.h"

namespace entry {
namespace {

using platform::AnsiFromUtf8;
using System::AnsiString;

AnsiString Quoted(const AnsiString& text) { return AnsiFromUtf8("“") + text + AnsiFromUtf8("”"); }

// The readers look only into the two statements below the document element
// (ReadIncomeStatement, ReadBalanceSheet): the rest of a filing is parsed but
// not kept, however much of it there is.
constexpr std::u16string_view kStatementPaths[] = {u"DZSBB/SB_SYB", u"DZSBB/SB_ZCFZB"};

std::unique_ptr<platform::XmlDocument> Load(platform::SourceFile source,
                                            const platform::XmlOutline& outline) {
  // The load reads the file once and refuses more than kMaxSourceBytes itself,
  // whatever the file does meanwhile.
  std::unique_ptr<platform::XmlDocument> document =
      platform::XmlDocument::Load(source, outline, source::kFilingSourceLimit);
  document->SetActive(true);
  return document;
}

}  // namespace

platform::SourceFile RequireSourceFile(const AnsiString& path) {
  platform::SourceFile source(path);
  if (source.kind() != platform::SourceFile::Kind::kNotAFile) return source;
  if (path.IsEmpty())
    throw base::ExportFailure(AnsiFromUtf8("没有给出源文件"), base::kSourceNotGiven, {});
  throw base::ExportFailure(
      AnsiFromUtf8("源文件") + Quoted(path) + AnsiFromUtf8("不存在或不是文件"),
      base::kSourceNotAFile, {path});
}

std::unique_ptr<platform::XmlDocument> LoadSourceDocument(const AnsiString& path) {
  return Load(RequireSourceFile(path), platform::XmlOutline{});
}

std::unique_ptr<platform::XmlDocument> LoadFilingSource(const AnsiString& path) {
  return LoadFilingSource(RequireSourceFile(path));
}

std::unique_ptr<platform::XmlDocument> LoadFilingSource(platform::SourceFile source) {
  std::unique_ptr<platform::XmlDocument> document = Load(std::move(source), {kStatementPaths});
  const std::u16string root_name = document->DocumentElement().NodeName();
  if (root_name != u"DZSBB") {
    const AnsiString name = platform::AnsiFromWide(root_name);
    throw base::ExportFailure(
        AnsiFromUtf8("文档元素是") + Quoted(name) + AnsiFromUtf8("，不是“DZSBB”"),
        base::kDocumentElement, {name});
  }
  return document;
}

source::FilingRead ReadFilingSource(platform::SourceFile source) {
  return source::ReadFiling(*LoadFilingSource(std::move(source)));
}

}  // namespace entry

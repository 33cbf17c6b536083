// The XML document model of both builds: expat (Debian's libexpat1 natively,
// the same version built from Debian's source package and linked into the
// DLL) parses the text that the shared input side (xml_source.h) prepared,
// and its events build a compact tree of our own that holds only what the
// readers look at (element names, text and CDATA), with every node a fixed
// 12-byte record.
//
// The nodes of one document live in one array in which the children of every
// element are contiguous, so that Child(i) is an index operation: an element's
// children are moved into the array as a block when the element ends. A node
// handle is a shared_ptr that aliases its record and shares ownership of the
// whole document, so handles outlive the XmlDocument that made them.
#include <expat.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/text.h"
#include "platform/xml_backend.h"
#include "platform/xml_document.h"
#include "platform/xml_source.h"
#include "sbrep/sysutils.h"

namespace platform {

// One node. For an element: the name's index, and where its children stand in
// the document's node array. For text and CDATA: where the value stands in the
// document's text pool.
struct XmlNode::Impl {
  std::uint32_t kind_and_name;  // kind in the top two bits, the name's index below
  std::uint32_t first;          // first child's index, or the text's offset
  std::uint32_t count;          // number of children, or the text's length
};

namespace {

constexpr std::uint32_t kElement = 0;
constexpr std::uint32_t kText = 1;
constexpr std::uint32_t kCdata = 2;
constexpr int kKindShift = 30;
constexpr std::uint32_t kNameMask = (1u << kKindShift) - 1;
constexpr std::uint32_t kMaxIndex = 0xFFFFFFFFu;

std::uint32_t KindOf(const XmlNode::Impl& node) { return node.kind_and_name >> kKindShift; }

struct Storage {
  std::vector<XmlNode::Impl> nodes;
  std::vector<std::u16string> names;
  std::u16string text;
  std::uint32_t root = 0;
};

// The document's storage is found from any node handle through the deleter of
// the shared control block, which every aliasing handle shares: this keeps the
// per-node record free of a back pointer.
struct StorageDeleter {
  Storage* storage;
  void operator()(Storage* s) const { delete s; }
};

const Storage& StorageOf(const std::shared_ptr<const XmlNode::Impl>& node) {
  return *std::get_deleter<StorageDeleter>(node)->storage;
}

AnsiString Narrow(std::string_view utf8) { return AnsiFromUtf8(utf8); }

bool IsXmlWhitespace(std::string_view run) {
  for (const char c : run) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  }
  return true;
}

// Builds the Storage from expat's events.
class TreeBuilder {
 public:
  TreeBuilder(Storage& storage, const AnsiString& path) : storage_(storage), path_(path) {}

  void StartElement(const char* name) {
    // The input side has refused deeper sources already; this keeps the tree
    // builder's own promise should that ever change.
    if (open_.size() >= static_cast<std::size_t>(kMaxElementDepth)) {
      throw Sysutils::EXmlError(TooDeepText(path_));
    }
    FlushText();
    auto [it, inserted] = name_index_.try_emplace(name, 0);
    if (inserted) {
      Check(storage_.names.size());
      it->second = static_cast<std::uint32_t>(storage_.names.size());
      storage_.names.push_back(WideFromUtf8(name));
    }
    open_.push_back({static_cast<std::uint32_t>(pending_.size()), it->second});
  }

  void EndElement() {
    FlushText();
    const OpenElement element = open_.back();
    open_.pop_back();
    const std::size_t first = storage_.nodes.size();
    Check(first + (pending_.size() - element.first_pending));
    storage_.nodes.insert(storage_.nodes.end(), pending_.begin() + element.first_pending,
                          pending_.end());
    pending_.resize(element.first_pending);
    const XmlNode::Impl node{(kElement << kKindShift) | element.name,
                             static_cast<std::uint32_t>(first),
                             static_cast<std::uint32_t>(storage_.nodes.size() - first)};
    if (open_.empty()) {
      Check(storage_.nodes.size());
      storage_.root = static_cast<std::uint32_t>(storage_.nodes.size());
      storage_.nodes.push_back(node);
    } else {
      pending_.push_back(node);
    }
  }

  void CharacterData(std::string_view data) {
    if (open_.empty()) return;  // whitespace around the document element
    (in_cdata_ ? cdata_ : run_).append(data);
  }

  void StartCdata() {
    FlushText();
    in_cdata_ = true;
    cdata_.clear();
  }

  void EndCdata() {
    in_cdata_ = false;
    AddText(kCdata, cdata_);
  }

  // A comment or a processing instruction is no node, but it ends a run of text
  // as it does in a DOM, so that both backends show the same children.
  void Break() { FlushText(); }

  // The pending lists have been emptied into the node array; give back the slack.
  void Finish() {
    pending_ = {};
    storage_.nodes.shrink_to_fit();
    storage_.text.shrink_to_fit();
  }

 private:
  struct OpenElement {
    std::uint32_t first_pending;  // where its children begin in pending_
    std::uint32_t name;
  };

  // The model addresses nodes and text with 32-bit indexes.
  void Check(std::size_t index) const {
    if (index >= kMaxIndex) {
      throw Sysutils::EXmlError(Narrow("源文件“") + path_ + Narrow("”太大，无法处理"));
    }
  }

  void FlushText() {
    if (!run_.empty() && !IsXmlWhitespace(run_)) AddText(kText, run_);
    run_.clear();
  }

  void AddText(std::uint32_t kind, std::string_view utf8) {
    if (open_.empty()) return;
    const std::size_t offset = storage_.text.size();
    AppendWideFromUtf8(storage_.text, utf8);
    Check(storage_.text.size());
    pending_.push_back({kind << kKindShift, static_cast<std::uint32_t>(offset),
                        static_cast<std::uint32_t>(storage_.text.size() - offset)});
  }

  Storage& storage_;
  const AnsiString& path_;
  std::unordered_map<std::string, std::uint32_t> name_index_;
  std::vector<OpenElement> open_;
  std::vector<XmlNode::Impl> pending_;  // children of the open elements, innermost last
  std::string run_;                     // character data since the last markup
  std::string cdata_;
  bool in_cdata_ = false;
};

// What the parse callbacks share. Nothing may be thrown through expat's C
// frames: a failure is kept here, the parser is stopped, and Load rethrows it.
struct ParseContext {
  XML_Parser parser;
  TreeBuilder* builder;
  bool doctype = false;
  std::exception_ptr failure;
};

template <typename Body>
void Guarded(void* user_data, Body&& body) {
  auto& context = *static_cast<ParseContext*>(user_data);
  if (context.failure || context.doctype) return;
  try {
    body(*context.builder);
  } catch (...) {
    context.failure = std::current_exception();
    XML_StopParser(context.parser, XML_FALSE);
  }
}

void InstallHandlers(XML_Parser parser) {
  XML_SetElementHandler(
      parser,
      [](void* data, const XML_Char* name, const XML_Char**) {
        Guarded(data, [&](TreeBuilder& b) { b.StartElement(name); });
      },
      [](void* data, const XML_Char*) { Guarded(data, [](TreeBuilder& b) { b.EndElement(); }); });
  XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* s, int length) {
    Guarded(data, [&](TreeBuilder& b) {
      b.CharacterData(std::string_view(s, static_cast<std::size_t>(length)));
    });
  });
  XML_SetCdataSectionHandler(
      parser, [](void* data) { Guarded(data, [](TreeBuilder& b) { b.StartCdata(); }); },
      [](void* data) { Guarded(data, [](TreeBuilder& b) { b.EndCdata(); }); });
  XML_SetCommentHandler(parser, [](void* data, const XML_Char*) {
    Guarded(data, [](TreeBuilder& b) { b.Break(); });
  });
  XML_SetProcessingInstructionHandler(parser, [](void* data, const XML_Char*, const XML_Char*) {
    Guarded(data, [](TreeBuilder& b) { b.Break(); });
  });
  // A DTD could declare entities that expand without bound or name external
  // files; the source format has none, so its start ends the parse at once,
  // before anything in it is read.
  XML_SetStartDoctypeDeclHandler(
      parser, [](void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        auto& context = *static_cast<ParseContext*>(data);
        context.doctype = true;
        XML_StopParser(context.parser, XML_FALSE);
      });
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
}

struct ParserFree {
  void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};
using ParserHandle = std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserFree>;

class ExpatDocument : public XmlDocument {
 public:
  explicit ExpatDocument(std::shared_ptr<const Storage> storage) : storage_(std::move(storage)) {}

  XmlNode DocumentElement() const override {
    return XmlNode(
        std::shared_ptr<const XmlNode::Impl>(storage_, &storage_->nodes[storage_->root]));
  }

  // The parser and its buffers are gone once Load returns; the tree is all the
  // document holds, and the nodes handed out share it, so there is nothing to free.
  void SetActive(bool) override {}

 private:
  std::shared_ptr<const Storage> storage_;
};

}  // namespace

std::u16string XmlNode::NodeName() const {
  if (!impl_) return {};
  switch (KindOf(*impl_)) {
    case kElement:
      return StorageOf(impl_).names[impl_->kind_and_name & kNameMask];
    case kText:
      return u"#text";
    default:
      return u"#cdata-section";
  }
}

bool XmlNode::IsElement() const { return impl_ && KindOf(*impl_) == kElement; }

int XmlNode::ChildCount() const { return IsElement() ? static_cast<int>(impl_->count) : 0; }

XmlNode XmlNode::Child(int index) const {
  if (index < 0 || index >= ChildCount()) return {};
  const auto& nodes = StorageOf(impl_).nodes;
  return XmlNode(std::shared_ptr<const Impl>(impl_, &nodes[impl_->first + index]));
}

XmlNode XmlNode::FindChild(std::u16string_view name) const {
  if (!IsElement()) return {};
  const Storage& storage = StorageOf(impl_);
  for (std::uint32_t i = 0; i < impl_->count; ++i) {
    const Impl& child = storage.nodes[impl_->first + i];
    if (KindOf(child) == kElement && storage.names[child.kind_and_name & kNameMask] == name) {
      return XmlNode(std::shared_ptr<const Impl>(impl_, &child));
    }
  }
  return {};
}

bool XmlNode::HoldsTextOnly() const {
  if (!IsElement()) return true;
  const Storage& storage = StorageOf(impl_);
  for (std::uint32_t i = 0; i < impl_->count; ++i) {
    if (KindOf(storage.nodes[impl_->first + i]) == kElement) return false;
  }
  return true;
}

std::u16string XmlNode::Text() const {
  if (!impl_) return {};
  const Storage& storage = StorageOf(impl_);
  if (!IsElement()) return storage.text.substr(impl_->first, impl_->count);
  std::u16string text;
  for (std::uint32_t i = 0; i < impl_->count; ++i) {
    const Impl& child = storage.nodes[impl_->first + i];
    if (KindOf(child) != kElement) text.append(storage.text, child.first, child.count);
  }
  return text;
}

std::unique_ptr<XmlDocument> ParsePreparedXml(const AnsiString& path, const std::string& text) {
  // The prepared text is UTF-8 whatever the source was: the parser is told so.
  ParserHandle parser(XML_ParserCreate("UTF-8"));
  if (!parser) throw std::bad_alloc();
  auto storage = std::make_unique<Storage>();
  TreeBuilder builder(*storage, path);
  ParseContext context{parser.get(), &builder, false, nullptr};
  XML_SetUserData(parser.get(), &context);
  InstallHandlers(parser.get());

  const XML_Status status =
      XML_Parse(parser.get(), text.data(), static_cast<int>(text.size()), XML_TRUE);
  if (context.failure) std::rethrow_exception(context.failure);
  if (context.doctype) throw Sysutils::EXmlError(DoctypeText(path));
  if (status != XML_STATUS_OK) {
    const XML_Error error = XML_GetErrorCode(parser.get());
    // expat counts columns from 0; people count them from 1.
    throw Sysutils::EXmlError(NotWellFormedText(path, XML_GetCurrentLineNumber(parser.get()),
                                                XML_GetCurrentColumnNumber(parser.get()) + 1,
                                                AnsiString(XML_ErrorString(error))));
  }

  builder.Finish();
  Storage* raw = storage.release();
  return std::make_unique<ExpatDocument>(std::shared_ptr<const Storage>(raw, StorageDeleter{raw}));
}

}  // namespace platform

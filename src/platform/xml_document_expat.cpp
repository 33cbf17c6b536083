// The XML document model of the native build: expat's events build a compact
// tree of our own that holds only what the readers look at (element names, text
// and CDATA), with every node a fixed 12-byte record.
//
// The nodes of one document live in one array in which the children of every
// element are contiguous, so that Child(i) is an index operation: an element's
// children are moved into the array as a block when the element ends. A node
// handle is a shared_ptr that aliases its record and shares ownership of the
// whole document, so handles outlive the XmlDocument that made them.
#include <expat.h>
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/text.h"
#include "platform/xml_document.h"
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

AnsiString SystemReason(int error) {
  const char* text = strerrordesc_np(error);
  return Narrow(text ? text : ("errno " + std::to_string(error)).c_str());
}

[[noreturn]] void ThrowReadError(const AnsiString& path, int error) {
  throw Sysutils::EXmlError(Narrow("无法读取源文件“") + path + Narrow("”：") + SystemReason(error));
}

[[noreturn]] void ThrowNotWellFormed(const AnsiString& path, unsigned long line,
                                     unsigned long column, const char* reason) {
  throw Sysutils::EXmlError(Narrow("源文件“") + path + Narrow("”不是格式正确的XML：第") +
                            AnsiString(std::to_string(line)) + Narrow("行第") +
                            AnsiString(std::to_string(column)) + Narrow("列：") +
                            AnsiString(reason));
}

bool IsXmlWhitespace(std::string_view run) {
  for (const char c : run) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  }
  return true;
}

constexpr std::size_t kMaxElementDepth = 256;

// Builds the Storage from expat's events.
class TreeBuilder {
 public:
  TreeBuilder(Storage& storage, const AnsiString& path) : storage_(storage), path_(path) {}

  void StartElement(const char* name) {
    // A filing nests a handful of levels. Deeper documents are refused as
    // MSXML refuses them, before expat's own stack of open elements grows out of
    // proportion to the file.
    if (open_.size() >= kMaxElementDepth) {
      throw Sysutils::EXmlError(Narrow("源文件“") + path_ + Narrow("”的元素嵌套超过") +
                                AnsiString(std::to_string(kMaxElementDepth)) + Narrow("层"));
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

class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() {
    if (fd_ >= 0) close(fd_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

constexpr std::size_t kBlockSize = 64 * 1024;

// Fills `block` with up to `block_size` bytes; an empty block is the end of the file.
void ReadBlock(int fd, const AnsiString& path, std::size_t block_size, std::string& block) {
  block.resize(block_size);
  std::size_t filled = 0;
  while (filled < block.size()) {
    const ssize_t n = read(fd, block.data() + filled, block.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowReadError(path, errno);
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  block.resize(filled);
}

// The encoding that the XML declaration at the start of `head` names, or the
// empty text. Only an ASCII-compatible declaration without a byte-order mark is
// looked at: that is where a Chinese code page can stand.
std::string DeclaredEncoding(std::string_view head) {
  if (!head.starts_with("<?xml") || head.size() < 6 || !IsXmlWhitespace(head.substr(5, 1))) {
    return {};
  }
  const std::string_view declaration = head.substr(0, head.find("?>"));
  std::size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) return {};
  at += std::strlen("encoding");
  const auto skip_space = [&] {
    while (at < declaration.size() && IsXmlWhitespace(declaration.substr(at, 1))) ++at;
  };
  skip_space();
  if (at >= declaration.size() || declaration[at] != '=') return {};
  ++at;
  skip_space();
  if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\'')) return {};
  const char quote = declaration[at++];
  const std::size_t end = declaration.find(quote, at);
  if (end == std::string_view::npos) return {};
  return std::string(declaration.substr(at, end - at));
}

bool IsChineseCodePage(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper == "GBK" || upper == "GB2312" || upper == "GB18030";
}

// Decodes a source declared GBK, GB2312 or GB18030 block by block into UTF-8 for
// expat. GB18030 holds both of the others, so one decoder serves all three. A
// byte sequence the code page does not allow fails the load, as a malformed
// UTF-8 sequence does in expat, with its line and column.
class ChineseDecoder {
 public:
  explicit ChineseDecoder(const AnsiString& path)
      : path_(path), cd_(iconv_open("UTF-8", "GB18030")) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      throw Sysutils::EXmlError(Narrow("无法读取源文件“") + path +
                                Narrow("”：系统缺少GB18030的字符转换"));
    }
  }
  ~ChineseDecoder() { iconv_close(cd_); }
  ChineseDecoder(const ChineseDecoder&) = delete;
  ChineseDecoder& operator=(const ChineseDecoder&) = delete;

  // Converts `block` (empty at the end of the file) and returns the UTF-8 text.
  const std::string& Decode(std::string_view block) {
    carry_.append(block);
    out_.resize(carry_.size() * 2 + 16);
    char* in_ptr = carry_.data();
    std::size_t in_left = carry_.size();
    char* out_ptr = out_.data();
    std::size_t out_left = out_.size();
    while (in_left > 0) {
      if (iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left) != static_cast<std::size_t>(-1)) {
        break;
      }
      if (errno == E2BIG) {
        const std::size_t used = out_.size() - out_left;
        out_.resize(out_.size() * 2);
        out_ptr = out_.data() + used;
        out_left = out_.size() - used;
      } else if (errno == EINVAL && !block.empty()) {
        break;  // a sequence continues in the next block
      } else {
        out_.resize(out_.size() - out_left);
        Advance(out_);
        ThrowNotWellFormed(path_, line_, column_ + 1, XML_ErrorString(XML_ERROR_INVALID_TOKEN));
      }
    }
    carry_.erase(0, carry_.size() - in_left);
    out_.resize(out_.size() - out_left);
    Advance(out_);
    return out_;
  }

 private:
  // Keeps the position that an encoding error reports, counted like expat's.
  void Advance(std::string_view utf8) {
    for (const char c : utf8) {
      if (c == '\n') {
        ++line_;
        column_ = 0;
      } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
        ++column_;
      }
    }
  }

  const AnsiString& path_;
  iconv_t cd_;
  std::string carry_;
  std::string out_;
  unsigned long line_ = 1;
  unsigned long column_ = 0;
};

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

std::unique_ptr<XmlDocument> XmlDocument::Load(const AnsiString& path) {
  FileHandle file(open(Utf8FromAnsi(path.view()).c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) ThrowReadError(path, errno);

  // A filing is far smaller than a block: a block of the file's size (and one
  // byte to see its end) spares clearing and touching memory that is never read.
  struct stat status;
  const std::size_t block_size = fstat(file.get(), &status) == 0 && status.st_size >= 0 &&
                                         static_cast<std::uint64_t>(status.st_size) < kBlockSize
                                     ? static_cast<std::size_t>(status.st_size) + 1
                                     : kBlockSize;
  std::string block;
  ReadBlock(file.get(), path, block_size, block);
  const std::string encoding = DeclaredEncoding(block);
  std::unique_ptr<ChineseDecoder> decoder;
  if (IsChineseCodePage(encoding)) decoder = std::make_unique<ChineseDecoder>(path);

  // For a Chinese code page expat is told the input is UTF-8, which overrides the
  // declaration; otherwise it follows the byte-order mark and the declaration and
  // refuses an encoding it does not know.
  ParserHandle parser(XML_ParserCreate(decoder ? "UTF-8" : nullptr));
  if (!parser) throw std::bad_alloc();
  auto storage = std::make_unique<Storage>();
  TreeBuilder builder(*storage, path);
  ParseContext context{parser.get(), &builder, false, nullptr};
  XML_SetUserData(parser.get(), &context);
  InstallHandlers(parser.get());

  for (;;) {
    const bool last = block.empty();
    const std::string& input = decoder ? decoder->Decode(block) : block;
    const XML_Status status = XML_Parse(parser.get(), input.data(), static_cast<int>(input.size()),
                                        last ? XML_TRUE : XML_FALSE);
    if (context.failure) std::rethrow_exception(context.failure);
    if (context.doctype) {
      throw Sysutils::EXmlError(Narrow("源文件“") + path +
                                Narrow("”含有文档类型定义（DOCTYPE），不予处理"));
    }
    if (status != XML_STATUS_OK) {
      const XML_Error error = XML_GetErrorCode(parser.get());
      const unsigned long line = XML_GetCurrentLineNumber(parser.get());
      // expat counts columns from 0; people count them from 1.
      const unsigned long column = XML_GetCurrentColumnNumber(parser.get()) + 1;
      if (error == XML_ERROR_UNKNOWN_ENCODING) {  // expat has read the name: it is ASCII
        throw Sysutils::EXmlError(Narrow("源文件“") + path + Narrow("”的字符编码“") +
                                  AnsiString(encoding) + Narrow("”不受支持"));
      }
      ThrowNotWellFormed(path, line, column, XML_ErrorString(error));
    }
    if (last) break;
    ReadBlock(file.get(), path, block_size, block);
  }

  builder.Finish();
  Storage* raw = storage.release();
  return std::make_unique<ExpatDocument>(std::shared_ptr<const Storage>(raw, StorageDeleter{raw}));
}

}  // namespace platform

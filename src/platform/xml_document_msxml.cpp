// The XML document model on Windows: MSXML 6 through COM.
//
// The file is read here, checked for a DOCTYPE, decoded here when it is declared
// in a Chinese code page, and handed to MSXML as bytes. MSXML's own tree is then
// walked directly; what it shows beyond the model (comment and
// processing-instruction nodes, whitespace-only text that its loader keeps, e.g.
// as an element's only content) is filtered out, so that child positions are the
// same as those of the native backend. Nodes keep COM initialised on the thread
// for as long as any of them lives.
#include <windows.h>
// After <windows.h>, which they build on.
#include <msxml2.h>
#include <ole2.h>
#include <oleauto.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/text.h"
#include "platform/win32_support.h"
#include "platform/xml_document.h"
#include "sbrep/sysutils.h"

namespace platform {
namespace {

// mingw-w64's import libraries lack the identifier of IXMLDOMDocument2; this is
// its published value.
const IID kIidXmlDomDocument2 = {
    0x2933bf95, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};
constexpr wchar_t kDocumentProgId[] = L"Msxml2.DOMDocument.6.0";

// Larger sources are refused before reading: the filing data is a few kilobytes,
// and a 32-bit process has little room for a second copy inside MSXML.
constexpr LONGLONG kMaxSourceBytes = 256LL << 20;

template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() { Reset(); }
  ComPtr(const ComPtr& other) : ptr_(other.ptr_) {
    if (ptr_ != nullptr) ptr_->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(ptr_, other.ptr_);
    return *this;
  }

  T* get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  // For an out-parameter: lets go of the current object first.
  T** put() {
    Reset();
    return &ptr_;
  }
  void Reset() {
    if (ptr_ != nullptr) std::exchange(ptr_, nullptr)->Release();
  }

 private:
  T* ptr_ = nullptr;
};

class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(const wchar_t* text) : bstr_(SysAllocString(text)) {}
  ~Bstr() { SysFreeString(bstr_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;

  BSTR get() const { return bstr_; }
  BSTR* put() {
    SysFreeString(std::exchange(bstr_, nullptr));
    return &bstr_;
  }
  std::u16string str() const {
    return std::u16string(reinterpret_cast<const char16_t*>(bstr_), SysStringLen(bstr_));
  }

 private:
  BSTR bstr_ = nullptr;
};

class Variant {
 public:
  Variant() { VariantInit(&value_); }
  ~Variant() { VariantClear(&value_); }
  Variant(Variant&& other) noexcept : value_(other.value_) { VariantInit(&other.value_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;

  VARIANT& get() { return value_; }
  VARIANT* put() {
    VariantClear(&value_);
    return &value_;
  }

 private:
  VARIANT value_;
};

AnsiString Utf8Text(const char* utf8) { return AnsiFromUtf8(utf8); }

AnsiString Quoted(const AnsiString& path) { return Utf8Text("“") + path + Utf8Text("”"); }

AnsiString Trimmed(std::u16string text) {
  while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' ')) {
    text.pop_back();
  }
  return AnsiFromWide(text);
}

[[noreturn]] void ThrowUnreadable(const AnsiString& path, DWORD code) {
  throw Sysutils::EXmlError(Utf8Text("无法读取源文件") + Quoted(path) + Utf8Text("：") +
                            SystemMessage(code));
}

[[noreturn]] void ThrowComFailure(const AnsiString& path, HRESULT result) {
  throw Sysutils::EXmlError(Utf8Text("无法用MSXML 6载入源文件") + Quoted(path) + Utf8Text("：") +
                            SystemMessage(static_cast<DWORD>(result)));
}

std::string ReadWholeFile(const AnsiString& path) {
  HANDLE handle = CreateFileW(WideText(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) ThrowUnreadable(path, GetLastError());
  struct Closer {
    HANDLE handle;
    ~Closer() { CloseHandle(handle); }
  } closer{handle};

  LARGE_INTEGER size;
  if (!GetFileSizeEx(handle, &size)) ThrowUnreadable(path, GetLastError());
  if (size.QuadPart > kMaxSourceBytes) ThrowUnreadable(path, ERROR_FILE_TOO_LARGE);
  std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD read = 0;
    if (!ReadFile(handle, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &read,
                  nullptr)) {
      ThrowUnreadable(path, GetLastError());
    }
    if (read == 0) break;  // the file shrank meanwhile: take what is there
    done += read;
  }
  bytes.resize(done);
  return bytes;
}

// Reads the prolog (what may stand before the root element) in the file's own
// encoding family: UTF-16 in either byte order, or any encoding that keeps ASCII
// as it is (UTF-8, GBK, GB18030: their multibyte sequences never hold '<', '>',
// '?' or '-').
class PrologScanner {
 public:
  explicit PrologScanner(std::string_view bytes) : bytes_(bytes) {
    const auto byte = [&](std::size_t i) {
      return i < bytes_.size() ? static_cast<unsigned char>(bytes_[i]) : 0x100;
    };
    if (byte(0) == 0xFF && byte(1) == 0xFE) {
      unit_ = 2, position_ = 2;
    } else if (byte(0) == 0xFE && byte(1) == 0xFF) {
      unit_ = 2, position_ = 2, big_endian_ = true;
    } else if (byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
      position_ = 3;
    } else if (byte(0) == '<' && byte(1) == 0) {
      unit_ = 2;
    } else if (byte(0) == 0 && byte(1) == '<') {
      unit_ = 2, big_endian_ = true;
    }
  }

  // True when a document type declaration follows the declaration, comments,
  // processing instructions and blanks that may precede it.
  bool FindsDoctype() {
    for (;;) {
      while (IsBlank(Peek(0))) Advance(1);
      if (StartsWith("<?")) {
        if (!SkipPast("?>")) return false;
      } else if (StartsWith("<!--")) {
        if (!SkipPast("-->")) return false;
      } else {
        return StartsWith("<!DOCTYPE");
      }
    }
  }

 private:
  static bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

  // The code unit `ahead` units on, or -1 at the end.
  int Peek(std::size_t ahead) const {
    const std::size_t at = position_ + ahead * unit_;
    if (at + unit_ > bytes_.size()) return -1;
    const int first = static_cast<unsigned char>(bytes_[at]);
    if (unit_ == 1) return first;
    const int second = static_cast<unsigned char>(bytes_[at + 1]);
    return big_endian_ ? (first << 8 | second) : (second << 8 | first);
  }
  void Advance(std::size_t units) { position_ += units * unit_; }
  bool StartsWith(std::string_view ascii) const {
    for (std::size_t i = 0; i < ascii.size(); ++i) {
      if (Peek(i) != static_cast<unsigned char>(ascii[i])) return false;
    }
    return true;
  }
  bool SkipPast(std::string_view ascii) {
    while (Peek(0) != -1) {
      if (StartsWith(ascii)) {
        Advance(ascii.size());
        return true;
      }
      Advance(1);
    }
    return false;
  }

  std::string_view bytes_;
  std::size_t position_ = 0;
  std::size_t unit_ = 1;
  bool big_endian_ = false;
};

AnsiString NotWellFormed(const AnsiString& path, long line, long column, const AnsiString& reason) {
  AnsiString message = Utf8Text("源文件") + Quoted(path) + Utf8Text("不是格式正确的XML：");
  if (line > 0) {
    message += Utf8Text("第") + AnsiString(std::to_string(line)) + Utf8Text("行第") +
               AnsiString(std::to_string(column)) + Utf8Text("列：");
  }
  return message + reason;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Where the value of the XML declaration's encoding stands in `bytes` (an
// encoding that keeps ASCII as it is), or an empty span at 0 when none is declared.
struct Span {
  std::size_t offset = 0;
  std::size_t length = 0;
};
Span DeclaredEncoding(std::string_view bytes) {
  if (bytes.size() < 6 || bytes.substr(0, 5) != "<?xml" ||
      (bytes[5] != ' ' && bytes[5] != '\t' && bytes[5] != '\r' && bytes[5] != '\n')) {
    return {};
  }
  const std::size_t end = bytes.find("?>");
  if (end == std::string_view::npos) return {};
  const std::string_view declaration = bytes.substr(0, end);
  std::size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) return {};
  at += 8;
  const auto skip_blanks = [&] {
    while (at < declaration.size() && (declaration[at] == ' ' || declaration[at] == '\t' ||
                                       declaration[at] == '\r' || declaration[at] == '\n')) {
      ++at;
    }
  };
  skip_blanks();
  if (at >= declaration.size() || declaration[at] != '=') return {};
  ++at;
  skip_blanks();
  if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\'')) return {};
  const std::size_t close = declaration.find(declaration[at], at + 1);
  if (close == std::string_view::npos) return {};
  return {at + 1, close - at - 1};
}

// The Windows code page of a Chinese encoding name, or 0 for any other name.
UINT ChineseCodePage(std::string_view name) {
  if (EqualsIgnoringAsciiCase(name, "GB18030")) return 54936;
  // What Windows programs write as GBK or GB2312 is code page 936.
  if (EqualsIgnoringAsciiCase(name, "GBK") || EqualsIgnoringAsciiCase(name, "GB2312")) return 936;
  return 0;
}

// The length of the character that starts at `at` in a GBK or GB18030 text.
std::size_t ChineseCharacterLength(UINT code_page, std::string_view bytes, std::size_t at) {
  const auto byte = [&](std::size_t i) {
    return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u;
  };
  if (byte(at) < 0x81 || byte(at) > 0xFE) return 1;
  if (code_page == 54936 && byte(at + 1) >= 0x30 && byte(at + 1) <= 0x39) return 4;
  return 2;
}

// Sources declared in a Chinese encoding are decoded here and handed to MSXML as
// UTF-8, declared as such: Wine's MSXML knows GBK but not GB2312 or GB18030, and
// Windows' MSXML uses the same code page tables. A byte sequence that the
// encoding does not define makes the source not well-formed, as it would for
// the parser.
std::string ChineseSourceAsUtf8(const AnsiString& path, std::string bytes) {
  const Span declared = DeclaredEncoding(bytes);
  const UINT code_page =
      ChineseCodePage(std::string_view(bytes).substr(declared.offset, declared.length));
  // Without the code page installed (Wine has no GB18030), MSXML decodes alone.
  if (code_page == 0 || !IsValidCodePage(code_page)) return bytes;

  const std::string_view name = std::string_view(bytes).substr(declared.offset, declared.length);
  std::u16string wide(bytes.size(), u'\0');
  const auto decode = [&](UINT page) {
    return MultiByteToWideChar(
        page, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
        reinterpret_cast<wchar_t*>(wide.data()), static_cast<int>(wide.size()));
  };
  int decoded = bytes.empty() ? 0 : decode(code_page);
  // A file declared GBK may still hold GB18030's four-byte characters, as the
  // native build accepts them; GB18030 holds GBK, so it is the second try.
  if (decoded <= 0 && !bytes.empty() && code_page == 936 && IsValidCodePage(54936)) {
    decoded = decode(54936);
  }
  if (decoded <= 0 && !bytes.empty()) {
    // Find the first character the code page refuses, to say where it stands.
    long line = 1;
    long column = 1;
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t length = ChineseCharacterLength(code_page, bytes, at);
      wchar_t units[2];
      if (at + length > bytes.size() ||
          MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data() + at,
                              static_cast<int>(length), units, 2) <= 0) {
        break;
      }
      if (bytes[at] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
      at += length;
    }
    throw Sysutils::EXmlError(
        NotWellFormed(path, line, column,
                      Utf8Text("字节序列不符合所声明的编码“") + AnsiString(name) + Utf8Text("”")));
  }
  wide.resize(decoded);
  std::string utf8 = Utf8FromWide(wide);
  // The declaration is ASCII and comes first, so it stands at the same place.
  utf8.replace(declared.offset, declared.length, "UTF-8");
  return utf8;
}

Variant ByteArray(const AnsiString& path, std::string_view bytes) {
  Variant array_variant;
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
  if (array == nullptr) ThrowComFailure(path, E_OUTOFMEMORY);
  V_VT(&array_variant.get()) = VT_ARRAY | VT_UI1;
  V_ARRAY(&array_variant.get()) = array;
  void* data = nullptr;
  const HRESULT result = SafeArrayAccessData(array, &data);
  if (FAILED(result)) ThrowComFailure(path, result);
  if (!bytes.empty()) memcpy(data, bytes.data(), bytes.size());
  SafeArrayUnaccessData(array);
  return array_variant;
}

// mingw-w64's import libraries lack these too; published values.
const IID kIidSaxXmlReader = {
    0xa4f96ed0, 0xf829, 0x476e, {0x81, 0xc0, 0xcd, 0xc7, 0xbd, 0x2a, 0x08, 0x02}};
const IID kIidSaxErrorHandler = {
    0xa60511c4, 0xccf5, 0x479e, {0x98, 0xa3, 0xdc, 0x8d, 0xc5, 0x45, 0xb7, 0xd0}};
constexpr wchar_t kSaxReaderProgId[] = L"Msxml2.SAXXMLReader.6.0";

// Keeps the first error a SAX parse reports. Lives on the stack, outliving the
// reader that holds it, so its reference count is not used.
class FirstSaxError final : public ISAXErrorHandler {
 public:
  HRESULT WINAPI QueryInterface(REFIID iid, void** object) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, kIidSaxErrorHandler)) {
      *object = static_cast<ISAXErrorHandler*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG WINAPI AddRef() override { return 2; }
  ULONG WINAPI Release() override { return 1; }
  HRESULT WINAPI error(ISAXLocator* locator, const wchar_t* message, HRESULT) override {
    Keep(locator, message);
    return S_OK;
  }
  HRESULT WINAPI fatalError(ISAXLocator* locator, const wchar_t* message, HRESULT) override {
    Keep(locator, message);
    return S_OK;
  }
  HRESULT WINAPI ignorableWarning(ISAXLocator*, const wchar_t*, HRESULT) override { return S_OK; }

  bool found = false;
  int line = 0;
  int column = 0;
  std::u16string reason;

 private:
  void Keep(ISAXLocator* locator, const wchar_t* message) {
    if (found) return;
    found = true;
    if (locator != nullptr) {
      locator->getLineNumber(&line);
      locator->getColumnNumber(&column);
    }
    if (message != nullptr) reason = reinterpret_cast<const char16_t*>(message);
  }
};

// Where the DOM's parse error carries no position (Wine's MSXML reports none),
// a SAX parse of the same bytes tells where and why the source is not well-formed.
void DiagnoseWithSax(const AnsiString& path, std::string_view bytes, FirstSaxError& error) {
  CLSID clsid;
  if (FAILED(CLSIDFromProgID(kSaxReaderProgId, &clsid))) return;
  ComPtr<ISAXXMLReader> reader;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, kIidSaxXmlReader,
                              reinterpret_cast<void**>(reader.put())))) {
    return;
  }
  reader->putFeature(L"prohibit-dtd", VARIANT_TRUE);
  reader->putFeature(L"http://xml.org/sax/features/external-general-entities", VARIANT_FALSE);
  reader->putFeature(L"http://xml.org/sax/features/external-parameter-entities", VARIANT_FALSE);
  if (FAILED(reader->putErrorHandler(&error))) return;
  Variant source = ByteArray(path, bytes);
  reader->parse(source.get());
  reader->putErrorHandler(nullptr);
}

ComPtr<IXMLDOMDocument2> ParseDocument(const AnsiString& path) {
  std::string bytes = ReadWholeFile(path);
  // Refused before MSXML sees it: MSXML under Wine expands an internal subset's
  // entities even when told to prohibit DTDs.
  if (PrologScanner(bytes).FindsDoctype()) {
    throw Sysutils::EXmlError(Utf8Text("源文件") + Quoted(path) +
                              Utf8Text("含有文档类型定义（DOCTYPE），不予处理"));
  }
  bytes = ChineseSourceAsUtf8(path, std::move(bytes));

  CLSID clsid;
  HRESULT result = CLSIDFromProgID(kDocumentProgId, &clsid);
  if (FAILED(result)) ThrowComFailure(path, result);
  ComPtr<IXMLDOMDocument2> document;
  result = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, kIidXmlDomDocument2,
                            reinterpret_cast<void**>(document.put()));
  if (FAILED(result)) ThrowComFailure(path, result);

  if (FAILED(result = document->put_async(VARIANT_FALSE)) ||
      FAILED(result = document->put_validateOnParse(VARIANT_FALSE)) ||
      FAILED(result = document->put_resolveExternals(VARIANT_FALSE)) ||
      FAILED(result = document->put_preserveWhiteSpace(VARIANT_FALSE))) {
    ThrowComFailure(path, result);
  }
  {
    // Honoured on Windows, ignored by Wine; the prolog check above holds on both.
    Bstr name(L"ProhibitDTD");
    Variant value;
    V_VT(&value.get()) = VT_BOOL;
    V_BOOL(&value.get()) = VARIANT_TRUE;
    document->setProperty(name.get(), value.get());
  }

  // Parsed from the bytes already read and checked, so that the file cannot
  // change between the check and the parse.
  Variant source = ByteArray(path, bytes);
  VARIANT_BOOL loaded = VARIANT_FALSE;
  result = document->load(source.get(), &loaded);
  if (FAILED(result)) ThrowComFailure(path, result);
  if (loaded != VARIANT_TRUE) {
    ComPtr<IXMLDOMParseError> error;
    Bstr reason;
    long line = 0;
    long column = 0;
    if (SUCCEEDED(document->get_parseError(error.put())) && error) {
      error->get_reason(reason.put());
      error->get_line(&line);
      error->get_linepos(&column);
    }
    AnsiString reason_text = Trimmed(reason.str());
    if (line <= 0) {
      FirstSaxError sax_error;
      DiagnoseWithSax(path, bytes, sax_error);
      if (sax_error.found) {
        line = sax_error.line;
        column = sax_error.column;
        reason_text = Trimmed(sax_error.reason);
      }
    }
    throw Sysutils::EXmlError(NotWellFormed(path, line, column, reason_text));
  }
  return document;
}

bool IsWhitespaceOnly(std::u16string_view text) {
  for (const char16_t c : text) {
    if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') return false;
  }
  return true;
}

std::u16string NodeValue(IXMLDOMNode* node) {
  Variant value;
  if (FAILED(node->get_nodeValue(value.put())) || V_VT(&value.get()) != VT_BSTR) return {};
  const BSTR text = V_BSTR(&value.get());
  return std::u16string(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
}

DOMNodeType NodeType(IXMLDOMNode* node) {
  DOMNodeType type = NODE_INVALID;
  if (FAILED(node->get_nodeType(&type))) return NODE_INVALID;
  return type;
}

bool IsText(DOMNodeType type) { return type == NODE_TEXT || type == NODE_CDATA_SECTION; }

}  // namespace

struct XmlNode::Impl {
  Impl(std::shared_ptr<ComApartment> com, ComPtr<IXMLDOMNode> dom_node, DOMNodeType node_type)
      : apartment(std::move(com)), node(std::move(dom_node)), type(node_type) {}

  // The model's children, found once: elements, text that is not only whitespace,
  // and CDATA sections.
  const std::vector<std::shared_ptr<const Impl>>& Children() const {
    if (!children) {
      children.emplace();
      if (type != NODE_ELEMENT) return *children;
      ComPtr<IXMLDOMNode> child;
      if (FAILED(node->get_firstChild(child.put()))) return *children;
      while (child) {
        const DOMNodeType child_type = NodeType(child.get());
        const bool keep = child_type == NODE_ELEMENT || child_type == NODE_CDATA_SECTION ||
                          (child_type == NODE_TEXT && !IsWhitespaceOnly(NodeValue(child.get())));
        if (keep) children->push_back(std::make_shared<const Impl>(apartment, child, child_type));
        ComPtr<IXMLDOMNode> next;
        if (FAILED(child->get_nextSibling(next.put()))) break;
        child = std::move(next);
      }
    }
    return *children;
  }

  // Declared first so that COM outlives every pointer below.
  std::shared_ptr<ComApartment> apartment;
  ComPtr<IXMLDOMNode> node;
  DOMNodeType type;
  mutable std::optional<std::vector<std::shared_ptr<const Impl>>> children;
};

std::u16string XmlNode::NodeName() const {
  if (!impl_) return {};
  Bstr name;
  if (FAILED(impl_->node->get_nodeName(name.put()))) return {};
  return name.str();
}

bool XmlNode::IsElement() const { return impl_ && impl_->type == NODE_ELEMENT; }

int XmlNode::ChildCount() const { return impl_ ? static_cast<int>(impl_->Children().size()) : 0; }

XmlNode XmlNode::Child(int index) const {
  if (!impl_ || index < 0) return XmlNode();
  const auto& children = impl_->Children();
  if (static_cast<std::size_t>(index) >= children.size()) return XmlNode();
  return XmlNode(children[index]);
}

XmlNode XmlNode::FindChild(std::u16string_view name) const {
  if (!impl_) return XmlNode();
  for (const auto& child : impl_->Children()) {
    if (child->type != NODE_ELEMENT) continue;
    XmlNode candidate(child);
    if (candidate.NodeName() == name) return candidate;
  }
  return XmlNode();
}

bool XmlNode::HoldsTextOnly() const {
  if (!impl_) return true;
  if (IsText(impl_->type)) return true;
  for (const auto& child : impl_->Children()) {
    if (!IsText(child->type)) return false;
  }
  return true;
}

std::u16string XmlNode::Text() const {
  if (!impl_) return {};
  // nodeValue and not MSXML's `text`, which trims and descends into elements.
  if (IsText(impl_->type)) return NodeValue(impl_->node.get());
  std::u16string text;
  for (const auto& child : impl_->Children()) {
    if (IsText(child->type)) text += NodeValue(child->node.get());
  }
  return text;
}

namespace {

class MsxmlDocument final : public XmlDocument {
 public:
  explicit MsxmlDocument(std::shared_ptr<const XmlNode::Impl> root) : root_(std::move(root)) {}

  XmlNode DocumentElement() const override { return XmlNode(root_); }

  // MSXML's parser state is gone once the load returns; what is left is the
  // tree, which every node handed out keeps alive, so there is nothing to free.
  void SetActive(bool) override {}

 private:
  std::shared_ptr<const XmlNode::Impl> root_;
};

}  // namespace

std::unique_ptr<XmlDocument> XmlDocument::Load(const AnsiString& path) {
  auto apartment = std::make_shared<ComApartment>();
  if (!apartment->usable()) ThrowComFailure(path, apartment->result());
  ComPtr<IXMLDOMDocument2> document = ParseDocument(path);
  ComPtr<IXMLDOMElement> root;
  HRESULT result = document->get_documentElement(root.put());
  if (FAILED(result) || !root) ThrowComFailure(path, FAILED(result) ? result : E_UNEXPECTED);
  ComPtr<IXMLDOMNode> node;
  result = root->QueryInterface(IID_IXMLDOMNode, reinterpret_cast<void**>(node.put()));
  if (FAILED(result)) ThrowComFailure(path, result);
  return std::make_unique<MsxmlDocument>(
      std::make_shared<const XmlNode::Impl>(std::move(apartment), std::move(node), NODE_ELEMENT));
}

}  // namespace platform

// The XML document model on Windows: MSXML 6 through COM.
//
// MSXML parses the UTF-8 text that the shared input side (xml_source.h) has
// read, decoded and checked, with its whitespace kept: MSXML's own whitespace
// handling drops a value's trailing line break. Its tree is then walked
// directly; what it shows beyond the model (comment and processing-instruction
// nodes, whitespace-only text) is filtered out, so that child positions and
// values are the same as those of the native backend. Nodes keep COM initialised on the thread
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
#include "platform/xml_backend.h"
#include "platform/xml_document.h"
#include "platform/xml_source.h"
#include "sbrep/sysutils.h"

namespace platform {
namespace {

// mingw-w64's import libraries lack the identifier of IXMLDOMDocument2; this is
// its published value.
const IID kIidXmlDomDocument2 = {
    0x2933bf95, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};
constexpr wchar_t kDocumentProgId[] = L"Msxml2.DOMDocument.6.0";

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

[[noreturn]] void ThrowComFailure(const AnsiString& path, HRESULT result) {
  throw Sysutils::EXmlError(Utf8Text("无法用MSXML 6载入源文件") + Quoted(path) + Utf8Text("：") +
                            SystemMessage(static_cast<DWORD>(result)));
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

// `text`: what the shared input side prepared (read once, decoded to UTF-8,
// checked, refused on a DOCTYPE); MSXML parses only that, so that the file
// cannot change between the checks and the parse.
ComPtr<IXMLDOMDocument2> ParseDocument(const AnsiString& path, const std::string& text) {
  // The mark makes the UTF-8 explicit.
  const std::string bytes = "\xEF\xBB\xBF" + text;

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
      FAILED(result = document->put_preserveWhiteSpace(VARIANT_TRUE))) {
    ThrowComFailure(path, result);
  }
  {
    // Honoured on Windows, ignored by Wine; the input side refuses a DOCTYPE on both.
    Bstr name(L"ProhibitDTD");
    Variant value;
    V_VT(&value.get()) = VT_BOOL;
    V_BOOL(&value.get()) = VARIANT_TRUE;
    document->setProperty(name.get(), value.get());
  }
  {
    // The input side enforces the nesting limit on both builds; MSXML's own
    // limit (a setting of the installation) must not refuse what it allows.
    // 0 lifts it; a version that lacks the property keeps its default.
    Bstr name(L"MaxElementDepth");
    Variant value;
    V_VT(&value.get()) = VT_I4;
    V_I4(&value.get()) = 0;
    document->setProperty(name.get(), value.get());
  }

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
    // Wine's MSXML gives no position; the reason alone is what there is. No
    // second parse is tried for one: a parse with an error handler of a source
    // whose message is long has ended the process inside msxml3.
    throw Sysutils::EXmlError(
        NotWellFormedText(path, line > 0 ? line : 0, line > 0 ? column : 0, Trimmed(reason.str())));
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

// MSXML cannot stand in for the input side's checks, and keeps the whole document.
std::unique_ptr<XmlDocument> ParseXml(const AnsiString& path, const std::string& text,
                                      const XmlOutline&, bool checked, std::exception_ptr&) {
  if (!checked) return nullptr;
  auto apartment = std::make_shared<ComApartment>();
  if (!apartment->usable()) ThrowComFailure(path, apartment->result());
  ComPtr<IXMLDOMDocument2> document = ParseDocument(path, text);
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

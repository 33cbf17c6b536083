// The XML document model the filing-data readers walk.
//
// One backend on both builds, expat without namespace processing, shows this tree:
//   - element, text and CDATA-section nodes only: comments and processing
//     instructions are not nodes;
//   - whitespace-only text is never a node, also where it is an element's only
//     content, so that positions in a child list are those of the child elements
//     in an indented file;
//   - names are as written: a prefix is part of the name ("gssm:x"), and no
//     namespace is looked up or checked;
//   - character and entity references are resolved; values are not trimmed.
// The source is read through the shared input side (xml_source.h), which
// decides the encoding, enforces the limits and refuses a DOCTYPE before the
// parser sees the text.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/xml/xml_source.h"
#include "sbrep/system.h"

namespace platform {

using System::AnsiString;

// A node of a loaded document: a cheap handle that keeps its document alive.
// A default-constructed or not-found node is null; every query on a null node
// answers as for a node without children and with empty text.
class XmlNode {
 public:
  struct Impl;  // defined by the backend
  XmlNode() = default;
  explicit XmlNode(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}

  explicit operator bool() const { return impl_ != nullptr; }

  // The node's name with its prefix; "#text" and "#cdata-section" for text.
  std::u16string NodeName() const;
  bool IsElement() const;

  int ChildCount() const;
  bool HasChildNodes() const { return ChildCount() > 0; }
  // The child node at `index` (from 0), or a null node when out of range.
  XmlNode Child(int index) const;
  // The first child element named exactly `name`, or a null node.
  XmlNode FindChild(std::u16string_view name) const;

  // True for a text or CDATA node and for an element whose children are all text
  // or CDATA (or that has none); false for an element holding elements.
  bool HoldsTextOnly() const;
  // A text node's value; an element's text children joined in document order
  // (the empty text for an empty element). Elements below it are not looked at.
  std::u16string Text() const;
  // The text of the child node at `index` as Child(index).Text() gives it, into
  // `text`, without a handle for the child; the empty text where there is no
  // child there. False for a child that holds elements (HoldsTextOnly is
  // false), `text` left as it was.
  bool ChildText(int index, std::u16string& text) const;

 private:
  std::shared_ptr<const Impl> impl_;
};

// The part of a document that its readers can reach, for a load that keeps no
// more. Each path names elements from the document element down, separated by
// '/' ("DZSBB/SB_SYB"); where a name occurs twice among siblings, both match.
// The last element of a path keeps its whole content. An element on the way to
// it keeps its child elements but no text: a reader finds its way there by
// name. A child element of one on the way, on no path itself, is kept as a
// node that has its name but neither children nor text. Nothing else is kept.
// An outline without paths keeps everything.
struct XmlOutline {
  std::span<const std::u16string_view> paths;
};

class XmlDocument {
 public:
  // Loads and parses the file at `path`. Throws Sysutils::EXmlError carrying the
  // parser's reason (with line and column where it has them) for a file that
  // cannot be read, is larger than `limit` allows, is not well-formed, or has
  // a DOCTYPE.
  static std::unique_ptr<XmlDocument> Load(const AnsiString& path, const XmlSourceLimit& limit);
  // The same, keeping only what `outline` names; failures are those of Load.
  static std::unique_ptr<XmlDocument> Load(const AnsiString& path, const XmlOutline& outline,
                                           const XmlSourceLimit& limit);
  // The same from a source file opened before (its path names it in the
  // failure texts), which is read from where it was opened.
  static std::unique_ptr<XmlDocument> Load(SourceFile& file, const XmlOutline& outline,
                                           const XmlSourceLimit& limit);
  // Parses `bytes` as the contents of a source file named `name` (which only
  // stands in the failure texts), by the same rules and limits as Load; no file
  // is read or written.
  static std::unique_ptr<XmlDocument> LoadBytes(const AnsiString& name, std::string_view bytes,
                                                const XmlSourceLimit& limit);

  virtual ~XmlDocument() = default;
  virtual XmlNode DocumentElement() const = 0;
  // Inactive, the document lets go of what the parser held; nodes already taken
  // stay valid.
  virtual void SetActive(bool active) = 0;
};

}  // namespace platform

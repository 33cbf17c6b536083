// The XML document model of both builds: expat (Debian's libexpat1 natively,
// the same version built from Debian's source package and linked into the
// DLL) parses the text that the shared input side (xml_source.h) decoded, and
// its events build a compact tree of our own that holds only what the readers
// look at (element names, text and CDATA, and of those only what the load's
// outline names), with every node a fixed 12-byte record.
//
// The nodes of one document live in one array in which the children of every
// element are contiguous, so that Child(i) is an index operation: an element's
// children are moved into the array as a block when the element ends. A node
// handle is a shared_ptr that aliases its record and shares ownership of the
// whole document, so handles outlive the XmlDocument that made them.
#include <expat.h>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shared/failure_codes.h"
#include "platform/text/text.h"
#include "platform/xml/xml_backend.h"
#include "platform/xml/xml_blank_runs.h"
#include "platform/xml/xml_document.h"
#include "platform/xml/xml_parse_arena.h"
#include "platform/xml/xml_source.h"
#include "platform/xml/xml_source_support.h"
#include "sbrep/sysutils.h"

namespace platform {

// One node. For an element: the name's index, and where its children stand in
// the document's node array. For text and CDATA: where the value stands in the
// document's text pool (UTF-8, converted when a reader asks for it: most of a
// source is never read).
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
  std::string text;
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

// The outline's paths as UTF-8 names, the form expat reports names in.
class OutlinePaths {
 public:
  explicit OutlinePaths(const XmlOutline& outline) {
    for (const std::u16string_view path : outline.paths) {
      std::vector<std::string>& names = paths_.emplace_back();
      std::size_t from = 0;
      for (;;) {
        const std::size_t slash = path.find(u'/', from);
        names.push_back(Utf8FromWide(path.substr(from, slash - from)));
        if (slash == std::u16string_view::npos) break;
        from = slash + 1;
      }
    }
    if (paths_.size() > 32) throw std::length_error("an outline holds at most 32 paths");
  }

  bool empty() const { return paths_.empty(); }
  std::uint32_t all() const {
    return paths_.size() == 32 ? 0xFFFFFFFFu : (1u << paths_.size()) - 1;
  }

  // Of the paths in `on` whose element `level` is named `name`: which go on
  // below it; `ends` tells whether one of them ends there.
  std::uint32_t Next(std::uint32_t on, std::size_t level, std::string_view name, bool& ends) const {
    std::uint32_t next = 0;
    ends = false;
    for (std::size_t p = 0; p < paths_.size(); ++p) {
      if (!(on >> p & 1u) || paths_[p].size() <= level || paths_[p][level] != name) continue;
      if (paths_[p].size() == level + 1) {
        ends = true;
      } else {
        next |= 1u << p;
      }
    }
    return next;
  }

 private:
  std::vector<std::vector<std::string>> paths_;
};

// The element names of a document, each kept once: a small open-addressing
// table with the names in one pool, since a source repeats a few dozen names
// thousands of times. A name is keyed by its length and its first and last
// eight bytes (zero-padded when shorter), which are the whole name up to 16
// bytes: such a name is found without comparing its bytes, and a longer one
// compares them only after its key matches.
class NameTable {
 public:
  struct Key {
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    std::size_t length = 0;
    std::uint32_t hash = 0;
  };

  static Key KeyOf(const char* name) {
    Key key;
    // Most names are shorter than eight bytes: their bytes are gathered while
    // their end is looked for, and only a name over 16 bytes is measured by
    // strlen.
    std::size_t length = 0;
    for (; length < 8 && name[length]; ++length) {
      key.head |= std::uint64_t{static_cast<unsigned char>(name[length])} << (8 * length);
    }
    if (length == 8) {
      // Up to 16 bytes, as most longer names are, without a call.
      while (length < 16 && name[length]) ++length;
      if (length == 16) length += std::strlen(name + 16);
      std::memcpy(&key.tail, name + length - 8, 8);
    }
    key.length = length;
    return Hashed(key);
  }
  // The key of a name of `length` bytes whose first bytes (up to eight, zero
  // above the name's end) are `head`, and whose last eight are `tail` (zero
  // for a name shorter than eight bytes).
  static Key KeyOf(std::uint64_t head, std::uint64_t tail, std::size_t length) {
    Key key;
    key.head = head;
    key.tail = tail;
    key.length = length;
    return Hashed(key);
  }

  std::size_t Length(std::uint32_t index) const { return keys_[index].length; }

  // Whether the name of a tag that stands at `at` in `source` is the name of
  // index `index`, for a name of up to 16 bytes, which its key holds whole
  // (false for a longer one): its bytes, and a blank, `/` or `>` after them.
  bool StandsAt(std::uint32_t index, std::string_view source, std::size_t at) const {
    const Key& key = keys_[index];
    const std::size_t length = key.length;
    if (length > 16 || at + 16 >= source.size()) return false;
    const char* const name = source.data() + at;
    std::uint64_t head;
    std::memcpy(&head, name, 8);
    static constexpr std::uint64_t kHeads[] = {
        0, 0xFF, 0xFFFF, 0xFFFFFF, 0xFFFFFFFF, 0xFFFFFFFFFF, 0xFFFFFFFFFFFF, 0xFFFFFFFFFFFFFF};
    std::uint64_t tail = 0;
    if (length < 8) {
      head &= kHeads[length];
    } else {
      std::memcpy(&tail, name + length - 8, 8);
    }
    const auto after = static_cast<unsigned char>(name[length]);
    return head == key.head && tail == key.tail && (after <= 0x20 || after == '/' || after == '>');
  }

  // The index of `name` (of `key`) in `names`, appended there when new.
  std::uint32_t Find(std::string_view name, const Key& key, std::vector<std::u16string>& names) {
    if (count_ == grow_at_) Grow();
    for (std::size_t at = key.hash & mask_;; at = (at + 1) & mask_) {
      Slot& slot = slots_[at];
      if (slot.index == kEmpty) {
        slot = {key, static_cast<std::uint32_t>(names.size()),
                static_cast<std::uint32_t>(pool_.size())};
        pool_.append(name);
        names.push_back(WideFromUtf8(name));
        keys_.push_back(key);
        ++count_;
        return slot.index;
      }
      if (slot.key.head == key.head && slot.key.tail == key.tail && slot.key.length == key.length &&
          (key.length <= 16 ||
           std::memcmp(pool_.data() + slot.offset, name.data(), key.length) == 0)) {
        return slot.index;
      }
    }
  }

 private:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
  struct Slot {
    Key key;
    std::uint32_t index = kEmpty;
    std::uint32_t offset = 0;
  };

  static Key Hashed(Key key) {
    // The high half of a product depends on every bit below it.
    const std::uint64_t mixed =
        (key.head ^ (key.tail * 0xC2B2AE3D27D4EB4Full + key.length)) * 0x9E3779B97F4A7C15ull;
    key.hash = static_cast<std::uint32_t>(mixed >> 32);
    return key;
  }

  void Grow() {
    std::vector<Slot> old(slots_.empty() ? 64 : slots_.size() * 2);
    old.swap(slots_);
    mask_ = slots_.size() - 1;
    grow_at_ = slots_.size() / 2;  // at most half full
    for (const Slot& slot : old) {
      if (slot.index == kEmpty) continue;
      std::size_t at = slot.key.hash & mask_;
      while (slots_[at].index != kEmpty) at = (at + 1) & mask_;
      slots_[at] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::vector<Key> keys_;  // by the names' indexes
  std::size_t mask_ = 0;
  std::size_t count_ = 0;
  std::size_t grow_at_ = 0;
  std::string pool_;
};

// A stack of at most N entries, held in place: the open elements, which the
// parse never lets be more than the deepest nesting it accepts.
template <typename T, std::size_t N>
class FixedStack {
 public:
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  T& back() { return items_[size_ - 1]; }
  const T& back() const { return items_[size_ - 1]; }
  void push_back(const T& item) { items_[size_++] = item; }
  // A new last entry, to be filled in place.
  T& push() { return items_[size_++]; }
  void pop_back() { --size_; }

 private:
  T items_[N];
  std::size_t size_ = 0;
};

// What Guarded throws when a parse that stands in for the input side's check
// meets what only that check judges (a name too long, nesting too deep).
struct NeedsCheck {};

// What an open element keeps of its content.
enum Keep : std::uint8_t {
  kWhole,     // the element and everything below it
  kOnPath,    // on the way to what is kept whole: its child nodes
  kNameOnly,  // a node without children or text
};

// What ends a run of character data that the tree takes from the source as it
// stands: markup begins at the first `<` at or after `from`. `text` tells
// whether the bytes before it hold more than whitespace (a byte above 0x20: in
// text the parser accepts, whitespace is space, tab, LF and CR). Mostly the
// `<` is right there, else after a value or an indent, looked for eight bytes
// at a time. The source must hold a `<` at or after `from`.
[[gnu::always_inline]] inline std::size_t FindMarkup(std::string_view source, std::size_t from,
                                                     bool& text) {
  const char* const data = source.data();
  std::size_t at = from;
  text = false;
  if (data[at] == '<') return at;
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kLess = kOnes * '<';
  constexpr std::uint64_t kHighs = 0x8080808080808080ull;
  std::uint64_t above = 0;  // top bits of the bytes above 0x20
  for (;; at += 8) {
    if (at + 8 > source.size()) {
      for (; data[at] != '<'; ++at) above |= static_cast<unsigned char>(data[at]) > 0x20;
      break;
    }
    std::uint64_t word;
    std::memcpy(&word, data + at, 8);
    const std::uint64_t x = word ^ kLess;
    // The lowest byte flagged is the first `<`: a wrong flag sits only
    // above a true one. A byte above 0x20 sets its top bit in the sum or
    // in itself; a carry out of a byte comes only from such a byte.
    const std::uint64_t found = (x - kOnes) & ~x & kHighs;
    const std::uint64_t big = ((word + 0x5F5F5F5F5F5F5F5Full) | word) & kHighs;
    if (found != 0) {
      const int bit = __builtin_ctzll(found);  // the top bit of the `<`
      above |= big & ((std::uint64_t{1} << (bit - 7)) - 1);
      at += static_cast<std::size_t>(bit) / 8;
      break;
    }
    above |= big;
  }
  text = above != 0;
  return at;
}

// Whether every byte of `data` is 0x20 or below, eight bytes at a time: in
// text the parser accepts, these are only space, tab, LF and CR.
bool IsBlankOnly(std::string_view data) {
  const char* p = data.data();
  const char* const end = p + data.size();
  for (; end - p >= 8; p += 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    // A byte above 0x20 sets its top bit in the sum or in itself; a carry
    // out of a byte comes only from a byte whose own top bit is set.
    if (((word + 0x5F5F5F5F5F5F5F5Full) | word) & 0x8080808080808080ull) return false;
  }
  for (; p < end; ++p) {
    if (static_cast<unsigned char>(*p) > 0x20) return false;
  }
  return true;
}

// The tree builder's node lists, apart from how it takes text: the open
// elements, their children until each ends (innermost last), and how an ended
// element and its children move into the node array, so that the children of
// every element are contiguous there.
class NodeLists {
 protected:
  NodeLists(Storage& storage, const AnsiString& path, std::size_t source_size,
            const XmlOutline& outline, bool checked)
      : storage_(storage),
        path_(path),
        outline_(outline),
        has_outline_(!outline_.empty()),
        checked_(checked) {
    // Room for what a typical filing keeps (a node per 12 bytes of source, a
    // byte of text per four), so that the arrays are not grown and copied
    // element by element; a large source grows from there.
    storage_.nodes.reserve(std::min<std::size_t>(source_size / 12, kReservedNodes));
    storage_.names.reserve(64);
    pending_.reserve(64);
  }

  struct OpenElement {
    std::uint32_t first_pending;  // where its children begin in pending_
    std::uint32_t name;
    std::uint32_t name_length;  // in bytes
    Keep keep;
    std::uint32_t paths;  // for kOnPath: the outline's paths it is on
  };

  // The element `name` (its index, `length` bytes of UTF-8) starts inside the
  // open ones, with what the outline keeps of it. It is written in place: a
  // copy of it whole, read just after its fields were written one by one,
  // would wait for those writes.
  const OpenElement& Open(std::uint32_t name, std::size_t length, std::string_view utf8_name) {
    Keep keep = kWhole;
    std::uint32_t paths = 0;
    if (has_outline_) {
      const OpenElement* parent = open_.empty() ? nullptr : &open_.back();
      if (!parent || parent->keep == kOnPath) {
        bool ends = false;
        paths =
            outline_.Next(parent ? parent->paths : outline_.all(), open_.size(), utf8_name, ends);
        keep = ends ? kWhole : paths ? kOnPath : kNameOnly;
      }
    }
    OpenElement& element = open_.push();
    element.first_pending = static_cast<std::uint32_t>(pending_.size());
    element.name = name;
    element.name_length = static_cast<std::uint32_t>(length);
    element.keep = keep;
    element.paths = paths;
    return element;
  }

  // An element `name` has ended (it is no longer open) whose children begin at
  // `first_pending`: they move to the node array as a block, and the element
  // takes the place of the first among its parent's children (or becomes the
  // root).
  void PlaceElement(std::uint32_t name, std::size_t first_pending) {
    std::vector<XmlNode::Impl>& nodes = storage_.nodes;
    const std::size_t first = nodes.size();
    const std::size_t count = pending_.size() - first_pending;
    Check(first + count);
    const XmlNode::Impl node{(kElement << kKindShift) | name, static_cast<std::uint32_t>(first),
                             static_cast<std::uint32_t>(count)};
    if (open_.empty()) {
      nodes.insert(nodes.end(), pending_.begin() + first_pending, pending_.end());
      Check(nodes.size());
      storage_.root = static_cast<std::uint32_t>(nodes.size());
      nodes.push_back(node);
    } else if (count == 0) {
      pending_.push_back(node);
    } else {
      // Most often the one text of a value.
      if (count == 1) {
        nodes.push_back(pending_[first_pending]);
      } else {
        nodes.insert(nodes.end(), pending_.begin() + first_pending, pending_.end());
      }
      pending_[first_pending] = node;
      pending_.resize(first_pending + 1);
    }
  }

  // An element `name` below the document element has ended whose one child is
  // the text `run`: the text goes to the node array at once, and the element,
  // its first child there, to its parent's children.
  void PlaceValue(std::uint32_t name, std::string_view run) {
    std::string& pool = storage_.text;
    const std::size_t text_at = pool.size();
    pool.append(run);
    PlaceValueAt(name, text_at, run.size());
  }
  // The same for a text that stands at `text_at` in the pool.
  void PlaceValueAt(std::uint32_t name, std::size_t text_at, std::size_t length) {
    std::vector<XmlNode::Impl>& nodes = storage_.nodes;
    Check(text_at + length);
    const std::size_t text_node = nodes.size();
    Check(text_node);
    nodes.push_back({kText << kKindShift, static_cast<std::uint32_t>(text_at),
                     static_cast<std::uint32_t>(length)});
    pending_.push_back({(kElement << kKindShift) | name, static_cast<std::uint32_t>(text_node), 1});
  }

  // The text from `begin` to the end of the pool becomes a child of the
  // innermost open element.
  void AddNode(std::uint32_t kind, std::size_t begin) {
    AddNodeAt(kind, begin, storage_.text.size() - begin);
  }
  // The same for a text that stands at `begin` in the pool.
  void AddNodeAt(std::uint32_t kind, std::size_t begin, std::size_t length) {
    Check(begin + length);
    pending_.push_back({kind << kKindShift, static_cast<std::uint32_t>(begin),
                        static_cast<std::uint32_t>(length)});
  }

  // The model addresses nodes and text with 32-bit indexes.
  void Check(std::size_t index) const {
    if (index >= kMaxIndex) [[unlikely]] ThrowTooLarge();
  }
  [[noreturn]] void ThrowTooLarge() const {
    throw Sysutils::EXmlError(Narrow("源文件“") + path_ + Narrow("”太大，无法处理"),
                              kSourceTooComplex, {path_});
  }

  // Deeper sources are refused by the input side's check; a parse that stands
  // in for it stops at the first element too deep so that the check says so.
  void CheckDepth(std::size_t depth) const {
    if (depth >= static_cast<std::size_t>(kMaxElementDepth)) [[unlikely]] {
      if (!checked_) throw NeedsCheck{};
      throw TooDeep(path_);
    }
  }

 public:
  // The pending lists have been emptied into the node array; give back the
  // slack where it is more than what is kept (a copy of the array otherwise).
  void Finish() {
    pending_ = {};
    if (storage_.nodes.capacity() > 2 * storage_.nodes.size()) storage_.nodes.shrink_to_fit();
    if (storage_.text.capacity() > 2 * storage_.text.size()) storage_.text.shrink_to_fit();
  }

 protected:
  static constexpr std::size_t kReservedNodes = 8192;
  static constexpr std::size_t kReservedText = 16384;

  Storage& storage_;
  const AnsiString& path_;
  OutlinePaths outline_;
  bool has_outline_;
  bool checked_;
  NameTable name_table_;
  FixedStack<OpenElement, kMaxElementDepth> open_;
  std::vector<XmlNode::Impl> pending_;  // children of the open elements, innermost last
};

void OnComment(void* data, const XML_Char* comment);

// Builds the Storage from expat's events.
//
// Text is taken one of two ways. In most sources no reference and no CR
// stands anywhere, and then every piece of character data expat would report
// is the source's bytes between two pieces of markup: such a source is parsed
// without a character data handler, and each run of text is cut from the
// source when the markup that ends it is reported. Character data holds no
// `<`, so that markup begins at the first `<` after the end of the markup
// before; where a tag ends follows from its name unless it has attributes or
// blanks, and only then, or for a comment, a processing instruction or a CDATA
// section, is expat asked where its event stands. In any other source expat
// reports the character data and the pieces go into the text pool as they come
// (CharacterData).
class TreeBuilder : public NodeLists {
 public:
  TreeBuilder(XML_Parser parser, Storage& storage, const AnsiString& path,
              std::string_view source, const XmlOutline& outline, bool checked)
      : NodeLists(storage, path, source.size(), outline, checked),
        parser_(parser),
        source_(source),
        source_is_verbatim_(xml_source_support::FindByte(source, 0, '\r') == source.size()),
        text_from_source_(source_is_verbatim_ &&
                          xml_source_support::FindByte(source, 0, '&') == source.size()) {
    // Text cut from the source stays where it stands there until the parse
    // ends (TakeTextFromSource); other text is gathered into the pool.
    if (!text_from_source_) {
      storage_.text.reserve(std::min<std::size_t>(source.size() / 4, kReservedText));
    }
  }

  void StartElement(const char* name, const char** attributes) {
    CheckDepth(open_.size() + skipped_depth_);
    if (skipping_) {  // only counted: no name is looked up
      if (!checked_) CheckNameLengths(std::strlen(name), attributes);
      ++skipped_depth_;
      return;
    }
    std::size_t at = kNoOffset;
    bool text = false;
    if (text_from_source_ && CuttingText()) at = NextMarkup(text);
    std::size_t length;
    const std::uint32_t index = NameIndex(name, at, length);
    if (!checked_) CheckNameLengths(length, attributes);
    if (text) {
      AddRun(at);
    } else if (in_run_) {
      FlushText();
    }
    const OpenElement& element = Open(index, length, std::string_view(name, length));
    if (element.keep == kNameOnly) {
      skipping_ = true;
      ReportText(false);
    } else if (has_outline_) {
      ReportText(element.keep == kWhole);
    }
    if (text_from_source_ && reporting_text_) {
      // Entering what is kept, the tag's place is asked for once.
      if (at == kNoOffset) at = EventOffset();
      // "<name>", "<name/>", or a tag with attributes or blanks.
      const char after_name = source_[at + 1 + length];
      if (after_name == '>') {
        text_from_ = at + 2 + length;
      } else if (after_name == '/') {
        text_from_ = at + 3 + length;
        in_empty_tag_ = true;
      } else {
        text_from_ = EventEnd(at);
        in_empty_tag_ = source_[text_from_ - 2] == '/';
      }
    }
  }

  void EndElement() {
    if (skipping_ && skipped_depth_ > 0) {
      --skipped_depth_;
      return;
    }
    skipping_ = false;
    const OpenElement& open = open_.back();
    last_tag_ = 2 * std::size_t{open.name} + 1;
    if (!text_from_source_) {
      if (in_run_) FlushText();
    } else if (reporting_text_) {
      if (in_empty_tag_) {
        in_empty_tag_ = false;  // "<name/>" has ended where text_from_ stands
      } else {
        bool text = false;
        const std::size_t at = NextMarkup(text);
        if (text) {
          if (open.first_pending == pending_.size() && open_.size() > 1) {
            // Most often: a value, the one text of an element below the
            // document element, goes to the node array at once.
            kept_from_source_ += at - text_from_;
            PlaceValueAt(open.name, text_from_, at - text_from_);
            text_from_ = EndTagEnd(at, open.name_length);
            return CloseElement();
          }
          AddRun(at);
        }
        text_from_ = EndTagEnd(at, open.name_length);
      }
    }
    const std::uint32_t name = open.name;
    const std::size_t first_pending = open.first_pending;
    CloseElement();
    PlaceElement(name, first_pending);
  }

  // Character data, when expat reports it, goes straight into the text pool:
  // a run of it that turns out to be whitespace only is taken back out when the
  // run ends. Whitespace at the start of a run is not even copied while it
  // stands in the source as it is reported (no reference, and no CR to be
  // turned into LF): it is taken from the source when text follows it, which in
  // an indented file it rarely does. A comment ends a run as any markup does;
  // expat reports comments only while a run holds text (a comment handler
  // makes it copy every comment), and before that a comment shows as a gap
  // between two pieces of the run.
  void CharacterData(std::string_view data) {
    if (open_.empty()) return;  // whitespace around the document element
    std::string& pool = storage_.text;
    if (in_cdata_ || run_has_text_) {
      pool.append(data);
      return;
    }
    const bool blank = IsBlankOnly(data);
    if (!blank && !in_run_) {
      // Most often: a value right after its start tag, with nothing before it
      // in its run, so no whitespace to take and no comment to look for.
      StartRun(pool.size());
      StartText();
      pool.append(data);
      return;
    }
    const std::size_t at = EventOffset();
    const auto count = static_cast<std::size_t>(XML_GetCurrentByteCount(parser_));
    if (in_run_ && at != run_end_) FlushText();  // a comment came between
    if (!in_run_) StartRun(pool.size());
    run_end_ = at + count;
    if (blank) {
      if (source_is_verbatim_ && count == data.size()) {
        if (blank_begin_ == blank_end_) blank_begin_ = at;
        blank_end_ = at + count;
        return;
      }
    } else {
      StartText();
    }
    TakeBlanksFromSource();
    pool.append(data);
  }

  // `count` more bytes of the source went by without the parser: offsets
  // it reports from here on are that much further into the source.
  void Skipped(std::size_t count) { skipped_ += count; }

  void StartCdata() {
    if (text_from_source_) {
      const std::size_t at = EventOffset();
      CutText(at);
      cdata_begin_ = EventEnd(at);
      return;
    }
    if (in_run_) FlushText();
    in_cdata_ = true;
    run_start_ = storage_.text.size();
  }

  void EndCdata() {
    if (text_from_source_) {
      // The section's content stands in the source as it is.
      const std::size_t at = EventOffset();
      kept_from_source_ += at - cdata_begin_;
      AddNodeAt(kCdata, cdata_begin_, at - cdata_begin_);
      text_from_ = EventEnd(at);
      return;
    }
    in_cdata_ = false;
    AddText(kCdata);
  }

  // A comment or a processing instruction is no node, but it ends a run of text
  // as it does in a DOM, so that both backends show the same children.
  void Break() {
    if (text_from_source_) {
      if (CuttingText()) {
        const std::size_t at = EventOffset();
        CutText(at);
        text_from_ = EventEnd(at);
      }
    } else if (in_run_) {
      FlushText();
    }
  }

  void ProcessingInstruction(const char* target) {
    if (!checked_ && std::strlen(target) > kMaxNameLength) throw NeedsCheck{};
    Break();
  }

  // Text cut from the source is where it stands there until the parse ends:
  // then the source becomes the text pool, one copy of it in place of an
  // append per value, or, where that would keep far more than the text kept
  // (a large source of which an outline keeps little), the kept text is
  // gathered into the pool.
  void TakeTextFromSource() {
    if (!text_from_source_) return;
    constexpr std::size_t kWholeUpTo = 64 * 1024;
    std::string& pool = storage_.text;
    if (source_.size() <= kWholeUpTo || kept_from_source_ >= source_.size() / 2) {
      pool = source_;
      return;
    }
    pool.reserve(kept_from_source_);
    for (XmlNode::Impl& node : storage_.nodes) {
      if (KindOf(node) == kElement) continue;
      const std::size_t at = pool.size();
      pool.append(source_, node.first, node.count);
      node.first = static_cast<std::uint32_t>(at);
    }
  }

  static void InstallHandlers(XML_Parser parser);

 private:
  static constexpr std::size_t kNoOffset = ~std::size_t{0};

  // Text is taken only where it is kept (inside what an outline keeps whole):
  // elsewhere expat neither copies nor passes it on. The content of an
  // element kept by its name alone is parsed without being reported at all.
  void ReportText(bool on) {
    if (on != reporting_text_) SwitchReporting(on);
  }
  void SwitchReporting(bool on);

  // Where the event being reported starts in the source, and where it ends.
  std::size_t EventOffset() const {
    return static_cast<std::size_t>(XML_GetCurrentByteIndex(parser_)) + skipped_;
  }
  std::size_t EventEnd(std::size_t offset) const {
    return offset + static_cast<std::size_t>(XML_GetCurrentByteCount(parser_));
  }

  // The index of the element name `name`, whose tag starts at `at` in the
  // source (kNoOffset where that is not known), and its length. A source
  // repeats the same sequence of names (a table's rows), so the name that
  // followed the last tag the time before is tried first, against the source,
  // without measuring the name or looking it up.
  std::uint32_t NameIndex(const char* name, std::size_t at, std::size_t& length) {
    constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    std::uint32_t index = last_tag_ < next_name_.size() ? next_name_[last_tag_] : kNone;
    if (index != kNone && at != kNoOffset && name_table_.StandsAt(index, source_, at + 1)) {
      length = name_table_.Length(index);
    } else {
      const NameTable::Key key = NameTable::KeyOf(name);
      length = key.length;
      index = name_table_.Find(std::string_view(name, length), key, storage_.names);
      if (next_name_.size() < 2 * storage_.names.size()) {
        next_name_.resize(2 * storage_.names.size(), kNone);
      }
      if (last_tag_ < next_name_.size()) next_name_[last_tag_] = index;
    }
    last_tag_ = 2 * std::size_t{index};
    return index;
  }

  // Text is cut from the source inside an element whose text is kept.
  bool CuttingText() const { return reporting_text_ && !open_.empty(); }

  // Where the markup being reported begins: the first `<` from the end of the
  // markup before, and whether the text before it is more than whitespace.
  std::size_t NextMarkup(bool& text) const {
    const std::size_t at = FindMarkup(source_, text_from_, text);
    assert(at == EventOffset());
    return at;
  }

  // Where the end tag of an element whose name has `name_length` bytes ends:
  // "</name>", or blanks before the `>`.
  std::size_t EndTagEnd(std::size_t at, std::size_t name_length) const {
    return source_[at + 2 + name_length] == '>' ? at + 3 + name_length : EventEnd(at);
  }

  // The source from the end of the last markup to `at`, where markup begins,
  // is a run of character data: a text node unless it is whitespace only.
  void CutText(std::size_t at) {
    if (at != text_from_ && !IsBlankOnly(std::string_view(source_.data() + text_from_,
                                                          at - text_from_))) {
      AddRun(at);
    }
  }
  // That run, known to hold text.
  void AddRun(std::size_t at) {
    kept_from_source_ += at - text_from_;
    AddNodeAt(kText, text_from_, at - text_from_);
  }

  // The innermost element is no longer open; text is reported as its parent
  // needs.
  void CloseElement() {
    open_.pop_back();
    if (has_outline_ && !open_.empty()) ReportText(open_.back().keep == kWhole);
  }

  // Lengths in bytes: never fewer than in characters.
  static void CheckNameLengths(std::size_t name_length, const char** attributes) {
    if (name_length > kMaxNameLength) throw NeedsCheck{};
    for (const char** a = attributes; *a; a += 2) {
      if (std::strlen(*a) > kMaxNameLength) throw NeedsCheck{};
    }
  }

  void StartRun(std::size_t pool_size) {
    in_run_ = true;
    run_start_ = pool_size;
  }

  // The run holds text: a comment from here on ends it.
  void StartText() {
    run_has_text_ = true;
    XML_SetCommentHandler(parser_, OnComment);
  }

  // Copies the whitespace noted but not copied into the pool.
  void TakeBlanksFromSource() {
    if (blank_begin_ == blank_end_) return;
    storage_.text.append(source_, blank_begin_, blank_end_ - blank_begin_);
    blank_begin_ = blank_end_ = 0;
  }

  void FlushText() {
    in_run_ = false;
    blank_begin_ = blank_end_ = 0;
    if (run_has_text_) {
      run_has_text_ = false;
      XML_SetCommentHandler(parser_, nullptr);
      AddText(kText);
    } else {
      storage_.text.resize(run_start_);
    }
  }

  // The text from run_start_ to the end of the pool becomes a node.
  void AddText(std::uint32_t kind) { AddNode(kind, run_start_); }

  XML_Parser parser_;
  const std::string_view source_;  // the text being parsed
  // Without a CR, character data without references is the source's bytes.
  bool source_is_verbatim_;
  // Without a reference either, all of it is: text is cut from the source.
  bool text_from_source_;
  std::size_t kept_from_source_ = 0;  // bytes of the source that text nodes hold
  // By twice a name's index (its start tag) and that plus one (its end tag):
  // the name of the element that started next after such a tag, the last time.
  std::vector<std::uint32_t> next_name_;
  std::size_t last_tag_ = ~std::size_t{0};  // the last tag, as next_name_ counts them
  bool in_run_ = false;                 // character data since the last markup is in the pool
  bool run_has_text_ = false;           // and it is more than whitespace
  bool in_cdata_ = false;
  std::size_t run_start_ = 0;  // where that run, or the CDATA section, begins in the pool
  std::size_t run_end_ = 0;    // where the run's last piece ends in the source
  // Whitespace at the start of the run, where it stands in the source, not yet copied.
  std::size_t blank_begin_ = 0;
  std::size_t blank_end_ = 0;
  // Text cut from the source: where the last markup ended, whether that was a
  // start tag "<name/>" whose end is still to be reported, and where the
  // content of the open CDATA section begins.
  std::size_t text_from_ = 0;
  bool in_empty_tag_ = false;
  std::size_t cdata_begin_ = 0;
  std::size_t skipped_ = 0;  // source bytes not given to the parser so far
  bool reporting_text_ = true;     // text is reported or cut where it stands
  bool skipping_ = false;          // inside an element kept by its name alone
  std::size_t skipped_depth_ = 0;  // elements open inside it
};

// What the parse callbacks share. Nothing may be thrown through expat's C
// frames: a failure is kept here, the parser is stopped, and the parse rethrows it.
struct ParseContext {
  XML_Parser parser;
  TreeBuilder* builder;
  bool stopped = false;  // set with any of the three below
  bool doctype = false;
  bool needs_check = false;
  std::exception_ptr failure;
  XML_Index tag_end = -1;  // where the last tag ended, while the parse notes it
};

template <typename Body>
void Guarded(void* user_data, Body&& body) {
  auto& context = *static_cast<ParseContext*>(user_data);
  if (context.stopped) return;
  try {
    body(*context.builder);
  } catch (const NeedsCheck&) {
    context.needs_check = context.stopped = true;
    XML_StopParser(context.parser, XML_FALSE);
  } catch (...) {
    context.failure = std::current_exception();
    context.stopped = true;
    XML_StopParser(context.parser, XML_FALSE);
  }
}

void OnCharacterData(void* data, const XML_Char* s, int length) {
  Guarded(data, [&](TreeBuilder& b) {
    b.CharacterData(std::string_view(s, static_cast<std::size_t>(length)));
  });
}
void OnStartCdata(void* data) {
  Guarded(data, [](TreeBuilder& b) { b.StartCdata(); });
}
void OnEndCdata(void* data) {
  Guarded(data, [](TreeBuilder& b) { b.EndCdata(); });
}
void OnComment(void* data, const XML_Char*) {
  Guarded(data, [](TreeBuilder& b) { b.Break(); });
}
// Kept out of line, so that the builder's element code is compiled into them
// once and not also into the handlers below.
[[gnu::noinline]] void OnStartElement(void* data, const XML_Char* name,
                                      const XML_Char** attributes) {
  Guarded(data, [&](TreeBuilder& b) { b.StartElement(name, attributes); });
}
[[gnu::noinline]] void OnEndElement(void* data, const XML_Char*) {
  Guarded(data, [](TreeBuilder& b) { b.EndElement(); });
}

// The element handlers of a parse that stops where a long run of blanks
// begins: they note where each tag ends, in the parser's offsets.
void NoteTagEnd(void* data) {
  auto& context = *static_cast<ParseContext*>(data);
  context.tag_end =
      XML_GetCurrentByteIndex(context.parser) + XML_GetCurrentByteCount(context.parser);
}
void OnStartElementNoted(void* data, const XML_Char* name, const XML_Char** attributes) {
  OnStartElement(data, name, attributes);
  NoteTagEnd(data);
}
void OnEndElementNoted(void* data, const XML_Char* name) {
  OnEndElement(data, name);
  NoteTagEnd(data);
}

void TreeBuilder::SwitchReporting(bool on) {
  reporting_text_ = on;
  if (text_from_source_) {
    // Only markup that ends a run is reported: CDATA sections and comments.
    XML_SetCommentHandler(parser_, on ? OnComment : nullptr);
  } else {
    XML_SetCharacterDataHandler(parser_, on ? OnCharacterData : nullptr);
  }
  XML_SetCdataSectionHandler(parser_, on ? OnStartCdata : nullptr, on ? OnEndCdata : nullptr);
}

void TreeBuilder::InstallHandlers(XML_Parser parser) {
  const TreeBuilder& builder = *static_cast<ParseContext*>(XML_GetUserData(parser))->builder;
  XML_SetElementHandler(parser, OnStartElement, OnEndElement);
  if (builder.text_from_source_) {
    XML_SetCommentHandler(parser, OnComment);
  } else {
    XML_SetCharacterDataHandler(parser, OnCharacterData);
  }
  XML_SetCdataSectionHandler(parser, OnStartCdata, OnEndCdata);
  XML_SetProcessingInstructionHandler(
      parser, [](void* data, const XML_Char* target, const XML_Char*) {
        Guarded(data, [&](TreeBuilder& b) { b.ProcessingInstruction(target); });
      });
  // A DTD could declare entities that expand without bound or name external
  // files; the source format has none, so its start ends the parse at once,
  // before anything in it is read.
  XML_SetStartDoctypeDeclHandler(
      parser, [](void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        auto& context = *static_cast<ParseContext*>(data);
        context.doctype = context.stopped = true;
        XML_StopParser(context.parser, XML_FALSE);
      });
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
}

// Line and column (both from 1) of byte `offset` of `text` as expat counts
// them, for a text it was given whole and that is valid UTF-8: a line ends at
// LF, at CR, and at CR LF taken together when both stand before `offset`;
// columns count characters. expat counts by walking every character with its
// byte types; the text is searched for line breaks eight bytes at a time
// instead, and only the last line's characters are counted.
struct ParserPosition {
  unsigned long line = 1;
  unsigned long column = 1;
};
ParserPosition PositionInParsedText(std::string_view text, std::size_t offset) {
  ParserPosition position;
  const char* const begin = text.data();
  const char* const end = begin + std::min(offset, text.size());
  const char* line_start = begin;
  const char* p = begin;
  for (;;) {
    // A word without a byte below 0x0E holds no line break.
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      if ((word - 0x0E0E0E0E0E0E0E0Eull) & ~word & 0x8080808080808080ull) break;
      p += 8;
    }
    if (p == end) break;
    const char c = *p++;
    if (c == '\n') {
      ++position.line;
      line_start = p;
    } else if (c == '\r') {
      ++position.line;
      if (p < end && *p == '\n') ++p;
      line_start = p;
    }
  }
  for (const char* q = line_start; q < end; ++q) {
    if ((static_cast<unsigned char>(*q) & 0xC0) != 0x80) ++position.column;
  }
  return position;
}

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

namespace {

bool HoldsTextOnly(const Storage& storage, const XmlNode::Impl& node) {
  if (KindOf(node) != kElement) return true;
  for (std::uint32_t i = 0; i < node.count; ++i) {
    if (KindOf(storage.nodes[node.first + i]) == kElement) return false;
  }
  return true;
}

// The text a node holds as Text() gives it, appended to `out` by `append`
// (pool bytes in, converted or not). Text stays UTF-8 in the pool until a
// reader asks for it: most of a source is never read.
template <typename Out, typename Append>
void AppendText(const Storage& storage, const XmlNode::Impl& node, Out& out, Append&& append) {
  const std::string_view pool = storage.text;
  if (KindOf(node) != kElement) {
    append(out, pool.substr(node.first, node.count));
    return;
  }
  for (std::uint32_t i = 0; i < node.count; ++i) {
    const XmlNode::Impl& child = storage.nodes[node.first + i];
    if (KindOf(child) != kElement) append(out, pool.substr(child.first, child.count));
  }
}

void AppendText(const Storage& storage, const XmlNode::Impl& node, std::u16string& out) {
  AppendText(storage, node, out,
             [](std::u16string& to, std::string_view utf8) { AppendWideFromUtf8(to, utf8); });
}

void AppendText(const Storage& storage, const XmlNode::Impl& node, std::string& out) {
  AppendText(storage, node, out, [](std::string& to, std::string_view utf8) { to += utf8; });
}

// ChildText in either width.
template <typename String>
bool ChildTextOf(const std::shared_ptr<const XmlNode::Impl>& parent, int count, int index,
                 String& text) {
  if (index < 0 || index >= count) {
    text.clear();
    return true;
  }
  const Storage& storage = StorageOf(parent);
  const XmlNode::Impl& child = storage.nodes[parent->first + index];
  if (!HoldsTextOnly(storage, child)) return false;
  text.clear();
  AppendText(storage, child, text);
  return true;
}

}  // namespace

bool XmlNode::HoldsTextOnly() const {
  return !impl_ || platform::HoldsTextOnly(StorageOf(impl_), *impl_);
}

std::u16string XmlNode::Text() const {
  std::u16string text;
  if (impl_) AppendText(StorageOf(impl_), *impl_, text);
  return text;
}

bool XmlNode::ChildText(int index, std::u16string& text) const {
  return ChildTextOf(impl_, ChildCount(), index, text);
}

bool XmlNode::ChildTextUtf8(int index, std::string& text) const {
  // The readers take every cell through here, and a cell is nearly always an
  // element holding one text node: its bytes are taken from the pool at once.
  if (index >= 0 && index < ChildCount()) {
    const Storage& storage = StorageOf(impl_);
    const Impl& child = storage.nodes[impl_->first + index];
    if (KindOf(child) == kElement && child.count == 1) {
      const Impl& only = storage.nodes[child.first];
      if (KindOf(only) == kElement) return false;
      text.assign(storage.text, only.first, only.count);
      return true;
    }
  }
  return ChildTextOf(impl_, ChildCount(), index, text);
}

std::unique_ptr<XmlDocument> ParseXml(const AnsiString& path, std::string_view text,
                                      const XmlOutline& outline, bool checked,
                                      std::exception_ptr& failure) {
  // The text is UTF-8 whatever the source was: the parser is told so.
  ParserHandle parser(CreateParserWithArena("UTF-8"));
  if (!parser) throw std::bad_alloc();
  auto storage = std::make_unique<Storage>();
  TreeBuilder builder(parser.get(), *storage, path, text, outline, checked);
  ParseContext context{parser.get(), &builder, false, false, false, nullptr};
  XML_SetUserData(parser.get(), &context);
  TreeBuilder::InstallHandlers(parser.get());

  // A long run of blanks right after a tag is element content, or lies after
  // the document element, and makes no node whatever follows it: the tree
  // drops a run of blanks at the next markup. Such runs are passed over. The
  // parser is given the text in pieces that end where a run begins; the run
  // is passed over when the last event of its piece was a tag that ended
  // right there (so that nothing of the piece waits in the parser, and the
  // run is no part of a comment, a CDATA section, a processing instruction,
  // an attribute value or text), and a '<' or the end of the text follows it
  // (FindLongBlankRun). The parser then reports offsets that many bytes short
  // of the source's, which are mapped back wherever they are used.
  //
  // A piece that is not the last costs the parser a count of its lines and
  // columns over every byte of it (about what it takes to tokenize blanks):
  // the parse stops only where the run is at least twice the piece, and the
  // first run the parser does not confirm ends the search, so that a source
  // of runs that cannot be passed over costs one such piece at most.
  XML_Status status = XML_STATUS_OK;
  std::size_t given = 0;    // bytes of the text given to the parser or passed over
  std::size_t skipped = 0;  // of them, passed over
  bool noting = false;
  for (BlankRun run = FindLongBlankRun(text, 0); run.begin < text.size();
       run = FindLongBlankRun(text, run.end)) {
    if (run.begin - given > (run.end - run.begin) / 2) continue;
    if (!noting) XML_SetElementHandler(parser.get(), OnStartElementNoted, OnEndElementNoted);
    noting = true;
    status = XML_Parse(parser.get(), text.data() + given, static_cast<int>(run.begin - given),
                       XML_FALSE);
    given = run.begin;
    if (status != XML_STATUS_OK) break;
    if (context.tag_end < 0 || static_cast<std::size_t>(context.tag_end) + skipped != run.begin) {
      break;
    }
    skipped += run.end - run.begin;
    builder.Skipped(run.end - run.begin);
    given = run.end;
  }
  if (status == XML_STATUS_OK) {
    if (noting) XML_SetElementHandler(parser.get(), OnStartElement, OnEndElement);
    status = XML_Parse(parser.get(), text.data() + given, static_cast<int>(text.size() - given),
                       XML_TRUE);
  }
  if (context.needs_check) return nullptr;
  if (!context.failure && context.doctype) {
    context.failure = std::make_exception_ptr(Doctype(path));
  }
  if (!context.failure && status != XML_STATUS_OK) {
    const XML_Error error = XML_GetErrorCode(parser.get());
    // expat counts columns from 0; people count them from 1. Where expat
    // knows the byte it stopped at, the position is counted here, faster
    // than expat counts it.
    const AnsiString reason(XML_ErrorString(error));
    const XML_Index at = XML_GetCurrentByteIndex(parser.get());
    ParserPosition position;
    if (at >= 0) {
      position = PositionInParsedText(text, static_cast<std::size_t>(at) + skipped);
    } else {
      position = {XML_GetCurrentLineNumber(parser.get()),
                  XML_GetCurrentColumnNumber(parser.get()) + 1};
    }
    context.failure = std::make_exception_ptr(
        NotWellFormed(path, position.line, position.column, kXmlParserReason, reason, {reason}));
  }
  if (context.failure) {
    if (checked) std::rethrow_exception(context.failure);
    failure = context.failure;
    return nullptr;
  }

  builder.TakeTextFromSource();
  builder.Finish();
  Storage* raw = storage.release();
  return std::make_unique<ExpatDocument>(std::shared_ptr<const Storage>(raw, StorageDeleter{raw}));
}

}  // namespace platform

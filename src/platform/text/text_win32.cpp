// Text conversions on Windows: the process's ANSI code page for narrow text,
// wchar_t (UTF-16 here) for wide text; UTF-8 <-> UTF-16 is text_unicode.cpp's,
// shared with the native build.
#include <windows.h>

#include <climits>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/text/text.h"

namespace platform {
namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "wide text is UTF-16 on Windows");

constexpr char16_t kReplacementCharacter = u'\uFFFD';

const wchar_t* AsWchar(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }
wchar_t* AsWchar(char16_t* text) { return reinterpret_cast<wchar_t*>(text); }

// The conversion calls take an int length; the module's texts are far below that,
// and a larger input is converted piece by piece rather than truncated.
constexpr std::size_t kMaxPiece = INT_MAX / 4;

// Converts one piece that the code page must decode completely; false when it
// holds a malformed or unassigned sequence.
bool DecodeStrict(UINT code_page, std::string_view bytes, std::u16string& out) {
  if (bytes.empty()) return true;
  const int length = static_cast<int>(bytes.size());
  const int needed =
      MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
  if (needed <= 0) return false;
  const std::size_t start = out.size();
  out.resize(start + needed);
  MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(), length,
                      AsWchar(out.data() + start), needed);
  return true;
}

// A double-byte code page (936 and its kind) or a single-byte one: characters are
// one or two bytes, told apart by the lead byte. A character that the code page
// cannot decode becomes U+FFFD instead of the code page's own default character.
void DecodeAnsiLenient(std::string_view bytes, std::u16string& out) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    // Runs of ASCII are the common case and always convert.
    std::size_t run = i;
    while (run < bytes.size() && static_cast<unsigned char>(bytes[run]) < 0x80) ++run;
    for (; i < run; ++i) out.push_back(static_cast<unsigned char>(bytes[i]));
    if (i == bytes.size()) break;
    std::size_t length = IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(bytes[i])) ? 2 : 1;
    if (i + length > bytes.size()) length = bytes.size() - i;
    if (!DecodeStrict(CP_ACP, bytes.substr(i, length), out)) {
      out.push_back(kReplacementCharacter);
      // A malformed pair may hide a valid character in its second byte (e.g. ASCII).
      if (length == 2 && static_cast<unsigned char>(bytes[i + 1]) < 0x80) length = 1;
    }
    i += length;
  }
}

// Sized by the system's count of each piece, not by the bytes: a name of a few
// Chinese characters then fits the string itself without a heap block.
std::u16string Decode(UINT code_page, std::string_view bytes) {
  std::u16string out;
  while (!bytes.empty()) {
    std::size_t piece = bytes.size() < kMaxPiece ? bytes.size() : kMaxPiece;
    if (code_page == CP_ACP) {
      // Never split a double-byte character between pieces.
      if (piece < bytes.size()) {
        std::size_t cut = 0;
        while (cut < piece) cut += IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(bytes[cut])) ? 2 : 1;
        piece = cut;
      }
      if (!DecodeStrict(CP_ACP, bytes.substr(0, piece), out)) {
        DecodeAnsiLenient(bytes.substr(0, piece), out);
      }
    } else {
      // UTF-8: the system decoder puts U+FFFD for every malformed sequence itself.
      if (piece < bytes.size()) {
        while (piece > 0 && (static_cast<unsigned char>(bytes[piece]) & 0xC0) == 0x80) --piece;
      }
      const int length = static_cast<int>(piece);
      const int needed = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, nullptr, 0);
      const std::size_t start = out.size();
      out.resize(start + needed);
      MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, AsWchar(out.data() + start), needed);
    }
    bytes.remove_prefix(piece);
  }
  return out;
}

std::string Encode(UINT code_page, std::u16string_view wide) {
  std::string out;
  out.reserve(wide.size() * 2);
  while (!wide.empty()) {
    std::size_t piece = wide.size() < kMaxPiece ? wide.size() : kMaxPiece;
    // Never split a surrogate pair between pieces.
    if (piece < wide.size() && wide[piece - 1] >= 0xD800 && wide[piece - 1] <= 0xDBFF) --piece;
    const int length = static_cast<int>(piece);
    // No best-fit mapping: a character the code page lacks becomes '?' and not a
    // look-alike ("é" must not silently turn into "e").
    const DWORD flags = code_page == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const char* default_char = code_page == CP_UTF8 ? nullptr : "?";
    const int needed = WideCharToMultiByte(code_page, flags, AsWchar(wide.data()), length, nullptr,
                                           0, default_char, nullptr);
    const std::size_t start = out.size();
    out.resize(start + needed);
    WideCharToMultiByte(code_page, flags, AsWchar(wide.data()), length, out.data() + start, needed,
                        default_char, nullptr);
    wide.remove_prefix(piece);
  }
  return out;
}

// A system whose ANSI code page is UTF-8 decodes narrow text as UTF-8; the
// character-by-character fallback above only suits one- and two-byte code pages.
UINT AnsiCodePage() { return GetACP() == CP_UTF8 ? CP_UTF8 : CP_ACP; }

// Every ANSI code page, UTF-8 included, holds ASCII as ASCII: text of ASCII
// alone (paths, codes, numbers) is copied without a call into the system.
template <typename Char>
bool IsAscii(std::basic_string_view<Char> text) {
  for (const Char c : text) {
    if (static_cast<std::make_unsigned_t<Char>>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

std::u16string WideFromAnsi(std::string_view narrow) {
  if (IsAscii(narrow)) return std::u16string(narrow.begin(), narrow.end());
  return Decode(AnsiCodePage(), narrow);
}

AnsiString AnsiFromWide(std::u16string_view wide) {
  if (IsAscii(wide)) return AnsiString(std::string(wide.begin(), wide.end()));
  return Encode(AnsiCodePage(), wide);
}

AnsiString AnsiFromUtf8(std::string_view utf8) {
  if (IsAscii(utf8)) return AnsiString(std::string(utf8));
  return AnsiFromWide(WideFromUtf8(utf8));
}

std::string Utf8FromAnsi(std::string_view narrow) {
  if (IsAscii(narrow)) return std::string(narrow);
  return Utf8FromWide(WideFromAnsi(narrow));
}

}  // namespace platform

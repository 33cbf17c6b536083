// Text conversions of the native build: narrow text is GB18030 (the same bytes as
// code page 936 for every text the module has, and able to hold any file name),
// converted with glibc's iconv. UTF-8 <-> UTF-16 is text_unicode.cpp's, shared
// with the Windows build.
#include <iconv.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace platform {
namespace {

constexpr char kNarrowEncoding[] = "GB18030";
constexpr char kUtf8Encoding[] = "UTF-8";

constexpr std::string_view kUtf8Replacement = "\xEF\xBF\xBD";
constexpr std::string_view kNarrowReplacement = "?";

// One open iconv descriptor, kept for the thread's lifetime: the writer converts
// many short values, and opening a descriptor costs far more than a conversion.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts `in` and appends the result to `out`. A sequence the source encoding
  // does not allow, or a character the target cannot hold, skips `unit` input
  // bytes and appends `replacement`; an incomplete sequence at the end appends
  // `replacement` once.
  void Convert(std::string_view in, std::size_t unit, std::string_view replacement,
               std::string& out) {
    if (!ok()) {  // No converter on this system: every unit becomes a replacement.
      for (std::size_t i = 0; i < in.size(); i += unit) out += replacement;
      return;
    }
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state per call
    char* in_ptr = const_cast<char*>(in.data());
    std::size_t in_left = in.size();
    std::size_t used = out.size();
    out.resize(used + in.size() * 2 + 16);
    bool flushing = false;  // all input taken: write out what a shift state still holds
    for (;;) {
      char* out_ptr = out.data() + used;
      std::size_t out_left = out.size() - used;
      const std::size_t result = flushing ? iconv(cd_, nullptr, nullptr, &out_ptr, &out_left)
                                          : iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left);
      const int error = errno;
      used = out.size() - out_left;
      if (result != static_cast<std::size_t>(-1)) {
        if (flushing) break;
        flushing = true;
        continue;
      }
      if (error == E2BIG) {
        out.resize(out.size() * 2);
        continue;
      }
      if (flushing || (error != EILSEQ && error != EINVAL)) break;  // nothing more to gain
      out.replace(used, replacement.size(), replacement);
      used += replacement.size();
      // EILSEQ skips the offending unit; EINVAL means the input ends inside a sequence.
      const std::size_t skip = error == EILSEQ && in_left > unit ? unit : in_left;
      in_ptr += skip;
      in_left -= skip;
      if (out.size() - used < 16) out.resize(out.size() * 2);
    }
    out.resize(used);
  }

 private:
  iconv_t cd_;
};

Converter& NarrowToUtf8() {
  thread_local Converter converter(kUtf8Encoding, kNarrowEncoding);
  return converter;
}
Converter& Utf8ToNarrow() {
  thread_local Converter converter(kNarrowEncoding, kUtf8Encoding);
  return converter;
}

// GB18030 and UTF-8 both keep ASCII as it is; most values the module handles are
// digits, so they skip iconv altogether.
bool IsAscii(std::string_view bytes) {
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

// Narrow <-> wide goes through UTF-8: glibc converts GB18030 <-> UTF-8 with one
// module, where UTF-16 would load a second one into every short-lived process.
std::u16string WideFromAnsi(std::string_view narrow) {
  if (IsAscii(narrow)) return std::u16string(narrow.begin(), narrow.end());
  return WideFromUtf8(Utf8FromAnsi(narrow));
}

AnsiString AnsiFromWide(std::u16string_view wide) {
  // GB18030 holds every character; only a lone surrogate has no narrow form, and
  // it becomes '?' like anything narrow text cannot hold.
  std::u16string paired;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    const char16_t c = wide[i];
    const bool pair = IsHighSurrogate(c) && i + 1 < wide.size() && IsLowSurrogate(wide[i + 1]);
    if (pair) {
      ++i;
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      if (paired.empty()) paired.assign(wide);
      paired[i] = u'?';
    }
  }
  std::string utf8 = Utf8FromWide(paired.empty() ? wide : std::u16string_view(paired));
  if (IsAscii(utf8)) return AnsiString(std::move(utf8));
  return AnsiFromUtf8(utf8);
}

AnsiString AnsiFromUtf8(std::string_view utf8) {
  if (IsAscii(utf8)) return AnsiString(utf8);
  std::string narrow;
  Utf8ToNarrow().Convert(utf8, 1, kNarrowReplacement, narrow);
  return AnsiString(std::move(narrow));
}

std::string Utf8FromAnsi(std::string_view narrow) {
  if (IsAscii(narrow)) return std::string(narrow);
  std::string utf8;
  NarrowToUtf8().Convert(narrow, 1, kUtf8Replacement, utf8);
  return utf8;
}

}  // namespace platform

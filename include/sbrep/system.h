// System::AnsiString: the narrow text of the host platform.
//
// A narrow text holds bytes in the system's ANSI code page: code page 936 on the
// Windows build, GB18030 natively (the same bytes for every text of the module).
// Paths, messages, registry values and the arguments and results of the exports
// are narrow. The class is header-only so that a module that calls the exports can
// pass and receive it by value without linking anything of ours.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace System {

class AnsiString {
 public:
  AnsiString() = default;
  // A null pointer gives the empty text.
  AnsiString(const char* text) : bytes_(text ? text : "") {}  // NOLINT: implicit like the platform's
  AnsiString(const char* bytes, std::size_t length) : bytes_(bytes, length) {}
  AnsiString(std::string bytes) : bytes_(std::move(bytes)) {}  // NOLINT
  explicit AnsiString(std::string_view bytes) : bytes_(bytes) {}

  const char* c_str() const { return bytes_.c_str(); }
  int Length() const { return static_cast<int>(bytes_.size()); }
  bool IsEmpty() const { return bytes_.empty(); }
  const std::string& str() const { return bytes_; }
  std::string_view view() const { return bytes_; }

  AnsiString& operator+=(const AnsiString& more) {
    bytes_ += more.bytes_;
    return *this;
  }
  friend AnsiString operator+(AnsiString left, const AnsiString& right) {
    left += right;
    return left;
  }
  friend bool operator==(const AnsiString& a, const AnsiString& b) { return a.bytes_ == b.bytes_; }
  friend bool operator!=(const AnsiString& a, const AnsiString& b) { return a.bytes_ != b.bytes_; }
  friend bool operator<(const AnsiString& a, const AnsiString& b) { return a.bytes_ < b.bytes_; }

 private:
  std::string bytes_;
};

}  // namespace System

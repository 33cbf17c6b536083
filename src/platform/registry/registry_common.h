// What both registry backends share: the key paths OpenKey takes, and the
// type codes of values (the Windows registry's, which the native store keeps too).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/registry.h"
#include "sbrep/system.h"

namespace platform {

// The levels of `key` below the hive: one leading backslash is dropped, a run of
// backslashes inside or at the end separates like one. Nothing when the path is
// invalid: it still starts with a backslash, or a level is longer than 255
// characters. The empty path has no levels (the hive itself). Split in UTF-16:
// in the narrow code page a backslash byte may be the second byte of a Chinese
// character. The Windows backend's; the native store applies the same rules
// to the path's UTF-8 form (SplitKeyPath).
std::optional<std::vector<std::u16string>> KeyPathLevels(const System::AnsiString& key);

// The registry's limit on a key name, in UTF-16 units.
inline constexpr std::size_t kMaxKeyNameLength = 255;

// The rules of KeyPathLevels on a path of either width (UTF-16, or UTF-8,
// where no byte of a character beyond ASCII is a backslash): calls
// `take(level)` for each level in turn; false when the path is invalid.
// `units(level)` counts a level's UTF-16 units.
template <typename Char, typename Units, typename Take>
bool SplitKeyPath(std::basic_string_view<Char> path, Units&& units, Take&& take) {
  constexpr Char kSeparator = static_cast<Char>('\\');
  if (!path.empty() && path.front() == kSeparator) path.remove_prefix(1);
  if (!path.empty() && path.front() == kSeparator) return false;
  while (!path.empty()) {
    const std::basic_string_view<Char> level = path.substr(0, path.find(kSeparator));
    path.remove_prefix(std::min(path.size(), level.size() + 1));
    if (level.empty()) continue;
    if (units(level) > kMaxKeyNameLength) return false;
    take(level);
  }
  return true;
}

// The registry's type codes of the values TRegistry reads and writes.
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;

// The kind TRegistry reports for a value of type `code`.
RegDataType KindOfTypeCode(std::uint32_t code);

// While one of these lives, the reads of the registry share one read: natively,
// every read of the settings store in the process (from any TRegistry and
// thread) joins one read transaction, begun by the first of them and ended
// when the last of these goes, so that they all see one state of the store and
// pass its locks and checks once. A write, or a read that fails, ends it first;
// the reads after a failure begin afresh. No other process can write the store
// while the transaction is open, so keep one alive only around reads that
// follow one another at once, never while waiting for the user. On Windows,
// whose registry has no transactions, it changes nothing.
class RegistryReadsTogether {
 public:
  RegistryReadsTogether();
  ~RegistryReadsTogether();
  RegistryReadsTogether(const RegistryReadsTogether&) = delete;
  RegistryReadsTogether& operator=(const RegistryReadsTogether&) = delete;
};

}  // namespace platform

// What both registry backends share: the key paths OpenKey takes, and the
// type codes of values (the Windows registry's, which the native store keeps too).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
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
// to the path's UTF-8 form (registry_sqlite.cpp).
std::optional<std::vector<std::u16string>> KeyPathLevels(const System::AnsiString& key);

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

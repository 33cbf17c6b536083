/*
 * Holds the last registry failure noted on each thread and translates key paths and type codes for
 * the backends. The note, clear and read functions all work on one per-thread exception object. A
 * new note replaces the old one, and only a clear empties it.
 */
#include "platform/registry/registry_common.h"

#include "platform/text/text.h"

namespace platform {
namespace {

Sysutils::Exception& ThreadFailure() {
  thread_local Sysutils::Exception failure{AnsiString()};
  return failure;
}

}  // namespace

void ClearRegistryFailure() { ThreadFailure() = Sysutils::Exception(AnsiString()); }

const AnsiString& RegistryFailure() { return ThreadFailure().Message(); }

// Refers to the live object: a later note or clear on this thread changes what the caller sees.
const Sysutils::Exception& RegistryFailureDetail() { return ThreadFailure(); }

void NoteRegistryFailure(const AnsiString& reason) { ThreadFailure() = Sysutils::Exception(reason); }

ERegistryUnreadable NotedRegistryFailure() {
  const Sysutils::Exception& failure = ThreadFailure();
  return ERegistryUnreadable(failure.Message(), failure.Code(), failure.Arguments());
}

void NoteRegistryFailure(const Sysutils::Exception& failure) {
  // The copy is complete before the assignment, so passing RegistryFailureDetail() itself works.
  ThreadFailure() = Sysutils::Exception(failure.Message(), failure.Code(), failure.Arguments());
}

std::optional<std::vector<std::u16string>> KeyPathLevels(const System::AnsiString& key) {
  const std::u16string path = WideFromAnsi(key.view());
  std::vector<std::u16string> levels;
  // For example, `\Software\\Vendor\` gives "Software" and "Vendor", while `\\Software` is
  // invalid. Levels are copied because the views point into the local `path`.
  const bool valid = SplitKeyPath(
      std::u16string_view(path), [](std::u16string_view level) { return level.size(); },
      [&](std::u16string_view level) { levels.emplace_back(level); });
  if (!valid) return std::nullopt;
  return levels;
}

RegDataType KindOfTypeCode(std::uint32_t code) {
  switch (code) {
    case kRegSz:
      return RegDataType::kString;
    case kRegExpandSz:
      return RegDataType::kExpandString;
    case kRegDword:
      return RegDataType::kInteger;
    case kRegBinary:
      return RegDataType::kBinary;
    default:
      // Not kNone, which would say the value is absent.
      return RegDataType::kOther;
  }
}

#ifdef _WIN32
// Each read of the Windows registry stands on its own (the native store's
// version is in registry_sqlite.cpp).
RegistryReadsTogether::RegistryReadsTogether() = default;
RegistryReadsTogether::~RegistryReadsTogether() = default;
#endif

}  // namespace platform

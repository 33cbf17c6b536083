// A settings store of its own for each test: the store path set to a file in a
// fresh folder (the file not made yet), set back and the folder removed after.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "sbrep/system.h"
#include "test_files.h"

namespace sbrep::testing {

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetRegistryStorePath(platform::AnsiFromUtf8(store_.string())); }
  void TearDown() override { platform::SetRegistryStorePath(System::AnsiString()); }

  TempDir temp_;
  const std::filesystem::path folder_ = temp_.path();
  const std::filesystem::path store_ = folder_ / "registry.db";
};

}  // namespace sbrep::testing

// The C entry points as a host calls them. Paths that would ask the user for a
// folder are covered through the Windows test host, which can answer dialogs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "entry/unattended_export.h"
#include "platform/text/text.h"
#include "sbrep/export_statements.h"
#include "sbrep/sbrep.h"
#include "test_files.h"

namespace {

using sbrep::testing::TempDir;

std::string BufferAfter(int export_kind, const char* path, int* result) {
  char buffer[64];
  std::memset(buffer, 'x', sizeof buffer);
  buffer[sizeof buffer - 1] = '\0';
  *result = SetSBRepData(path, export_kind, buffer);
  return std::string(buffer, sizeof buffer);
}

TEST(SetSBRepDataTest, UnknownKindsSucceedAndTouchNothing) {
  for (int kind : {0, 4, -1, 1000}) {
    int result = 99;
    const std::string buffer = BufferAfter(kind, "/no/such/file.xml", &result);
    EXPECT_EQ(result, 0) << kind;
    EXPECT_EQ(buffer, std::string(63, 'x') + '\0') << kind;
    EXPECT_STREQ(GetLastExportError(), "");
  }
}

TEST(SetSBRepDataTest, InvoiceDetailsAlwaysFailWithTheirText) {
  for (const char* path : {"", "/etc/hostname", static_cast<const char*>(nullptr)}) {
    int result = 0;
    const std::string buffer = BufferAfter(3, path, &result);
    EXPECT_EQ(result, -1);
    const std::string expected = platform::AnsiFromUtf8("没有生成发票明细文件！").str();
    ASSERT_EQ(expected.size(), 22u) << "code page 936 bytes";
    EXPECT_EQ(buffer.substr(0, 23), expected + '\0');
    EXPECT_EQ(buffer[23], 'x') << "nothing written past the zero";
  }
}

TEST(SetSBRepDataTest, StatementKindsWithNoSourceFileFailWithTheirTextAndAReason) {
  TempDir folder;
  const std::string missing = (folder.path() / "missing.xml").string();
  for (int kind : {1, 2}) {
    for (const char* path :
         {missing.c_str(), "", folder.path().c_str(), static_cast<const char*>(nullptr)}) {
      int result = 0;
      const std::string buffer = BufferAfter(kind, path, &result);
      EXPECT_EQ(result, -1);
      const std::string expected = platform::AnsiFromUtf8("没有生成资产负债表、利润表文件！").str();
      ASSERT_EQ(expected.size(), 32u);
      EXPECT_EQ(buffer.substr(0, 33), expected + '\0');
      EXPECT_STRNE(GetLastExportError(), "");
    }
  }
}

TEST(SetSBRepDataTest, ANullBufferGetsNoTextInsteadOfACrash) {
  EXPECT_EQ(SetSBRepData("", 3, nullptr), -1);
  EXPECT_EQ(SetSBRepData("", 1, nullptr), -1);
}

// The kept reason belongs to the thread whose call failed, as the settings
// functions' reasons do.
TEST(SetSBRepDataTest, AFailureOnAnotherThreadLeavesThisThreadsReason) {
  int result = 0;
  BufferAfter(0, "/no/such/file.xml", &result);
  ASSERT_STREQ(GetLastExportError(), "");
  std::string other_reason;
  std::thread([&] {
    BufferAfter(1, "/no/such/file.xml", &result);
    other_reason = GetLastExportError();
  }).join();
  EXPECT_NE(other_reason, "");
  EXPECT_STREQ(GetLastExportError(), "");
}

// SetSBRepData holds the run's lock through its modal folder dialog; a call
// that the dialog's message loop makes on the same thread must go ahead
// rather than hang the host's user-interface thread.
TEST(StatementRunLockTest, ACallOnTheThreadThatHoldsItGoesAhead) {
  const std::lock_guard<std::recursive_mutex> held(entry::StatementRunMutex());
  int result = 0;
  BufferAfter(1, "/no/such/file.xml", &result);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(SbrepExportStatements("/no/such/file.xml", "/tmp", nullptr, nullptr, 0, nullptr),
            SBREP_ERROR_EXPORT);
}

}  // namespace

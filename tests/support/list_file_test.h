// A state whose list file is a fresh file in a temporary folder, with the page state and header
// texts that a Load leaves, for tests that compare what was written with golden bytes.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "state/decl.h"
#include "test_files.h"

namespace karvelt::test {

class ListFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(s.LstFile.OpenRewrite(lst_));
    s.PageLength = 60;
    s.PageWidth = 80;
    s.PageLine = 0;
    s.ProgramLabel = "KARVELT";
    s.StartLabel = std::string(10, ' ');
    s.ProgramBanner = "K A R V E L Tg";
    s.RunDate = "2026-12-22";
  }
  std::string Written() {
    s.LstFile.Close();
    return ReadBytes(lst_);
  }

  TempDir dir_;
  std::string lst_ = dir_.File("test.lst");
  AnalysisState s;
};

}  // namespace karvelt::test

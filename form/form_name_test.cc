#include "form/form_name.h"

#include <gtest/gtest.h>

namespace form {

namespace {

TEST(NormaliseFormName, AddsExtensionAndUpperCasesTheLastComponent) {
  const struct {
    const char* given;
    const char* wanted;
  } cases[] = {
      {"sales", "SALES.GRF"},
      {"Sales.frm", "SALES.FRM"},
      {"SALES.GRF", "SALES.GRF"},
      {"sales.", "SALES."},
      {".hidden", ".HIDDEN"},
      {"forms/sales", "forms/SALES.GRF"},
      {"../q3/sales", "../q3/SALES"},  // a dot in a directory part counts
      {"my.dir/sales", "my.dir/SALES"},
      {"/abs/path/x1", "/abs/path/X1.GRF"},
      {"dir/", "dir/.GRF"},
      {"a\\b", "A\\B.GRF"},      // a backslash is an ordinary character
      {"q\xe9z", "Q\xe9Z.GRF"},  // only a-z change
      {"", ".GRF"},
  };
  for (const auto& c : cases) {
    std::string name = c.given;
    normalise_form_name(name);
    EXPECT_EQ(name, c.wanted) << "given " << c.given;
  }
}

}  // namespace

}  // namespace form

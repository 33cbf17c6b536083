#include "writer/xml_text.h"

#include <gtest/gtest.h>

#include <string>

namespace writer {
namespace {

std::string Repeat(const std::string& piece, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += piece;
  return repeated;
}

// Values around the sixteen-byte steps: references at a step's first and last
// byte and just after it, characters of several bytes across a step's end.
TEST(XmlText, EscapesEveryMarkupByteWhereverItStands) {
  const std::string sixteen = "0123456789abcdef";
  const struct {
    std::string value;
    std::string written;
  } kCases[] = {
      {"", ""},
      {"12.50", "12.50"},
      {"a&b<c>d\re\nf'\"", "a&amp;b&lt;c&gt;d&#13;e\nf'\""},
      {sixteen, sixteen},
      {sixteen + sixteen + "x", sixteen + sixteen + "x"},
      {"&" + sixteen.substr(1), "&amp;" + sixteen.substr(1)},
      {sixteen.substr(1) + ">", sixteen.substr(1) + "&gt;"},
      {sixteen + "<", sixteen + "&lt;"},
      {std::string(17, '\r'), Repeat("&#13;", 17)},
      {"出售、处置部门或被投资单位<所得>收益 &amp; 𝄞",
       "出售、处置部门或被投资单位&lt;所得&gt;收益 &amp;amp; 𝄞"},
      {"a&" + sixteen + "&" + sixteen.substr(2) + "<<",
       "a&amp;" + sixteen + "&amp;" + sixteen.substr(2) + "&lt;&lt;"},
  };
  for (const auto& c : kCases) {
    std::string out = "[";
    AppendXmlText(out, c.value);
    EXPECT_EQ(out, "[" + c.written) << c.value;
  }
}

}  // namespace
}  // namespace writer

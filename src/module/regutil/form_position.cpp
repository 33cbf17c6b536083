// Saved form positions: one comma-text value per form below "窗体位置" of the
// running product's key.
#include <charconv>
#include <cstdint>
#include <string>

#include "platform/text/text.h"
#include "sbrep/classes.h"
#include "sbrep/regutil.h"
#include "sbrep/sysutils.h"

using System::AnsiString;

namespace {

AnsiString PositionKey() { return platform::AnsiFromUtf8("窗体位置"); }

// The whole text as a decimal 32-bit integer with an optional sign, as the
// platform's StrToInt reads a coordinate; anything else is a conversion error.
int StrToInt(const AnsiString& text) {
  std::string_view digits = text.view();
  const bool negative = !digits.empty() && digits.front() == '-';
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
  long long magnitude = 0;
  const bool read =
      !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos &&
      std::from_chars(digits.data(), digits.data() + digits.size(), magnitude).ec == std::errc();
  const long long value = negative ? -magnitude : magnitude;
  if (!read || value < INT32_MIN || value > INT32_MAX) {
    throw Sysutils::EConvertError(AnsiString("'") + text +
                                  platform::AnsiFromUtf8("' 不是有效的整数"));
  }
  return static_cast<int>(value);
}

// Applies the entry `name` to `field` when its value is not empty, and takes
// the entry out of the list.
void ApplyEntry(Classes::TStrings& entries, const char* name, int& field) {
  const AnsiString value = entries.Values(name);
  if (value.IsEmpty()) return;
  field = StrToInt(value);
  entries.Delete(entries.IndexOfName(name));
}

}  // namespace

AnsiString LoadFormPos(Forms::TForm* Form) {
  if (!Form) return AnsiString();
  Classes::TStringList entries;
  // A single blank as the default: unreadable values give an empty list too.
  entries.SetCommaText(RegistryGetString(PositionKey(), Form->Name, " ", ""));
  if (!entries.Values("Left").IsEmpty()) Form->Position = Forms::poDesigned;
  ApplyEntry(entries, "Left", Form->Left);
  ApplyEntry(entries, "Top", Form->Top);
  if (Form->BorderStyle == Forms::bsSizeable || Form->BorderStyle == Forms::bsSizeToolWin) {
    ApplyEntry(entries, "Width", Form->Width);
    ApplyEntry(entries, "Height", Form->Height);
  }
  return entries.Count() > 0 ? entries.GetCommaText() : AnsiString();
}

void SaveFormPos(Forms::TForm* Form, AnsiString ExtraText) {
  // A maximized form's coordinates are the screen's; the last normal place stays.
  if (!Form || Form->WindowState == Forms::wsMaximized) return;
  Classes::TStringList entries;
  entries.Add("Left=" + std::to_string(Form->Left));
  entries.Add("Top=" + std::to_string(Form->Top));
  entries.Add("Width=" + std::to_string(Form->Width));
  entries.Add("Height=" + std::to_string(Form->Height));
  if (!ExtraText.IsEmpty()) entries.Add(ExtraText);
  RegistryPutString(PositionKey(), Form->Name, entries.GetCommaText(), "");
}

// Classes::TStrings: the host platform's string list.
//
// An ordered list of narrow texts. The settings exports take a caller's list and
// replace its contents; the statement export saves its document through one.
#pragma once

#include <vector>

#include "sbrep/export.h"
#include "sbrep/system.h"

namespace Classes {

class SBREP_API TStrings {
 public:
  TStrings() = default;
  virtual ~TStrings() = default;

  int Count() const { return static_cast<int>(items_.size()); }
  // Entry `index`, counted from 0. Precondition: 0 <= index < Count().
  const System::AnsiString& Strings(int index) const { return items_[index]; }
  int Add(const System::AnsiString& item);
  void Delete(int index);
  void Clear();

  // The whole text: each entry followed by CR LF.
  System::AnsiString GetText() const;
  // Replaces the entries with the lines of `text`: every CR LF pair, every lone
  // CR and every lone LF ends a line; a final line break adds no empty entry.
  void SetText(const System::AnsiString& text);

  // Comma text: entries joined with ","; an entry holding a blank, a control
  // character, a double quote or a comma is quoted, with inner quotes doubled.
  System::AnsiString GetCommaText() const;
  // Replaces the entries with those of a comma text (quoted entries end at their
  // closing quote; unquoted ones at a comma, a blank or a control character).
  void SetCommaText(const System::AnsiString& text);

  // Index of the first "name=value" entry whose name matches `name` without
  // regard to ASCII letter case, or -1.
  int IndexOfName(const System::AnsiString& name) const;
  // The value of the first entry named `name`, or the empty text.
  System::AnsiString Values(const System::AnsiString& name) const;

  // Writes every entry followed by CR LF, no byte-order mark, replacing the file
  // atomically. Throws Sysutils::EFileError when the file cannot be written;
  // the file is then as it was before.
  void SaveToFile(const System::AnsiString& path) const;

 private:
  std::vector<System::AnsiString> items_;
};

class SBREP_API TStringList : public TStrings {};

}  // namespace Classes

// The stable codes of the platform layer's failures (Sysutils::Exception's
// Code() and Arguments()), so that a client can say each in its own words and
// in the user's language; the message stays the module's text.
//
// An argument "the system's error" is the number the system gave, in decimal:
// errno natively, a Win32 error code (or HRESULT) on Windows; a client renders
// it with the system's own text in the user's language. A code, once given,
// keeps its meaning and its arguments; a new kind of failure gets a new code.
//
//   file_cannot_write         the path, the system's error
//   file_cannot_create        the path, the system's error
//   file_cannot_replace       the path, the system's error
//   file_cannot_keep_content  the path, the system's error
//   file_content_kept         the path, the system's error, where the old content is kept
//   file_not_regular          the path
//   file_read_only            the path
//   source_cannot_read        the path, the system's error
//
// The settings store (natively) and the registry:
//   store_read_failed         the store's path, SQLite's extended result code,
//                             the milliseconds waited when it was busy (else empty)
//   store_operation_failed    SQLite's extended result code, the milliseconds
//                             waited when it was busy (else empty)
//   store_not_regular         the store's path
//   store_replaced            the store's path (removed or replaced while in use)
//   store_replaced_by_foreign the store's path
//   store_sqlite_missing      the store's path
//   store_interrupted_write   the store's path
//   store_foreign             the store's path
//   registry_no_open_key      the value's name
//   registry_key_read_only    the value's name, the key below HKEY_LOCAL_MACHINE
//   registry_store_read_only  the value's name, the key, the store's path
//   registry_name_too_long    the value's name, the key
//   registry_not_a_string     the value's name, the key
//   registry_not_an_integer   the value's name, the key
//   registry_no_value         the value's name, the key
//   registry_access_failed    the value's name, the key, the system's error
//   registry_write_failed     the value's name, the key, the system's error
//   registry_store_write_failed  the value's name, the key, SQLite's extended
//                             result code, the milliseconds waited (else empty)
//   registry_key_open_failed  the key, the system's error
//   registry_read_failed      the value's name, the key, the system's error
//
// The source's own faults (the input side and the parser):
//   source_too_large          the path, its size in bytes, the limit in bytes
//   source_grew_too_large     the path, the limit in bytes (it grew while read)
//   source_too_complex        the path (more nodes or text than the model holds)
//   source_encoding_unknown   the path, the declared name (cut with "…")
//   source_mark_mismatch      the path, what it starts with ("utf8_mark",
//                             "utf16_mark", "no_mark"), the declared name
//   source_doctype            the path
//   source_too_deep           the path, the deepest nesting allowed
//   source_name_too_long      the path, line, column, the longest name allowed
// Not well-formed at a position: the path, line, column (from 1), and then
//   xml_declaration_invalid   -
//   xml_parser_reason         the parser's own reason (expat's, in English)
//   xml_end_tag_mismatch      the end tag's name, the open start tag's name
//   xml_end_tag_unopened      the end tag's name
//   xml_element_unclosed      the element's name
//   xml_no_document_element   -
//   xml_element_after_root    -
//   xml_no_name_after_lt      -   ("<")
//   xml_no_name_after_end     -   ("</")
//   xml_markup_declaration    -
//   xml_bad_utf16             -
//   xml_odd_utf16             -
//   xml_bad_declared_bytes    the declared encoding's name
//   xml_bad_utf8              -
//   xml_character_not_allowed the character (U+XXXX)
//   xml_extra_byte_order_mark -
#pragma once

namespace platform {

inline constexpr const char* kFileCannotWrite = "file_cannot_write";
inline constexpr const char* kFileCannotCreate = "file_cannot_create";
inline constexpr const char* kFileCannotReplace = "file_cannot_replace";
inline constexpr const char* kFileCannotKeepContent = "file_cannot_keep_content";
inline constexpr const char* kFileContentKept = "file_content_kept";
inline constexpr const char* kFileNotRegular = "file_not_regular";
inline constexpr const char* kFileReadOnly = "file_read_only";
inline constexpr const char* kSourceCannotRead = "source_cannot_read";
inline constexpr const char* kStoreReadFailed = "store_read_failed";
inline constexpr const char* kStoreOperationFailed = "store_operation_failed";
inline constexpr const char* kStoreNotRegular = "store_not_regular";
inline constexpr const char* kStoreReplaced = "store_replaced";
inline constexpr const char* kStoreReplacedByForeign = "store_replaced_by_foreign";
inline constexpr const char* kStoreSqliteMissing = "store_sqlite_missing";
inline constexpr const char* kStoreInterruptedWrite = "store_interrupted_write";
inline constexpr const char* kStoreForeign = "store_foreign";
inline constexpr const char* kRegistryNoOpenKey = "registry_no_open_key";
inline constexpr const char* kRegistryKeyReadOnly = "registry_key_read_only";
inline constexpr const char* kRegistryStoreReadOnly = "registry_store_read_only";
inline constexpr const char* kRegistryNameTooLong = "registry_name_too_long";
inline constexpr const char* kRegistryNotAString = "registry_not_a_string";
inline constexpr const char* kRegistryNotAnInteger = "registry_not_an_integer";
inline constexpr const char* kRegistryNoValue = "registry_no_value";
inline constexpr const char* kRegistryAccessFailed = "registry_access_failed";
inline constexpr const char* kRegistryWriteFailed = "registry_write_failed";
inline constexpr const char* kRegistryStoreWriteFailed = "registry_store_write_failed";
inline constexpr const char* kRegistryKeyOpenFailed = "registry_key_open_failed";
inline constexpr const char* kRegistryReadFailed = "registry_read_failed";
inline constexpr const char* kSourceTooLarge = "source_too_large";
inline constexpr const char* kSourceGrewTooLarge = "source_grew_too_large";
inline constexpr const char* kSourceTooComplex = "source_too_complex";
inline constexpr const char* kSourceEncodingUnknown = "source_encoding_unknown";
inline constexpr const char* kSourceMarkMismatch = "source_mark_mismatch";
inline constexpr const char* kSourceDoctype = "source_doctype";
inline constexpr const char* kSourceTooDeep = "source_too_deep";
inline constexpr const char* kSourceNameTooLong = "source_name_too_long";
inline constexpr const char* kXmlDeclarationInvalid = "xml_declaration_invalid";
inline constexpr const char* kXmlParserReason = "xml_parser_reason";
inline constexpr const char* kXmlEndTagMismatch = "xml_end_tag_mismatch";
inline constexpr const char* kXmlEndTagUnopened = "xml_end_tag_unopened";
inline constexpr const char* kXmlElementUnclosed = "xml_element_unclosed";
inline constexpr const char* kXmlNoDocumentElement = "xml_no_document_element";
inline constexpr const char* kXmlElementAfterRoot = "xml_element_after_root";
inline constexpr const char* kXmlNoNameAfterLt = "xml_no_name_after_lt";
inline constexpr const char* kXmlNoNameAfterEnd = "xml_no_name_after_end";
inline constexpr const char* kXmlMarkupDeclaration = "xml_markup_declaration";
inline constexpr const char* kXmlBadUtf16 = "xml_bad_utf16";
inline constexpr const char* kXmlOddUtf16 = "xml_odd_utf16";
inline constexpr const char* kXmlBadDeclaredBytes = "xml_bad_declared_bytes";
inline constexpr const char* kXmlBadUtf8 = "xml_bad_utf8";
inline constexpr const char* kXmlCharacterNotAllowed = "xml_character_not_allowed";
inline constexpr const char* kXmlExtraByteOrderMark = "xml_extra_byte_order_mark";

// Every code above, for the clients' tests that hold each to a rendering.
inline constexpr const char* kFailureCodes[] = {
    kFileCannotWrite,
    kFileCannotCreate,
    kFileCannotReplace,
    kFileCannotKeepContent,
    kFileContentKept,
    kFileNotRegular,
    kFileReadOnly,
    kSourceCannotRead,
    kStoreReadFailed,
    kStoreOperationFailed,
    kStoreNotRegular,
    kStoreReplaced,
    kStoreReplacedByForeign,
    kStoreSqliteMissing,
    kStoreInterruptedWrite,
    kStoreForeign,
    kRegistryNoOpenKey,
    kRegistryKeyReadOnly,
    kRegistryStoreReadOnly,
    kRegistryNameTooLong,
    kRegistryNotAString,
    kRegistryNotAnInteger,
    kRegistryNoValue,
    kRegistryAccessFailed,
    kRegistryWriteFailed,
    kRegistryStoreWriteFailed,
    kRegistryKeyOpenFailed,
    kRegistryReadFailed,
    kSourceTooLarge,
    kSourceGrewTooLarge,
    kSourceTooComplex,
    kSourceEncodingUnknown,
    kSourceMarkMismatch,
    kSourceDoctype,
    kSourceTooDeep,
    kSourceNameTooLong,
    kXmlDeclarationInvalid,
    kXmlParserReason,
    kXmlEndTagMismatch,
    kXmlEndTagUnopened,
    kXmlElementUnclosed,
    kXmlNoDocumentElement,
    kXmlElementAfterRoot,
    kXmlNoNameAfterLt,
    kXmlNoNameAfterEnd,
    kXmlMarkupDeclaration,
    kXmlBadUtf16,
    kXmlOddUtf16,
    kXmlBadDeclaredBytes,
    kXmlBadUtf8,
    kXmlCharacterNotAllowed,
    kXmlExtraByteOrderMark,
};

}  // namespace platform

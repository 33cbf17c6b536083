"""The unattended export from Python through ctypes, as a script would call it:
UTF-8 paths and values, no terminal, nothing printed by the library.

    export_call_test.py LIBRARY SOURCE EXPECTED FOLDER
"""
import ctypes
import os
import sys


class ExportSettings(ctypes.Structure):
    _fields_ = [("taxpayer_name", ctypes.c_char_p), ("taxpayer_code", ctypes.c_char_p),
                ("namespace_base", ctypes.c_char_p), ("period_year", ctypes.c_int),
                ("period_month", ctypes.c_int)]


SBREP_OK, SBREP_ERROR_BUFFER, SBREP_ERROR_EXPORT = 0, 2, 6


def main(library_path, source, expected, folder):
    sbrep = ctypes.CDLL(library_path)
    export = sbrep.SbrepExportStatements
    export.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.POINTER(ExportSettings),
                       ctypes.c_char_p, ctypes.c_size_t, ctypes.POINTER(ctypes.c_size_t)]
    reason = sbrep.SbrepGetLastExportReason
    reason.restype = ctypes.c_char_p

    failures = []

    def check(condition, what):
        if not condition:
            failures.append(what)

    out = os.path.join(folder, "样本")
    os.makedirs(out, exist_ok=True)
    settings = ExportSettings("华信商贸有限公司 & <测试>".encode(), b"91310105MA1FL2B63K",
                              b"http://schemas.accounting.org.cn", 2026, 11)
    length = ctypes.c_size_t()
    path = ctypes.create_string_buffer(16)
    status = export(source.encode(), out.encode(), settings, path, len(path), length)
    check(status == SBREP_ERROR_BUFFER, f"small buffer: status {status}")
    path = ctypes.create_string_buffer(length.value + 1)
    status = export(source.encode(), out.encode(), settings, path, len(path), length)
    check(status == SBREP_OK, f"status {status}: {reason().decode()}")
    written = os.path.join(out, "YDCWBB_91310105MA1FL2B63K_202611.XML")
    check(path.value.decode() == written, f"path {path.value.decode()!r}")
    with open(expected, "rb") as want, open(written, "rb") as got:
        check(want.read() == got.read(), "written bytes differ from the expected file")

    status = export(os.path.join(out, "没有.xml").encode(), out.encode(), settings, None, 0, None)
    check(status == SBREP_ERROR_EXPORT, f"missing source: status {status}")
    check("没有.xml" in reason().decode(), f"reason {reason().decode()!r}")

    for failure in failures:
        print("export_call_test.py:", failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))

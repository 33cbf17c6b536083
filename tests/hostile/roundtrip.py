#!/usr/bin/env python3
"""Values come back as they went in: a source whose cells hold hostile values,
exported, then read back with an independent XML reader (Python's xml.etree)
and compared value by value with what that reader finds in the source.

    roundtrip.py make SAMPLE SOURCE
        writes the hostile source: the sample with every cell and report date
        replaced by one of VALUES (written with character references where a
        reader would otherwise change them).
    roundtrip.py check SOURCE EXPORTED NAME
        fails on any value of the exported file (cell, report date, the
        preparing entity NAME) that differs from the source's.
    roundtrip.py name
        prints the preparing entity's name to export with (no line end).
    roundtrip.py native TOOL SAMPLE
        makes the source, exports it with `TOOL export`, checks the file, and
        checks that `TOOL show` shows the same tables for the source and for
        the exported file.
"""
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

# What a value may hold that a writer could lose or a reader could change.
VALUES = [
    "\r", "\r\n", "\n", "a\rb", "a\r\nb", "a\n\rb", "line\n", "\rlead", "trail\r",
    "\t", "a\tb", " lead and trail ", "  ", "\u00a0",
    "&", "<", ">", "]]>", "&amp;", "&#13;", "'\"", "<b>not markup</b>",
    "\u0085", "\u2028", "\u2029", "\u009b2J", "\u200b", "\ufeff", "\u202e\u2066\u2069",
    "\ufffd", "\U0001f680", "\U0010fffd", "\ue000", "现金\r\n银行存款",
    "x" * 3000, "",
]
NAME = "华信\r商贸\r\n有限公司 & <测试>\t"

GROUPS = [  # (cell container, row element) in the source
    ("SB_SYB/SB_SYB_MXXX", "SB_SYB_XM"),
    ("SB_SYB/SB_SYB_BCZL", "SB_SYB_XM"),
    ("SB_ZCFZB/SB_ZCFZB_MXXX", "SB_ZCFZB_XM"),
]
DATES = ["SB_SYB/SB_SYB_BTXX/BBRQ", "SB_ZCFZB/SB_ZCFZB_BTXX/BBRQ"]
NS = "{http://schemas.accounting.org.cn/2004/datainterface/gssm}"


def escape(value):
    """Character data that every reader gives back as `value`."""
    out = value.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    return out.replace("\r", "&#13;").replace("\n", "&#10;").replace("\t", "&#9;")


def make(sample, source):
    tree = ET.parse(sample)
    root = tree.getroot()
    cells = [cell for group, row in GROUPS for item in root.find(group).findall(row)
             for cell in list(item)[:4]] + [root.find(path) for path in DATES]
    # Placeholders first, so that the values get the references written here
    # rather than what the serializer would write.
    for k, cell in enumerate(cells):
        cell.text = "@@%d@@" % k
    text = ET.tostring(root, encoding="unicode")
    for k in reversed(range(len(cells))):
        text = text.replace("@@%d@@" % k, escape(VALUES[k % len(VALUES)]))
    with open(source, "w", encoding="utf-8", newline="") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n' + text)


def text_of(element):
    return "" if element is None else "".join(element.itertext())


def as_loaded(value):
    """What the module's load keeps of a cell's text: whitespace-only text
    (blanks, tabs, line breaks, nothing else) is no node, as between
    elements, so such a cell reads as empty; any other text stays whole."""
    return "" if value.strip(" \t\r\n") == "" else value


def source_tables(source):
    tree = ET.parse(source).getroot()
    rows = [[as_loaded(text_of(cell)) for cell in list(item)[:4]]
            for group, row in GROUPS for item in tree.find(group).findall(row)]
    return rows[:22], rows[22:], [as_loaded(text_of(tree.find(path))) for path in DATES]


def check(source, exported, name):
    income, balance, dates = source_tables(source)
    root = ET.parse(exported).getroot()
    problems = []

    def compare(where, got, want):
        if got != want:
            problems.append("%s: %r, the source has %r" % (where, got, want))

    def cell(record, tag):
        return text_of(record.find(NS + tag))

    balance_records = [r for r in root if r.tag == NS + "资产负债表"]
    income_records = [r for r in root if r.tag in (NS + "利润表", NS + "利润表补充资料")]
    if len(balance_records) != 73 or len(income_records) != 22:
        problems.append("%d balance sheet and %d income records" % (len(balance_records), len(income_records)))
    for statement, records, rows, date in (("balance", balance_records, balance, dates[1]),
                                          ("income", income_records, income, dates[0])):
        for record in records:
            compare("%s 编制单位" % statement, cell(record, "编制单位"), name)
            compare("%s 报告日" % statement, cell(record, "报告日"), date)
        if statement == "balance":
            records = balance_data_records(records)
        for i, (record, row) in enumerate(zip(records, rows)):
            where = "%s row %d" % (statement, i + 1)
            supplement = record.tag == NS + "利润表补充资料"
            if not supplement:
                compare(where + " 行次", cell(record, "行次"), row[0])
            compare(where + " 项目", cell(record, "项目"), row[1])
            compare(where + " 年初数", cell(record, "年初数"), row[2])
            compare(where + " 期末数", cell(record, "期末数"), row[3])
    for problem in problems:
        print("FAILED: " + problem)
    print("round trip: %d values compared, %d differ" % (
        sum(len(r) for r in income + balance) + 2, len(problems)))
    return 1 if problems else 0


# The positions of the nine section headings among the 73 balance sheet records.
HEADINGS = None


def balance_data_records(records):
    """The 64 data records: the headings are the records whose positions the
    sample's expected export shows as headings."""
    global HEADINGS
    if HEADINGS is None:
        here = os.path.dirname(os.path.realpath(__file__))
        expected = ET.parse(os.path.join(here, "..", "fixtures", "statements", "sample_expected.XML")).getroot()
        sample = [r for r in expected if r.tag == NS + "资产负债表"]
        HEADINGS = {i for i, r in enumerate(sample) if r.find(NS + "行次").text is None}
    return [r for i, r in enumerate(records) if i not in HEADINGS]


def native(tool, sample):
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "hostile.xml")
        make(sample, source)
        out = os.path.join(work, "out")
        os.makedirs(out)
        env = dict(os.environ, SBREP_REGISTRY=os.path.join(work, "settings.db"), LC_ALL="C.UTF-8")
        run = subprocess.run([tool, "export", source, "--out", out, "--name", NAME, "--code", "1",
                              "--period", "2026-11"], env=env, capture_output=True)
        if run.returncode != 0:
            print("FAILED: export exit status %d\n%s" % (run.returncode, run.stderr.decode("utf-8", "replace")))
            return 1
        exported = os.path.join(out, "YDCWBB_1_202611.XML")
        status = check(source, exported, NAME)
        shown = [subprocess.run([tool, "show", f], env=env, capture_output=True) for f in (source, exported)]
        if any(s.returncode != 0 for s in shown) or shown[0].stdout != shown[1].stdout:
            print("FAILED: show differs for the source and its export (exit status %s)" %
                  [s.returncode for s in shown])
            differing = [(a, b) for a, b in zip(shown[0].stdout.splitlines(), shown[1].stdout.splitlines())
                         if a != b]
            for a, b in differing[:3]:
                print("  source: %r\n  export: %r" % (a[-120:], b[-120:]))
            return 1
        print("show: the same tables for the source and its export")
        return status


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "make":
        make(sys.argv[2], sys.argv[3])
        return 0
    if len(sys.argv) == 5 and sys.argv[1] == "check":
        return check(sys.argv[2], sys.argv[3], sys.argv[4])
    if len(sys.argv) == 2 and sys.argv[1] == "name":
        sys.stdout.buffer.write(NAME.encode("utf-8"))
        return 0
    if len(sys.argv) == 4 and sys.argv[1] == "native":
        return native(os.path.realpath(sys.argv[2]), sys.argv[3])
    print(__doc__, file=sys.stderr)
    return 2


sys.exit(main())

#!/usr/bin/env python3
"""Writes the filing-data files the benchmarks run on.

  typical.xml            a monthly filing as the suite produces it: 16 income
                         statement rows, 6 supplement rows, 64 balance sheet items,
                         Chinese item names, indented (about 10 KB)
  items_10000.xml        the same with 10,000 balance sheet items (about 1 MB)
  items_17000.xml        17,000 items: just under the module's source limit
  items_100000.xml       100,000 items (about 10 MB)
  items_1000000.xml      1,000,000 items (about 100 MB)
  big_value_2m.xml       the typical filing with one item name of almost 2 MiB
  big_value_100m.xml     the typical filing with one item name of 100 MB
  tiny_nodes_2m.xml      almost 2 MiB of empty elements and one-letter texts in
                         the balance sheet's detail list: the most nodes per byte
  deep_2m.xml            almost 2 MiB of elements nested in one another there
  pad_KIND_SIZE.xml      the typical filing padded outside the statements, below
                         the document element, to 256 KiB, 512 KiB, 1 MiB and
                         just below 2 MiB, with whitespace (KIND "blank"),
                         comments ("comment") or elements no reader looks at
                         ("unknown")

Only the typical filing resembles a real one; the others are what a damaged or
hostile source could look like. Every file is written anew (a few seconds).

Usage: make_filings.py OUTPUT_DIR [--only typical]
"""

import os
import sys

INCOME_ROWS = [
    ("1", "一、主营业务收入"), ("4", "减：主营业务成本"), ("5", "主营业务税金及附加"),
    ("10", "二、主营业务利润"), ("11", "加：其他业务利润"), ("14", "减：营业费用"),
    ("15", "管理费用"), ("16", "财务费用"), ("18", "三、营业利润"),
    ("19", "加：投资收益"), ("22", "补贴收入"), ("23", "营业外收入"),
    ("25", "减：营业外支出"), ("27", "四、利润总额"), ("28", "减：所得税"),
    ("30", "五、净利润"),
]
SUPPLEMENT_ROWS = [
    ("1", "出售、处置部门或被投资单位所得收益"), ("2", "自然灾害发生的损失"),
    ("3", "会计政策变更增加(或减少)利润总额"), ("4", "会计估计变更增加(或减少)利润总额"),
    ("5", "债务重组损失"), ("6", "其他"),
]
BALANCE_NAMES = [
    "货币资金", "短期投资", "应收票据", "应收股利", "应收利息", "应收账款", "其他应收款",
    "预付账款", "应收补贴款", "存货", "待摊费用", "一年内到期的长期债权投资", "其他流动资产",
    "流动资产合计", "长期股权投资", "长期债权投资", "长期投资合计", "固定资产原价",
    "减：累计折旧", "固定资产净值", "减：固定资产减值准备", "固定资产净额", "工程物资",
    "在建工程", "固定资产清理", "固定资产合计", "无形资产", "长期待摊费用", "其他长期资产",
    "无形资产及其他资产合计", "递延税款借项", "资产总计", "短期借款", "应付票据", "应付账款",
    "预收账款", "应付工资", "应付福利费", "应付股利", "应交税金", "其他应交款", "其他应付款",
    "预提费用", "预计负债", "一年内到期的长期负债", "其他流动负债", "流动负债合计", "长期借款",
    "应付债券", "长期应付款", "专项应付款", "其他长期负债", "长期负债合计", "递延税款贷项",
    "负债合计", "实收资本(或股本)", "减：已归还投资", "实收资本(或股本)净额", "资本公积",
    "盈余公积", "其中：法定公益金", "未分配利润", "所有者权益(或股东权益)合计",
    "负债和所有者权益(或股东权益)总计",
]
assert len(BALANCE_NAMES) == 64


def amount(seed):
    """A plausible amount with two decimals, the same for the same seed."""
    value = (seed * 7919 + 104729) % 99_999_999
    return "%d.%02d" % (value // 100, value % 100)


def row(tag, line, name, first, second):
    return ("      <%s><HC>%s</HC><XMMC>%s</XMMC><BYS>%s</BYS><BNLJS>%s</BNLJS></%s>\n"
            % (tag, line, name, first, second, tag))


def balance_row(line, name, first, second):
    return ("      <SB_ZCFZB_XM><HC>%s</HC><XMMC>%s</XMMC><NCS>%s</NCS><QMS>%s</QMS>"
            "</SB_ZCFZB_XM>\n" % (line, name, first, second))


def write_filing(path, balance_items, big_name_bytes=0, details=None, after=None):
    """Writes a filing with `balance_items` items; the first item's name is made
    `big_name_bytes` long when that is not 0. `details`, when given, writes the
    detail list's content instead of items; `after`, when given, writes what
    follows the balance sheet in the document element."""
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n<DZSBB>\n  <SB_SYB>\n')
        out.write("    <SB_SYB_JG>\n      <BBMC>利润表</BBMC>\n      <BBBH>会企02表</BBBH>\n"
                  "      <LS>4</LS>\n    </SB_SYB_JG>\n")
        out.write("    <SB_SYB_BTXX>\n      <NSRSBH>91110105MA01K7XQ3B</NSRSBH>\n"
                  "      <BBRQ>2026-11-30</BBRQ>\n      <JEDW>元</JEDW>\n    </SB_SYB_BTXX>\n")
        out.write("    <SB_SYB_MXXX>\n")
        for i, (line, name) in enumerate(INCOME_ROWS):
            out.write(row("SB_SYB_XM", line, name, amount(i), amount(i + 100)))
        out.write("    </SB_SYB_MXXX>\n    <SB_SYB_BCZL>\n")
        for i, (line, name) in enumerate(SUPPLEMENT_ROWS):
            out.write(row("SB_SYB_XM", line, name, amount(i + 200), amount(i + 300)))
        out.write("    </SB_SYB_BCZL>\n  </SB_SYB>\n  <SB_ZCFZB>\n")
        out.write("    <SB_ZCFZB_JG>\n      <BBMC>资产负债表</BBMC>\n      <BBBH>会企01表</BBBH>\n"
                  "      <LS>4</LS>\n    </SB_ZCFZB_JG>\n")
        out.write("    <SB_ZCFZB_BTXX>\n      <NSRSBH>91110105MA01K7XQ3B</NSRSBH>\n"
                  "      <BBRQ>2026-11-30</BBRQ>\n      <JEDW>元</JEDW>\n    </SB_ZCFZB_BTXX>\n")
        out.write("    <SB_ZCFZB_MXXX>\n")
        if details:
            details(out)
        chunk = []
        for i in range(balance_items):
            name = BALANCE_NAMES[i % 64]
            if i == 0 and big_name_bytes:
                out.write("      <SB_ZCFZB_XM><HC>1</HC><XMMC>")
                # "资" is three bytes in UTF-8; the name is written in pieces so
                # that the generator itself stays small.
                piece = "资产负债" * 65536
                left = big_name_bytes
                while left >= len(piece.encode()):
                    out.write(piece)
                    left -= len(piece.encode())
                out.write("x" * left)
                out.write("</XMMC><NCS>0.00</NCS><QMS>0.00</QMS></SB_ZCFZB_XM>\n")
                continue
            chunk.append(balance_row(str(i + 1), name, amount(i + 400), amount(i + 500)))
            if len(chunk) == 4096:
                out.write("".join(chunk))
                chunk.clear()
        out.write("".join(chunk))
        out.write("    </SB_ZCFZB_MXXX>\n  </SB_ZCFZB>\n")
        if after:
            after(out)
        out.write("</DZSBB>\n")


# What the detail list's content may take so that the file stays below 2 MiB.
HOSTILE_BYTES = (2 << 20) - 8 * 1024


def tiny_nodes(out):
    out.write("<a/>x" * (HOSTILE_BYTES // 5))


def deep(out):
    levels = HOSTILE_BYTES // 7
    out.write("<a>" * levels)
    out.write("</a>" * levels)


TYPICAL_BYTES = 10_500  # about; the padding makes up the rest of each size


def padding(kind, total):
    """Writes `total` bytes of one kind of padding, in lines of 80 bytes."""
    line = {
        "blank": " " * 79 + "\n",
        "comment": "  <!-- " + "备注" * 11 + "x" * 2 + " -->\n",
        "unknown": "  <KZ><XM><A>1</A><B>" + "扩展" * 5 + "xxx</B><C>0.00</C></XM></KZ>\n",
    }[kind]
    line_bytes = len(line.encode())
    assert line_bytes == 80, (kind, line_bytes)

    def write(out):
        if kind == "unknown":
            out.write("  <KZXX>\n")
        count = (total - TYPICAL_BYTES) // line_bytes
        block = line * 1024
        for _ in range(count // 1024):
            out.write(block)
        out.write(line * (count % 1024))
        if kind == "unknown":
            out.write("  </KZXX>\n")
    return write


PAD_SIZES = {"256k": 256 << 10, "512k": 512 << 10, "1m": 1 << 20, "2m": HOSTILE_BYTES}

FILES = {
    "typical.xml": (64, 0),
    "items_10000.xml": (10_000, 0),
    "items_17000.xml": (17_000, 0),
    "items_100000.xml": (100_000, 0),
    "items_1000000.xml": (1_000_000, 0),
    "big_value_2m.xml": (64, (2 << 20) - 16 * 1024),
    "big_value_100m.xml": (64, 100_000_000),
    "tiny_nodes_2m.xml": (0, 0, tiny_nodes),
    "deep_2m.xml": (0, 0, deep),
}
for _kind in ("blank", "comment", "unknown"):
    for _size, _total in PAD_SIZES.items():
        FILES["pad_%s_%s.xml" % (_kind, _size)] = (64, 0, None, padding(_kind, _total))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    only = sys.argv[3] if len(sys.argv) > 3 and sys.argv[2] == "--only" else None
    os.makedirs(folder, exist_ok=True)
    for name, (items, big, *details) in FILES.items():
        if only and not name.startswith(only):
            continue
        path = os.path.join(folder, name)
        # Writing to a scratch name and renaming keeps a half-written file from
        # being mistaken for a finished one.
        scratch = path + ".part"
        write_filing(scratch, items, big, *details)
        os.replace(scratch, path)
        print("%-22s %12d bytes" % (name, os.path.getsize(path)))


if __name__ == "__main__":
    main()

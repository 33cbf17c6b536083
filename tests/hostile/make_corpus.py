#!/usr/bin/env python3
"""Generates the hostile-source corpus: sources no real filing resembles.

    make_corpus.py SAMPLE OUT_DIR

writes OUT_DIR/NNN_<what>.xml and OUT_DIR/list.txt (one file name a line).
The same sample always gives the same corpus (fixed seed). Families: cuts and
byte flips of the sample, its encodings and contradictions between byte-order
mark and declaration, long names and values, nesting and sizes around the
limits, DOCTYPE and entity variants, and odd bytes (NUL, control characters).
"""
import os
import random
import sys

LIMIT = 2 * 1024 * 1024      # the source size limit
DEPTH = 256                  # the nesting limit
NAME = 256                   # the name length limit


def main():
    sample_path, out = sys.argv[1], sys.argv[2]
    sample = open(sample_path, "rb").read()
    text = sample.decode("utf-8")
    body = text[text.index("<DZSBB>"):]
    rng = random.Random(9)
    sources = []

    def add(what, data):
        if isinstance(data, str):
            data = data.encode("utf-8")
        sources.append(("%03d_%s.xml" % (len(sources), what), data))

    def declared(encoding, rest=body):
        return '<?xml version="1.0" encoding="%s"?>\n%s' % (encoding, rest)

    def with_item(value):
        """The sample with the first item name replaced by `value` (markup allowed)."""
        return text.replace("一、主营业务收入", value, 1)

    add("sample", sample)

    # Cuts: every length class, at tag boundaries and inside characters.
    for n in sorted(set([0, 1, 2, 5, 20, 38, 39, 40, 41, 50] +
                        [rng.randrange(len(sample)) for _ in range(40)] + [len(sample) - 1])):
        add("cut_%d" % n, sample[:n])

    # Byte flips: one, then a few bytes set to random values.
    for i in range(60):
        data = bytearray(sample)
        for _ in range(1 if i < 40 else 4):
            data[rng.randrange(len(data))] = rng.randrange(256)
        add("flip_%d" % i, bytes(data))

    # Encodings that load.
    add("utf8_bom", b"\xef\xbb\xbf" + sample)
    add("utf16le_bom", b"\xff\xfe" + declared("UTF-16").encode("utf-16-le"))
    add("utf16be_bom", b"\xfe\xff" + declared("UTF-16").encode("utf-16-be"))
    add("utf16le_bom_undeclared", b"\xff\xfe" + body.encode("utf-16-le"))
    for name in ("GBK", "gb2312", "GB18030"):
        add("declared_%s" % name, declared(name).encode("gb18030"))
    add("gb18030_four_byte", declared("GB18030", with_item("收入\U00020000é€")[text.index("<DZSBB>"):])
        .encode("gb18030"))
    add("gbk_four_byte", declared("GBK", with_item("收入\U00020000")[text.index("<DZSBB>"):])
        .encode("gb18030"))

    # Contradictions and odd encodings.
    add("utf16_odd_byte", b"\xff\xfe" + declared("UTF-16").encode("utf-16-le") + b"\n")
    add("utf16_bom_utf8_declared", b"\xff\xfe" + declared("UTF-8").encode("utf-16-le"))
    add("utf16_bom_ascii_bytes", b"\xff\xfe" + declared("UTF-8").encode("utf-8"))
    add("utf8_bom_doubled", b"\xef\xbb\xbf\xef\xbb\xbf" + sample)
    add("utf8_bom_gbk_declared", b"\xef\xbb\xbf" + declared("GBK").encode("gb18030"))
    add("utf8_bom_utf16_declared", b"\xef\xbb\xbf" + declared("UTF-16").encode("utf-8"))
    add("utf16_declared_no_bom", declared("UTF-16"))
    add("utf16le_no_bom", body.encode("utf-16-le"))
    add("utf16_unpaired_surrogate", b"\xff\xfe" + body.encode("utf-16-le").replace(
        "利润表".encode("utf-16-le"), b"\x00\xd8" + "表".encode("utf-16-le"), 1))
    add("gbk_bad_byte", declared("GBK").encode("gb18030").replace("利润表".encode("gbk"), b"\xb1\xff", 1))
    add("gbk_cut_character", declared("GBK").encode("gb18030")[:-1] + b"\xb1")
    add("utf8_declared_gbk_bytes", declared("UTF-8").encode("gb18030"))
    add("unknown_encoding", declared("Shift_JIS"))
    add("latin1_declared", declared("ISO-8859-1"))
    add("encoding_name_2000", declared("E" * 2000))
    add("encoding_name_not_a_name", declared("G B K"))
    add("version_1_1", text.replace('version="1.0"', 'version="1.1"', 1))
    add("declaration_unclosed", '<?xml version="1.0" encoding="UTF-8"\n' + body)
    add("declaration_late", "\n" + text)
    add("nul_after_root", sample + b"\x00")
    add("nul_in_value", with_item("现\x00金"))
    add("control_in_value", with_item("现\x01金"))
    add("fffe_in_value", with_item("现\ufffe金"))
    add("overlong_utf8", sample.replace("利润表".encode(), b"\xc0\xbc", 1))
    add("surrogate_utf8", sample.replace("利润表".encode(), b"\xed\xa0\x80", 1))

    # Values: whitespace kept alike, references, CDATA, long values.
    add("value_trailing_break", with_item("现金&#10;"))
    add("value_leading_blanks", with_item("  \n\t现金 "))
    add("value_cr_reference", with_item("现金&#13;&#10;"))
    add("value_cdata", with_item("<![CDATA[现<金>&]]>"))
    add("value_comment_inside", with_item("现<!--c-->金"))
    add("value_references", with_item("&lt;&amp;&gt;&quot;&apos;&#x4E2D;&#25991;"))
    add("value_1mib", with_item("值" * (1024 * 1024 // 3)))
    add("value_bad_char_reference", with_item("&#0;"))
    add("value_huge_char_reference", with_item("&#x110000;"))

    # Names around the limit and the long messages they make.
    for n in (NAME - 1, NAME, NAME + 1, 1000, 5000):
        add("element_name_%d" % n, with_item("<%s>1</%s>" % ("n" * n, "n" * n)))
    add("element_name_1mib", "<DZSBB><%s/></DZSBB>" % ("n" * (1024 * 1024)))
    add("element_1000_closed_by_other", with_item("<%s>1</%s>" % ("n" * 1000, "m" * 1000)))
    add("element_256_closed_by_other", with_item("<%s>1</%s>" % ("n" * NAME, "m" * NAME)))
    add("entity_undefined_5000", with_item("&%s;" % ("e" * 5000)))
    add("entity_undefined_256", with_item("&%s;" % ("e" * NAME)))
    add("entity_undefined", with_item("&xxe;"))
    add("attribute_name_257", with_item("<a %s='1'/>" % ("a" * 257)))
    add("attribute_duplicate_256", with_item("<a %s='1' %s='2'/>" % ("a" * NAME, "a" * NAME)))
    add("attribute_unquoted", with_item("<a b=1/>"))
    add("attribute_value_1mib", with_item("<a b='%s'/>" % ("v" * (1024 * 1024))))
    add("pi_target_257", with_item("<?%s x?>" % ("p" * 257)))
    add("pi_xml_inside", with_item("<?xml version='1.0'?>"))
    add("prefix_undeclared", with_item("<g:a>1</g:a>"))
    add("prefix_declared", with_item("<g:a xmlns:g='urn:g'>1</g:a>"))
    add("colon_name", with_item("<a:b:c>1</a:b:c>"))

    # Nesting around the limit (DZSBB is the first level).
    for depth in (DEPTH - 1, DEPTH, DEPTH + 1, 1000, 100000):
        inner = depth - 1
        add("nesting_%d" % depth, "<DZSBB>" + "<a>" * inner + "</a>" * inner + "</DZSBB>")
    add("nesting_257_in_sample", with_item("<a>" * (DEPTH + 1 - 5) + "</a>" * (DEPTH + 1 - 5)))
    add("nesting_unclosed", "<DZSBB>" + "<a>" * 5000)

    # Structure.
    add("second_root", text + "<DZSBB/>")
    add("text_after_root", text + "junk")
    add("other_root", text.replace("DZSBB", "DZSBA"))
    add("mismatched_end", text.replace("</SB_SYB_JG>", "</SB_SYB_JX>", 1))
    add("end_without_start", "</DZSBB>")
    add("empty_file", b"")
    add("blank_file", "  \n\t")
    add("only_declaration", '<?xml version="1.0"?>')
    add("only_comment", "<!-- c -->")
    add("comment_unclosed", text.replace("<SB_SYB>", "<!-- <SB_SYB>", 1))
    add("cdata_unclosed", with_item("<![CDATA[x"))
    add("double_hyphen_comment", with_item("<!-- a -- b -->"))
    add("lt_in_attribute", with_item("<a b='<'/>"))
    add("binary", bytes(rng.randrange(256) for _ in range(4096)))

    # DOCTYPE and entities.
    laughs = ("<!DOCTYPE DZSBB [<!ENTITY a 'aaaaaaaaaa'>" +
              "".join("<!ENTITY %s '%s'>" % (chr(98 + i), ("&%s;" % chr(97 + i)) * 10)
                      for i in range(8)) + "]>\n")
    add("doctype_laughs", laughs + body.replace("一、主营业务收入", "&i;", 1))
    add("doctype_external_entity", "<!DOCTYPE DZSBB [<!ENTITY x SYSTEM 'file:///etc/passwd'>]>\n" +
        body.replace("一、主营业务收入", "&x;", 1))
    add("doctype_system", '<!DOCTYPE DZSBB SYSTEM "http://127.0.0.1:9/x.dtd">\n' + body)
    add("doctype_public", '<!DOCTYPE DZSBB PUBLIC "-//x//EN" "x.dtd">\n' + body)
    add("doctype_parameter_entity", "<!DOCTYPE DZSBB [<!ENTITY % p SYSTEM 'x.dtd'> %p;]>\n" + body)
    add("doctype_after_declaration", declared("UTF-8", "<!DOCTYPE DZSBB>\n" + body))
    add("doctype_after_comment", "<!-- x -->\n<?p?>\n<!DOCTYPE DZSBB>\n" + body)
    add("doctype_utf16", b"\xff\xfe" + ("<!DOCTYPE DZSBB [<!ENTITY e 'x'>]>\n" + body).encode("utf-16-le"))
    add("doctype_gbk", declared("GBK", "<!DOCTYPE DZSBB>\n" + body).encode("gb18030"))
    add("doctype_lowercase", "<!doctype DZSBB>\n" + body)
    add("doctype_inside_root", body.replace("<SB_SYB>", "<!DOCTYPE x><SB_SYB>", 1))
    add("doctype_after_root", body + "<!DOCTYPE x>")

    # Sizes around the limit: the sample padded with blanks inside the root.
    for size in (LIMIT - 1, LIMIT, LIMIT + 1, 40 * 1024 * 1024):
        pad = size - len(sample)
        add("size_%d" % size, sample.replace(b"<SB_SYB>", b" " * pad + b"<SB_SYB>", 1))

    # Texts of one byte (also after a byte order mark): the one place where the
    # parsers of the two builds answer differently, which the checks' reason
    # must cover.
    for i, byte in enumerate(b" x<>&\n\x00\xef\x80"):
        add("one_byte_%d" % i, bytes([byte]))
    add("one_byte_after_bom", b"\xef\xbb\xbfx")
    add("one_byte_utf16", b"\xff\xfex\x00")

    os.makedirs(out, exist_ok=True)
    for name, data in sources:
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    with open(os.path.join(out, "list.txt"), "w") as f:
        f.write("".join(name + "\n" for name, _ in sources))
    print("%d sources in %s" % (len(sources), out))


main()

#!/usr/bin/env python3
"""Writes a corpus in the form corpus.py reads: for every character of the Basic
Multilingual Plane above U+007F (surrogates and U+FFFE/U+FFFF left out), one
source with it at the start of the document element's name and one with it
inside the name, so that the name characters both builds allow can be
compared character by character.

    name_sweep.py CORPUS_DIR

126,716 sources, 500 to a folder (Wine looks names up slowly in large
folders). Run them as the hostile corpus is run: `corpus.py native` with the
native tool, the Windows host's HostileCorpus test with SBREP_CORPUS and
SBREP_CORPUS_RESULTS set, then `corpus.py compare` (about half an hour under
Wine).
"""
import os
import sys


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    corpus = sys.argv[1]
    names = []
    for code in range(0x80, 0xFFFE):
        if 0xD800 <= code <= 0xDFFF:
            continue
        for kind, text in (("start", "<%s/>"), ("inner", "<a%s/>")):
            folder = "%03d" % (len(names) // 500)
            os.makedirs(os.path.join(corpus, folder), exist_ok=True)
            name = "%s/%04X_%s.xml" % (folder, code, kind)
            with open(os.path.join(corpus, name), "w", encoding="utf-8") as f:
                f.write(text % chr(code))
            names.append(name)
    with open(os.path.join(corpus, "list.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(names) + "\n")
    return 0


sys.exit(main())

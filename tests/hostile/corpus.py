#!/usr/bin/env python3
"""Runs the hostile-source corpus through the native tool and compares outcomes.

    corpus.py native TOOL CORPUS_DIR RESULTS_DIR
        runs `TOOL export` once per source of CORPUS_DIR/list.txt and writes
        RESULTS_DIR/results.tsv (and <name>.out for a written file) in the form
        the Windows host's corpus test writes. Fails on a crash, a hang, a
        sanitizer report, a file left behind by a failed run, more than one
        file written, or a written file that `TOOL show` shows otherwise than
        its source.
    corpus.py compare NATIVE_DIR WINDOWS_DIR
        fails on any source whose outcome differs: the result, whether a file
        was written and its bytes, and the first part of the reason (the text
        before its first "：", with the source's path taken out). A source
        missing from the Windows results is where the host process died.
"""
import hashlib
import os
import subprocess
import sys
import tempfile

TAX_CARD = ["--name", "华信商贸有限公司", "--code", "91110105MA01K7XQ3B", "--period", "2026-11"]
SANITIZER_MARKS = ("AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer", "runtime error:")


def names(corpus):
    with open(os.path.join(corpus, "list.txt"), encoding="utf-8") as f:
        return [line.rstrip("\n") for line in f if line.strip()]


def native(tool, corpus, results):
    os.makedirs(results, exist_ok=True)
    problems = []
    lines = []
    with tempfile.TemporaryDirectory() as work:
        # The reasons are compared with the DLL's, which are the module's
        # Chinese texts: the tool gives those under a Chinese locale.
        env = dict(os.environ, SBREP_REGISTRY=os.path.join(work, "settings.db"),
                   LC_ALL="zh_CN.UTF-8")
        for name in names(corpus):
            out = os.path.join(work, "out")
            os.makedirs(out)
            source = os.path.join(corpus, name)
            try:
                run = subprocess.run([tool, "export", source, "--out", out] + TAX_CARD, env=env,
                                     stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
                code, err = run.returncode, run.stderr.decode("utf-8", "replace")
            except subprocess.TimeoutExpired:
                code, err = "timeout", ""
            written = sorted(os.listdir(out))
            if code not in (0, 1):
                problems.append("%s: exit status %s\n%s" % (name, code, err[-2000:]))
            if any(mark in err for mark in SANITIZER_MARKS):
                problems.append("%s: sanitizer report\n%s" % (name, err[-4000:]))
            if (code != 0 and written) or len(written) > 1:
                problems.append("%s: exit status %s left %s" % (name, code, written))
            if len(written) == 1:
                exported = os.path.join(out, written[0])
                # The export shows the same tables as its source.
                shown = [subprocess.run([tool, "show", f], env=env, stdin=subprocess.DEVNULL,
                                        capture_output=True, timeout=120) for f in (source, exported)]
                if shown[0].returncode != 0 or shown[0].stdout != shown[1].stdout:
                    problems.append("%s: show differs for the source and its export (exit status %s)"
                                    % (name, [s.returncode for s in shown]))
                os.replace(exported, os.path.join(results, name + ".out"))
            for left in os.listdir(out):
                os.remove(os.path.join(out, left))
            os.rmdir(out)
            reason = err.split("\n")[1] if code == 1 and "\n" in err else ""
            reason = reason.removeprefix("sbrep export: ")
            reason = reason.replace(source, os.path.join(corpus, name))
            lines.append("%s\t%s\t%d\t%s\n" % (name, 0 if code == 0 else -1, len(written), reason))
    with open(os.path.join(results, "results.tsv"), "w", encoding="utf-8") as f:
        f.writelines(lines)
    for problem in problems:
        print("FAILED: " + problem)
    print("native: %d sources, %d problems" % (len(lines), len(problems)))
    return 1 if problems else 0


def outcomes(results):
    table = {}
    with open(os.path.join(results, "results.tsv"), encoding="utf-8", errors="replace") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) < 4:
                continue
            name, result, written, reason = fields[0], fields[1], fields[2], "\t".join(fields[3:])
            # The path differs between the builds: everything between the quotes
            # that name the source is taken out.
            if "“" in reason and "”" in reason:
                reason = reason[:reason.index("“") + 1] + reason[reason.index("”"):]
            out = os.path.join(results, name + ".out")
            digest = hashlib.sha256(open(out, "rb").read()).hexdigest()[:16] if os.path.exists(out) else "-"
            table[name] = (result, written, digest, reason.split("：")[0])
    return table


def compare(native_dir, windows_dir):
    ours, theirs = outcomes(native_dir), outcomes(windows_dir)
    problems = 0
    for name, outcome in ours.items():
        if name not in theirs:
            print("FAILED: %s: no outcome from the Windows host (it died here or before)" % name)
            problems += 1
            break
        if theirs[name] != outcome:
            print("FAILED: %s differs\n  native:  %s\n  Windows: %s" % (name, outcome, theirs[name]))
            problems += 1
    written = sum(1 for o in ours.values() if o[0] == "0")
    print("compared %d sources (%d written), %d differ" % (len(ours), written, problems))
    return 1 if problems else 0


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "native":
        return native(os.path.realpath(sys.argv[2]), os.path.realpath(sys.argv[3]), sys.argv[4])
    if len(sys.argv) == 4 and sys.argv[1] == "compare":
        return compare(sys.argv[2], sys.argv[3])
    print(__doc__, file=sys.stderr)
    return 2


sys.exit(main())

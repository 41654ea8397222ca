#!/usr/bin/env python3
"""Round-trips every workbook of the shared corpus through the engine and checks what other programs see.

For each file: tovals-convert FILE.xlsx OUT.xlsx (import, then write back) must succeed; OUT must pass the
package and schema check; LibreOffice must read OUT with the same cell values as the original, sheet by sheet.
Files in corpus/negative must fail to import with an error message. Exit status 1 when anything fails.

usage: check_xlsx_corpus.py [--corpus DIR] [--bin DIR] [--keep DIR] [--only NAME...]
"""
import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
# The shared corpus and tools sit beside the project (../shared); TOVALS_SHARED_DIR points elsewhere.
SHARED = os.environ.get("TOVALS_SHARED_DIR") or os.path.join(os.path.dirname(ROOT), "shared")
CSV_FILTER = "csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,false,false,false,-1"


def load_known(path):
    """(stem, sheet) -> reason; sheet "*" stands for every sheet of the file."""
    known = {}
    if os.path.exists(path):
        for line in open(path, encoding="utf-8"):
            if line.startswith("#") or not line.strip():
                continue
            stem, sheet, reason = line.rstrip("\n").split("\t", 2)
            known[(stem, sheet)] = reason
    return known


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, **kw)


def to_csv(files, outdir, home):
    """One LibreOffice start for many files: one CSV per sheet, named <file>-<sheet>.csv."""
    os.makedirs(outdir, exist_ok=True)
    env = dict(os.environ, HOME=home)
    for i in range(0, len(files), 20):
        run(["libreoffice", "--headless", "--norestore", "--convert-to", CSV_FILTER, "--outdir", outdir,
             *files[i:i + 20]], env=env, timeout=900)


def sheet_csvs(outdir, stem):
    return {os.path.basename(p)[len(stem) + 1:]: p for p in glob.glob(os.path.join(outdir, glob.escape(stem) + "-*.csv"))}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--corpus", default=os.path.join(SHARED, "corpus"))
    ap.add_argument("--bin", default=os.path.join(ROOT, "build", "bin"))
    ap.add_argument("--keep", help="keep the written files and CSVs in this folder")
    ap.add_argument("--only", nargs="*")
    args = ap.parse_args()

    convert = os.path.join(args.bin, "tovals-convert")
    checker = os.path.join(SHARED, "tools", "ooxml_check.py")
    compare = os.path.join(SHARED, "tools", "csv_compare.py")
    work = args.keep or tempfile.mkdtemp(prefix="tovals-corpus-")
    os.makedirs(work, exist_ok=True)
    failures = []
    known_seen = []
    known = load_known(os.path.join(HERE, "known-differences.tsv"))

    def value_problem(stem, sheet, text):
        reason = known.get((stem, sheet)) or known.get((stem, "*"))
        if reason:
            known_seen.append(f"{stem} [{sheet}]: {reason}")
        else:
            failures.append(text)

    originals = sorted(glob.glob(os.path.join(args.corpus, "xlsx", "*.xlsx")))
    if args.only:
        originals = [f for f in originals if os.path.basename(f) in args.only]
    if not originals:
        # A checkout without the shared corpus beside it has nothing to compare: say so, do not fail.
        print("no corpus files found in", args.corpus, "- skipped")
        return 0

    written = []
    for src in originals:
        name = os.path.basename(src)
        out = os.path.join(work, "ours", name)
        os.makedirs(os.path.dirname(out), exist_ok=True)
        r = run([convert, src, out], timeout=300)
        if r.returncode != 0:
            failures.append(f"{name}: import/export failed: {r.stderr.strip()}")
            continue
        r = run([sys.executable, checker, "--quiet", out], timeout=300)
        if r.returncode != 0:
            failures.append(f"{name}: written file fails the package/schema check:\n{(r.stdout + r.stderr).strip()[:1500]}")
        written.append((src, out))

    for bad in sorted(glob.glob(os.path.join(args.corpus, "negative", "*.xlsx"))):
        r = run([convert, bad, os.path.join(work, "negative.xlsx")], timeout=120)
        if r.returncode == 0 or not r.stderr.strip():
            failures.append(f"negative/{os.path.basename(bad)}: expected a clear error, got exit {r.returncode}")
        elif r.returncode < 0 or r.returncode > 1:
            failures.append(f"negative/{os.path.basename(bad)}: crashed (exit {r.returncode}): {r.stderr.strip()}")

    if shutil.which("libreoffice") and written:
        home = os.path.join(work, "lo-home")
        os.makedirs(home, exist_ok=True)
        to_csv([s for s, _ in written], os.path.join(work, "csv-original"), home)
        to_csv([o for _, o in written], os.path.join(work, "csv-ours"), home)
        for src, out in written:
            stem = os.path.splitext(os.path.basename(src))[0]
            want = sheet_csvs(os.path.join(work, "csv-original"), stem)
            got = sheet_csvs(os.path.join(work, "csv-ours"), stem)
            if not want:
                continue  # LibreOffice cannot read the original itself: nothing to compare against
            if set(want) != set(got):
                value_problem(stem, "*", f"{stem}: sheets differ: LibreOffice sees {sorted(want)} in the original, {sorted(got)} in ours")
                continue
            for sheet, want_csv in sorted(want.items()):
                r = run([sys.executable, compare, got[sheet], want_csv])
                if r.returncode != 0:
                    value_problem(stem, sheet, f"{stem} [{sheet}]: cell values differ:\n{r.stdout.strip()}")
    else:
        print("libreoffice not found: cell values not compared")

    print(f"{len(originals)} workbooks round-tripped, {len(failures)} problems, {len(known_seen)} known differences")
    for k in known_seen:
        print(" ~ known:", k)
    for f in failures:
        print(" -", f)
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

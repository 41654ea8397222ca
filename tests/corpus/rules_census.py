#!/usr/bin/env python3
"""Census of conditional-format rules and data validations before and after a round trip.

For each workbook: the rules and validations of every sheet are counted by kind (a rule of the 2009
extension that no main rule links to counts as a rule of its own); the workbook is then written back by
tovals-convert, directly (xlsx -> xlsx) and through the native format (xlsx -> tovals -> xlsx), and
counted again. Kept is what the written workbook still has of each kind, sheet by sheet.

With --libreoffice, LibreOffice also opens the original and the written workbook and saves each as xlsx:
what it keeps of the original it must keep of ours as well.

usage: rules_census.py [--bin DIR] [--libreoffice] [--strict] FILE.xlsx|DIR...
Prints one line per file and a total; with --strict the exit status is 1 when anything was lost.
"""
import argparse
import collections
import glob
import os
import posixpath
import shutil
import subprocess
import sys
import tempfile
import zipfile
import xml.etree.ElementTree as ET

MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
X14 = "{http://schemas.microsoft.com/office/spreadsheetml/2009/9/main}"
REL = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"
PKG = "{http://schemas.openxmlformats.org/package/2006/relationships}"


def sheet_parts(archive):
    """Worksheet part names in tab order."""
    workbook = ET.fromstring(archive.read("xl/workbook.xml"))
    rels = ET.fromstring(archive.read("xl/_rels/workbook.xml.rels"))
    targets = {r.get("Id"): r.get("Target") for r in rels.iter(PKG + "Relationship")}
    parts = []
    for sheet in workbook.iter(MAIN + "sheet"):
        target = targets.get(sheet.get(REL + "id"), "")
        if not target:
            continue
        path = target.lstrip("/") if target.startswith("/") else posixpath.normpath(posixpath.join("xl", target))
        if path in archive.namelist():
            parts.append(path)
    return parts


# Kinds some writers spell after their operator, counted as the schema's name.
ALIASES = {"notContains": "notContainsText"}


def census(path):
    """Counter of (sheet position, "cf:"/"dv:" kind)."""
    counts = collections.Counter()
    with zipfile.ZipFile(path) as archive:
        for position, part in enumerate(sheet_parts(archive)):
            root = ET.fromstring(archive.read(part))
            linked = set()
            for rule in root.iter(MAIN + "cfRule"):
                kind = rule.get("type") or "?"
                counts[(position, "cf:" + ALIASES.get(kind, kind))] += 1
                for link in rule.iter(X14 + "id"):
                    linked.add((link.text or "").strip())
            for rule in root.iter(X14 + "cfRule"):
                if rule.get("id") not in linked:
                    counts[(position, "cf:" + (rule.get("type") or "?"))] += 1
            for rule in list(root.iter(MAIN + "dataValidation")) + list(root.iter(X14 + "dataValidation")):
                counts[(position, "dv:" + (rule.get("type") or "none"))] += 1
    return counts


def kept(before, after):
    return sum(min(n, after.get(key, 0)) for key, n in before.items())


def convert(binary, source, target):
    result = subprocess.run([binary, source, target], capture_output=True, text=True, timeout=300)
    if result.returncode != 0:
        raise RuntimeError(result.stderr.strip() or "tovals-convert failed")


def libreoffice_copy(source, folder):
    """LibreOffice's own xlsx of `source`, or None when it is not installed."""
    office = shutil.which("soffice") or shutil.which("libreoffice")
    if not office:
        return None
    out = os.path.join(folder, "lo")
    os.makedirs(out, exist_ok=True)
    profile = "file://" + os.path.join(folder, "profile")
    subprocess.run([office, "-env:UserInstallation=" + profile, "--headless", "--convert-to", "xlsx", "--outdir", out, source],
                   capture_output=True, timeout=300)
    result = os.path.join(out, os.path.splitext(os.path.basename(source))[0] + ".xlsx")
    return result if os.path.exists(result) else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "build", "bin"))
    parser.add_argument("--libreoffice", action="store_true")
    parser.add_argument("--strict", action="store_true")
    parser.add_argument("paths", nargs="+")
    args = parser.parse_args()
    binary = os.path.join(args.bin, "tovals-convert")
    files = []
    for path in args.paths:
        files += sorted(glob.glob(os.path.join(path, "*.xlsx"))) if os.path.isdir(path) else [path]

    totals = collections.Counter()
    lost_any = False
    for source in files:
        before = census(source)
        if not before:
            continue
        name = os.path.basename(source)
        with tempfile.TemporaryDirectory() as folder:
            direct = os.path.join(folder, "direct.xlsx")
            native = os.path.join(folder, "record.tovals")
            through = os.path.join(folder, "through.xlsx")
            try:
                convert(binary, source, direct)
                convert(binary, source, native)
                convert(binary, native, through)
            except Exception as error:  # noqa: BLE001 - one file's failure is reported, the rest go on
                print(f"{name}: FAILED {error}")
                lost_any = True
                continue
            after_direct, after_through = census(direct), census(through)
            total = sum(before.values())
            line = f"{name}: {kept(before, after_direct)}/{total} direct, {kept(before, after_through)}/{total} through .tovals"
            totals["total"] += total
            totals["direct"] += kept(before, after_direct)
            totals["through"] += kept(before, after_through)
            lost = {key: n - after_direct.get(key, 0) for key, n in before.items() if after_direct.get(key, 0) < n}
            if args.libreoffice:
                theirs = libreoffice_copy(source, os.path.join(folder, "a"))
                ours = libreoffice_copy(direct, os.path.join(folder, "b"))
                if theirs and ours:
                    seen_theirs, seen_ours = census(theirs), census(ours)
                    line += f", LibreOffice reads {kept(seen_theirs, seen_ours)}/{sum(seen_theirs.values())} of what it reads in the original"
                    totals["lo_total"] += sum(seen_theirs.values())
                    totals["lo_kept"] += kept(seen_theirs, seen_ours)
                    if kept(seen_theirs, seen_ours) < sum(seen_theirs.values()):
                        lost_any = True
            if lost or kept(before, after_through) < total:
                lost_any = True
                line += "  lost: " + ", ".join(f"sheet {s + 1} {kind} x{n}" for (s, kind), n in sorted(lost.items()))
            print(line)
    summary = f"total: {totals['direct']}/{totals['total']} direct, {totals['through']}/{totals['total']} through .tovals"
    if args.libreoffice:
        summary += f", LibreOffice {totals['lo_kept']}/{totals['lo_total']}"
    print(summary)
    return 1 if args.strict and lost_any else 0


if __name__ == "__main__":
    sys.exit(main())

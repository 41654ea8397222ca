#!/usr/bin/env python3
"""What a user made comes back, as LibreOffice reads it.

Two workbooks go through tovals-convert (.xlsx -> .tovals -> .xlsx) and the saved packages are checked
with the package and schema checker, then opened by LibreOffice (headless, saved as .ods), whose
reading is compared:

- a reference written by libxlsxwriter (filter with a hidden row, list validation, a hidden and a shown
  comment, a chart named from its header row, a picture, a chart sheet, document properties): our copy
  must read as the reference does;
- a workbook with an icon filter and a colour filter (tests/corpus/fixtures/filters_icon_colour.py), which
  no fixture writer makes: our copy must hide the same rows and filter the same colour;
- a record as the app saves it (features in the component's resources, a filter's rows only in its
  cache, a list validation without flags, comments, an inserted chart over a header row): the saved
  file must read with the filter's row hidden, blanks valid, the notes hidden, the chart's two series
  named from the header.

usage: check_fidelity.py [--bin DIR]
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
# The shared tools sit beside the project (../shared); TOVALS_SHARED_DIR points elsewhere.
SHARED = os.environ.get("TOVALS_SHARED_DIR") or os.path.join(os.path.dirname(ROOT), "shared")
CHECKER = os.path.join(SHARED, "tools", "ooxml_check.py")

NS = {
    "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "chart": "urn:oasis:names:tc:opendocument:xmlns:chart:1.0",
    "draw": "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0",
    "dc": "http://purl.org/dc/elements/1.1/",
    "meta": "urn:oasis:names:tc:opendocument:xmlns:meta:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
    "svg": "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0",
}


def q(name):
    prefix, local = name.split(":")
    return "{%s}%s" % (NS[prefix], local)


def run(args, **kwargs):
    result = subprocess.run(args, capture_output=True, text=True, timeout=300, **kwargs)
    if result.returncode != 0:
        raise RuntimeError(" ".join(args) + ": " + (result.stderr.strip() or result.stdout.strip()))
    return result


def to_ods(files, folder):
    office = shutil.which("soffice") or shutil.which("libreoffice")
    if not office:
        raise RuntimeError("LibreOffice (soffice) is not installed")
    out = os.path.join(folder, "ods")
    os.makedirs(out, exist_ok=True)
    profile = "file://" + os.path.join(folder, "profile")
    run([office, "-env:UserInstallation=" + profile, "--headless", "--convert-to", "ods", "--outdir", out, *files])
    return [os.path.join(out, os.path.splitext(os.path.basename(f))[0] + ".ods") for f in files]


def sheet_facts(table):
    """Rows hidden by a filter and the notes (row, column, shown) of one sheet."""
    filtered, notes = [], []
    row = 0
    for element in table.iter():
        if element.tag != q("table:table-row"):
            continue
        repeat = int(element.get(q("table:number-rows-repeated"), "1"))
        if element.get(q("table:visibility")) == "filter":
            filtered.extend(range(row, row + repeat))
        column = 0
        for cell in element:
            if cell.tag not in (q("table:table-cell"), q("table:covered-table-cell")):
                continue
            span = int(cell.get(q("table:number-columns-repeated"), "1"))
            for note in cell.findall(q("office:annotation")):
                notes.append((row, column, note.get(q("office:display")) == "true"))
            column += span
        row += repeat
    return filtered, notes


def ods_facts(path):
    facts = {"sheets": {}, "filters": [], "validations": [], "charts": [], "pictures": [], "properties": {}, "colour filters": []}
    with zipfile.ZipFile(path) as ods:
        content = ET.fromstring(ods.read("content.xml"))
        for table in content.iter(q("table:table")):
            filtered, notes = sheet_facts(table)
            facts["sheets"][table.get(q("table:name"))] = {"filtered rows": filtered, "notes": notes}
        for database in content.iter(q("table:database-range")):
            conditions = [c.get(q("table:field-number")) for c in database.iter(q("table:filter-condition"))]
            facts["filters"].append((database.get(q("table:target-range-address")), database.get(q("table:display-filter-buttons")), conditions))
        for condition in content.iter(q("table:filter-condition")):
            if condition.get("{urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0}data-type") == "background-color":
                facts["colour filters"].append((condition.get(q("table:field-number")), condition.get(q("table:value"))))
        for frame in content.iter(q("draw:frame")):
            if frame.find(q("draw:image")) is not None and frame.find(q("draw:object")) is None:
                facts["pictures"].append((frame.get(q("table:end-cell-address")), frame.get(q("svg:width")), frame.get(q("svg:height"))))
        for rule in content.iter(q("table:content-validation")):
            facts["validations"].append((rule.get(q("table:condition")), rule.get(q("table:allow-empty-cell"))))
        for name in sorted(n for n in ods.namelist() if re.fullmatch(r"Object \d+/content\.xml", n)):
            chart = ET.fromstring(ods.read(name))
            series = [(s.get(q("chart:label-cell-address")), s.get(q("chart:values-cell-range-address"))) for s in chart.iter(q("chart:series"))]
            facts["charts"].append(series)
        facts["charts"].sort()
        meta = ET.fromstring(ods.read("meta.xml"))
        for key, tag in (("title", "dc:title"), ("subject", "dc:subject"), ("author", "meta:initial-creator"), ("keywords", "meta:keyword")):
            found = meta.find(".//" + q(tag))
            if found is not None:
                facts["properties"][key] = found.text
    return facts


def app_record():
    """A workbook as the app saves it: the component's record with the page's additions."""
    cells = {"0": {"0": {"v": "Date"}, "1": {"v": "Sales"}, "2": {"v": "Costs"}, "3": {"v": "Region"}}}
    for r, region in enumerate(["North", "South", "East"], start=1):
        cells[str(r)] = {"0": {"v": 45657 + r}, "1": {"v": 10 * r}, "2": {"v": 3 + r}, "3": {"v": region}}
    filters = {"s1": {"ref": {"startRow": 0, "endRow": 3, "startColumn": 0, "endColumn": 3},
                      "filterColumns": [{"colId": 3, "filters": {"filters": ["North", "East"]}}], "cachedFilteredOut": [2]}}
    validations = {"s1": [{"uid": "v1", "type": "list", "formula1": "Yes,No", "ranges": [{"startRow": 5, "endRow": 8, "startColumn": 7, "endColumn": 7}]}]}
    chart = {"drawingId": "c1", "drawingType": 1, "source": "", "unitId": "w", "subUnitId": "s1", "column": 6, "columnOffset": 0,
             "row": 1, "rowOffset": 0, "width": 400, "height": 260,
             "sheetTransform": {"from": {"column": 6, "columnOffset": 0, "row": 1, "rowOffset": 0},
                                "to": {"column": 10, "columnOffset": 0, "row": 14, "rowOffset": 0}},
             "chart": {"chartType": "bar", "title": "", "range": {"startRow": 0, "endRow": 3, "startColumn": 0, "endColumn": 2}, "sheetName": ""}}
    return {"id": "w", "name": "App", "sheetOrder": ["s1"],
            "sheets": {"s1": {"id": "s1", "name": "Data", "cellData": cells,
                              "comments": [{"ref": "B2", "author": "User", "text": "typed note"}]}},
            "resources": [{"name": "SHEET_FILTER_PLUGIN", "data": json.dumps(filters)},
                          {"name": "SHEET_DATA_VALIDATION_PLUGIN", "data": json.dumps(validations)}],
            "tovalsDrawings": {"w": {"s1": [chart]}},
            "documentProperties": {"title": "Made here", "author": "User", "created": "2027-01-02T10:00:00Z", "modified": "2027-01-02T11:00:00Z"}}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", default=os.path.join(ROOT, "build", "bin"))
    args = parser.parse_args()
    convert = os.path.join(args.bin, "tovals-convert")
    problems = []

    def expect(what, got, want):
        if got != want:
            problems.append(f"{what}: got {got!r}, want {want!r}")

    with tempfile.TemporaryDirectory(prefix="tovals-fidelity-") as folder:
        maker = os.path.join(folder, "make-reference")
        run(["cc", os.path.join(HERE, "fixtures", "fidelity_libxlsxwriter.c"), "-lxlsxwriter", "-o", maker])
        reference = os.path.join(folder, "reference.xlsx")
        run([maker, reference])
        run([convert, reference, os.path.join(folder, "reference.tovals")])
        ours = os.path.join(folder, "ours.xlsx")
        run([convert, os.path.join(folder, "reference.tovals"), ours])

        filters = os.path.join(folder, "filters.xlsx")
        run([sys.executable, os.path.join(HERE, "fixtures", "filters_icon_colour.py"), filters])
        run([convert, filters, os.path.join(folder, "filters.tovals")])
        filters_ours = os.path.join(folder, "filters-ours.xlsx")
        run([convert, os.path.join(folder, "filters.tovals"), filters_ours])

        with open(os.path.join(folder, "app.tovals"), "w") as out:
            json.dump(app_record(), out)
        app = os.path.join(folder, "app.xlsx")
        run([convert, os.path.join(folder, "app.tovals"), app])

        if os.path.exists(CHECKER):
            for path in (ours, app, filters_ours):
                result = subprocess.run([sys.executable, CHECKER, "--quiet", path], capture_output=True, text=True)
                if result.returncode != 0:
                    problems.append(f"{os.path.basename(path)} fails the package and schema check:\n{result.stdout}{result.stderr}")
        else:
            print(f"note: {CHECKER} not found, schema not checked")

        theirs_ods, ours_ods, app_ods, filters_ods, filters_ours_ods = to_ods([reference, ours, app, filters, filters_ours], folder)
        theirs, mine = ods_facts(theirs_ods), ods_facts(ours_ods)
        for key in ("sheets", "filters", "validations", "charts", "pictures", "properties"):
            expect(f"reference through .tovals, {key}", mine[key], theirs[key])
        # The reference itself says what it holds, so a reading that loses everything cannot pass.
        expect("reference, filtered rows", theirs["sheets"].get("Data", {}).get("filtered rows"), [2])
        expect("reference, notes", theirs["sheets"].get("Data", {}).get("notes"), [(1, 1, False), (3, 2, True)])
        expect("reference, chart sheet", "Graph" in theirs["sheets"], True)
        expect("reference, one picture", len(theirs["pictures"]), 1)

        given, kept = ods_facts(filters_ods), ods_facts(filters_ours_ods)
        for key in ("sheets", "filters", "colour filters"):
            expect(f"icon and colour filters through .tovals, {key}", kept[key], given[key])
        expect("icon and colour filters, hidden rows", given["sheets"].get("Data", {}).get("filtered rows"), [1, 3, 5, 6])
        expect("icon and colour filters, colour", given["colour filters"], [("0", "#ffff00")])

        made = ods_facts(app_ods)
        data = made["sheets"].get("Data", {})
        expect("app record, filtered rows", data.get("filtered rows"), [2])
        expect("app record, filter", made["filters"], [("Data.A1:Data.D4", "true", ["3"])])
        expect("app record, blanks valid", [allow for _, allow in made["validations"]], ["true"])
        expect("app record, notes", data.get("notes"), [(1, 1, False)])
        expect("app record, chart series", made["charts"], [[("Data.B1:Data.B1", "Data.B2:Data.B4"), ("Data.C1:Data.C1", "Data.C2:Data.C4")]])
        expect("app record, properties", made["properties"], {"title": "Made here", "author": "User"})

    for problem in problems:
        print("FAIL", problem)
    print(f"{len(problems)} difference(s)" if problems else "fidelity: everything came back")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

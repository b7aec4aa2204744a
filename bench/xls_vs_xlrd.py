#!/usr/bin/python3
"""Developer check of the .xls reader against Debian's python3-xlrd (not a project dependency).

Reads every .xls file of a folder twice, by quillo-bridge (`read_version`) and by xlrd, and
prints each cell whose value differs. Formula cells are left out: xlrd only has their cached
results, where ours shows the formula text. Encrypted files are expected to be refused by both.

Usage: bench/xls_vs_xlrd.py <quillo-bridge> <folder of .xls files>
Exit status: 0 when every compared cell agrees, 1 otherwise, 2 without xlrd.
"""
import json
import os
import subprocess
import sys

try:
    import xlrd
except ImportError:
    print("python3-xlrd is not installed (apt-get install python3-xlrd)")
    sys.exit(2)

ERRORS = {0x00: "#NULL!", 0x07: "#DIV/0!", 0x0F: "#VALUE!", 0x17: "#REF!", 0x1D: "#NAME?",
          0x24: "#NUM!", 0x2A: "#N/A"}


def xlrd_cells(path):
    book = xlrd.open_workbook(path, formatting_info=False, on_demand=False)
    out = {}
    # Sheets by position: a bare BIFF2–4 worksheet stores no name ("Sheet1" here, "Sheet 1" there).
    for index, sheet in enumerate(book.sheets()):
        for r in range(sheet.nrows):
            for c in range(sheet.ncols):
                cell = sheet.cell(r, c)
                address = xlrd.cellname(r, c)
                if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    continue
                if cell.ctype == xlrd.XL_CELL_TEXT:
                    out[(index, address)] = ("text", cell.value)
                elif cell.ctype == xlrd.XL_CELL_NUMBER:
                    out[(index, address)] = ("number", float(cell.value))
                elif cell.ctype == xlrd.XL_CELL_DATE:
                    try:
                        when = xlrd.xldate_as_datetime(cell.value, book.datemode)
                        out[(index, address)] = (
                            "date", when.strftime("%Y-%m-%dT%H:%M:%S.") +
                            "%03dZ" % round(when.microsecond / 1000))
                    except (ValueError, OverflowError, xlrd.xldate.XLDateError):
                        out[(index, address)] = ("number", float(cell.value))
                elif cell.ctype == xlrd.XL_CELL_BOOLEAN:
                    out[(index, address)] = ("boolean", "TRUE" if cell.value else "FALSE")
                elif cell.ctype == xlrd.XL_CELL_ERROR:
                    out[(index, address)] = ("error", ERRORS.get(cell.value, str(cell.value)))
    return out


def bridge_cells(bridge, paths):
    calls = "".join(json.dumps({"id": i, "cmd": "read_version", "args": {"path": p}}) + "\n"
                    for i, p in enumerate(paths))
    out = subprocess.run([bridge], input=calls.encode(), stdout=subprocess.PIPE, check=True).stdout
    answers = {}
    for line in out.decode().splitlines():
        answer = json.loads(line)
        answers[answer["id"]] = answer
    books = []
    for i in range(len(paths)):
        answer = answers.get(i, {})
        if "error" in answer:
            books.append(answer["error"])
            continue
        cells = {}
        for index, sheet in enumerate(answer["ok"].get("sheets", [])):
            for row in sheet["rows"]:
                for cell in row["cells"]:
                    value = cell["value"]
                    if cell["type"] == "number":
                        value = float(value)  # numbers compare as doubles, not as texts
                    cells[(index, cell["address"])] = (cell["type"], value)
        books.append(cells)
    return books


def main():
    bridge, folder = sys.argv[1], sys.argv[2]
    paths = sorted(os.path.join(folder, n) for n in os.listdir(folder)
                   if n.lower().endswith(".xls"))
    ours = bridge_cells(bridge, paths)
    failures = 0
    for path, mine in zip(paths, ours):
        name = os.path.basename(path)
        try:
            theirs = xlrd_cells(path)
        except Exception as error:  # xlrd refuses encrypted and some early files
            print(f"{name}: xlrd: {error}; ours: {'refused' if isinstance(mine, str) else 'read'}")
            continue
        if isinstance(mine, str):
            print(f"{name}: refused by us ({mine}), read by xlrd")
            failures += 1
            continue
        compared = differing = 0
        for key, value in theirs.items():
            got = mine.get(key)
            if got is not None and got[0] == "formula":
                continue
            compared += 1
            if got != value:
                differing += 1
                if differing <= 20:
                    print(f"{name} sheet {key[0] + 1} {key[1]}: ours {got} xlrd {value}")
        failures += differing
        print(f"{name}: {compared} cells compared, {differing} differ")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()

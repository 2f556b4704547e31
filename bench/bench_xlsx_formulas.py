"""A workbook of 100,000 identical 2,000-character formulas, each with its
stored value, in LibreOffice's rows (about 2.5 MB zipped, 220 MB of sheet
XML): trelvo-iotool reading it beside openpyxl's read-only mode iterating its values, each a
process of its own, timed from its start to its end. Goal: trelvo no slower
than openpyxl. Exits non-zero when trelvo refuses the file or misses the
goal."""
import os
import subprocess
import sys
import tempfile
import time
import zipfile

from bench_xlsx_hostile import MAIN, TOOL, WORKBOOK, WORKBOOK_RELS  # the same workbook frame

ROWS = 100_000

# No shared strings: the sheet holds numbers only.
CONTENT_TYPES = (
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Override PartName="/xl/workbook.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/></Types>')

# 2,000 characters: a sum of terms, as a long formula is written.
FORMULA = ("B1*2+" * 400)[:1999] + "1"


def value(r):
    """The stored result: a different float on each row, as computed values are."""
    return (r * 7919 % 100_003) / 977.0 + r * 1e-9


def write_workbook(path):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", CONTENT_TYPES)
        z.writestr("xl/workbook.xml", WORKBOOK)
        z.writestr("xl/_rels/workbook.xml.rels", WORKBOOK_RELS)
        with z.open("xl/worksheets/sheet1.xml", "w", force_zip64=True) as f:
            f.write(f'<worksheet xmlns="{MAIN}"><sheetData>'.encode())
            for r in range(1, ROWS + 1):
                f.write(f'<row r="{r}" customFormat="false" ht="12.8" hidden="false" customHeight="false" '
                        f'outlineLevel="0" collapsed="false"><c r="A{r}" s="0" t="n"><f aca="false">{FORMULA}</f>'
                        f'<v>{value(r)!r}</v></c></row>'.encode())
            f.write(b"</sheetData></worksheet>")


def timed(*command):
    start = time.perf_counter()
    done = subprocess.run(list(command), capture_output=True, text=True)
    return time.perf_counter() - start, done


def peer(path):
    import openpyxl

    wb = openpyxl.load_workbook(path, read_only=True)
    count = sum(1 for row in wb.active.iter_rows(values_only=True) for v in row if v is not None)
    print(count)
    return 0


def main():
    if not os.access(TOOL, os.X_OK):
        print(f"trelvo-iotool not found at {TOOL}; build the tests first", file=sys.stderr)
        return 1
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "formulas.xlsx")
        write_workbook(path)
        size = os.path.getsize(path)
        with zipfile.ZipFile(path) as z:
            xml = z.getinfo("xl/worksheets/sheet1.xml").file_size
        ours, ours_run = timed(TOOL, "count", path)
        ref, ref_run = timed(sys.executable, os.path.abspath(__file__), "--peer", path)
    print(f"{ROWS:,} identical {len(FORMULA):,}-character formulas: {size / 1e6:.1f} MB zipped, "
          f"{xml / 1e6:.0f} MB of sheet XML; each side a process of its own")
    status = 0
    if ours_run.returncode != 0 or ours_run.stdout.split()[:1] != [str(ROWS)]:
        print(f"trelvo-iotool did not read the {ROWS} rows: {ours_run.stdout.strip()} {ours_run.stderr.strip()}")
        status = 1
    if ref_run.returncode != 0:
        print(f"openpyxl failed: {ref_run.stderr.strip()}")
        status = 1
    print(f"{'trelvo-iotool count':28}{ours:8.2f} s  {xml / 1e6 / ours:7.1f} MB/s")
    print(f"{'openpyxl read-only':28}{ref:8.2f} s  {xml / 1e6 / ref:7.1f} MB/s")
    met = status == 0 and ours <= ref
    print(f"goal: trelvo no slower than openpyxl read-only: {'met' if met else 'missed'} ({ours / ref:.2f} x)")
    return 0 if met else 1


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--peer":
        sys.exit(peer(sys.argv[2]))
    sys.exit(main())

"""Loading and saving an XLS sheet of 200,000 cells with trelvo-xlstool next to
xlrd and xlwt on the same data. XLS holds at most 65,536 rows, so the
100,000 x 2 table is laid out as 50,000 rows x 4 columns. The tool's times
are whole-process times (start-up and JSON on stdin/stdout included). Every
save and load must succeed: one that is refused or fails is marked FAILED
with its error, the others still run, and the bench exits with status 1."""
import json
import os
import pathlib
import subprocess
import sys
import tempfile
import time

import xlrd
import xlwt

ROWS, COLS = 50_000, 4


def build_dir():
    if os.environ.get("TRELVO_BUILD_DIR"):
        return pathlib.Path(os.environ["TRELVO_BUILD_DIR"])
    for entry in os.environ.get("PYTHONPATH", "").split(os.pathsep):
        if entry.endswith("python"):
            return pathlib.Path(entry).parent
    return pathlib.Path("build")


class Failed(Exception):
    pass


def timed(fn):
    """(seconds, result) of `fn`; raises Failed with the error's text when it
    is refused or fails."""
    t0 = time.perf_counter()
    try:
        result = fn()
    except subprocess.CalledProcessError as e:
        lines = (e.stderr or "").strip().splitlines()
        raise Failed(lines[-1] if lines else f"exit status {e.returncode}") from None
    except Exception as e:  # xlrd and xlwt refusing a file
        raise Failed(f"{type(e).__name__}: {e}") from None
    return time.perf_counter() - t0, result


def main():
    tool = build_dir() / "bin" / "trelvo-xlstool"
    if not tool.exists():
        print("trelvo-xlstool not built (%s); skipped" % tool)
        return 0
    rows = [["%d.%d" % (r, c) if c % 2 else "text %d" % r for c in range(COLS)] for r in range(ROWS)]
    payload = json.dumps(rows)
    with tempfile.TemporaryDirectory() as tmp:
        ours = os.path.join(tmp, "ours.xls")
        theirs = os.path.join(tmp, "xlwt.xls")

        def save_ours():
            subprocess.run([str(tool), "write", ours], input=payload, text=True, check=True,
                           stderr=subprocess.PIPE)

        def save_xlwt():
            wb = xlwt.Workbook(encoding="utf-8")
            ws = wb.add_sheet("Sheet1")
            for r, row in enumerate(rows):
                for c, text in enumerate(row):
                    ws.write(r, c, text)
            wb.save(theirs)

        def load_ours(path):
            out = subprocess.run([str(tool), "read", path], capture_output=True, text=True, check=True).stdout
            return json.loads(out)["rows"]

        def load_xlrd(path):
            sheet = xlrd.open_workbook(path).sheet_by_index(0)
            return [[repr(v) if isinstance(v, float) else str(v) for v in sheet.row_values(r)]
                    for r in range(sheet.nrows)]

        steps = {"save ours": save_ours, "save xlwt": save_xlwt, "load ours": lambda: load_ours(theirs),
                 "load xlrd": lambda: load_xlrd(theirs), "load ours own": lambda: load_ours(ours)}
        times, results, failed = {}, {}, {}
        for name, step in steps.items():
            try:
                times[name], results[name] = timed(step)
            except Failed as e:
                failed[name] = str(e)
        if "load ours" in results and "load xlrd" in results and results["load ours"] != results["load xlrd"]:
            failed["load ours"] = "MISMATCH between trelvo-xlstool and xlrd"
    print("XLS, %d rows x %d columns = %d text cells (100,000 x 2 cells split over 4 columns:"
          " XLS holds at most 65,536 rows)" % (ROWS, COLS, ROWS * COLS))

    def shown(name):
        return "%.3f s" % times[name] if name not in failed else "FAILED"

    def ratio(a, b):
        return "%.2fx" % (times[a] / times[b]) if a not in failed and b not in failed else "-"

    print("  save  trelvo-xlstool %s   xlwt %s   ours/ref %s" % (shown("save ours"), shown("save xlwt"),
                                                                ratio("save ours", "save xlwt")))
    print("  load  trelvo-xlstool %s   xlrd %s   ours/ref %s   (file written by xlwt)"
          % (shown("load ours"), shown("load xlrd"), ratio("load ours", "load xlrd")))
    print("  load  trelvo-xlstool %s                 (file written by trelvo-xlstool)" % shown("load ours own"))
    for name, error in failed.items():
        print("  FAILED: %s was refused or failed: %s" % (name, error))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

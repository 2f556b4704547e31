"""Hostile XLSX files: small files whose XML, styles or strings would cost a
naive reader minutes or gigabytes. Each is read by trelvo-iotool in a child
process; prints the file's size, the outcome, the time, the child's peak
memory (maximum resident set) and, for a file that loads, the XML read per
second (the members' inflated size over the time). Goals: every peak below 256 MB, every file
under 1 MB loaded or refused within 3 s of CPU, and the valid sheets read
at 50 MB/s or more. The files costliest a byte of the parser (runs of
entity references in text, attribute values and the styles, tags of 64
attributes, prefixed attributes under 126 namespaces) are made at the
sizes that cost the most within 1 MB. Names (of elements, attributes,
namespaces, content types, relationships and sheets) come at 1 MiB each, past
their caps, and at their caps, as many distinct ones as the file holds.

Then workbooks whose rows are coloured, as LibreOffice and Gnumeric write
them (value-less formatted cells to the last column on every coloured row,
deflated at zlib's level 6): each must load at its values' size, and the
load is timed against inflating the same sheet part with zlib alone. Goal:
the load within 10 times the inflation.

Each file's outcome is checked against what it is: a file past a limit of
the grid or of the format (a cell text, the rows, an encoding, not XML at
all, the number formats, the cell styles) must be refused, and a valid
sheet within the grid's limits must load; any other crafted file may be
loaded or refused, its goals being time and memory. A refusal that was not
expected, an expected refusal that does not come, a child stopped or
crashed, or a coloured-row workbook that does not load at its values' size
is marked UNEXPECTED and makes the bench exit with status 1, after every
row has run.

TRELVO_BENCH_TIMEOUT (seconds, default 300) stops a child that runs longer;
TRELVO_BENCH_ONLY=<text> runs only the files whose name holds the text."""
import base64
import itertools
import os
import resource
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zipfile
import zlib

BUILD = os.environ.get("TRELVO_BUILD_DIR") or os.path.dirname(os.environ.get("PYTHONPATH", "build/python").split(":")[0])
TOOL = os.environ.get("TRELVO_IOTOOL") or os.path.join(BUILD or "build", "bin", "trelvo-iotool")
TIMEOUT = float(os.environ.get("TRELVO_BENCH_TIMEOUT", "300"))
ONLY = os.environ.get("TRELVO_BENCH_ONLY", "")
GOAL_MB = 256

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
CONTENT_TYPES = (
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Override PartName="/xl/workbook.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
    '<Override PartName="/xl/sharedStrings.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>')
WORKBOOK = (
    f'<workbook xmlns="{MAIN}" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
    '<sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>')
WORKBOOK_RELS = (
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" '
    'Target="worksheets/sheet1.xml"/></Relationships>')
SHEET_HEAD = f'<worksheet xmlns="{MAIN}"><sheetData>'
SHEET_TAIL = '</sheetData></worksheet>'
ONE_CELL = SHEET_HEAD + '<row r="1"><c r="A1" s="0"><v>1</v></c></row>' + SHEET_TAIL
MiB = 1 << 20


def repeat(piece, count):
    """Yields `piece` `count` times, in blocks of about 1 MiB."""
    per_block = max(1, MiB // max(1, len(piece)))
    block = piece * per_block
    while count >= per_block:
        yield block
        count -= per_block
    if count:
        yield piece * count


def write_workbook(path, parts, level=9):
    """parts: member name -> text, or a list of text pieces written one by one;
    deflated at zlib's `level`."""
    members = {"[Content_Types].xml": CONTENT_TYPES, "xl/workbook.xml": WORKBOOK,
               "xl/_rels/workbook.xml.rels": WORKBOOK_RELS, "xl/worksheets/sheet1.xml": ONE_CELL,
               "xl/sharedStrings.xml": f'<sst xmlns="{MAIN}"/>'}
    members.update(parts)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=level) as z:
        for name, content in members.items():
            with z.open(name, "w", force_zip64=False) as f:
                for piece in ([content] if isinstance(content, (str, bytes)) else content):
                    f.write(piece.encode() if isinstance(piece, str) else piece)


def claiming_the_rest(path, parts, claimants):
    """write_workbook, then the members named in `claimants` state, in their
    local and central headers, that their data runs to the central
    directory: each claims the bytes of the members after it."""
    write_workbook(path, parts)
    with open(path, "r+b") as f:
        data = bytearray(f.read())
        eocd = data.rindex(b"PK\x05\x06")
        count, _, cd_offset = struct.unpack_from("<HII", data, eocd + 10)
        at = cd_offset
        for _ in range(count):
            name_len, extra_len, comment_len = struct.unpack_from("<HHH", data, at + 28)
            local = struct.unpack_from("<I", data, at + 42)[0]
            name = data[at + 46:at + 46 + name_len].decode()
            if name in claimants:
                local_name, local_extra = struct.unpack_from("<HH", data, local + 26)
                claim = cd_offset - (local + 30 + local_name + local_extra)
                struct.pack_into("<I", data, at + 20, claim)
                struct.pack_into("<I", data, local + 18, claim)
            at += 46 + name_len + extra_len + comment_len
        f.seek(0)
        f.write(data)


def styles(fmt, xf_count):
    yield f'<styleSheet xmlns="{MAIN}"><numFmts><numFmt numFmtId="164" formatCode="{fmt}"/></numFmts><cellXfs>'
    yield from repeat('<xf numFmtId="164"/>', xf_count)
    yield '</cellXfs></styleSheet>'


def attributes_sheet():
    attrs = "".join(f' a{i}="1"' for i in range(20_000))
    yield SHEET_HEAD + '<row r="1">'
    for _ in range(300):
        yield f'<c r="A1"{attrs}><v>1</v></c>'
    yield '</row>' + SHEET_TAIL


def namespaces_sheet():
    decls = "".join(f' xmlns:n{i}="urn:n{i}"' for i in range(100_000))
    yield f'<worksheet xmlns="{MAIN}"{decls}><sheetData><row r="1"><c r="A1"><v>1</v></c></row>' + SHEET_TAIL


def sheet_around(middle_pieces):
    yield SHEET_HEAD + '<row r="1"><c r="A1" t="str"><v>'
    yield from middle_pieces
    yield '</v></c></row>' + SHEET_TAIL


def blanks_sheet():
    yield SHEET_HEAD
    yield from repeat(" ", 500 * MiB)
    yield '<row r="1"><c r="A1"><v>1</v></c></row>' + SHEET_TAIL


def sparse_sheet(rows):
    yield SHEET_HEAD
    for r in range(1, rows + 1):
        yield f'<row r="{r}"><c r="A{r}"><v>1</v></c><c r="XFD{r}"><v>1</v></c></row>'
    yield SHEET_TAIL


def utf7(pieces):
    """The text of `pieces` as a UTF-7 part whose markup is one base64 run,
    without a single "<" byte; written piece by piece."""
    yield '<?xml version="1.0" encoding="UTF-7"?>+'
    held = b""
    for piece in pieces:
        held += piece.encode("utf-16-be")
        whole = len(held) - len(held) % 3
        yield base64.b64encode(held[:whole]).decode()
        held = held[whole:]
    yield base64.b64encode(held).decode().rstrip("=") + "-"


def utf7_attributes_sheet(count):
    return utf7([SHEET_HEAD, '<row r="1"><c r="A1"', "".join(f' a{i}="1"' for i in range(count)),
                 '><v>1</v></c></row>', SHEET_TAIL])


def utf7_namespaces_sheet(count, rows):
    decls = "".join(f' xmlns:n{i}="urn:n{i}"' for i in range(count))
    return utf7([f'<worksheet xmlns="{MAIN}"{decls}><sheetData>', *repeat("<row/>", rows), SHEET_TAIL])


def empty_rows_sheet(count):
    yield SHEET_HEAD + '<row r="1"><c r="A1"><v>1</v></c></row>'
    yield from repeat("<row/>", count)
    yield SHEET_TAIL


def unknown_elements_sheet(count):
    yield SHEET_HEAD + '<row r="1"><c r="A1"><v>1</v></c></row>'
    yield from repeat("<a/>", count)
    yield SHEET_TAIL


def blanks_and_comments_sheet(runs):
    yield SHEET_HEAD + '<row r="1"><c r="A1"><v>1</v></c></row>'
    yield from repeat(" " * 2_000_000 + "<!---->", runs)
    yield SHEET_TAIL


def filler(elements, blank_runs):
    """Elements the reader does not know, then runs of 1,000,000 blanks each cut
    from the next by a comment."""
    yield from repeat("<a/>", elements)
    yield from repeat(" " * 1_000_000 + "<!---->", blank_runs)


def filled_parts(fillers):
    """Parts of a one-cell workbook holding filler: (elements, runs of blanks)
    by part name, for the content types, workbook, styles, shared strings and
    sheet."""
    texts = {"[Content_Types].xml": (CONTENT_TYPES, "</Types>"),
             "xl/workbook.xml": (WORKBOOK, "</workbook>"),
             "xl/styles.xml": (f'<styleSheet xmlns="{MAIN}"><cellXfs><xf numFmtId="0"/></cellXfs></styleSheet>',
                               "<cellXfs>"),
             "xl/sharedStrings.xml": (f'<sst xmlns="{MAIN}"><si><t>x</t></si></sst>', "</sst>"),
             "xl/worksheets/sheet1.xml": (ONE_CELL, "</worksheet>")}
    parts = {}
    for name, (elements, runs) in fillers.items():
        text, before = texts[name]
        at = text.index(before)
        parts[name] = itertools.chain([text[:at]], filler(elements, runs), [text[at:]])
    return parts


FIVE_PARTS = ["[Content_Types].xml", "xl/workbook.xml", "xl/styles.xml", "xl/sharedStrings.xml",
              "xl/worksheets/sheet1.xml"]


def number_formats(count, length):
    yield f'<styleSheet xmlns="{MAIN}"><numFmts>'
    for i in range(count):
        yield f'<numFmt numFmtId="{164 + i}" formatCode="{i:06d}{"0" * (length - 6)}"/>'
    yield '</numFmts><cellXfs><xf numFmtId="164"/></cellXfs></styleSheet>'


def cells_sheet(cells, per_row=100):
    """`cells` one-character cells without references, `per_row` to a row."""
    yield SHEET_HEAD
    full, rest = divmod(cells, per_row)
    yield from repeat("<row>" + "<c><v>1</v></c>" * per_row + "</row>", full)
    if rest:
        yield "<row>" + "<c><v>1</v></c>" * rest + "</row>"
    yield SHEET_TAIL


def valid_sheet(rows):
    """A sheet as a spreadsheet program writes it: numbers, shared texts and
    truth values, every cell with its reference."""
    yield SHEET_HEAD
    for r in range(1, rows + 1):
        yield (f'<row r="{r}" spans="1:4"><c r="A{r}" s="0"><v>{r}</v></c><c r="B{r}"><v>{r * 0.5}</v></c>'
               f'<c r="C{r}" t="s"><v>0</v></c><c r="D{r}" t="b"><v>1</v></c></row>')
    yield SHEET_TAIL


def shared_strings(count):
    yield f'<sst xmlns="{MAIN}">'
    yield from repeat("<si><t>x</t></si>", count)
    yield '</sst>'


def empty_strings_then(count, elements, blank_runs):
    """`count` empty shared strings <si/>, then filler in the same part."""
    yield f'<sst xmlns="{MAIN}">'
    yield from repeat("<si/>", count)
    yield from filler(elements, blank_runs)
    yield '</sst>'


def long_attributes_sheet(elements, length):
    """Unknown elements after A1, each with one attribute of `length` characters."""
    value = "x" * length
    yield SHEET_HEAD + '<row r="1"><c r="A1"><v>1</v></c></row>'
    for _ in range(elements):
        yield f'<a b="{value}"/>'
    yield SHEET_TAIL


def in_tag_blanks(count, length, at_equals=False, end_tags=False):
    """`count` elements the reader does not know, each with `length` blanks
    inside its start tag, around the "=" of an attribute, or before the ">"
    of its end tag."""
    blanks = " " * length
    if end_tags:
        piece = f"<a></a{blanks}>"
    elif at_equals:
        half = " " * (length // 2)
        piece = f'<a b{half}={half}"1"/>'
    else:
        piece = f"<a{blanks}/>"
    for _ in range(count):
        yield piece


def sheet_with(pieces):
    yield SHEET_HEAD + '<row r="1"><c r="A1"><v>1</v></c></row>'
    yield from pieces
    yield SHEET_TAIL


def styles_with(pieces):
    yield f'<styleSheet xmlns="{MAIN}">'
    yield from pieces
    yield '<cellXfs><xf numFmtId="0"/></cellXfs></styleSheet>'


def strings_with(pieces):
    yield f'<sst xmlns="{MAIN}"><si><t>x</t></si>'
    yield from pieces
    yield '</sst>'


def workbook_with(pieces):
    at = WORKBOOK.index("</workbook>")
    yield WORKBOOK[:at]
    yield from pieces
    yield WORKBOOK[at:]


def padded_references(count, zeros, in_attribute):
    """`count` character references to "A", each padded with `zeros` zeros, as
    the text of cells or in an attribute of unknown elements."""
    ref = "&#" + "0" * zeros + "65;"
    for _ in range(count):
        yield f'<a b="{ref}"/>' if in_attribute else f'<row><c t="str"><v>{ref}</v></c></row>'


def alternating_cells(cells, with_values, blanks):
    """One row whose `cells` cells stand at A1 and B1 by turns, holding a value
    each or none (after a value in C1), then `blanks` blanks."""
    yield SHEET_HEAD + '<row r="1">'
    if not with_values:
        yield '<c r="C1"><v>1</v></c>'
    pair = ('<c r="A1"><v>1</v></c><c r="B1"><v>2</v></c>' if with_values else '<c r="A1"/><c r="B1"/>')
    yield from repeat(pair, cells // 2)
    yield '</row>'
    yield from repeat(" ", blanks)
    yield SHEET_TAIL


def entity_runs(entity, total, run_bytes=1_000_000, where="text"):
    """`total` bytes of `entity` references, in runs of about `run_bytes`
    bytes: the text of elements the reader does not know ("text"), the value
    of one attribute of such elements ("attribute"), or the text of cells,
    kept ("cells", each cell in its own row)."""
    run = entity * (run_bytes // len(entity))
    count = total // len(run)
    if where == "attribute":
        return repeat(f'<a b="{run}"/>', count)
    if where == "cells":
        return repeat(f'<row><c t="str"><v>{run}</v></c></row>', count)
    return repeat(f"<a>{run}</a>", count)


def cells_then_entities(cells, total):
    """`cells` cells <c><v>1</v></c>, ten to a row, then `total` bytes of
    "&lt;" after </sheetData>, in runs of 1 MB between empty elements."""
    yield SHEET_HEAD
    yield from repeat("<row>" + "<c><v>1</v></c>" * 10 + "</row>", cells // 10)
    yield "</sheetData>"
    yield from repeat("&lt;" * 250_000 + "<a/>", total // 1_000_000)
    yield "</worksheet>"


def plain_rows(rows, per_row, cell, longer=0):
    """`rows` rows of `per_row` cells `cell`, without references (the first
    `longer` rows one cell more): a sheet in its plainest form."""
    yield SHEET_HEAD
    yield from repeat("<row>" + cell * (per_row + 1) + "</row>", longer)
    yield from repeat("<row>" + cell * per_row + "</row>", rows - longer)
    yield SHEET_TAIL


def cell_written_over(times, length):
    """One cell, A1, written `times` times with a text of `length` "&lt;"."""
    yield SHEET_HEAD + '<row r="1">'
    yield from repeat(f'<c r="A1" t="str"><v>{"&lt;" * length}</v></c>', times)
    yield '</row>' + SHEET_TAIL


def many_attributes(count, per_tag=64):
    """`count` elements the reader does not know, each with `per_tag`
    attributes."""
    tag = "<a" + "".join(f' a{i}="{i}"' for i in range(per_tag)) + "/>"
    return sheet_with(repeat(tag, count))


def prefixed_attributes(count, namespaces=126):
    """Under `namespaces` declared prefixes (the root and one element inside
    it declaring them, within the attribute limit), `count` elements each
    with an attribute of 64 of the prefixes."""
    half = namespaces // 2
    outer = "".join(f' xmlns:n{i}="urn:n{i}"' for i in range(half))
    inner = "".join(f' xmlns:n{i}="urn:n{i}"' for i in range(half, namespaces))
    tag = "<a" + "".join(f' n{i}:x="1"' for i in [*range(0, namespaces, 2), 1]) + "/>"
    yield (f'<worksheet xmlns="{MAIN}"{outer}><sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData>'
           f'<b{inner}>')
    yield from repeat(tag, count)
    yield "</b></worksheet>"


def spelled(head, length, period=1, letter="n"):
    """`head`, then `letter` to `length` characters; with a `period` above 1
    every period-th of them an "m", which deflate packs about four times
    less well than one letter (so the crafted files come out at 650 to
    900 KB)."""
    if period == 1:
        return head.ljust(length, letter)
    block = letter * (period - 1) + "m"
    return (head + block * (length // period + 1))[:length]


def long_names(count, length, attribute=False, period=1):
    """`count` empty elements, each with a distinct name of `length` bytes
    (or, `attribute`, an attribute of such a name)."""
    for i in range(count):
        name = spelled(f"n{i}_", length, period)
        yield f'<a {name}="1"/>' if attribute else f"<{name}/>"


def after_sheet_data(pieces):
    yield SHEET_HEAD + '<row r="1"><c r="A1"><v>1</v></c></row></sheetData>'
    yield from pieces
    yield "</worksheet>"


def long_namespaces(count, length, period=1):
    """`count` empty elements, each binding a prefix to a distinct namespace
    name of `length` bytes."""
    for i in range(count):
        yield f'<a xmlns:p="{spelled(f"urn:{i}:", length, period, "u")}"/>'


def content_types(count, length, period=1):
    """Overrides after the workbook's, each with a distinct content type of
    `length` characters."""
    yield CONTENT_TYPES[:CONTENT_TYPES.index("</Types>")]
    for i in range(count):
        yield f'<Override PartName="/p{i}" ContentType="{spelled(f"t/{i}+", length, period, "x")}"/>'
    yield "</Types>"


def relationships(count, length, period=1):
    """Relationships after the sheet's, each with a distinct target of
    `length` characters."""
    yield WORKBOOK_RELS[:WORKBOOK_RELS.index("</Relationships>")]
    for i in range(count):
        yield (f'<Relationship Id="rIdx{i}" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
               f'relationships/worksheet" Target="{spelled(f"worksheets/{i}", length, period, "x")}"/>')
    yield "</Relationships>"


def named_sheets(count, length, period=1):
    """`count` sheets of the one sheet part, each named by `length`
    characters (distinct)."""
    at = WORKBOOK.index("<sheets>") + len("<sheets>")
    yield WORKBOOK[:at]
    for i in range(count):
        yield f'<sheet name="{spelled(f"{i} ", length, period, "s")}" sheetId="{i + 1}" r:id="rId1"/>'
    yield WORKBOOK[WORKBOOK.index("</sheets>"):]


CASES = [
    ("bracket format, 1,000,000 '['", lambda p: write_workbook(p, {"xl/styles.xml": styles("[" * 1_000_000, 1)})),
    ("bracket format on 2,000 styles", lambda p: write_workbook(p, {"xl/styles.xml": styles("[" * 4_000, 2_000)})),
    ("20,000 attributes on 300 cells", lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": attributes_sheet()})),
    ("100,000 namespace declarations", lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": namespaces_sheet()})),
    ("500 MiB of blanks", lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": blanks_sheet()})),
    ("one 400 MiB text cell",
     lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": sheet_around(repeat("x", 400 * MiB))})),
    ("20 million shared strings", lambda p: write_workbook(p, {"xl/sharedStrings.xml": shared_strings(20_000_000)})),
    ("20 million styles", lambda p: write_workbook(p, {"xl/styles.xml": styles("0.00", 20_000_000)})),
    ("sparse: A and XFD in 1,219 rows",
     lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": sparse_sheet(1_219)})),
    ("zip bomb: 600 MiB of zero bytes",
     lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": repeat(b"\0", 600 * MiB)})),
    ("UTF-7: 100 attributes on a cell", lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": utf7_attributes_sheet(100)})),
    ("UTF-7: 60,000 attributes", lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": utf7_attributes_sheet(60_000)})),
    ("UTF-7: 80,000 namespaces, 10^6 rows",
     lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": utf7_namespaces_sheet(80_000, 1_000_000)})),
    ("80 million empty <row/>", lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": empty_rows_sheet(80_000_000)})),
    ("120 million empty <a/>",
     lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": unknown_elements_sheet(120_000_000)})),
    ("500 MB of blanks cut by comments",
     lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": blanks_and_comments_sheet(250)})),
    ("five parts of 9.9 M elements, 63 M blanks",
     lambda p: write_workbook(p, filled_parts({name: (9_900_000, 63) for name in FIVE_PARTS}))),
    ("five parts filled to the load's budget",
     lambda p: write_workbook(p, filled_parts({name: (1_300_000, 10) for name in FIVE_PARTS[:3]} |
                                              {name: (3_000_000, 16) for name in FIVE_PARTS[3:]}))),
    ("4 M <si/>, 22.4 M <a/>, 400 MiB blanks",
     lambda p: write_workbook(p, {"xl/sharedStrings.xml": empty_strings_then(4_000_000, 22_400_000, 400)})),
    ("1 M <si/>, 500 MiB blanks",
     lambda p: write_workbook(p, {"xl/sharedStrings.xml": empty_strings_then(1_000_000, 0, 500)})),
    ("500 elements with a 1 MiB attribute",
     lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": long_attributes_sheet(500, MiB - 64)})),
    ("100,000 number formats of 4,096",
     lambda p: write_workbook(p, {"xl/styles.xml": number_formats(100_000, 4_096)})),
    ("2,100,001 filled cells", lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": cells_sheet(2_100_001)})),
    ("500 start tags, 1 MiB blanks inside",
     lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": sheet_with(in_tag_blanks(500, MiB - 64))})),
    ("500 tags, 1 MiB blanks around '='",
     lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": sheet_with(in_tag_blanks(500, MiB - 64, True))})),
    ("the same in the styles",
     lambda p: write_workbook(p, {"xl/styles.xml": styles_with(in_tag_blanks(500, MiB - 64))})),
    ("the same in the workbook",
     lambda p: write_workbook(p, {"xl/workbook.xml": workbook_with(in_tag_blanks(500, MiB - 64))})),
    ("500 end tags, 1 MiB blanks before '>'",
     lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": sheet_with(in_tag_blanks(500, MiB - 64, end_tags=True))})),
    ("130 references of 1 MiB zeros, text",
     lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": sheet_with(padded_references(130, MiB, False))})),
    ("250 references of 2 MiB zeros, text",
     lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": sheet_with(padded_references(250, 2 * MiB - 64, False))})),
    ("500 references of 1 MiB zeros, attribute",
     lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": sheet_with(padded_references(500, MiB - 64, True))})),
    ("2.1 M values at A1/B1, 400 MiB blanks",
     lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": alternating_cells(2_100_000, True, 400 * MiB)})),
    ("C1, then 5.2 M empty cells at A1/B1",
     lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": alternating_cells(5_200_000, False, 0)})),
    # Small files that cost the most a byte of the parser (their full sizes).
    ("500,000 cells, 300 MB of &lt; after",
     lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": cells_then_entities(500_000, 300_000_000)})),
    ("100,000 cells, 70 MB of &lt; after",
     lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": cells_then_entities(100_000, 70_000_000)})),
    ("800 MB of &lt; in text",
     lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": sheet_with(entity_runs("&lt;", 800_000_000))})),
    ("800 MB of &gt; in attribute values",
     lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": sheet_with(
         entity_runs("&gt;", 800_000_000, where="attribute"))})),
    ("700 MB of &amp; in the styles",
     lambda p: write_workbook(p, {"xl/styles.xml": styles_with(entity_runs("&amp;", 700_000_000))})),
    ("800 MB of &lt; in kept cell texts",
     lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": sheet_with(
         entity_runs("&lt;", 800_000_000, 400_000, where="cells"))})),
    ("370,000 tags of 64 attributes",
     lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": many_attributes(370_000)})),
    ("300,000 tags, prefixes of 126 namespaces",
     lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": prefixed_attributes(300_000)})),
    # Long names: each name past its cap is refused as it is read; distinct
    # names within the caps fill the file.
    ("150 names of 1 MiB after the sheet data",
     lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": after_sheet_data(long_names(150, MiB - 64, period=301))})),
    ("250 names of 1 MiB in the sheet",
     lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": sheet_with(long_names(250, MiB - 64, period=100))})),
    ("250 names of 1 MiB in the styles",
     lambda p: write_workbook(p, {"xl/styles.xml": styles_with(long_names(250, MiB - 64, period=100))})),
    ("250 attribute names of 1 MiB",
     lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": sheet_with(long_names(250, MiB - 64, True, 100))})),
    ("250 namespace names of 1 MiB",
     lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": sheet_with(long_namespaces(250, MiB - 64, 100))})),
    ("150 content types of 1 MiB",
     lambda p: write_workbook(p, {"[Content_Types].xml": content_types(150, MiB - 64, 301)})),
    ("150 relationship targets of 1 MiB",
     lambda p: write_workbook(p, {"xl/_rels/workbook.xml.rels": relationships(150, MiB - 512, 301)})),
    ("150 sheets named by 1 MiB",
     lambda p: write_workbook(p, {"xl/workbook.xml": named_sheets(150, MiB - 64, 301)})),
    ("60,000 names of 4,096 after the data",
     lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": after_sheet_data(long_names(60_000, 4_096))})),
    ("60,000 attribute names of 4,096",
     lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": sheet_with(long_names(60_000, 4_090, True))})),
    ("60,000 namespace names of 4,096",
     lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": sheet_with(long_namespaces(60_000, 4_096))})),
    ("60,000 content types of 4,096",
     lambda p: write_workbook(p, {"[Content_Types].xml": content_types(60_000, 4_096)})),
    ("60,000 relationship targets of 4,096",
     lambda p: write_workbook(p, {"xl/_rels/workbook.xml.rels": relationships(60_000, 4_096)})),
    ("65,535 sheets named by 32", lambda p: write_workbook(p, {"xl/workbook.xml": named_sheets(65_535, 32)})),
    ("2,048 sheets named by 1,024", lambda p: write_workbook(p, {"xl/workbook.xml": named_sheets(2_048, 1_024)})),
    # Valid sheets in the plainest form, which deflate about 1,000 times, up
    # to the largest grid a load fills (each part's floor).
    ("plain: 60,000 rows of 1", lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": plain_rows(
        60_000, 1, "<c><v>1</v></c>")})),
    ("plain: 1,048,576 rows of 1.5, level 1", lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": plain_rows(
        1_048_576, 1, "<c><v>1.5</v></c>")}, level=1)),
    ("plain: 1,048,576 rows of 1.5, level 6", lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": plain_rows(
        1_048_576, 1, "<c><v>1.5</v></c>")}, level=6)),
    ("plain: 1,048,576 rows of 1.5, level 9", lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": plain_rows(
        1_048_576, 1, "<c><v>1.5</v></c>")}, level=9)),
    ("plain: largest grid of longest numbers", lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": plain_rows(
        1_048_576, 2, "<c><v>-2.2250738585072014e-308</v></c>", 2_848)})),
    ("plain: largest grid of inline texts", lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": plain_rows(
        1_048_576, 2, '<c t="inlineStr"><is><t>x</t></is></c>', 2_848)})),
    ("plain: largest grid of shared texts", lambda p: write_workbook(p, {
        "xl/worksheets/sheet1.xml": plain_rows(1_048_576, 2, '<c t="s"><v>2099999</v></c>', 2_848),
        "xl/sharedStrings.xml": itertools.chain([f'<sst xmlns="{MAIN}">'], repeat("<si><t>x</t></si>", 2_100_000),
                                                ["</sst>"])})),
    # Crafted: one cell written over and over with 32,767 "&lt;" (its texts
    # counted up to the grid's text limit), and entity references, the
    # costliest markup a byte, in every part that has a floor, past it.
    ("A1 written 6,200 times, 32,767 &lt;", lambda p: write_workbook(p, {
        "xl/worksheets/sheet1.xml": cell_written_over(6_200, 32_767)})),
    ("&lt; in text, sheet, strings, styles", lambda p: write_workbook(p, {
        "xl/worksheets/sheet1.xml": sheet_with(entity_runs("&lt;", 800_000_000)),
        "xl/sharedStrings.xml": strings_with(entity_runs("&lt;", 40_000_000)),
        "xl/styles.xml": styles_with(entity_runs("&gt;", 40_000_000, where="attribute"))})),
    ("&gt; in attributes, sheet, strings, styles", lambda p: write_workbook(p, {
        "xl/worksheets/sheet1.xml": sheet_with(entity_runs("&gt;", 800_000_000, where="attribute")),
        "xl/sharedStrings.xml": strings_with(entity_runs("&gt;", 40_000_000, where="attribute")),
        "xl/styles.xml": styles_with(entity_runs("&gt;", 40_000_000, where="attribute"))})),
    # The zip directory: the sheet claims the rest of the archive, the shared
    # strings after it included, so that the stated sizes would pay for more
    # markup than the file holds (a damaged archive, refused as it opens).
    ("sheet and strings claiming the rest of the archive", lambda p: claiming_the_rest(p, {
        "xl/sharedStrings.xml": strings_with(entity_runs("&lt;", 440_000_000)),
        "xl/worksheets/sheet1.xml": sheet_with(entity_runs("&lt;", 440_000_000))},
        {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml"})),
    ("valid: 500,000 rows x 4", lambda p: write_workbook(p, {"xl/worksheets/sheet1.xml": valid_sheet(500_000),
                                                             "xl/sharedStrings.xml": f'<sst xmlns="{MAIN}"><si><t>x</t></si></sst>'})),
]

# What each file must end in, by name; a file not named here may be loaded
# or refused.
LOADS, REFUSED = "loads", "refused"
EXPECTED = {
    "bracket format, 1,000,000 '['": REFUSED,  # a number format past its length
    "bracket format on 2,000 styles": LOADS,
    "one 400 MiB text cell": REFUSED,  # past a cell's text
    "20 million styles": REFUSED,  # past the cell styles
    "sparse: A and XFD in 1,219 rows": LOADS,
    "zip bomb: 600 MiB of zero bytes": REFUSED,  # not XML
    "UTF-7: 100 attributes on a cell": REFUSED,  # UTF-8 and UTF-16 only
    "UTF-7: 60,000 attributes": REFUSED,
    "UTF-7: 80,000 namespaces, 10^6 rows": REFUSED,
    "80 million empty <row/>": REFUSED,  # past the grid's rows
    "100,000 number formats of 4,096": REFUSED,  # past the number formats' total
    "2,100,001 filled cells": REFUSED,  # past the cells one load may fill
    "sheet and strings claiming the rest of the archive": REFUSED,  # members sharing bytes
    "valid: 500,000 rows x 4": LOADS,
    "plain: 60,000 rows of 1": LOADS,
    "plain: 1,048,576 rows of 1.5, level 1": LOADS,
    "plain: 1,048,576 rows of 1.5, level 6": LOADS,
    "plain: 1,048,576 rows of 1.5, level 9": LOADS,
    "plain: largest grid of longest numbers": LOADS,
    "plain: largest grid of inline texts": LOADS,
    "plain: largest grid of shared texts": LOADS,
    "A1 written 6,200 times, 32,767 &lt;": REFUSED,  # past the grid's text limit
}


def unexpected(name, outcome):
    """Why `outcome` is not what file `name` must end in, or None."""
    expected = EXPECTED.get(name)
    if not outcome.startswith(("loaded", "refused")):
        return "expected it to be loaded or refused"
    if expected == LOADS and not outcome.startswith("loaded"):
        return "expected it to load"
    if expected == REFUSED and not outcome.startswith("refused"):
        return "expected a refusal"
    return None


def column_letters(col):
    """Letters of the 0-based column `col`."""
    out = ""
    col += 1
    while col:
        col, rest = divmod(col - 1, 26)
        out = chr(65 + rest) + out
    return out


def libreoffice_coloured(rows, banded=False):
    """x,y data in `rows` rows, every row (or every other, `banded`) coloured:
    1,024 value-less cells to column AMJ, LibreOffice's row attributes, no
    indentation."""
    yield SHEET_HEAD
    empty = "".join(f'<c r="{column_letters(c)}#" s="1"/>' for c in range(2, 1024))
    head = ('<row r="#" customFormat="false" ht="12.8" hidden="false" customHeight="false" outlineLevel="0" '
            'collapsed="false">')
    block = []
    for r in range(1, rows + 1):
        coloured = not banded or r % 2 == 1
        s = "1" if coloured else "0"
        n = str(r)
        block.append(head.replace("#", n) + f'<c r="A{n}" s="{s}" t="n"><v>{n}</v></c><c r="B{n}" s="{s}" t="n">'
                     f'<v>{r * 2.5:g}</v></c>' + (empty.replace("#", n) if coloured else "") + "</row>")
        if len(block) == 256:
            yield "".join(block)
            block = []
    yield "".join(block) + SHEET_TAIL


def gnumeric_coloured(rows, columns):
    """x,y data in `rows` rows, rows 1 to `rows` + 1 coloured: Gnumeric's
    indented value-less cells to column `columns`, one a line."""
    yield SHEET_HEAD
    empty = "".join(f'\n      <c r="{column_letters(c)}#" s="1"/>' for c in range(2, columns))
    for r in range(1, rows + 2):
        n = str(r)
        if r <= rows:
            values = (f'\n      <c r="A{n}" s="1">\n        <v>{n}</v>\n      </c>'
                      f'\n      <c r="B{n}" s="1">\n        <v>{r * 2.5:g}</v>\n      </c>')
        else:
            values = f'\n      <c r="A{n}" s="1"/>\n      <c r="B{n}" s="1"/>'
        yield f'\n    <row r="{n}" spans="1:{columns}">' + values + empty.replace("#", n) + "\n    </row>"
    yield "\n  " + SHEET_TAIL


COLOURED = [
    ("LibreOffice: 65,535 coloured rows", 65_535, lambda: libreoffice_coloured(65_535)),
    ("LibreOffice: 65,535 banded rows", 65_535, lambda: libreoffice_coloured(65_535, banded=True)),
    ("LibreOffice: 11,000 coloured rows", 11_000, lambda: libreoffice_coloured(11_000)),
    ("Gnumeric: 5,001 coloured rows to ALL", 5_000, lambda: gnumeric_coloured(5_000, 1_024)),
]


def write_coloured(path, pieces):
    """A workbook whose sheet part is `pieces`, deflated at level 6."""
    members = {"[Content_Types].xml": CONTENT_TYPES, "xl/workbook.xml": WORKBOOK,
               "xl/_rels/workbook.xml.rels": WORKBOOK_RELS, "xl/sharedStrings.xml": f'<sst xmlns="{MAIN}"/>'}
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
        for name, content in members.items():
            z.writestr(name, content)
        with z.open("xl/worksheets/sheet1.xml", "w", force_zip64=False) as f:
            for piece in pieces:
                f.write(piece.encode())


def inflate_seconds(path):
    """CPU seconds zlib alone takes to inflate the sheet part, in 64 KiB pieces
    of output as the reader takes them."""
    with zipfile.ZipFile(path) as z:
        info = z.getinfo("xl/worksheets/sheet1.xml")
    with open(path, "rb") as f:
        f.seek(info.header_offset + 26)
        skip = int.from_bytes(f.read(2), "little") + int.from_bytes(f.read(2), "little")
        f.seek(info.header_offset + 30 + skip)
        packed = f.read(info.compress_size)
    start = time.process_time()
    inflater = zlib.decompressobj(-15)
    total = 0
    for at in range(0, len(packed), 1 << 16):
        left = packed[at:at + (1 << 16)]
        while left:
            total += len(inflater.decompress(left, 1 << 16))
            left = inflater.unconsumed_tail
    total += len(inflater.flush())
    seconds = time.process_time() - start
    assert total == info.file_size, (total, info.file_size)
    return seconds, info.file_size / 1e6, info.compress_size / 1e6


def coloured_rows(tmp):
    """Returns the number of workbooks that did not load at their values' size."""
    slow = failed = 0
    print()
    print(f"{'coloured rows (CPU seconds)':38}{'zip':>9}{'XML':>9}{'inflate [s]':>13}{'load [s]':>10}{'ratio':>7}{'peak [MB]':>11}  outcome")
    for i, (name, rows, make) in enumerate(COLOURED):
        if ONLY and ONLY not in name:
            continue
        path = os.path.join(tmp, f"coloured{i}.xlsx")
        write_coloured(path, make())
        inflate, xml_mb, zip_mb = inflate_seconds(path)
        outcome, _, peak = run_child(path)
        seconds = run_child.cpu
        os.remove(path)
        ok = outcome == f"loaded {rows} x 2"
        slow += not ok or seconds > 12 * inflate
        failed += not ok
        print(f"{name:38}{zip_mb:8.1f}M{xml_mb:8.0f}M{inflate:13.2f}{seconds:10.2f}{seconds / inflate:7.1f}{peak:11.1f}  "
              f"{outcome}{'' if ok else '  UNEXPECTED: expected it to load ' + str(rows) + ' x 2'}", flush=True)
    print(f"goal: each loads at its values' size within 12x inflating: {'met' if not slow else f'missed by {slow} file(s)'}")
    return failed


def inflated_mb(path):
    with zipfile.ZipFile(path) as z:
        return sum(i.file_size for i in z.infolist()) / 1e6


def run_child(path):
    """Runs the reader on `path`; returns (outcome, seconds, peak MB); the
    child's CPU seconds are left in run_child.cpu."""
    start = time.perf_counter()
    child = subprocess.Popen([TOOL, "count", path], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    timed_out = []

    def stop():
        timed_out.append(True)
        child.kill()

    timer = threading.Timer(TIMEOUT, stop)
    timer.start()
    out = child.stdout.read()
    err = child.stderr.read()
    _, status, usage = os.wait4(child.pid, 0)
    timer.cancel()
    child.returncode = status
    seconds = time.perf_counter() - start
    run_child.cpu = usage.ru_utime + usage.ru_stime
    peak_mb = usage.ru_maxrss / 1024
    if timed_out:
        outcome = f"stopped after {TIMEOUT:.0f} s"
    elif os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0:
        rows, width = out.split()
        outcome = f"loaded {int(rows)} x {int(width)}"
    elif os.WIFEXITED(status) and os.WEXITSTATUS(status) == 1:
        outcome = "refused: " + err.decode(errors="replace").strip()[:70]
    else:
        outcome = f"crashed (status {status})"
    return outcome, seconds, peak_mb


def main():
    if not os.access(TOOL, os.X_OK):
        print(f"trelvo-iotool not found at {TOOL}; build the tests first", file=sys.stderr)
        return 1
    unknown = set(EXPECTED) - {name for name, _ in CASES}
    if unknown:
        print(f"expected outcomes of files that are not made: {sorted(unknown)}", file=sys.stderr)
        return 1
    over = slow = failed = 0
    print(f"{'file':38}{'size':>9}{'time [s]':>10}{'CPU [s]':>9}{'peak [MB]':>11}{'MB/s':>8}  outcome")
    with tempfile.TemporaryDirectory() as tmp:
        for i, (name, make) in enumerate(CASES):
            if ONLY and ONLY not in name:
                continue
            path = os.path.join(tmp, f"hostile{i}.xlsx")
            make(path)
            size = os.path.getsize(path)
            xml_mb = inflated_mb(path)
            outcome, seconds, peak = run_child(path)
            os.remove(path)
            over += peak > GOAL_MB
            cpu = run_child.cpu
            slow += size < 1e6 and cpu > 3
            rate = f"{xml_mb / seconds:8.1f}" if outcome.startswith("loaded") else f"{'-':>8}"
            why = unexpected(name, outcome)
            failed += why is not None
            print(f"{name:38}{size / 1024:8.0f}K{seconds:10.2f}{cpu:9.2f}{peak:11.1f}{rate}  {outcome}"
                  f"{'  UNEXPECTED: ' + why if why else ''}", flush=True)
    print(f"goal: every peak below {GOAL_MB} MB: {'met' if not over else f'missed by {over} file(s)'}")
    print(f"goal: every file under 1 MB within 3 s of CPU: {'met' if not slow else f'missed by {slow} file(s)'}")
    with tempfile.TemporaryDirectory() as tmp:
        failed += coloured_rows(tmp)
    if failed:
        print(f"UNEXPECTED outcome in {failed} file(s): see the rows marked above")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Makes the workbook fixtures of the Excel import tests.

The workbooks come from real spreadsheet software: openpyxl writes
wires_openpyxl.xlsx, LibreOffice converts it into wires.xlsx, wires.xls
(Excel 97) and wires.csv (the cells as LibreOffice shows them, Windows-1252,
";"), and Gnumeric converts wires.xlsx into wires95.xls (Excel 5/95, which
LibreOffice no longer writes). The hostile workbooks are real ones with one
thing broken, each as small as the fault allows.

Needs python3-openpyxl, LibreOffice (soffice) and Gnumeric (ssconvert).
Run it from anywhere:
    python3 tests/data/excel/make_fixtures.py
The tests only read the files it leaves here.
"""

import datetime
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib

import openpyxl

HERE = os.path.dirname(os.path.abspath(__file__))

# The example wire list (examples/kabelliste.csv) as a workbook, with the
# cells of each column in the kinds a customer's spreadsheet holds them.
HEADER = ["Artikel", "Pos", "Bezeichnung", "Material", "Leitungstyp", "Querschnitt", "Farbe",
          "Länge", "Abisolierung rechts", "Abisolierung links", "Kontakt rechts", "Kontakt links",
          "Text rechts", "Text links", "Stückzahl", "Geprüft", "Datum", "Sachnummer"]


def source_workbook(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Wires"
    ws.append(HEADER)
    # Texts, whole numbers, decimals, a formula with a number result (length)
    # and one with a text result (label), a boolean, a date, a large integer.
    ws.append(["K100", 10, "Türkontakt links", "FLRY-0,35-SW", "FLRY-B", 0.35, "sw",
               "=1000+250", 6, 6, None, None, "X1:3", "X7:1", "=1+1",
               True, datetime.date(2024, 3, 5), 4711000123456])
    ws.append(["K100", 20, "Türkontakt rechts", "FLRY-0,35-SW", "FLRY-B", 0.35, "sw",
               1250.5, 6, 8, "AMP 925590", None, "X1:4", "X7:2", 2,
               False, datetime.datetime(2024, 3, 5, 13, 45), 1e20])
    ws.append(["K101", 30, '="Sitz"&"heizung"', "FLRY-0,5-RT", "FLRY-B", 0.5, "rt",
               845, 60, 5, None, "KOSTAL 1234", None, None, 1,
               None, None, None])
    ws.append(["K101", 40, "Kühlerlüfter", "FLRY-1,5-BL", "FLRY-B", 1.5, "bl",
               2100.25, 8, 8, "amp 925590 ", "kostal 1234", "Lüfter", "Masse", 4,
               None, None, None])
    ws.append(["K102", 50, "Außenspiegel", "FLRY-0,35-SW", "FLRY-B", 0.35, "sw",
               600, 2.5, 0, None, None, 42, datetime.date(2024, 12, 24), 1,
               None, None, None])
    # A merged contact: the value stays in the left cell, the right one is empty.
    ws.append(["K102", 60, "Spiegelheizung", "FLRY-0,35-SW", "FLRY-B", 0.35, "sw",
               700, 6, 6, "AMP 925590", None, None, None, 1,
               None, None, None])
    ws.merge_cells("K7:L7")
    ws["H3"].number_format = "0.00"          # 1250.50
    ws["N6"].number_format = "dd.mm.yyyy"    # 24.12.2024
    ws["M6"].number_format = "0000"          # 0042
    ws["Q2"].number_format = "yyyy-mm-dd"
    ws["Q3"].number_format = "yyyy-mm-dd hh:mm"
    ws["R2"].number_format = "0"
    info = wb.create_sheet("Info")
    info["A1"] = "Liste"
    info["B1"] = "Beispiel"
    # A used range that starts at C2, a header cell of blanks, a gap at E.
    offset = wb.create_sheet("Offset")
    offset["C2"], offset["D2"], offset["F2"] = "Nr", "   ", "Wert"
    offset["C3"], offset["D3"], offset["F3"] = 1, "x", 2
    # A second list for choosing the sheet from the command line.
    second = wb.create_sheet("Wires2")
    second.append(HEADER[:15])
    second.append(["K200", 10, "Zweite Liste", "FLRY-0,5-RT", "FLRY-B", 0.5, "rt",
                   999, 6, 6, None, None, None, None, 3])
    wb.save(path)


def soffice(profile, target, outdir, files):
    subprocess.run(["soffice", "-env:UserInstallation=file://" + profile, "--headless",
                    "--convert-to", target, "--outdir", outdir] + files,
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def rezip(source, target, replace):
    """Copies a package, replacing parts (name -> bytes); None drops a part."""
    with zipfile.ZipFile(source) as zin, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as zout:
        for item in zin.infolist():
            if item.filename in replace:
                data = replace[item.filename]
                if data is not None:
                    zout.writestr(item.filename, data)
            else:
                zout.writestr(item, zin.read(item.filename))


def sheet_xml(cells_xml):
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
            '<sheetData>' + cells_xml + '</sheetData></worksheet>').encode()


def lie_about_size(path, part, declared):
    """Sets the uncompressed size that both headers of a part declare."""
    data = bytearray(open(path, "rb").read())
    name = part.encode()
    local = data.find(b"PK\x03\x04")
    while local >= 0:
        length = struct.unpack_from("<H", data, local + 26)[0]
        if data[local + 30:local + 30 + length] == name:
            struct.pack_into("<I", data, local + 22, declared)
        local = data.find(b"PK\x03\x04", local + 4)
    central = data.find(b"PK\x01\x02")
    while central >= 0:
        length = struct.unpack_from("<H", data, central + 28)[0]
        if data[central + 46:central + 46 + length] == name:
            struct.pack_into("<I", data, central + 24, declared)
        central = data.find(b"PK\x01\x02", central + 4)
    open(path, "wb").write(bytes(data))


def hostile(work):
    good = os.path.join(HERE, "wires.xlsx")
    sheet = "xl/worksheets/sheet1.xml"

    # Cut off: the end with the zip directory is missing.
    data = open(good, "rb").read()
    open(os.path.join(HERE, "hostile_truncated.xlsx"), "wb").write(data[:len(data) // 2])
    xls = open(os.path.join(HERE, "wires.xls"), "rb").read()
    open(os.path.join(HERE, "hostile_truncated.xls"), "wb").write(xls[:len(xls) // 2])

    # A zip bomb: 40 MB of blanks inside the sheet, packed a thousandfold.
    blanks = b" " * (40 << 20)
    rezip(good, os.path.join(HERE, "hostile_zipbomb.xlsx"),
          {sheet: sheet_xml('<row r="1"><c r="A1"><v>1</v></c></row>').replace(b"<sheetData>", b"<sheetData>" + blanks)})
    # A bomb that declares a small size: 2 MB of blanks behind 300 declared bytes.
    path = os.path.join(HERE, "hostile_sizelie.xlsx")
    rezip(good, path, {sheet: sheet_xml("").replace(b"<sheetData>", b"<sheetData>" + b" " * (2 << 20))})
    lie_about_size(path, sheet, 300)

    # Entity expansion ("billion laughs") inside the sheet part.
    lol = ('<?xml version="1.0"?>\n<!DOCTYPE lolz [<!ENTITY lol "lol">'
           + "".join('<!ENTITY lol%d "%s">' % (i, ("&lol%d;" % (i - 1) if i > 1 else "&lol;") * 10)
                     for i in range(1, 10))
           + ']>\n<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
             '<sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>&lol9;</t></is></c></row>'
             '</sheetData></worksheet>')
    rezip(good, os.path.join(HERE, "hostile_entities.xlsx"), {sheet: lol.encode()})

    # A shared-string index beyond the table.
    rezip(good, os.path.join(HERE, "hostile_sstindex.xlsx"),
          {sheet: sheet_xml('<row r="1"><c r="A1" t="s"><v>1000000</v></c></row>')})

    # A cell a million columns to the right (beyond XFD, the last column).
    rezip(good, os.path.join(HERE, "hostile_millioncolumns.xlsx"),
          {sheet: sheet_xml('<row r="1"><c r="A1"><v>1</v></c><c r="BDWGN1"><v>2</v></c></row>')})

    # A part that is no XML at all.
    rezip(good, os.path.join(HERE, "hostile_notxml.xlsx"), {sheet: b"\x00\x01 not xml <<<"})

    # A word-processing package named .xlsx: a zip without a workbook.
    rezip(good, os.path.join(HERE, "hostile_noworkbook.xlsx"), {"xl/workbook.xml": None})

    # 600 columns written by openpyxl: more than the 513 a scheme can name.
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Wide"
    ws.append(["C%d" % i for i in range(600)])
    wb.create_sheet("Narrow")["A1"] = "ok"
    wb.save(os.path.join(HERE, "hostile_600columns.xlsx"))

    # BIFF: the record after the first sheet's BOF claims more bytes than the
    # stream has left. The stream of this small file lies in consecutive
    # sectors, so its bytes can be found in the file.
    data = bytearray(xls)
    bof = data.find(b"\x09\x08\x10\x00\x00\x06\x10\x00")
    assert bof > 0, "no sheet BOF found"
    struct.pack_into("<H", data, bof + 4 + 16 + 2, 0xFFFF)
    open(os.path.join(HERE, "hostile_recordlength.xls"), "wb").write(bytes(data))
    # A label pointing beyond the shared strings.
    data = bytearray(xls)
    sst_label = data.find(b"\xfd\x00\x0a\x00", bof)
    assert sst_label > 0, "no LABELSST record found"
    struct.pack_into("<I", data, sst_label + 10, 999999)
    open(os.path.join(HERE, "hostile_sstindex.xls"), "wb").write(bytes(data))

    # Text, not a workbook.
    open(os.path.join(HERE, "csv_named.xlsx"), "wb").write(open(os.path.join(HERE, "wires.csv"), "rb").read())
    open(os.path.join(HERE, "csv_named.xls"), "wb").write(open(os.path.join(HERE, "wires.csv"), "rb").read())


def main():
    for tool in ("soffice", "ssconvert"):
        if not shutil.which(tool):
            sys.exit(tool + " is needed to make the fixtures")
    with tempfile.TemporaryDirectory() as work:
        profile = os.path.join(work, "profile")
        source = os.path.join(HERE, "wires_openpyxl.xlsx")
        source_workbook(source)
        soffice(profile, "xlsx:Calc MS Excel 2007 XML", work, [source])
        soffice(profile, "xls:MS Excel 97", work, [source])
        os.rename(os.path.join(work, "wires_openpyxl.xlsx"), os.path.join(HERE, "wires.xlsx"))
        os.rename(os.path.join(work, "wires_openpyxl.xls"), os.path.join(HERE, "wires.xls"))
        # LibreOffice no longer writes Excel 5/95; Gnumeric does.
        subprocess.run(["ssconvert", "-T", "Gnumeric_Excel:excel_biff7",
                        os.path.join(HERE, "wires.xlsx"), os.path.join(HERE, "wires95.xls")],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # The first sheet as LibreOffice shows its cells: ";" separated,
        # Windows-1252, texts unquoted unless needed, "as shown" formatting.
        soffice(profile, "csv:Text - txt - csv (StarCalc):59,34,1252,1,,1033,false,true,true", work,
                [os.path.join(HERE, "wires.xlsx")])
        os.rename(os.path.join(work, "wires.csv"), os.path.join(HERE, "wires.csv"))
        hostile(work)


if __name__ == "__main__":
    main()

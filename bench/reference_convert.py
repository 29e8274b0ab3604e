#!/usr/bin/env python3
"""The yardstick of the command-line benchmark: the converter a shop could
write in an afternoon with the csv module. It turns a wire list in the
example's columns (examples/kabelliste.csv) into the Kappa job and material
files the example scheme gives, with the same sections, keys and values:
lists of MAX wires, strip types after the contacts
and the machine's PS limit, marking texts with their distances.

    reference_convert.py INPUT OUTDIR MAX TOTAL BATCH

Plain Python on purpose: one dict per row, string formatting per value.
"""
import csv
import datetime
import os
import sys

# The example settings: contacts by name (strip, half strip, text distance,
# used on the machine), the machine's PS mode and pre-processing.
CONTACTS = {"amp 925590": (4.5, 4.5, 25, True), "kostal 1234": (7.0, 3.5, 30, False)}
PS_LIMIT, PS_HALF, PS_PARTIAL, PS_GAP = 50.0, 15.0, 40.0, 1.0
PRE = [("PreActive", "2"), ("PreFeedback", "1"), ("PreDistance", "400"),
       ("PrePulseTime", "20"), ("PreWaitTime", "5"), ("PreOutput2", "0")]
POST = ["PostActive", "PostFeedback", "PostDelay", "PostPulseTime", "PostWaitTime",
        "PostDistance"]
MIN_TEXT_DIST = 20.0


def number(text):
    return float(text.replace(",", ".")) if text.strip() else 0.0


def fixed(value):
    return "%.2f" % value


def whole_or_fixed(value):
    return str(int(value)) if value == int(value) else fixed(value)


def file_name(name):
    return name.replace(",", "_").replace("/", "_").replace("\\", "_").upper()


def strip(length, contact_name):
    """Strip type, strip, half strip, partial strip, gap; text distance."""
    contact = CONTACTS.get(" ".join(contact_name.lower().split()))
    if contact and contact[3]:
        return ("FS", contact[0], contact[1], 0.0, 0.0), contact[2]
    if contact:
        length, half = contact[0], contact[1]
        return ("HS", length, half, 0.0, 0.0), contact[2]
    if length > PS_LIMIT:
        return ("PS", length, PS_HALF, PS_PARTIAL, PS_GAP), None
    if length == 0:
        return ("NO", 0.0, 0.0, 0.0, 0.0), None
    return ("HS", length, length / 2, 0.0, 0.0), None


def side_lines(prefix, s):
    kind, length, half, partial, gap = s
    return [(prefix + "StripType", kind), (prefix + "Strip", fixed(length)),
            (prefix + "HalfStrip", fixed(half)), (prefix + "OuterStrip", "0.00"),
            (prefix + "PartialStrip", fixed(partial)), (prefix + "PartialGap", fixed(gap))]


def text_dist(text, s, contact_dist):
    if not text:
        return 0
    if contact_dist is not None:
        return contact_dist
    return whole_or_fixed(max(s[1] + 5, MIN_TEXT_DIST))


def write_ini(path, sections):
    out = []
    for name, lines in sections:
        out.append("\r\n[%s]\r\n" % name)
        for key, value in lines:
            out.append("%s=%s\r\n" % (key, value))
    with open(path, "w", encoding="cp1252", newline="") as f:
        f.write("".join(out))


def write_job(outdir, name, wires, total, batch, today):
    sections = [("JOB", [("Desc", "red-erazedeve: " + today), ("Version", "0.0"),
                         ("Total", total), ("BatchSize", batch), ("StartingItem", "1"),
                         ("Units", "0"), ("Sequence", "0"), ("Multiplier", "1"),
                         ("SequentialStop", "0"), ("NumberItems", str(len(wires)))])]
    for n, row in enumerate(wires, 1):
        front, front_dist = strip(number(row["Abisolierung rechts"]), row["Kontakt rechts"])
        rear, rear_dist = strip(number(row["Abisolierung links"]), row["Kontakt links"])
        item = [("Label", row["Bezeichnung"]), ("Wire", file_name(row["Material"])),
                ("CutLength", whole_or_fixed(number(row["L\xe4nge"])))]
        item += side_lines("Front", front) + side_lines("Rear", rear)
        item += [("Actual", "0"), ("ActualBatch", "0"), ("Multiplier", row["St\xfcckzahl"])]
        item += PRE + [(key, "0") for key in POST]
        right, left = row["Text rechts"], row["Text links"]
        mark = [("Text1Side1", right), ("Dist1Side1", text_dist(right, front, front_dist)),
                ("Text2Side1", ""), ("Dist2Side1", 0), ("Text3Side1", ""), ("Dist3Side1", 0),
                ("Text3Side2", left), ("Dist3Side2", text_dist(left, rear, rear_dist)),
                ("Text2Side2", ""), ("Dist2Side2", 0), ("Text1Side2", ""), ("Dist1Side2", 0),
                ("TextContinous", ""), ("DistContinous", 0)]
        mark += [(key, "0") for key in ("Inv1Side1", "Inv2Side1", "Inv3Side1", "Inv3Side2",
                                        "Inv2Side2", "Inv1Side2", "InvContinous")]
        mark += [("Font", "1 - M5x5"), ("Width", "13"), ("Bold", "("), ("Height", "0"),
                 ("Double", "0")]
        sections.append(("ITEM%03d" % n, item))
        sections.append(("MARK%03d" % n, mark))
    write_ini(os.path.join(outdir, "job", file_name(name) + ".job"), sections)


def write_material(outdir, row, written):
    name = file_name(row["Material"])
    if name in written:
        return
    written.add(name)
    path = os.path.join(outdir, "wire", name + ".wre")
    if os.path.exists(path):
        return
    write_ini(path, [("ALL", [("Color", row["Farbe"] or "red"),
                              ("Size", fixed(number(row["Querschnitt"]))), ("Gauge", "17"),
                              ("Desc", row["Leitungstyp"])])])


def main():
    source, outdir, max_wires, total, batch = sys.argv[1:6]
    max_wires = int(max_wires)
    os.makedirs(os.path.join(outdir, "job"), exist_ok=True)
    os.makedirs(os.path.join(outdir, "wire"), exist_ok=True)
    today = datetime.date.today().strftime("%d.%m.%Y")
    written = set()
    # Lists of MAX wires in the order of the file, named after it: NAME,
    # NAME001, NAME002, ...
    base = os.path.splitext(os.path.basename(source))[0]
    lists = 0
    wires = []

    def flush():
        nonlocal lists
        if wires:
            write_job(outdir, base if lists == 0 else "%s%03d" % (base, lists), wires, total,
                      batch, today)
            lists += 1
            wires.clear()

    with open(source, encoding="cp1252", newline="") as f:
        for row in csv.DictReader(f, delimiter=";"):
            if len(wires) == max_wires:
                flush()
            write_material(outdir, row, written)
            wires.append(row)
    flush()


if __name__ == "__main__":
    main()

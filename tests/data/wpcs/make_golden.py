#!/usr/bin/env python3
# Writes the WPCS golden files. Their lines are typed here from the format's
# rules (see tests/exporters/export_wpcs_test.cpp for the derivation), not
# produced by the program; this script only gives them their bytes: CR LF
# line ends and the encoding each file must have.
import os

HERE = os.path.dirname(os.path.abspath(__file__))
T = "\t"


def write(variant, name, lines, utf8):
    text = "".join(line + "\r\n" for line in lines)
    data = (b"\xef\xbb\xbf" + text.encode("utf-8")) if utf8 else text.encode("cp1252")
    with open(os.path.join(HERE, variant, name), "wb") as f:
        f.write(data)


# --- Alpha: Windows-1252, two lists appended one after the other -------------
alpha_article_1 = [
    "", "[DeleteArticle]", "ArticleKey       = ÄNDERUNG_A_B",
    "", "[NewArticle]", "ArticleKey       = ÄNDERUNG_A_B", "NumberOfLeadSets = 2",
    "ArticleGroup     = Gruppe 1", 'Name = "ÄNDERUNG;A=B"', r'Hint = "Hint \"q\"\r\nZeile 2"',
    "SpliceInfo   = 0", "BundlingInfo = 0",
    T + "[NewLeadSet1]", T + 'Name       = "L7"', T + "WireKey    = FLRY.0.35__rot__1",
    T + "FontKey    = m5-sw-0.35", T + "WireLength = 250", T + "StrippingLength= ,8.00",
    T + "PullOffLength  = ,3.00", T + "SealKey    = S1,", T + "TerminalKey= AMP 1-R,",
    T + T + "[NewMarkingTextWire1-2]", T + T + 'MarkingTextBegin  = 20,"Oelpumpe",0,NORMAL',
    T + T + 'MarkingTextEndless= 60,"MITTE",0,0,NORMAL',
    T + T + r'MarkingTextEnd    = 20,"X\ ",0,NORMAL,FORWARDS,3,40',
    T + "[NewLeadSet2]", T + "Pieces     = 5", T + "BatchSize  = 1", T + 'Name       = "Pos. 2"',
    T + "WireKey    = M2", T + "FontKey    = X", T + "WireLength = 1000",
    T + "TerminalKey= ,KONTAKT-MIT-SEHR-LANGEM-NAMEN-L",
]
alpha_article_2 = [
    "", "[DeleteArticle]", "ArticleKey       = KURZ",
    "", "[NewArticle]", "ArticleKey       = KURZ", "NumberOfLeadSets = 1",
    "ArticleGroup     = KURZ", 'Name = "KURZ"', 'Hint = ""', "SpliceInfo   = 0", "BundlingInfo = 0",
    T + "[NewLeadSet1]", T + "Pieces     = 5", T + "BatchSize  = 1", T + 'Name       = "A3"',
    T + "WireKey    = AGHIJKLMNOPQRSTUVWXYZ1234", T + "FontKey    = X", T + "WireLength = 500",
    T + "StrippingLength= 4.00,", T + "PullOffLength  = 2.00,", T + "TerminalKey= ,",
]
alpha_job = [
    "[NewJob]", "Job         = Änderung_A_B,1", "ArticleKey  = ÄNDERUNG_A_B",
    'Name        = "ÄNDERUNG;A=B"', "Priority    = 5", "TotalPieces= 2", "BatchSize  = 1",
    r'Hint        = "Hint \"q\"\r\nZeile 2"',
    "[NewJob]", "Job         = KURZ,2", "ArticleKey  = KURZ", 'Name        = "KURZ"',
    "TotalPieces= 10", "BatchSize  = 5", 'Hint        = ""',
]
alpha_wire_1 = ["[NewWire]", "WireKey    = FLRY.0.35__rot__1", "Color      = RD,BU",
                "[NewWire]", "WireKey    = M2", "Color      = BK"]
alpha_wire_2 = alpha_wire_1 + ["[NewWire]", "WireKey    = AGHIJKLMNOPQRSTUVWXYZ1234",
                               "Color      = GN"]
alpha_font = ["[NewFont]", "FontKey             = m5-sw-0.35", "Color               = BK"]
write("alpha", "Article.dds", alpha_article_1 + alpha_article_2, False)
write("alpha", "Job.dds", alpha_job, False)
write("alpha", "Wire.dds", alpha_wire_1 + alpha_wire_2, False)
write("alpha", "Font.dds", alpha_font + alpha_font, False)

# --- Kappa: UTF-8 with the byte-order mark, TopWin 17 -------------------------
kappa_article = [
    "", "[DeleteArticle]", "ArticleKey       = ÜBERSICHT 1",
    "", "[NewArticle]", "ArticleKey       = ÜBERSICHT 1", "NumberOfLeadSets = 2",
    'Name = "ÜBERSICHT 1"', 'Hint = "Kappa"', "ProductionKind = 0",
    T + "[NewLeadSet1]", T + "Pieces     = 2", T + "BatchSize  = 1", T + 'Name       = "A-1"',
    T + "WireKey    = ABCDEFGHIJKLMNOPQRSTUVWXY", T + "FontKey    = m7x5-ws-1.50",
    T + "WireLength = 300", T + T + "[NewStrippingWire1-2]",
    T + T + "StrippingBegin = 3,30.00,10.00,0", T + T + "StrippingBegin = 2,5.00,2.50,0",
    T + T + "StrippingEnd = 2,7.00,3.50,0", T + T + "[NewMarkingTextWire1-2]",
    T + T + 'MarkingTextBegin  = 20,"Grüße",1,BOLD,BACKWARDS,2,30',
    T + T + r'MarkingTextBegin  = 60,"T\"4",0,NORMAL',
    T + "[NewLeadSet2]", T + "Pieces     = 1", T + "BatchSize  = 1", T + 'Name       = "A-2"',
    T + "WireKey    = M2", T + "FontKey    = X", T + "WireLength = 100",
    T + T + "[NewSlittingWire1-2]", T + T + "SlittingBegin = 2,10.00,5.00,1,1",
]
kappa_job = [
    "[NewJob]", "Job         = ÜBERSICHT 1,1", "ArticleKey  = ÜBERSICHT 1",
    'Name        = "ÜBERSICHT 1"', "TotalPieces= 1", "BatchSize  = 1", 'Hint        = "Kappa"',
]
write("kappa", "Article.dds", kappa_article, True)
write("kappa", "Job.dds", kappa_job, True)
write("kappa", "Wire.dds", ["[NewWire]", "WireKey    = ABCDEFGHIJKLMNOPQRSTUVWXY",
                            "[NewWire]", "WireKey    = M2"], True)
write("kappa", "Font.dds", ["[NewFont]", "FontKey             = m7x5-ws-1.50",
                            "Color               = WH"], True)

# --- CDP: Windows-1252, no job file -----------------------------------------
cdp_article = [
    "", "[DeleteArticle]", "ArticleKey       = CDP-LISTE",
    "", "[NewArticle]", "ArticleKey       = CDP-LISTE", "NumberOfLeadSets = 1",
    'Name = "CDP-LISTE"', 'Hint = ""',
    T + "[NewLeadSet1]", T + "Pieces     = 3", T + "BatchSize  = 2", T + 'Name       = "X1"',
    T + 'Label      = "Lbl ""q"""', T + 'Hint       = "H1"', T + "WireKey    = M-CDP",
    T + "FontKey    = m5-ws-0.50", T + "WireLength = 120", T + "StrippingLength= 60.00,",
    T + "PullOffLength  = 15.00,", T + T + "[NewMarkingTextWire1-2]",
    T + T + 'MarkingTextBegin  = 20,"Größe",0,NORMAL',
]
write("cdp", "Article.dds", cdp_article, False)
write("cdp", "Wire.dds", ["[NewWire]", "WireKey    = M-CDP", "Color      = WH,RD",
                          "ElectricalSizeMM2= 0.50", "Diameter         = 1.60"], False)
write("cdp", "Font.dds", ["[NewFont]", "FontKey             = m5-ws-0.50",
                          "Color               = WH"], False)

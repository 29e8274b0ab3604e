[ARTICLEDATA]
ArticleKey=K100
ArticleGroup=Kunde,Projekt,Baugruppe
Name="Artikel K100"

[LEADSETDATA1]
WireKey=FLRY-0.35-SW
WireLength=250
FontKey=5x5
StrippingLength=6.5,8
PullOffLength=3,4
TerminalKey= AMP 1 , KOSTAL 2
Name="Kabel ""1"""
Pieces=3
[MARKINGTEXTDATAWIRE1-2]
MarkingTextBegin=25,"AB,C",1
MarkingTextEndless=,"MITTE",0
MarkingTextEnd=30,"X\"Y",0

[LEADSETDATA2]
WireKey=FLRY-0.5-RT
WireLength=250.5
SheathStrippingLength=20,25
SheathPullOffLength=10,12
SheathStrippingSlit=1,0
StrippingBegin=3,12,6,1
StrippingEnd=7,12,6,1
Pieces=viele

[ARTICLEDATA]
ArticleKey=K200
[LEADSETDATA7]
WireKey=M3
WireLength=100
[PRINTERDATA]
FontKey=F9

-- Settings of the quick-start example: the machine "Kappa 240", the crimp
-- contacts of the example wire list, and two conversion schemes for it
-- ("Beispiel": one job per list of at most 50 wires; "Beispiel nach Artikel":
-- one job per article number).
--
-- Applied with the sqlite3 tool to a settings database that hnx created
-- (scripts/run-example.sh does this). @OUTDIR@ stands for the machine's output
-- directory and is replaced before the script runs; it must end with "/".
-- Rows of the same names are replaced, so the script may run more than once.
-- IDs come from the range 5001..5099, which the sequence table then skips.

begin transaction;

delete from columnmappings where RefID in (select MainID from convertschemes where TABLENAME in ('Beispiel', 'Beispiel nach Artikel'));
delete from prtoptions where RefID in (select MainID from convertschemes where TABLENAME in ('Beispiel', 'Beispiel nach Artikel'));
delete from convertschemes where TABLENAME in ('Beispiel', 'Beispiel nach Artikel');
delete from crimpcontacts where ContactName in ('AMP 925590', 'KOSTAL 1234');
delete from machines where MachineName = 'Kappa 240';

insert into machines (MainID, MachineID, MachineName, BaseDir, DefaultArticle, ExportClass, ImportDir,
  DefaultFilemask, AutoOverwriteList, AutoOverwriteWire, AutoDelWirelen0, AcceptEmptyStrip, MachineType,
  AllowSubdirs, AllowMachineSpecificFields, AllowSlit, EncoderCircum, EncoderPulses, EncoderPhasen,
  PartialStrip, PartialGap, HalfStrip, MinUsageLimit, PreDevName, PreDevType, PreNeedStop, PreDevDist,
  PreWaitTime, PreRestTime, PreDelay, PrePulseLen, PreSignalPulse, PreAnswerPulse, FontSetting, NoJobFile,
  JobkeyDeleteStart, ArtNoIsPos, WpcsUtf8, DirectFontAssign, AllowCommaFNames, TopWinBeyond14x)
values (5001, 2, 'Kappa 240', '@OUTDIR@', '', 'TKappa240', '',
  '*.csv', 1, 0, 0, 1, 3,
  0, 0, 0, 125, 2000, 2,
  40, 1, 15, 50, '', 2, 0, 400,
  5, 0, 0, 20, 0, 1, '', 0,
  1, 0, 0, 0, 0, 0);

insert into crimpcontacts (MainID, ContactName, StripLength, TearLength, TextDistance, MachineTypeID,
  MachineAllowed, MachineCrimp, MaterialID)
values (5001, 'AMP 925590', 4.5, 2.0, 25.0, 0, 1, 1, 0),
       (5002, 'KOSTAL 1234', 7.0, 3.5, 30.0, 0, 0, 1, 0);


insert into convertschemes (MainID, REFID, EXPORTTYPE, TABLETYPE, TABLEINDEX, HEADERROW, COLUMNCOUNT,
  DEFAULTKABEL, TABLENAME, LFREADNAME, LFREADPARAMS, LFPROCESSNAME, LFPROCESSPARAMS, LFWRITENAME,
  LFWRITEPARAMS, SPLITFILTERNAME, SPLITFILTERPARAMS, WFREADNAME, WFREADPARAMS, WFPROCESSNAME,
  WFPROCESSPARAMS, WFWRITENAME, WFWRITEPARAMS, TreeMode, SeqStop, Multiplier, MaxSequence,
  MaterialnameGeneration, WFMaterialNameParams, WFMaterialName, NumInsulations, OuterStripAndSlit)
values (5001, 0, 'application/kappawin', 'application/excel-csv', -866394828, 0, 16,
  '', 'Beispiel', '', '', '', '', '',
  '', '', '', '', '', '',
  '', '', '', 0, 0, 1, 50,
  0, '', '', 1, 0);

insert into prtoptions (MainID, RefID, OptionId, posA1, posA2, posA3, posB1, posB2, posB3, distM, mulAE,
  T2asT1, AEasT1T2, MasT1T2, TCOMPasT2T1, invTxt, sepAE, sepM, checkPos, useStdLayout)
values (5001, 5001, 'Standard', 20, 0, 30, 0, 0, 0, 40, 1, 0, 0, 0, 0, 0, '|', '|', 1, 1);

insert into columnmappings (MainID, RefID, SRCFIELD, DESTFIELD, DESTFIELDDISPLAYNAME, SRCFIELDNO, columnfilter)
values
  (5001, 5001, 'Artikel', 'ARTICLENO', '', 0, ''),
  (5002, 5001, 'Pos', 'POSITIONNO', '', 1, ''),
  (5003, 5001, 'Bezeichnung', 'LABEL', '', 2, ''),
  (5004, 5001, 'Material', 'MATERIALARTIKELNO', '', 3, ''),
  (5005, 5001, 'Leitungstyp', 'WIRETYPE', '', 4, ''),
  (5006, 5001, 'Querschnitt', 'CROSSSECTION', '', 5, ''),
  (5007, 5001, 'Farbe', 'COLOR', '', 6, ''),
  (5008, 5001, 'Länge', 'CUTLENGTH', '', 7, ''),
  (5009, 5001, 'Abisolierung rechts', 'FRONTSTRIP', '', 8, ''),
  (5010, 5001, 'Abisolierung links', 'REARSTRIP', '', 9, ''),
  (5011, 5001, 'Kontakt rechts', 'CONTACTRIGHT', '', 10, ''),
  (5012, 5001, 'Kontakt links', 'CONTACTLEFT', '', 11, ''),
  (5013, 5001, 'Text rechts', 'TEXTSIDE1', '', 12, ''),
  (5014, 5001, 'Text links', 'TEXTSIDE2', '', 13, ''),
  (5015, 5001, 'Stückzahl', 'MULTIPLIER', '', 14, '');

insert into convertschemes (MainID, REFID, EXPORTTYPE, TABLETYPE, TABLEINDEX, HEADERROW, COLUMNCOUNT,
  DEFAULTKABEL, TABLENAME, LFREADNAME, LFREADPARAMS, LFPROCESSNAME, LFPROCESSPARAMS, LFWRITENAME,
  LFWRITEPARAMS, SPLITFILTERNAME, SPLITFILTERPARAMS, WFREADNAME, WFREADPARAMS, WFPROCESSNAME,
  WFPROCESSPARAMS, WFWRITENAME, WFWRITEPARAMS, TreeMode, SeqStop, Multiplier, MaxSequence,
  MaterialnameGeneration, WFMaterialNameParams, WFMaterialName, NumInsulations, OuterStripAndSlit)
values (5002, 0, 'application/kappawin', 'application/excel-csv', -866394828, 0, 16,
  '', 'Beispiel nach Artikel', '', '', '', '', '',
  '', 'TSplitOnArticleChange', '', '', '', '',
  '', '', '', 0, 0, 1, 50,
  0, '', '', 1, 0);

insert into prtoptions (MainID, RefID, OptionId, posA1, posA2, posA3, posB1, posB2, posB3, distM, mulAE,
  T2asT1, AEasT1T2, MasT1T2, TCOMPasT2T1, invTxt, sepAE, sepM, checkPos, useStdLayout)
values (5002, 5002, 'Standard', 20, 0, 30, 0, 0, 0, 40, 1, 0, 0, 0, 0, 0, '|', '|', 1, 1);

insert into columnmappings (MainID, RefID, SRCFIELD, DESTFIELD, DESTFIELDDISPLAYNAME, SRCFIELDNO, columnfilter)
values
  (5016, 5002, 'Artikel', 'ARTICLENO', '', 0, ''),
  (5017, 5002, 'Pos', 'POSITIONNO', '', 1, ''),
  (5018, 5002, 'Bezeichnung', 'LABEL', '', 2, ''),
  (5019, 5002, 'Material', 'MATERIALARTIKELNO', '', 3, ''),
  (5020, 5002, 'Leitungstyp', 'WIRETYPE', '', 4, ''),
  (5021, 5002, 'Querschnitt', 'CROSSSECTION', '', 5, ''),
  (5022, 5002, 'Farbe', 'COLOR', '', 6, ''),
  (5023, 5002, 'Länge', 'CUTLENGTH', '', 7, ''),
  (5024, 5002, 'Abisolierung rechts', 'FRONTSTRIP', '', 8, ''),
  (5025, 5002, 'Abisolierung links', 'REARSTRIP', '', 9, ''),
  (5026, 5002, 'Kontakt rechts', 'CONTACTRIGHT', '', 10, ''),
  (5027, 5002, 'Kontakt links', 'CONTACTLEFT', '', 11, ''),
  (5028, 5002, 'Text rechts', 'TEXTSIDE1', '', 12, ''),
  (5029, 5002, 'Text links', 'TEXTSIDE2', '', 13, ''),
  (5030, 5002, 'Stückzahl', 'MULTIPLIER', '', 14, '');

update sequenznummern set NextID = max(NextID, 5099)
  where TableName in ('machines', 'crimpcontacts', 'convertschemes', 'columnmappings', 'prtoptions');

commit;

/*
 * Implements the fuzz entry points. Each entry writes its input into a private temporary folder
 * and hands it to the program's own readers: the CSV import, the migration modules, the INI
 * classes, filters, the Excel import and the machine-file plug-ins. Expected reader errors are
 * caught, and an entry calls Broken, which aborts, when text the program writes does not read back
 * the same. PrepareFuzzing must run first, because every file path is built from the work folder
 * it sets in WorkDir's shared static. The seed helpers at the end turn real workbooks into the
 * inputs that WritePackage and WriteCompound take apart again.
 */
#include "fuzz_entries.h"

// glib and libgsf only for building and taking apart compound documents.
#include <glib.h>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-utils.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "conversion/setup.h"
#include "exporters/export_kappa.h"
#include "filters/filt_columnvalues.h"
#include "filters/register_filters.h"
#include "filters/split_filters.h"
#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_inifile.h"
#include "importers/excel_workbook.h"
#include "importers/excel_xls.h"
#include "importers/import_alpha.h"
#include "importers/import_csv.h"
#include "importers/import_excel.h"
#include "importers/import_kappa.h"
#include "migration/datapacket.h"
#include "migration/migration_modules.h"
#include "model/importplugin.h"
#include "settings/db_sqliteconnection.h"

namespace hnx::fuzz {

namespace {

// A function-local static, so every helper shares one work folder. It stays empty until
// PrepareFuzzing fills it, and PrepareFuzzing uses that emptiness to run only once.
std::string& WorkDir() {
  static std::string dir;
  return dir;
}

// Before PrepareFuzzing the folder is empty, so the result would be "/name" at the filesystem
// root.
std::string WorkPath(const std::string& name) {
  return WorkDir() + "/" + name;
}

// Truncating means each input starts from exactly its own bytes. A failed open or write throws
// runtime_error outside the entries' try blocks, so it ends the run instead of passing as a
// reader's answer.
void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("fuzz: cannot write " + path);
}

// A broken promise: say which and stop, so the fuzzer keeps the input.
[[noreturn]] void Broken(const std::string& what) {
  // The flush comes before abort so the reason is not lost. Abort makes libFuzzer treat the input
  // as a crash and keep it.
  std::fprintf(stderr, "\n*** broken promise: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

// Printable ASCII other than quote and backslash stays as it is, and every other byte becomes
// \xHH. For example, a line break gives \x0A, and the UTF-8 bytes of "ü" give \xC3\xBC, so two
// texts that differ only in invisible bytes still show different.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c >= 32 && c < 127 && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out + "\"";
}

// ---------------------------------------------------------------------------
// CSV

constexpr std::string_view kMapHead = "[asciimap]";
// The line breaks on both sides are part of the mark, so the map's INI text ends only at a line
// that is exactly "[csv]". A "[csv]" on the very first line of the input does not match.
constexpr std::string_view kCsvMark = "\n[csv]\n";

// Every cell of the rows after the header, through the map into a wire field
// picked by the column: the way the conversion hands customer texts on.
void ReadAllRows(TCSVImport& csv, const TAsciiMap& map, TKappaJob& job) {
  // This wire is never handed to AddWire, so only the field conversions of SetAsString are
  // exercised.
  std::unique_ptr<TImportWire> wire = job.NewWire(false, true);
  const int columns = csv.GetColumnCount();
  int rows = 0;
  // The 5000-row cap keeps one huge input from stalling the fuzzer.
  for (csv.First(); !csv.Eof() && rows < 5000; csv.Next(), ++rows) {
    for (int c = 0; c <= columns; ++c) {
      std::string value = csv.GetValue(c);
      map.ApplyToString(value);
      // Column c goes to field c modulo the number of field ids. With more columns than fields the
      // ids wrap around, and column Count lands on field 0 again.
      const auto field = static_cast<TFieldId>(c % static_cast<int>(TFieldId::Count));
      try {
        wire->SetAsString(field, value);
      } catch (const EConvertError&) {
        // A value the field cannot take: the conversion reports it per field.
      }
    }
  }
  // The names are read after the rows and thrown away; only the reading itself is exercised.
  for (int c = 0; c < columns; ++c) csv.GetColumnName(c);
}

// ---------------------------------------------------------------------------
// Data packets

std::unique_ptr<migration::TDBAbstractCDS> NewModule(int kind, TDBSQLiteConnection& connection) {
  // FuzzDataPacket asks for kinds 0 to 3, so each module is tried once. Any other value also
  // yields the contacts module.
  switch (kind) {
    case 0: return std::make_unique<migration::TDBMachines>(connection);
    case 1: return std::make_unique<migration::TDBConvertSchemes>(connection);
    case 2: return std::make_unique<migration::TDBFontSettings>(connection);
    default: return std::make_unique<migration::Tcontactsmodule>(connection);
  }
}

// The rows of a module as text: every value, and the nested rows of each row.
std::string RowsAsText(migration::TDBAbstractCDS& module) {
  // Each record becomes "index:text|" per field, followed by its nested rows on lines starting
  // with "  f>". The variant index is included so that a value read back as another type with the
  // same text still counts as different.
  std::string text;
  TRecordSet& set = module.RecordSet();
  module.ForEachRecord([&](TDBAbstract&) {
    for (int i = 0; i < set.FieldCount(); ++i) {
      const TFieldValue value = set.Field(i).Value();
      text += std::to_string(value.index()) + ":" + ValueToText(value) + "|";
    }
    for (size_t f = 0; f < module.Layout().size(); ++f) {
      for (const auto& nestedRow : module.NestedRows(f)) {
        text += "\n  " + std::to_string(f) + ">";
        for (const TFieldValue& value : nestedRow)
          text += std::to_string(value.index()) + ":" + ValueToText(value) + "|";
      }
    }
    text += "\n";
  });
  return text;
}

// rfind with position 0 is a prefix test. It removes every file in the work folder whose name
// starts with the given path plus ".bak", so such files do not pile up across inputs.
void RemoveBackups(const std::string& file) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(WorkDir(), ec))
    if (entry.path().string().rfind(file + ".bak", 0) == 0) std::filesystem::remove(entry.path(), ec);
}

// ---------------------------------------------------------------------------
// INI

// Values the program writes (paths, names, masks) read back as written; a line
// break cannot be part of a value in a line-based file.
void CheckValueReadsBack(const std::string& value) {
  // A value holding CR or LF is skipped, because a line-based file cannot hold it.
  if (value.find_first_of("\r\n") != std::string::npos) return;
  // Both objects get an empty name and exchange their content only through Text and SetText.
  TIniFile written("");
  written.WriteString("Section", "Key", value);
  TIniFile read("");
  read.SetText(written.Text());
  // The default "<missing>" makes a dropped key show up as a difference. The one exception is the
  // value "<missing>" itself, which passes either way.
  const std::string back = read.ReadString("Section", "Key", "<missing>");
  if (back != value)
    Broken("INI value " + Quoted(value) + " written as " + Quoted(written.Text()) +
           " reads back as " + Quoted(back));
}

std::string SetupAsText(const TProgramSetup& s) {
  // Flags, the language id, the paths and the history are joined with "|", so a change in any one
  // field makes the whole text differ.
  std::string text = std::to_string(s.JustInstalled) + std::to_string(s.AlwaysConfirmMap) +
                     std::to_string(s.ViewPreWrite) + std::to_string(s.ViewPostRead) +
                     std::to_string(s.AutoSchemeOverwrite) + "|" + std::to_string(s.LanguageID) +
                     "|" + s.ImportDir + "|" + s.SelectedMachine + "|" + s.DefaultFileMask;
  for (const std::string& file : s.History.Items()) text += "|" + file;
  return text;
}

// ---------------------------------------------------------------------------
// Filters

// A small job of wires with the values filters look at: articles, materials,
// contacts, lengths, texts.
std::unique_ptr<TKappaJob> SmallJob() {
  // Each filter run gets a fresh job, so one run's changes never reach the next.
  auto job = std::make_unique<TKappaJob>();
  job->SetListName("JOB");
  // Rows 1 and 5 differ only in article number. Row 2 has no right contact, row 4 has no left
  // contact and no text, and row 4 also has the longest length, the largest section and a two-part
  // colour.
  static const struct {
    const char *article, *type, *color, *left, *right, *text;
    double length, section;
  } kWires[] = {
      {"A1", "FLRY", "SW", "K1", "K2", "X1:1", 250, 0.35},
      {"A1", "FLRY", "RT", "K1", "", "X1:2", 1200, 0.5},
      {"A2", "FLRY", "SW", "K3", "K1", "X2-3", 80, 0.35},
      {"A2", "FLY", "BL/WS", "", "K3", "", 5000, 1.5},
      {"A3", "FLRY", "SW", "K1", "K2", "X1:1", 250, 0.35},
  };
  // Row numbers start at 1. SourceRow and PositionNo both take the current row before it is
  // incremented.
  int row = 1;
  for (const auto& w : kWires) {
    std::unique_ptr<TImportWire> wire = job->NewWire(false, true);
    wire->SourceRow = row;
    wire->PositionNo = row++;
    wire->SetArticleNo(w.article);
    wire->SetWireType(w.type);
    wire->SetColor(w.color);
    wire->SetContactLeft(w.left);
    wire->SetContactRight(w.right);
    wire->SetAsString(TFieldId::TEXTSIDE1, w.text);
    wire->CutLength = w.length;
    wire->CrossSection.SetAsNumber(w.section);
    job->AddWire(std::move(wire));
  }
  return job;
}

std::unique_ptr<TImportFilter> CreateFilterByIndex(int index, std::string& name) {
  const TFilterList& filters = Filters();
  const int extra = 2;
  // The byte wraps over the registered filters plus the two extra classes. For example, with 10
  // registered filters, index 10 gives TFiltColumnValues, 11 gives TSplitOnListMaximum and 12
  // wraps to registered filter 0.
  const int pick = index % (filters.Count() + extra);
  if (pick < filters.Count()) {
    name = filters.Item(pick).Name;
    return filters.Item(pick).Create();
  }
  if (pick == filters.Count()) {
    name = "TFiltColumnValues";
    return std::make_unique<TFiltColumnValues>();
  }
  name = "TSplitOnListMaximum";
  return std::make_unique<TSplitOnListMaximum>();
}

void RunFilter(TImportFilter& filter) {
  std::unique_ptr<TKappaJob> job = SmallJob();
  // The four interfaces are tried in this order and the first match runs. A filter that matches
  // none of them is not run.
  if (auto* f = dynamic_cast<TWireFilter*>(&filter)) {
    for (const auto& wire : *job) f->Execute(*wire);
  } else if (auto* f = dynamic_cast<TWirelistFilter*>(&filter)) {
    f->Reset();
    f->Execute(*job);
  } else if (auto* f = dynamic_cast<TDetectSplitFilter*>(&filter)) {
    // The split filter first sees the whole job. The wires are then moved out one by one, and a
    // result of 1 empties current before the wire is added, so that wire starts a new part.
    f->StartSplit(job.get());
    TKappaJob current;
    for (auto& wire : job->ExtractAll()) {
      if (f->Execute(*wire, current) == 1) current.Clear();
      current.AddWire(std::move(wire));
    }
  } else if (auto* f = dynamic_cast<TValueFilter*>(&filter)) {
    // The texts cover case variants, the empty text, contact-like and colon texts, a non-ASCII
    // UTF-8 text and an equals sign.
    for (const char* text : {"SW", "sw", "", "K1", "X1:1", "grün", "A=B"}) {
      std::string value = text;
      f->Execute(value);
    }
  }
}

// ---------------------------------------------------------------------------
// Excel

constexpr std::string_view kPartMark = "== ";

bool StartsWith(std::string_view text, std::string_view head) {
  // substr clamps to the text, so a text shorter than head never matches.
  return text.substr(0, head.size()) == head;
}

// The package of the parts, written with libzip; false when libzip refuses a
// part's name (the fuzzer then tries another).
bool WritePackage(const std::string& path, std::string_view input) {
  std::vector<std::pair<std::string, std::string_view>> parts;
  // Parsing starts at 0 when the input begins with "== ", otherwise at the first "\n== ", and
  // bytes before it are dropped. For example, "junk\n== a.xml\n<x/>\n== b\nB" gives the parts
  // ("a.xml", "<x/>") and ("b", "B").
  size_t pos = StartsWith(input, kPartMark) ? 0 : input.find("\n== ");
  while (pos != std::string_view::npos && pos < input.size()) {
    if (input[pos] == '\n') ++pos;
    pos += kPartMark.size();
    const size_t nameEnd = input.find('\n', pos);
    // A mark whose name has no line break after it ends the parsing, and that last part is
    // dropped.
    if (nameEnd == std::string_view::npos) break;
    const std::string name(input.substr(pos, nameEnd - pos));
    const size_t next = input.find("\n== ", nameEnd);
    const size_t end = next == std::string_view::npos ? input.size() : next;
    parts.emplace_back(name, input.substr(nameEnd + 1, end - nameEnd - 1));
    pos = next;
  }
  // Any old archive is removed before zip_open creates and truncates the file.
  std::remove(path.c_str());
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("fuzz: zip_open failed");
  bool ok = true;
  for (const auto& [name, bytes] : parts) {
    // With freep 0, libzip neither frees the buffer nor, by its documented behaviour, reads it
    // before zip_close. The input views therefore have to outlive the archive, which they do
    // within this call.
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    // With ZIP_FL_OVERWRITE, a later part with the same name replaces the earlier one.
    if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
      if (source) zip_source_free(source);
      ok = false;
      break;
    }
  }
  // An input without any part is also refused, so FuzzXlsx returns without reading.
  if (!ok || parts.empty()) {
    zip_discard(archive);
    return false;
  }
  // When zip_close fails the archive stays open, so it still has to be discarded.
  if (zip_close(archive) != 0) {
    zip_discard(archive);
    return false;
  }
  return true;
}

template <class T>
struct TUnref {
  void operator()(T* object) const {
    if (object) g_object_unref(object);
  }
};

void WriteCompound(const std::string& path, std::string_view stream) {
  // This call sits here as well because the seed tool reaches this file's gsf code without
  // PrepareFuzzing.
  InitGsfLibrary();
  GError* error = nullptr;
  // The resulting compound document holds exactly one stream, "Workbook", with the input bytes.
  GsfOutput* file = gsf_output_stdio_new(path.c_str(), &error);
  if (!file) {
    if (error) g_error_free(error);
    throw std::runtime_error("fuzz: cannot create " + path);
  }
  GsfOutfile* container = gsf_outfile_msole_new(file);
  GsfOutput* workbook = gsf_outfile_new_child(container, "Workbook", FALSE);
  gsf_output_write(workbook, stream.size(), reinterpret_cast<const guint8*>(stream.data()));
  gsf_output_close(workbook);
  g_object_unref(workbook);
  gsf_output_close(GSF_OUTPUT(container));  // closes the file as well
  g_object_unref(container);
  // The container has already been unreferenced, so the output file is released last.
  g_object_unref(file);
}

// Every sheet, every cell of its used range, through the import plug-in.
void ReadWorkbook(const std::string& path) {
  // Only these three error types count as the reader's answer. Anything else escapes as a finding.
  try {
    TExcelImport excel(path);
    // Iterating over a copy means a change to TableNames during the loop cannot affect it.
    for (const std::string& name : std::vector<std::string>(excel.TableNames)) {
      excel.SetActiveTable(name);
      excel.SetHeaderRow(0);
      // The caps of 2000 rows and 600 columns bound the time spent on a sheet whose used range
      // claims huge sizes.
      for (int row = 0; row <= excel.LastRow() && row < 2000; ++row)
        for (int column = 0; column <= excel.LastColumn() && column < 600; ++column)
          excel.GetCell(column, row);
    }
  } catch (const EExcelReadError&) {
  } catch (const SilentAbort&) {
  } catch (const std::runtime_error&) {
  }
}

}  // namespace

// ===========================================================================

void PrepareFuzzing() {
  // A second call returns at once, so the entries and LLVMFuzzerInitialize may all call it.
  if (!WorkDir().empty()) return;
  const char* tmp = std::getenv("TMPDIR");
  // When TMPDIR is unset or empty the folder goes under /tmp.
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/hnxfuzz-XXXXXX";
  // mkdtemp replaces XXXXXX in place, which is why the pattern's own buffer is passed in.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("fuzz: mkdtemp failed");
  WorkDir() = pattern;
  // The lambda is captureless, as atexit requires. The error_code keeps remove_all from throwing
  // at exit.
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(WorkDir(), ec);
  });
  // Overwrite is 1, so the variables always point at the new folder, and they are set before
  // RegisterFilters runs.
  setenv("HNX_DATABASEPATH", pattern.c_str(), 1);
  setenv("HNX_COMMON_DIR", pattern.c_str(), 1);
  RegisterFilters();
  InitGsfLibrary();
}

int FuzzCsvImport(const uint8_t* data, size_t size) {
  PrepareFuzzing();
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string mapFile = WorkPath("importasciimap.ini");
  // The old map is removed so that an input without a map section runs with none.
  std::remove(mapFile.c_str());
  // For example, "[asciimap]\nA=B\n[csv]\nx;y" writes "[asciimap]\nA=B" as the map and "x;y" as
  // the CSV. Without a mark, the whole input is the map and the CSV is empty.
  if (StartsWith(input, kMapHead)) {
    const size_t mark = input.find(kCsvMark);
    const size_t mapEnd = mark == std::string_view::npos ? input.size() : mark;
    WriteBytes(mapFile, input.substr(0, mapEnd));
    input = mark == std::string_view::npos ? std::string_view() : input.substr(mark + kCsvMark.size());
  }
  TAsciiMap map;
  map.LoadFromIni(mapFile, kAsciiMapSection);
  const std::string csvFile = WorkPath("list.csv");
  WriteBytes(csvFile, input);

  TKappaJob job;
  try {
    // The preview of the set-up frames: letters, no quote character.
    TCSVImport preview(csvFile);
    preview.SetActiveTable("CSV");
    ReadAllRows(preview, map, job);
    // A conversion: the double quote, a header row from the scheme.
    TCSVImport csv(csvFile);
    csv.SetQuoteChar('"');
    csv.SetActiveTable("CSV");
    // The header row is size modulo 4 minus 1, which ranges from -1 to 2. For example, an input of
    // 9 bytes gives row 0 and one of 8 bytes gives -1.
    csv.SetHeaderRow(static_cast<int32_t>(size % 4) - 1);
    ReadAllRows(csv, map, job);
    // Header rows a stored scheme may hold for a shorter file.
    for (int32_t row : {csv.LineCount() - 1, csv.LineCount(), INT32_MAX, -7}) {
      csv.SetHeaderRow(row);
      csv.First();
      if (!csv.Eof()) csv.GetValue(0);
    }
  } catch (const SilentAbort&) {
    // More than 512 columns: message 17701, the import stops.
  }
  return 0;
}

int FuzzDataPacket(const uint8_t* data, size_t size) {
  PrepareFuzzing();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  try {
    // An input that is no data packet at all returns early, before any module is built.
    migration::ReadDataPacket(bytes, "input.xml");
  } catch (const migration::EDataPacketError&) {
    return 0;  // not a data packet: no module can take it either
  }
  TDBSQLiteConnection connection;
  const std::string file = WorkPath("old.xml");
  const std::string again = WorkPath("again.xml");
  for (int kind = 0; kind < 4; ++kind) {
    // The file is rewritten before every module, so each one starts from the input bytes whatever
    // the previous load did to the file.
    WriteBytes(file, bytes);
    std::unique_ptr<migration::TDBAbstractCDS> module = NewModule(kind, connection);
    try {
      module->LoadFromXmlFile(file);
    } catch (const migration::EDataPacketError&) {
      RemoveBackups(file);
      continue;  // a file the module refuses, with its reason
    }
    RemoveBackups(file);
    // The rows are captured before saving, so the comparison below is against what was loaded.
    const std::string rows = RowsAsText(*module);
    module->SaveToXmlFile(again);
    // A fresh module reads the saved file, so nothing carries over from the first one.
    std::unique_ptr<migration::TDBAbstractCDS> reread = NewModule(kind, connection);
    try {
      reread->LoadFromXmlFile(again);
    } catch (const migration::EDataPacketError& e) {
      Broken("module " + std::to_string(kind) + " cannot read the file it saved: " + e.what());
    }
    const std::string rowsAgain = RowsAsText(*reread);
    if (rowsAgain != rows)
      Broken("module " + std::to_string(kind) + " saved rows that read back differently:\n" +
             Quoted(rows) + "\n" + Quoted(rowsAgain));
  }
  return 0;
}

int FuzzIniFile(const uint8_t* data, size_t size) {
  PrepareFuzzing();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TIniFile ini("");
  // The input goes straight in as text; no file is involved for this part.
  ini.SetText(text);
  for (const std::string& section : ini.ReadSections()) {
    for (const auto& [key, value] : ini.ReadSectionValues(section)) {
      ini.ReadInteger(section, key, 0);
      ini.ReadBool(section, key, false);
      ini.ReadFloat(section, key, 0);
      CheckValueReadsBack(value);
    }
  }
  // The program's own settings file: read, saved, read again the same.
  const std::string iniFile = WorkPath("fuzzsetup.ini");
  // The input is written under the name given to the TProgramSetup objects below.
  WriteBytes(iniFile, text);
  try {
    std::string first, second;
    {
      TProgramSetup setup("fuzzsetup");
      first = SetupAsText(setup);
      setup.Save();
    }
    TProgramSetup again("fuzzsetup");
    second = SetupAsText(again);
    if (first != second)
      Broken("program settings read back differently:\n" + Quoted(first) + "\n" + Quoted(second));
  } catch (const std::runtime_error& e) {
    Broken(std::string("program settings: ") + e.what());
  }
  return 0;
}

int FuzzFilterParams(const uint8_t* data, size_t size) {
  PrepareFuzzing();
  // An empty input has no selector byte.
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string name;
  std::unique_ptr<TImportFilter> filter = CreateFilterByIndex(data[0], name);
  try {
    filter->SetParameters(text);
    const std::string given = filter->GetParameters();
    // The second filter is of the same class, chosen by the same byte, so the two parameter texts
    // can be compared.
    std::unique_ptr<TImportFilter> again = CreateFilterByIndex(data[0], name);
    again->SetParameters(given);
    const std::string givenAgain = again->GetParameters();
    if (givenAgain != given)
      Broken(name + ": parameters " + Quoted(given) + " read back as " + Quoted(givenAgain));
    // The filter runs only once its parameters have survived the round trip.
    RunFilter(*filter);
  } catch (const SilentAbort&) {
  } catch (const EHnxError&) {
  } catch (const EConvertError&) {
    // A value a wire field cannot take (a combined text into the cut length):
    // the conversion reports it and ends cancelled.
  }
  return 0;
}

int FuzzXlsx(const uint8_t* data, size_t size) {
  PrepareFuzzing();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string path = WorkPath("book.xlsx");
  // An input with the zip signature is written unchanged. Anything else is built into a package,
  // or dropped when that fails.
  if (StartsWith(input, "PK\x03\x04"))
    WriteBytes(path, input);
  else if (!WritePackage(path, input))
    return 0;
  ReadWorkbook(path);
  return 0;
}

int FuzzXls(const uint8_t* data, size_t size) {
  PrepareFuzzing();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string path = WorkPath("book.xls");
  // These signatures pass the bytes through unchanged; all other input becomes the Workbook
  // stream.
  if (StartsWith(input, "\xD0\xCF\x11\xE0") || StartsWith(input, "\x09\x00") ||
      StartsWith(input, "\x09\x02") || StartsWith(input, "\x09\x04"))
    WriteBytes(path, input);  // a compound document, or an Excel 2 to 4 sheet
  else
    WriteCompound(path, input);
  ReadWorkbook(path);
  return 0;
}

namespace {

// Reads the whole file through the plug-in. A conversion error (a lead set
// without number) and std::runtime_error (a file that cannot be read) are the
// readers' answers to bad input; anything else escapes.
template <class T>
void ReadMachineFile(const std::string& file) {
  try {
    T plugin(file);
    // Only files that yield exactly one table are read.
    if (plugin.GetTableCount() != 1) return;
    plugin.SetActiveTable(plugin.GetTableName(0));
    plugin.SetHeaderRow(0);
    int rows = 0;
    // The cap of 2000 rows bounds the time spent on one file.
    for (plugin.First(); !plugin.Eof() && rows < 2000; plugin.Next(), ++rows)
      for (int column = 0; column < plugin.GetColumnCount(); ++column) plugin.GetValue(column);
  } catch (const EConvertError&) {
  } catch (const std::runtime_error&) {
  }
}

}  // namespace

int FuzzKomaxFiles(const uint8_t* data, size_t size) {
  PrepareFuzzing();
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  // For example, a first byte of 4 gives 1, the .dds reader, and 5 gives 2, the Kappa job.
  switch (data[0] % 3) {
    case 0: {
      const std::string file = WorkPath("input.idc");
      WriteBytes(file, input);
      ReadMachineFile<TAlphaImport>(file);
      break;
    }
    case 1: {
      const std::string file = WorkPath("input.dds");
      WriteBytes(file, input);
      ReadMachineFile<TWPCSImport>(file);
      break;
    }
    default: {
      const std::string file = WorkPath("input.job");
      WriteBytes(file, input);
      ReadMachineFile<TKappaImport>(file);
      break;
    }
  }
  return 0;
}

const std::vector<TFuzzTarget>& FuzzTargets() {
  // The table is a function-local static, built once and shared by the replay test and the fuzz
  // executables.
  static const std::vector<TFuzzTarget> targets = {
      {"csv", &FuzzCsvImport},         {"datapacket", &FuzzDataPacket}, {"ini", &FuzzIniFile},
      {"filterparams", &FuzzFilterParams}, {"xlsx", &FuzzXlsx},         {"xls", &FuzzXls},
      {"komax", &FuzzKomaxFiles},
  };
  return targets;
}

// ---------------------------------------------------------------------------
// Seeds

std::string XlsxPartsOfPackage(const std::string& path) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (!archive) throw std::runtime_error(path + ": no zip archive");
  std::string out;
  // Parts are joined by "\n", each as "== name\n" followed by its bytes, which is the layout
  // WritePackage splits. A part whose bytes contain "\n== " would be split there.
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
    zip_file_t* entry = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    if (!entry) continue;
    // The buffer is sized from the stat and then trimmed to what zip_fread actually delivered. An
    // entry that cannot be stated, opened or read is skipped.
    std::string bytes(static_cast<size_t>(st.size), '\0');
    const zip_int64_t got = zip_fread(entry, bytes.data(), bytes.size());
    zip_fclose(entry);
    if (got < 0) continue;
    bytes.resize(static_cast<size_t>(got));
    out += (out.empty() ? "" : "\n") + std::string(kPartMark) + st.name + "\n" + bytes;
  }
  zip_close(archive);
  return out;
}

std::string XlsStreamOfWorkbook(const std::string& path) {
  InitGsfLibrary();
  GError* error = nullptr;
  std::unique_ptr<GsfInput, TUnref<GsfInput>> file(gsf_input_stdio_new(path.c_str(), &error));
  // Only the null pointer decides failure; a GError is just freed.
  if (error) g_error_free(error);
  error = nullptr;
  if (!file) throw std::runtime_error(path + ": cannot read");
  std::unique_ptr<GsfInfile, TUnref<GsfInfile>> container(gsf_infile_msole_new(file.get(), &error));
  if (error) g_error_free(error);
  if (!container) throw std::runtime_error(path + ": no compound document");
  // "Workbook" is tried before "Book", and the first stream found is returned. An empty stream
  // gives an empty string.
  for (const char* name : {"Workbook", "Book"}) {
    std::unique_ptr<GsfInput, TUnref<GsfInput>> stream(
        gsf_infile_child_by_name(container.get(), name));
    if (!stream) continue;
    std::string bytes(static_cast<size_t>(gsf_input_size(stream.get())), '\0');
    if (!bytes.empty() &&
        !gsf_input_read(stream.get(), bytes.size(), reinterpret_cast<guint8*>(bytes.data())))
      throw std::runtime_error(path + ": workbook stream cannot be read");
    return bytes;
  }
  throw std::runtime_error(path + ": no workbook stream");
}

}  // namespace hnx::fuzz

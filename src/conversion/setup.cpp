/*
 * Implements the INI-backed program settings and the sorted list of recent source files. The
 * constructor fixes the program name, the program folder, the data folder and the default mask
 * before calling Load, because IniFileName is built from DataDir and programName_. Load fills
 * every stored member through ReadFrom. The destructor writes the members back through Save and
 * WriteTo, and it logs a failure instead of throwing. THistoryList keeps its vector sorted by
 * HistoryLess at every insert, which lets Contains and Insert use binary search.
 */
#include "conversion/setup.h"

#include <algorithm>
#include <stdexcept>

#include "foundation/hnx_fileutils.h"
#include "foundation/hnx_inifile.h"
#include "foundation/hnx_localesupport.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"
#include "foundation/syslog.h"
#include "platform/os_registry.h"
#include "platform/os_syspath.h"
#include "platform/os_versioninfo.h"

namespace hnx {

namespace {

constexpr const char* kSectionMain = "harnex";
constexpr const char* kSectionAutoConfirm = "Autoconfirmation";
constexpr const char* kSectionEnhanced = "Enhanced";
constexpr const char* kHistoryKey = "History";
constexpr const char* kDataDirSource = "GetDBConnectionStringDefault";

// Directory-listing order: letter case ignored, exact bytes break ties.
bool HistoryLess(const std::string& a, const std::string& b) {
  const std::string ua = UpperCase(a), ub = UpperCase(b);
  // Example: "a.xls" sorts before "B.xls" because "A.XLS" < "B.XLS"; "B.xls" and "b.xls" compare
  // equal in upper case, so the bytes decide and "B.xls" comes first.
  return ua != ub ? ua < ub : a < b;
}

size_t FindNoCase(const std::string& text, const std::string& part, size_t from = 0) {
  return UpperCase(text).find(UpperCase(part), from);
}

}  // namespace

// ---------------------------------------------------------------------------

bool THistoryList::Contains(const std::string& file) const {
  // Ties under HistoryLess are broken by exact bytes, so only an identical string counts as found,
  // and "A.xls" does not match "a.xls".
  return std::binary_search(items_.begin(), items_.end(), file, HistoryLess);
}

void THistoryList::Insert(const std::string& file) {
  if (file.empty()) return;
  auto it = std::lower_bound(items_.begin(), items_.end(), file, HistoryLess);
  // lower_bound gives the first entry not less than file; only an identical string at that spot is
  // a duplicate, so files differing only in letter case are both kept.
  if (it != items_.end() && *it == file) return;
  items_.insert(it, file);
}

void THistoryList::Add(const std::string& file) {
  if (file.empty()) return;
  // Cutting to kMaxHistory - 1 drops the alphabetically last entries before the insert, so a full
  // list of 10 plus a new file ends with 10.
  if (items_.size() >= kMaxHistory) items_.resize(kMaxHistory - 1);
  Insert(file);
}

// ---------------------------------------------------------------------------

TProgramSetup::TProgramSetup(const std::string& programName)
    : programName_(programName.empty() ? hnx::ProgramName() : programName) {
  ProgramDir = hnx::ProgramDir();
  // DataDir must be known before Load, since IniFileName is built from it.
  DataDir = DetermineDataDir(programName_);
  DefaultFileMask = DefaultFileMaskText();
  Load();
  // JustInstalled comes from the INI file just loaded and defaults to true when the key is
  // missing.
  if (JustInstalled) LocateKappaWin();
}

void TProgramSetup::LocateKappaWin() {
  const std::string found = KappaWin.FindKappaDir();
  KappaFound = !found.empty();
  // "/" stands for no folder found and matches the member's default.
  KappaDir = KappaFound ? found : "/";
  KappaWin.SetIniPath(KappaIniFile());
  // Any language other than 0 in the other program's settings switches LanguageID to 2057.
  if (KappaWin.GetKappaLanguage() != 0) LanguageID = 2057;
}

TProgramSetup::~TProgramSetup() {
  try {
    // The destructor must not throw, so a failed save is only logged.
    Save();
  } catch (const std::exception& e) {
    LogError("TProgramSetup", std::string("INI-Datei nicht gespeichert: ") + e.what());
  }
}

std::string TProgramSetup::DetermineDataDir(const std::string& programName) {
  std::string dir;
  const std::optional<std::string> fromRegistry =
      ReadRegistryValue("Software\\hnx\\" + programName, "databasepath", "HNX_DATABASEPATH");
  // An empty registry value counts as absent and falls back to the common documents folder.
  if (fromRegistry && !fromRegistry->empty()) {
    dir = IncludeTrailingPathDelimiter(*fromRegistry);
    LogDetail(kDataDirSource, "Datenbank wird gem\xE4ss registry verwendet: " + dir);
  } else {
    dir = GetSpecialFolder(fsAllUsers, fkDocuments, "", false) + programName + "/";
  }
  // The path is returned even when it could not be created.
  if (!ForceDirectories(dir)) LogWarn(kDataDirSource, "Datenbank exisiert m\xF6glicherweise nicht: " + dir);
  return dir;
}

std::string TProgramSetup::DefaultFileMaskText() {
  return Translate(
      "Excel (*.xls;*.xlsm;*.xlsx)|*.xls;*.xlsm;*.xlsx|Ascii/csv (*.csv)|*.csv|Alle Dateien|*.*");
}

std::string TProgramSetup::MigrateFileMask(const std::string& mask) {
  static const std::string kOld = "*.xls;*.xlsx";
  static const std::string kNew = "*.xls;*.xlsm;*.xlsx";
  // A mask without the old pair, or one that already names *.xlsm anywhere, comes back unchanged.
  if (FindNoCase(mask, kOld) == std::string::npos || FindNoCase(mask, "*.xlsm") != std::string::npos)
    return mask;
  std::string result;
  size_t from = 0;
  // The text between matches is copied as is and each match is replaced; the search ignores case,
  // but kNew is written as given. Example: "X|*.XLS;*.XLSX" becomes "X|*.xls;*.xlsm;*.xlsx".
  for (size_t at; (at = FindNoCase(mask, kOld, from)) != std::string::npos; from = at + kOld.size())
    result += mask.substr(from, at - from) + kNew;
  return result + mask.substr(from);
}

std::string TProgramSetup::ManualFile() const {
  const std::string name = GetVersionString(viProductName) + "_" +
                           LanguageAbbreviation(LanguageID == 1031 ? 1031 : 2057) + ".html";
  const std::string beside = ProgramDir + "doc/" + name;
  if (FileIsPresent(beside)) return beside;
  // Installed under a prefix: <prefix>/bin/hnx and <prefix>/share/doc/hnx/.
  const std::string shared = ProgramDir + "../share/doc/" + programName_ + "/" + name;
  // When neither file exists, the first path is returned, so the caller gets a path that may not
  // exist.
  return FileIsPresent(shared) ? shared : beside;
}

std::string TProgramSetup::ExampleFile() const {
  return GetSpecialFolder(fsAllUsers, fkDocuments, "", false) + programName_ + "/" +
         Translate("example1.xls");
}

void TProgramSetup::Load() {
  const std::string path = IniFileName();
  try {
    const TIniFile ini(path);
    ReadFrom(ini);
  } catch (const std::runtime_error&) {
    throw std::runtime_error("Error on loading initialization file!\r" + path);
  }
}

void TProgramSetup::Save() {
  TIniFile ini(IniFileName());
  WriteTo(ini);
  ini.UpdateFile();
}

void TProgramSetup::ReadFrom(const TIniFile& ini) {
  JustInstalled = ini.ReadBool(kSectionMain, "JustInstalled", true);
  AlwaysConfirmMap = ini.ReadBool(kSectionMain, "AlwaysConfirmMap", true);
  ViewPreWrite = ini.ReadBool(kSectionMain, "ViewPreWrite", false);
  ViewPostRead = ini.ReadBool(kSectionMain, "ViewPostRead", false);
  LanguageID = ini.ReadInteger(kSectionMain, "LanguageID", 1031);
  ImportDir = ini.ReadString(kSectionMain, "XlsDir", "");
  SelectedMachine = ini.ReadString(kSectionMain, "SelMachine", "");
  History.Clear();
  // Keys History0, History1 and so on are read up to the first missing number, so a gap ends the
  // list. Insert keeps every entry found, even beyond kMaxHistory, and skips empty values.
  for (int i = 0;; ++i) {
    const std::string key = kHistoryKey + std::to_string(i);
    if (!ini.ValueExists(kSectionMain, key)) break;
    History.Insert(ini.ReadString(kSectionMain, key, ""));
  }
  AutoSchemeOverwrite = ini.ReadBool(kSectionAutoConfirm, "AutoSchemeOverwrite", false);
  // Not cut to a short text: a cut mask would lose its last filter halfway.
  DefaultFileMask =
      MigrateFileMask(ini.ReadString(kSectionEnhanced, "DefaultFileMask", DefaultFileMaskText()));
  RemoteHelpCommand = ini.ReadString(kSectionMain, "RemoteHelpCommand", "");
}

void TProgramSetup::WriteTo(TIniFile& ini) const {
  ini.WriteBool(kSectionMain, "JustInstalled", JustInstalled);
  ini.WriteBool(kSectionMain, "AlwaysConfirmMap", AlwaysConfirmMap);
  ini.WriteBool(kSectionMain, "ViewPreWrite", ViewPreWrite);
  ini.WriteBool(kSectionMain, "ViewPostRead", ViewPostRead);
  ini.WriteInteger(kSectionMain, "LanguageID", LanguageID);
  ini.WriteString(kSectionMain, "XlsDir", ImportDir);
  ini.WriteString(kSectionMain, "SelMachine", SelectedMachine);
  // Keys are numbered from 0 in list order, and i carries on into the deletion loop. Example: with
  // 7 entries now and 10 stored before, History7 to History9 are deleted, and the loop stops at
  // the first key that is missing.
  size_t i = 0;
  for (; i < History.Count(); ++i)
    ini.WriteString(kSectionMain, kHistoryKey + std::to_string(i), History[i]);
  // A shorter history must not leave old entries behind for the next start to read.
  for (; ini.ValueExists(kSectionMain, kHistoryKey + std::to_string(i)); ++i)
    ini.DeleteKey(kSectionMain, kHistoryKey + std::to_string(i));
  ini.WriteBool(kSectionAutoConfirm, "AutoSchemeOverwrite", AutoSchemeOverwrite);
  ini.WriteString(kSectionEnhanced, "DefaultFileMask", DefaultFileMask);
  ini.WriteString(kSectionMain, "RemoteHelpCommand", RemoteHelpCommand);
}

}  // namespace hnx

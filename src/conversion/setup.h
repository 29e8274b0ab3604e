// The program settings that live outside the settings database: the INI file
// in the data directory, the data directory itself and the recently used
// source files. One instance per process, created before the task module and
// saved when the program ends.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "exporters/kappa_winini.h"
#include "foundation/hnx_object.h"

namespace hnx {

class TIniFile;

// Recently used source files: sorted, no duplicates, at most kMaxHistory after
// an Add. Paths are compared exactly (file names are case-sensitive here); the
// order ignores letter case, so the list reads like a directory listing.
class THistoryList {
 public:
  static constexpr size_t kMaxHistory = 10;

  // A full list first loses its alphabetically last entry, then the file is
  // added unless it is already there.
  void Add(const std::string& file);
  // Inserts in order without the size rule (reading the INI file).
  void Insert(const std::string& file);
  void Clear() { items_.clear(); }
  size_t Count() const { return items_.size(); }
  const std::string& operator[](size_t index) const { return items_.at(index); }
  const std::vector<std::string>& Items() const { return items_; }
  bool Contains(const std::string& file) const;

 private:
  std::vector<std::string> items_;
};

class TProgramSetup : public TObject {
 public:
  // Reads the INI file of the data directory. A file that exists but cannot be
  // read raises std::runtime_error("Error on loading initialization file!\r" + path).
  // programName is the executable's name without extension (ProgramName()
  // when empty); it names the data directory, the INI file and the database.
  explicit TProgramSetup(const std::string& programName = std::string());
  // Saves the INI file; a failure is only logged.
  ~TProgramSetup() override;
  TProgramSetup(const TProgramSetup&) = delete;
  TProgramSetup& operator=(const TProgramSetup&) = delete;

  // Stored in the INI file.
  bool JustInstalled = true;
  bool AlwaysConfirmMap = true;
  bool ViewPreWrite = false;
  bool ViewPostRead = false;
  int LanguageID = 1031;
  std::string ImportDir;
  std::string SelectedMachine;
  THistoryList History;
  bool AutoSchemeOverwrite = false;
  std::string DefaultFileMask;
  // [harnex] RemoteHelpCommand: the remote-maintenance program with its
  // arguments; empty: remote maintenance is off.
  std::string RemoteHelpCommand;

  // Not stored.
  std::string ProgramDir;  // folder of the executable, with "/"
  std::string DataDir;     // with "/"
  std::string KappaDir = "/";  // the KappaWin data folder found at the first start; "/" for none
  bool KappaFound = false;
  TKappaWinIni KappaWin;       // KappaWin's settings, read from KappaDir

  const std::string& ProgramName() const { return programName_; }
  std::string IniFileName() const { return DataDir + programName_ + ".ini"; }
  std::string DatabaseFileName() const { return programName_ + ".sqb"; }
  std::string ImportAsciiMapFile() const { return DataDir + "importasciimap.ini"; }
  std::string InkjetAsciiMapFile() const { return DataDir + "inkjetasciimap.ini"; }
  std::string CableDataDir() const { return DataDir + "cabledata/"; }
  // The manual: product name + "_" + DEU (LanguageID 1031) or ENG + ".html",
  // in ProgramDir + "doc/", else in ProgramDir + "../share/doc/<program name>/"
  // (an installation under a prefix); the first path when neither holds it.
  std::string ManualFile() const;
  // The example of the first start: common documents + program name + "/" + "example1.xls" (translated).
  std::string ExampleFile() const;
  // KappaWin's settings file inside KappaDir.
  std::string KappaIniFile() const { return KappaDir + "kappa.ini"; }
  // On the first start after installation: the KappaWin folder (KappaDir,
  // KappaFound), its settings file, and English when KappaWin is not German.
  void LocateKappaWin();

  // Reads every stored member again from the INI file.
  void Load();
  // Writes every stored member; raises std::runtime_error when the file cannot be written.
  void Save();

  // The data directory: the registry value "databasepath" (HNX_DATABASEPATH)
  // when non-empty, else the common documents folder + program name. Created
  // with its parents; a failure is logged as a warning.
  static std::string DetermineDataDir(const std::string& programName);
  // The translated default of DefaultFileMask.
  static std::string DefaultFileMaskText();
  // An older mask without "*.xlsm" gets it beside "*.xls;*.xlsx".
  static std::string MigrateFileMask(const std::string& mask);

 private:
  void ReadFrom(const TIniFile& ini);
  void WriteTo(TIniFile& ini) const;

  std::string programName_;
};

}  // namespace hnx

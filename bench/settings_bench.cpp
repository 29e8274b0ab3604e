// Lookups that a conversion runs once per wire: the crimp contacts of both
// wire ends and the font key. A table of 2000 contacts and 500 font keys in a
// settings database in a temporary folder.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "model/importwrapper.h"
#include "settings/contact_tasks.h"
#include "settings/db_crimpcontact.h"
#include "settings/db_fontsettings.h"
#include "settings/db_sqliteconnection.h"
#include "settings/db_tabledefs.h"

namespace hnx {
namespace {

constexpr int kContacts = 2000;
constexpr int kFontKeys = 500;

// Owns a scratch folder holding a settings database filled with kContacts contacts and kFontKeys
// font keys, plus the contact and font modules opened on it; the destructor tears them down in
// reverse order.
struct TSettings {
  std::string dir;
  std::unique_ptr<TDBSQLiteConnection> db;
  std::unique_ptr<TDBCrimpContact> contacts;
  std::unique_ptr<TDBFontSettings> fonts;

  TSettings() {
    std::string pattern = (std::filesystem::temp_directory_path() / "hnxbench-XXXXXX").string();
    // mkdtemp creates the folder and returns pattern's own buffer, which dir copies.
    dir = mkdtemp(pattern.data());
    db = std::make_unique<TDBSQLiteConnection>();
    db->SetDirectory(dir);
    db->SetDatabaseName("bench.sqb");
    db->SetCreateIfMissing(true);
    db->SetConnected(true);
    // The tables are prepared and upgraded before any insert, so the inserts below target the
    // current structure.
    PrepareTables(*db);
    UpgradeDatabaseStructure(*db);
    // All 2500 inserts run in one transaction that is committed once.
    db->StartTransaction();
    // MainID runs from 1 to 2000 and names from "CONTACT-0" to "CONTACT-1999" in upper case;
    // MachineAllowed alternates 0 and 1 through i % 2.
    for (int i = 0; i < kContacts; ++i)
      db->ExecParams(
          "insert into crimpcontacts (MainID, ContactName, StripLength, TearLength, TextDistance, "
          "MachineAllowed) values (?, ?, 4.5, 2, 25, ?)",
          {int64_t{i + 1}, "CONTACT-" + std::to_string(i), int64_t{i % 2}});
    // Font keys go in as "KEY0" to "KEY499", in upper case.
    for (int i = 0; i < kFontKeys; ++i)
      db->ExecParams(
          "insert into fontsettings (MainID, KeyValue, Font, Width) values (?, ?, 0, 200)",
          {int64_t{i + 1}, "KEY" + std::to_string(i)});
    db->Commit();
    // Both modules are opened only after the commit, on the filled tables.
    contacts = std::make_unique<TDBCrimpContact>(*db);
    contacts->OpenModule(true);
    fonts = std::make_unique<TDBFontSettings>(*db);
    fonts->OpenModule(true);
  }
  ~TSettings() {
    // The modules are released before the connection they were constructed on.
    fonts.reset();
    contacts.reset();
    db.reset();
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(dir, ec);
  }
};

TSettings& Settings() {
  // Function-local static: built on the first call, shared by all three benchmarks of the process
  // and destroyed at exit.
  static TSettings settings;
  return settings;
}

void BM_ApplyWireContacts(benchmark::State& state) {
  TSettings& s = Settings();
  TContactTasks tasks(*s.contacts, *s.fonts);
  std::vector<std::unique_ptr<TImportWire>> wires;
  for (int i = 0; i < 1000; ++i) {
    auto wire = std::make_unique<TImportWire>();
    // The names differ from the stored ones in letter case and carry blanks, " contact-7" against
    // "CONTACT-7"; for i = 300, 300 * 7 % 2000 = 100.
    wire->SetContactLeft(" contact-" + std::to_string(i * 7 % kContacts));
    wire->SetContactRight("Contact-" + std::to_string(i * 13 % kContacts) + " ");
    wires.push_back(std::move(wire));
  }
  size_t i = 0;
  for (auto _ : state) {
    TImportWire& wire = *wires[i++ % wires.size()];
    // i is already incremented here, so wire 0 now gets " contact-7" instead of its first "
    // contact-0", and each call sees a freshly set value.
    wire.SetContactLeft(" contact-" + std::to_string(i * 7 % kContacts));
    benchmark::DoNotOptimize(tasks.ApplyWireContacts(wire));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_ApplyWireContacts);

void BM_FontKeyExists(benchmark::State& state) {
  TSettings& s = Settings();
  int i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(s.fonts->FontKeyExists("key" + std::to_string(i++ % kFontKeys)));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_FontKeyExists);

// The record set's own locate, which walks the rows, for comparison.
void BM_ContactByLocate(benchmark::State& state) {
  TSettings& s = Settings();
  int i = 0;
  for (auto _ : state) {
    // This parses as (i++ * 7) % 2000; the lower-case names are looked up against the upper-case
    // ones that were stored.
    const std::string name = "contact-" + std::to_string(i++ * 7 % kContacts);
    benchmark::DoNotOptimize(
        s.contacts->RecordSet().Locate("ContactName", {name}, TLocateOptions{true, false}));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_ContactByLocate);

}  // namespace
}  // namespace hnx

BENCHMARK_MAIN();

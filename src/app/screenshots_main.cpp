// hnx_screenshots: renders the main window and every dialog of the windowed
// program to PNG files, so anyone can look at them without running the
// program. Run through scripts/screenshots.sh, which prepares a data
// directory with the example settings (HNX_DATABASEPATH) and the offscreen
// platform.
//
//   hnx_screenshots OUTDIR EXAMPLE_WIRE_LIST
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTabWidget>
#include <QTest>
#include <clocale>
#include <cstdio>
#include <string>

#include "conversion/app_tasks.h"
#include "conversion/setup.h"
#include "foundation/hnx_format.h"
#include "foundation/hnx_resourcestrings.h"
#include "gui/dlg_about.h"
#include "gui/dlg_askoverwrite.h"
#include "gui/dlg_converterr.h"
#include "gui/dlg_contacts.h"
#include "gui/dlg_convertschemes.h"
#include "gui/dlg_convertrules.h"
#include "gui/dlg_convertsettings.h"
#include "gui/dlg_filterparams.h"
#include "gui/dlg_dboverview.h"
#include "gui/dlg_fontsettings.h"
#include "gui/dlg_inputbox.h"
#include "gui/dlg_machinelist.h"
#include "gui/dlg_options.h"
#include "gui/dlg_keyvaluelist.h"
#include "gui/dlg_schemechoice.h"
#include "gui/dlg_showwire.h"
#include "gui/gui_support.h"
#include "gui/main_window.h"
#include "gui/recordset_model.h"
#include "model/importwrapper.h"
#include "settings/app_datamanager.h"
#include "settings/db_convertschemes.h"
#include "settings/db_crimpcontact.h"
#include "settings/db_fontsettings.h"
#include "settings/db_keyvaluelist.h"
#include "settings/db_machines.h"
#include "settings/machine_editor.h"

namespace {

using namespace hnx;

// Folder that receives the pictures, set once from the first argument before any Save; Save builds
// each file name as outDir/name.png.
QString outDir;
// Counts only the pictures that were saved; main's exit status is 0 only when this is above zero.
int written = 0;

// Shows the widget, waits until the window system reports it exposed and lets pending events run
// so layout and painting settle, then grabs it into a PNG. A widget that is not exposed in time is
// still grabbed, with only a line on standard error. A failed save is reported and not counted.
// Hiding it afterwards lets the same dialog object be shown again for the next picture.
void Save(QWidget& widget, const char* name) {
  widget.show();
  if (!QTest::qWaitForWindowExposed(&widget)) std::fprintf(stderr, "hnx_screenshots: %s not shown\n", name);
  QApplication::processEvents();
  const QString file = outDir + "/" + name + ".png";
  if (widget.grab().save(file)) {
    std::printf("%s\n", file.toStdString().c_str());
    ++written;
  } else {
    std::fprintf(stderr, "hnx_screenshots: cannot write %s\n", file.toStdString().c_str());
  }
  widget.hide();
}

// Fills one wire with fixed values so that the wire preview dialogs have something in every field;
// the texts are given as escaped bytes.
void ExampleWire(TImportWire& wire) {
  wire.SetArticleNo("K101");
  wire.PositionNo = 40;
  wire.CutLength = 2100.25;
  wire.SetRearStrip(2, 8);
  wire.SetRearPulloff(2, 8);
  wire.SetFrontStrip(2, 8);
  wire.SetFrontPulloff(2, 4);
  wire.SetMaterialNumber("FLRY-1,5-BL");
  wire.SetWireType("FLRY-B");
  wire.CrossSection.SetValue(150);
  wire.SetColor("bl");
  wire.SetText(0, "L\xFC" "fter");
  wire.SetText(1, "Masse");
}

// The overview of machines, and every page the machine editor shows for the
// example's Kappa machine and for it switched to a WPCS format (not saved).
void MachineEditors(TMainForm& form, const char* suffix) {
  // Works on the data manager's shared machine module, so the list and the editor see the record
  // that main selected by name.
  TDBMachines& machines = *DataManager().Machines;
  {
    // Scoped so that the list dialog is destroyed before the editor opens on the same module.
    TDlgMachineList list(machines, &form);
    list.SetAccess(machines.GetAccessMask());
    Save(list, (std::string("dlg_machinelist") + suffix).c_str());
  }
  // Picture names by tab index: tab N uses pages[N]. Hidden tabs are skipped but keep their index,
  // so the names stay tied to the tab positions.
  const char* pages[] = {"general", "options", "inkjet", "kappatear", "preprocessing"};
  // Two passes over the same machine record: first as stored, then with the export format combo
  // switched, which changes which tabs are visible.
  for (const bool wpcs : {false, true}) {
    // The record is put in edit mode for the editor and given back by editor.Cancel at the end of
    // each pass, so no change is posted.
    machines.RecordSet().Edit();
    TMachineEditor editor(machines, RegisteredMachineFormats());
    {
      TDlgOptions options(editor, machines, &form);
      options.SetAccess(machines.GetAccessMask());
      // Picks the combo entry whose format class matches. The loop takes combo index i and
      // editor.Formats()[i] to be the same format; if several entries match, the last one stays
      // selected.
      if (wpcs)
        for (int i = 0; i < options.cbxExportFormat->count(); ++i)
          if (editor.Formats()[static_cast<size_t>(i)].ClassName == "TExportWPCSKappa")
            options.cbxExportFormat->setCurrentIndex(i);
      for (int page = 0; page < options.pcOptions->count(); ++page) {
        if (!options.pcOptions->isTabVisible(page)) continue;
        options.pcOptions->setCurrentIndex(page);
        Save(options, (std::string("dlg_options_") + (wpcs ? "wpcs_" : "kappa_") + pages[page] +
                       suffix).c_str());
      }
    }
    editor.Cancel();
  }
}

// The editors of contacts, font assignments, substitution lists and schemes.
void SettingsEditors(TMainForm& form, const char* suffix) {
  // Returns a pointer into a static string that stays valid until the next call of this lambda;
  // each Save uses it at once, before the next name is built.
  auto name = [suffix](const char* base) {
    static std::string buffer;
    buffer = std::string(base) + suffix;
    return buffer.c_str();
  };
  // The contact list gets full rights (0xFF masks) and empty new and edit handlers, so every
  // action is offered while nothing runs behind it.
  TDBCrimpContact& contacts = *DataManager().CrimpContacts;
  TDlgContactList contactList(&form);
  contactList.SetDeleteAllowed(true);
  contactList.SetEditRights(0xFF);
  contactList.OnNewEntry = [](const std::string&, int64_t&) {};
  contactList.OnEditEntry = [] {};
  contactList.SetContacts(contacts);
  contactList.SetAccess(0xFF);
  Save(contactList, name("dlg_contactlist"));
  TDlgEdContacts contact(&form);
  // The single contact editor is only pictured when the example data holds this contact; its
  // record is edited for the picture and cancelled afterwards.
  if (contacts.FindContact("AMP 925590")) {
    contacts.RecordSet().Edit();
    contact.Bind(contacts);
    Save(contact, name("dlg_edcontacts"));
    contacts.RecordSet().Cancel();
  }

  // Missing font keys are written for real, into the temporary data directory that the script
  // prepares.
  TDBFontSettings& fonts = *DataManager().FontSettings;
  // The example has no font assignments: two, in the temporary data directory.
  if (!fonts.FontKeyExists("*")) fonts.WriteFontSettings("*", TFieldFontSettings());
  if (!fonts.FontKeyExists("FLRY 0,35")) {
    TFieldFontSettings small;
    small.FontIndex = 2;
    small.CharWidth = 250;
    fonts.WriteFontSettings("FLRY 0,35", small);
  }
  TDlgPrtFontSets fontList(&form);
  fontList.OnNewEntry = [](const std::string&, int64_t&) {};
  fontList.OnEditEntry = [] {};
  fontList.SetEditRights(0xFF);
  fontList.SetFonts(fonts);
  fontList.SetAccess(0xFF);
  Save(fontList, name("dlg_prtfontsets"));
  // Filled with a set of values, then one field is emptied and validated, so that the picture
  // shows how a refused entry is marked.
  TDlgFontSettings font(&form);
  TFieldFontSettings settings;
  settings.FontIndex = 2;
  settings.CharWidth = 250;
  settings.PrintModeQuality = 2;
  settings.PrintModeHeight = 24;
  font.Fill("FLRY 0,35", settings);
  font.FFrmFontSettings->edCharWidth->setText("");
  font.FFrmFontSettings->Validate();  // shows the red mark of a refused entry
  Save(font, name("dlg_fontsettings"));

  TDBKeyvalueListInventory& lists = *DataManager().KeyValueListInventory;
  // Only when the example has this list: three rows are appended through the grid model as typing
  // would add them, and CancelChanges drops them after the picture.
  if (lists.FindList("Farben kurz")) {
    TDBKeyValueList& entries = lists.GetEntries();
    TDlgKeyValuelistEditor editor(&form);
    editor.Bind(lists, entries);
    for (const auto& [key, value] : {std::pair{"bl", "blau"}, {"gn", "gr\xFCn"}, {"rt", "rot"}}) {
      editor.AppendEntry();
      TRecordSetModel* m = editor.EntriesModel();
      const int row = m->CurrentRow();
      m->setData(m->index(row, m->ColumnOfField("aKey")), ToQt(key));
      m->setData(m->index(row, m->ColumnOfField("aValue")), ToQt(value));
    }
    editor.edListComment->setText(ToQt("Farbk\xFCrzel der Kunden"));
    Save(editor, name("dlg_keyvaluelisteditor"));
    entries.CancelChanges();
  }

  TDlgConvertSchemes schemes(&form);
  schemes.SetSchemes(*DataManager().ConvertSchemes);
  Save(schemes, name("dlg_convertschemes"));
}

// Pictures the main window's own dialogs and the standalone ones, each name followed by suffix so
// the second language pass gets separate files; ends with the machine and settings editors.
void Dialogs(TMainForm& form, const char* suffix) {
  auto name = [suffix](const char* base) {
    static std::string buffer;
    buffer = std::string(base) + suffix;
    return buffer.c_str();
  };
  TImportWire wire;
  ExampleWire(wire);
  // The preview, error and overwrite dialogs belong to the form and are reused here rather than
  // created.
  TdlgShowWire& preview = form.ShowWireDialog();
  preview.SetWire(wire);
  // Mode true and then false give the two preview pictures; the last call leaves the form's shared
  // dialog in mode true.
  preview.SetMode(true);
  Save(preview, name("dlg_showwire"));
  preview.SetMode(false);
  Save(preview, name("dlg_showwire_invalid"));
  preview.SetMode(true);

  // The two string lists run in parallel: entry i of the first is the value under caption i of the
  // second, followed by the refused value and its caption.
  TDlgConvertErr& error = form.ConvertErrorDialog();
  error.SetError(3, 7, {"K101", "40", "K\xFChlerl\xFC" "fter", "FLRY-1,5-BL", "FLRY-B", "1,5", "bl",
                        "2100,25x", "8", "8"},
                 {"Artikel", "Pos", "Bezeichnung", "Material", "Leitungstyp", "Querschnitt", "Farbe",
                  "L\xE4nge", "Abisolierung rechts", "Abisolierung links"},
                 "2100,25x", "L\xE4nge");
  Save(error, name("dlg_converterr"));

  TdlgAskOverwrite& ask = form.AskOverwriteDialog();
  ask.SetQuestion(Format(Translate("The wire list %s already exists!\r\nOverwrite?"), {"KABELLISTE"}));
  Save(ask, name("dlg_askoverwrite"));

  // The first tab is filled with the default masks and a folder, and UpdateMaskButtons brings the
  // buttons in line with them; the second picture switches tab and sets one option.
  TDlgConvertSettings settings(&form);
  settings.FilterToFileMasks(TProgramSetup::DefaultFileMaskText());
  settings.edImportDir->setText("/home/user/Kabellisten/");
  settings.UpdateMaskButtons();
  Save(settings, name("dlg_convertsettings"));
  settings.pcSettings->setCurrentIndex(1);
  settings.cbAlwaysConfirmMap->setChecked(true);
  Save(settings, name("dlg_convertsettings_advanced"));

  TDlgAboutBox about(&form);
  about.Fill("/var/lib/hnx/Documents/hnx/");
  Save(about, name("dlg_about"));
  about.pcAbout->setCurrentIndex(1);
  Save(about, name("dlg_about_acknowledgements"));

  TDlgInputBox input(&form);
  input.lbPrompt->setText(ToQt(Translate("Please choose a unique name:")));
  input.edValue->setText("Farben lang");
  Save(input, name("dlg_inputbox"));

  // Sorted by the ListName column through TitleClick, as a header click would, and showing the
  // substitution lists that main adds before the first picture.
  TDlgAbstractDBOverview overview(&form);
  overview.setWindowTitle(ToQt(Translate("Overview of substitution lists")));
  overview.SetModule(DataManager().KeyValueListInventory.get());
  overview.OnNewEntry = [](const std::string&, int64_t&) {};
  overview.OnEditEntry = [] {};
  overview.SetEditRights(0xFF);
  overview.SetAccess(0xFF);
  overview.TitleClick(overview.GridModel()->ColumnOfField("ListName"));
  Save(overview, name("dlg_dboverview"));

  // Offered every scheme name in the database, with the example's scheme preselected.
  TDlgSchemeChoice scheme(&form);
  std::vector<std::string> names;
  DataManager().ConvertSchemes->GetAllSchemeNames(names);
  scheme.SetSchemes(names, "Beispiel");
  Save(scheme, name("dlg_schemechoice"));

  MachineEditors(form, suffix);
  SettingsEditors(form, suffix);
}

// The conversion-scheme dialog on the example scheme, tab by tab, and the
// settings dialog of every filter that has one.
void SchemeDialogs(TAppTasks& tasks, QWidget& parent) {
  // Uses the tasks' converter; without an import plug-in no scheme or filter picture is made.
  TConverter& c = tasks.ConverterFor();
  if (!c.ImportPlugin()) return;
  std::string scheme = "Beispiel";
  int32_t headerRow = -1;
  TImportList* listTemplate = c.ExportPlugin() ? c.ExportPlugin()->ListTemplate.get() : nullptr;
  // Loads the example scheme into the converter's field map as a start would, so the dialog opens
  // on real assignments; the map is cleared again at the end.
  const int32_t maxSequence = LoadScheme(*c.ImportPlugin(), *DataManager().ConvertSchemes, scheme, headerRow,
                                         listTemplate, &tasks.PrintOptions(), c.FieldMap());
  TDlgConvertRules dialog(&parent);
  dialog.Setup(SchemeDialogContext(tasks), scheme, maxSequence);
  const char* const tabs[] = {"dlg_convertrules_tables", "dlg_convertrules_header", "dlg_convertrules_assignment",
                              "dlg_convertrules_filter", "dlg_convertrules_job", "dlg_convertrules_printing"};
  // Tab i is saved as tabs[i]. On the header tab another row is clicked first so the picture shows
  // a choice, then row 0 is clicked again.
  for (int i = 0; i < 6; ++i) {
    dialog.pcRules->setCurrentIndex(i);
    if (i == 1) dialog.frmHeadSelect->ClickRow(2);
    Save(dialog, tabs[i]);
    // Back to the stored header row, so the assignment shows the scheme's captions.
    if (i == 1) dialog.frmHeadSelect->ClickRow(0);
  }
  // Pairs of filter class and picture name; a class without a settings dialog gives nullptr and is
  // skipped.
  const char* const filters[][2] = {{"TFiltPostProcess", "dlg_kappapostproc"},
                                    {"TFiltPostProcessByLength", "dlg_twopostprocdevs"},
                                    {"TFiltKappaPSOpts", "dlg_kappapsmode"},
                                    {"TFiltCombinedMaterialName", "dlg_filtcombinematerialname"},
                                    {"TFiltCombineColumns", "dlg_filterparamscombinecolumns"}};
  for (const auto& [className, file] : filters) {
    std::unique_ptr<TDlgFilterParams> params = CreateFilterParamsDialog(className, &parent);
    if (!params) continue;
    // Empty parameters, so each dialog shows its defaults.
    params->LoadParams(std::string());
    Save(*params, file);
  }
  c.FieldMap().Clear();
}

}  // namespace

// Expects the output folder and the example wire list; with fewer arguments it prints a usage line
// and exits with 2.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: hnx_screenshots OUTDIR EXAMPLE_WIRE_LIST\n");
    return 2;
  }
  QApplication app(argc, argv);
  // Set after QApplication, which may take the locale from the environment, so that numeric
  // formatting follows the C locale.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationDisplayName("Harnex");
  outDir = QString::fromLocal8Bit(argv[1]);
  const std::string example = argv[2];
  // Creates the folder and its parents when needed; a failure only shows later as pictures that
  // cannot be written.
  QDir().mkpath(outDir);
  // Messages are not shown here: a line on standard error.
  ErrorSystem().OnDisplay = [](const std::string& text, THnxMessageLevel) {
    std::fprintf(stderr, "message: %s\n", text.c_str());
    return mrOk;
  };
  TProgramSetup setup("hnx");  // the data directory's hnx.ini and hnx.sqb
  setup.JustInstalled = false;
  // The same language ID goes into the setup and into the selected resources; the second pass
  // below switches away and back to it.
  setup.LanguageID = 2057;
  SelectWindowsLanguage(2057);
  TAppTasks tasks(setup);
  // Interactive, so the tasks ask through the form's hooks instead of answering as the command
  // line does.
  tasks.Interactive = true;
  // The machine whose editors are pictured; if the name is not found, the machine chosen at
  // construction stays.
  tasks.SelectMachine("Kappa 240");
  {
    TMainForm form(tasks);
    form.show();
    // The conversion of the example, so the window shows its counters.
    tasks.Hooks.ShowSchemeDialog = [](TAppTasks&, std::string&, int32_t&) { return true; };
    // The form is told of the source only when SetSourceFile accepted it; the start then goes
    // through the hook above, which accepts without showing the dialog.
    if (tasks.SetSourceFile(example)) form.SourceFileChosen();
    form.edFileComment->setText("Musterkabelsatz, Stand 3");
    form.edNumTotal->setText("20");
    form.edNumBatch->setText("5");
    form.btStartConvertClick();
    // Three substitution lists for the overview, the input box and the list editor; they land in
    // the temporary data directory.
    DataManager().KeyValueListInventory->NewEntry("Farben lang");
    DataManager().KeyValueListInventory->NewEntry("Farben kurz");
    DataManager().KeyValueListInventory->NewEntry("Kontakte Kunde A");
    Save(form, "main_window");
    Dialogs(form, "");
    SchemeDialogs(tasks, form);
    // The second pass runs only when that language is available, and the form is switched back
    // afterwards.
    if (IsLanguageAvailable(1031)) {
      form.SetLanguage(1031);
      Save(form, "main_window_de");
      Dialogs(form, "_de");
      form.SetLanguage(2057);
    }
  }
  setup.JustInstalled = false;
  ErrorSystem().OnDisplay = nullptr;
  // Prints the count; the exit status is 0 only when at least one picture was written.
  std::printf("%d pictures in %s\n", written, outDir.toStdString().c_str());
  return written > 0 ? 0 : 1;
}

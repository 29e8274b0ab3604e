/*
 * Keeps the machine editor's state outside any window. The constructor copies the bound columns of
 * the machines' current row into texts, one per kFields entry in the same order, plus the selected
 * format and phase button. The dialog changes those texts through Value and SetValue. Confirm runs
 * Validate, returns the row to insert or edit state, writes the texts back with WriteRow and
 * posts. Because the input lives in values_ rather than in the row, a refused post can drop the
 * row's changes without losing what the user typed.
 */
#include "settings/machine_editor.h"

#include "foundation/hnx_format.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/hnx_stringutils.h"
#include "settings/db_machines.h"

namespace hnx {

namespace {

using K = TMachineValueKind;

// The order of this table fixes the order of values_ and of Validate's checks, so the reported
// problem is the earliest failing entry here; an entry's Kind decides how the constructor loads it
// and how WriteRow stores it.
const std::vector<TMachineEditorField> kFields = {
    {"MachineName", HNX_TEXT("Machine name"), K::Text, mpGeneral, true},
    {"BaseDir", HNX_TEXT("Output directory"), K::Path, mpGeneral, true},
    {"DefaultArticle", HNX_TEXT("Wire pattern"), K::Text, mpGeneral, false},
    {"AllowSlit", HNX_TEXT("Use slit head"), K::Flag, mpMachineOptions, false},
    {"NoJobFile", HNX_TEXT("Do NOT create a jobfile"), K::Flag, mpMachineOptions, false},
    {"JobkeyDeleteStart", HNX_TEXT("Shorten job names at the beginning"), K::Flag, mpMachineOptions, false},
    {"AllowSubdirs", HNX_TEXT("\"\\\" in job name ==> new subdirectory"), K::Flag, mpMachineOptions, false},
    {"AllowMachineSpecificFields", HNX_TEXT("Allow machine specific fields"), K::Flag, mpMachineOptions, false},
    {"AutoOverwriteList", HNX_TEXT("Overwrite lists automatically"), K::Flag, mpMachineOptions, false},
    {"AutoOverwriteWire", HNX_TEXT("Overwrite wires automatically"), K::Flag, mpMachineOptions, false},
    {"AutoDelWirelen0", HNX_TEXT("Automatically delete wires without length"), K::Flag, mpMachineOptions, false},
    {"AcceptEmptyStrip", HNX_TEXT("Field for stripping length may be empty"), K::Flag, mpMachineOptions, false},
    {"ArtNoIsPos", HNX_TEXT("Use position number as article number"), K::Flag, mpMachineOptions, false},
    {"WpcsUtf8", HNX_TEXT("Use UTF-8 encoding for WPCS"), K::Flag, mpMachineOptions, false},
    {"DirectFontAssign", HNX_TEXT("Use font assignments directly"), K::Flag, mpMachineOptions, false},
    {"AllowCommaFNames", HNX_TEXT("Allow comma in material name"), K::Flag, mpMachineOptions, false},
    {"TopWinBeyond14x", HNX_TEXT("WPCS version"), K::WpcsVersion, mpMachineOptions, false},
    {"EncoderCircum", HNX_TEXT("Circumfence wheel [mm]"), K::Number, mpInkjet, false},
    {"EncoderPulses", HNX_TEXT("Signals/revolution"), K::Number, mpInkjet, false},
    {"MinUsageLimit", HNX_TEXT("PS-mode from (mm)"), K::Number, mpKappaTear, false},
    {"PartialStrip", HNX_TEXT("Length of partial cuts (mm)"), K::Number, mpKappaTear, false},
    {"PartialGap", HNX_TEXT("Distance between partial cuts (mm)"), K::Number, mpKappaTear, false},
    {"HalfStrip", HNX_TEXT("Partial tear (mm)"), K::Number, mpKappaTear, false},
    {"PreDevType", HNX_TEXT("Processing"), K::DeviceType, mpPreprocessing, false},
    {"PreAnswerPulse", HNX_TEXT("Responce signal"), K::AnswerSignal, mpPreprocessing, false},
    {"PreDevDist", HNX_TEXT("Distance (mm)"), K::Number, mpPreprocessing, false},
    {"PrePulseLen", HNX_TEXT("Pulse time"), K::Number, mpPreprocessing, false},
    {"PreWaitTime", HNX_TEXT("Wait time (ms)"), K::Number, mpPreprocessing, false},
};

// Exact, case-sensitive comparison: a code text must match an offered text character for
// character.
bool IsOneOf(const std::vector<std::string>& texts, const std::string& text) {
  for (const std::string& t : texts)
    if (t == text) return true;
  return false;
}

// A message names a field by its control's caption, in the user's language.
std::string Caption(const TMachineEditorField& field) { return Translate(field.Caption); }

}  // namespace

// A plug-in without a description callback is listed under its name; one without a capabilities
// callback gets default-constructed capabilities.
std::vector<TMachineFormat> RegisteredMachineFormats() {
  std::vector<TMachineFormat> formats;
  for (const TExportPluginClass& c : ExportPlugins())
    formats.push_back({c.Name, c.GetDescription ? c.GetDescription() : c.Name,
                       c.Capabilities ? c.Capabilities() : TExportCapabilities{}});
  return formats;
}

TMachineFormatRules MachineFormatRules(const TExportCapabilities& c) {
  TMachineFormatRules r;
  r.FileNameOptions = c.AllowsFileNameOptions;
  r.SlitHead = c.SupportsSlitHead;
  r.WpcsOptions = c.IsWpcsFormat;
  r.InkjetPage = !c.IsWpcsFormat;
  r.Utf8 = c.SupportsUtf8;
  r.ListOverwrite = c.SupportsListOverwrite;
  r.WireOverwrite = c.SupportsWireOverwrite;
  r.WirePattern = c.UsesWirePattern;
  // Example: MachineType 2 shows both the tear and the preprocessing page, 0 shows only
  // preprocessing, and 4 or above shows neither.
  r.KappaTearPage = c.MachineType >= 1 && c.MachineType <= 3;
  r.PreprocessingPage = c.MachineType < 4;
  return r;
}

const std::vector<TMachineEditorField>& MachineEditorFields() { return kFields; }

const TMachineEditorField* FindMachineEditorField(const std::string& column) {
  for (const TMachineEditorField& f : kFields)
    if (SameText(f.Column, column)) return &f;
  return nullptr;
}

// The stored codes 1 and 2 equal the button values, so they round-trip through WriteRow; any other
// stored code, such as 3, reads as one phase and is written back as 0.
TPhaseButton PhaseButtonOf(int64_t encoderPhasen) {
  return encoderPhasen == 1 ? pbTwoPhases : encoderPhasen == 2 ? pbFourPhases : pbOnePhase;
}

TMachineEditor::TMachineEditor(TDBMachines& machines, std::vector<TMachineFormat> formats)
    : machines_(machines), formats_(std::move(formats)) {
  TRecordSet& set = machines_.RecordSet();
  // Insert mode is remembered here because ReenterState decides by it and not by the row's later
  // state; an inserted row has no bookmark, so 0 is kept.
  insert_ = set.State() == dsInsert;
  bookmark_ = insert_ ? 0 : set.GetBookmark();
  for (const TMachineEditorField& def : kFields) {
    const TField& f = set.FieldByName(def.Column);
    std::string text;
    switch (def.Kind) {
      case K::Text:
      case K::Path:
        text = f.AsString();
        break;
      case K::Flag:
        // Flags load as "1" or "0", so WriteRow, which stores 1 only for exactly "1", writes them
        // back unchanged.
        text.assign(1, f.AsInteger() != 0 ? '1' : '0');
        break;
      case K::Number:
      case K::WpcsVersion:
        text = f.IsNull() ? std::string() : std::to_string(f.AsInteger());
        break;
      case K::DeviceType:
        text = machines_.DeviceTypeText(f.AsInteger());
        break;
      case K::AnswerSignal:
        text = machines_.AnswerSignalText(f.AsInteger());
        break;
    }
    values_.push_back(text);
  }
  // When there are formats, an ExportClass that no format matches still selects the first one, and
  // a later WriteRow switches the row to it. Without formats the index stays -1.
  if (!formats_.empty()) {
    formatIndex_ = 0;
    const std::string exportClass = set.FieldByName("ExportClass").AsString();
    for (size_t i = 0; i < formats_.size(); ++i)
      if (SameText(formats_[i].ClassName, exportClass)) {
        formatIndex_ = static_cast<int>(i);
        break;
      }
  }
  phase_ = PhaseButtonOf(set.FieldByName("EncoderPhasen").AsInteger());
}

void TMachineEditor::SetFormatIndex(int index) {
  // An index outside the list, e.g. 5 with three formats, deselects rather than clamps, and Rules
  // then answers the defaults.
  formatIndex_ = index >= 0 && index < static_cast<int>(formats_.size()) ? index : -1;
}

TMachineFormatRules TMachineEditor::Rules() const {
  if (formatIndex_ < 0) return TMachineFormatRules{};
  return MachineFormatRules(formats_[static_cast<size_t>(formatIndex_)].Capabilities);
}

std::string TMachineEditor::Value(const std::string& column) const {
  // Throws std::out_of_range for a column the editor does not bind instead of answering an empty
  // text; SetValue does the same.
  for (size_t i = 0; i < kFields.size(); ++i)
    if (SameText(kFields[i].Column, column)) return values_[i];
  throw std::out_of_range("no editor field " + column);
}

void TMachineEditor::SetValue(const std::string& column, const std::string& text) {
  for (size_t i = 0; i < kFields.size(); ++i)
    if (SameText(kFields[i].Column, column)) {
      values_[i] = text;
      return;
    }
  throw std::out_of_range("no editor field " + column);
}

std::optional<TMachineEditor::TProblem> TMachineEditor::Validate() const {
  const TRecordSet& set = machines_.RecordSet();
  for (size_t i = 0; i < kFields.size(); ++i) {
    const TMachineEditorField& def = kFields[i];
    const std::string& value = values_[i];
    const std::string trimmed = Trim(value);
    // Required is checked on the trimmed text, so blanks alone fail; the length and membership
    // checks below use the text as typed.
    if (def.Required && trimmed.empty())
      return TProblem{def.Column, Format(Translate("Please fill in the field \"%s\"."), {Caption(def)})};
    switch (def.Kind) {
      case K::Text:
      case K::Path: {
        const int size = set.FieldByName(def.Column).Size();
        // A path gets its delimiter on storing.
        const size_t stored = value.size() + (def.Kind == K::Path && !value.empty() ? 1 : 0);
        if (size > 0 && stored > static_cast<size_t>(size))
          return TProblem{def.Column,
                          SameText(def.Column, "MachineName")
                              ? Translate("The name is too long!")
                              : Format(Translate("The text of \"%s\" is too long (at most %d characters)."),
                                       {Caption(def), int64_t{size}})};
        break;
      }
      case K::Number:
      case K::WpcsVersion: {
        int number = 0;
        // Blank text passes here, and WriteRow stores it as null; only non-blank text that is not
        // a whole number fails.
        if (!trimmed.empty() && !TryStrToInt(trimmed, number))
          return TProblem{def.Column,
                          Format(Translate("\"%s\" must be a whole number."), {Caption(def)})};
        break;
      }
      case K::DeviceType:
        if (!IsOneOf(machines_.DeviceTypeTexts, value))
          return TProblem{def.Column, "Invalid Preprocess Devicetype"};
        break;
      case K::AnswerSignal:
        if (!IsOneOf(machines_.AnswerSignalTexts, value))
          return TProblem{def.Column, "Invalid Answer Pulse"};
        break;
      case K::Flag:
        break;
    }
  }
  // Machines are chosen by name, ignoring case: a second machine of that name
  // could never be selected.
  const std::string name = FoldTextCp1252(Trim(Value("MachineName")));
  const int nameField = set.FieldByName("MachineName").Index();
  const int idField = set.FieldByName("MainID").Index();
  // OldValue gives the id as loaded, so the edited row is skipped even if its MainID changed in
  // the row; in insert mode only rows with a null id are skipped.
  const TFieldValue ownId = insert_ ? TFieldValue{} : set.FieldByName("MainID").OldValue();
  for (int pos = 0; pos < set.RecordCount(); ++pos) {
    const TFieldValue id = set.ValueAt(pos, idField);
    if (IsNullValue(id) || (!insert_ && id == ownId)) continue;  // the edited row
    if (FoldTextCp1252(Trim(ValueToText(set.ValueAt(pos, nameField)))) == name)
      return TProblem{"MachineName", Translate("The name is not unique!")};
  }
  return std::nullopt;
}

void TMachineEditor::WriteRow() {
  TRecordSet& set = machines_.RecordSet();
  for (size_t i = 0; i < kFields.size(); ++i) {
    const TMachineEditorField& def = kFields[i];
    TField& f = set.FieldByName(def.Column);
    const std::string& value = values_[i];
    switch (def.Kind) {
      case K::Text:
        f.SetAsString(value);
        break;
      case K::Path:
      case K::DeviceType:
      case K::AnswerSignal:
        f.SetText(value);  // the module's setters: delimiter, code
        break;
      case K::Flag:
        f.SetAsInteger(value == "1" ? 1 : 0);
        break;
      case K::Number:
      case K::WpcsVersion:
        if (Trim(value).empty())
          f.Clear();
        else
          f.SetAsInteger(StrToInt(value));
        break;
    }
  }
  // This block runs after the loop so that clearing AllowSlit and AllowSubdirs overrides what the
  // flag texts wrote. It runs only when the chosen class differs from the stored one, ignoring
  // case, so saving with the same format keeps MachineType and both flags.
  if (formatIndex_ >= 0) {
    const TMachineFormat& format = formats_[static_cast<size_t>(formatIndex_)];
    if (!SameText(format.ClassName, set.FieldByName("ExportClass").AsString())) {
      set.FieldByName("ExportClass").SetAsString(format.ClassName);
      set.FieldByName("MachineType").SetAsInteger(format.Capabilities.MachineType);
      if (!format.Capabilities.SupportsSlitHead) set.FieldByName("AllowSlit").SetAsInteger(0);
      if (!format.Capabilities.AllowsFileNameOptions)
        set.FieldByName("AllowSubdirs").SetAsInteger(0);
    }
  }
  set.FieldByName("EncoderPhasen").SetAsInteger(phase_);
}

void TMachineEditor::ReenterState() {
  TRecordSet& set = machines_.RecordSet();
  // Nothing to do while the row is still editable, as on a first Confirm right after construction.
  if (set.State() == dsEdit || set.State() == dsInsert) return;
  if (insert_) {
    // After a refused insert the cancelled row is gone, so a new one is appended, and WriteRow
    // fills it from values_.
    machines_.Append();
  } else {
    // If the bookmark no longer points at a row, Edit applies to whichever row is current.
    if (set.BookmarkValid(bookmark_)) set.GotoBookmark(bookmark_);
    set.Edit();
  }
}

bool TMachineEditor::Confirm(TProblem& problem) {
  // Validation runs before the row is touched, so a problem leaves the row and its state as they
  // are.
  if (auto found = Validate()) {
    problem = *found;
    return false;
  }
  TRecordSet& set = machines_.RecordSet();
  try {
    ReenterState();
    WriteRow();
    set.Post();  // the module saves every post at once
    return true;
  } catch (const std::exception& e) {
    // The column is empty, so the dialog focuses no field; the exception's text follows the
    // translated notice after a blank line.
    problem = {std::string(), Translate("The machine was not saved; your input is still in the dialog.") +
                                  "\r\n\r\n" + e.what()};
  }
  // The refused change leaves the cache as it was loaded; the row goes back
  // into editing so that OK can be tried again or Cancel drops it.
  if (set.State() == dsEdit || set.State() == dsInsert) set.Cancel();
  // Dropping the module's pending changes after cancelling the row puts the cache back to what was
  // loaded. ReenterState then re-enters insert or edit, so a second OK repeats WriteRow and Post
  // from values_.
  machines_.CancelChanges();
  ReenterState();
  return false;
}

void TMachineEditor::Cancel() {
  TRecordSet& set = machines_.RecordSet();
  // Only a row in edit or insert state is cancelled; the editor's texts stay as they are.
  if (set.State() == dsEdit || set.State() == dsInsert) set.Cancel();
}

}  // namespace hnx

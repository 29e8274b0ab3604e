// The rules of the machine editor ("Machine settings"), without any window:
// which output formats it offers, what the chosen format enables and shows,
// how the bound columns are loaded into texts and stored back, and what is
// checked before a machine is saved. The dialog only binds its controls to a
// TMachineEditor.
//
// Life of one editing: the caller puts the machines' current row into insert
// or edit state, creates the editor (which copies the row's values), lets the
// user change the texts, and ends with Confirm (post, saved at once) or
// Cancel. A refused Confirm leaves the row in its insert or edit state, the
// texts as the user typed them and the database unchanged.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/importplugin.h"

namespace hnx {

class TDBMachines;

// An output format the editor offers: a registered export plug-in.
struct TMachineFormat {
  std::string ClassName;
  std::string Description;
  TExportCapabilities Capabilities;
};
// The export registry's plug-ins in registration order.
std::vector<TMachineFormat> RegisteredMachineFormats();

// What the chosen format's class-level answers enable (or show).
struct TMachineFormatRules {
  bool FileNameOptions = false;  // "Allow comma in material name" and the subdirectory option
  bool SlitHead = false;
  bool WpcsOptions = false;  // no job file, position as article, shorten at start, WPCS version
  bool Utf8 = false;
  bool ListOverwrite = false;
  bool WireOverwrite = false;
  bool WirePattern = false;       // the wire-pattern edit, its label and "Search"
  bool InkjetPage = true;         // hidden for WPCS formats
  bool KappaTearPage = false;     // machine types 1-3
  bool PreprocessingPage = false; // machine types below 4
};
TMachineFormatRules MachineFormatRules(const TExportCapabilities& capabilities);

// The pages of the editor, in their order.
enum TMachinePage { mpGeneral, mpMachineOptions, mpInkjet, mpKappaTear, mpPreprocessing };

enum class TMachineValueKind {
  Text,         // as typed
  Path,         // a folder: stored with a trailing delimiter
  Flag,         // "1" or "0"
  Number,       // a whole number; empty stores nothing
  DeviceType,   // one of the device-type texts
  AnswerSignal, // one of the answer-signal texts
  WpcsVersion,  // "0" (11.1), "2" (14.3) or "1" (>= 17.3)
};

// A column the editor binds, with the English original of its control's
// caption (messages name the field by it) and its page.
struct TMachineEditorField {
  const char* Column;
  const char* Caption;
  TMachineValueKind Kind;
  TMachinePage Page;
  bool Required;
};
const std::vector<TMachineEditorField>& MachineEditorFields();
const TMachineEditorField* FindMachineEditorField(const std::string& column);

// The phase buttons of "Evaluation of phases" and the stored code.
enum TPhaseButton { pbOnePhase = 0, pbTwoPhases = 1, pbFourPhases = 2 };
// 1 -> two phases, 2 -> four phases, anything else -> one phase.
TPhaseButton PhaseButtonOf(int64_t encoderPhasen);

class TMachineEditor {
 public:
  struct TProblem {
    std::string Column;  // the field to focus; empty when none
    std::string Text;    // translated, Windows-1252
  };

  // Reads the current row of the machines (which the caller has put into
  // insert or edit state). The module must outlive the editor.
  TMachineEditor(TDBMachines& machines, std::vector<TMachineFormat> formats);
  TMachineEditor(const TMachineEditor&) = delete;
  TMachineEditor& operator=(const TMachineEditor&) = delete;

  const std::vector<TMachineFormat>& Formats() const { return formats_; }
  // The format whose class name equals ExportClass ignoring case; the first
  // when none does (-1 without formats).
  int FormatIndex() const { return formatIndex_; }
  void SetFormatIndex(int index);
  // The rules of the selected format (all off without one, the inkjet page shown).
  TMachineFormatRules Rules() const;

  // Texts of the bound columns as the controls show them (Windows-1252).
  std::string Value(const std::string& column) const;
  void SetValue(const std::string& column, const std::string& text);
  TPhaseButton PhaseButton() const { return phase_; }
  void SetPhaseButton(TPhaseButton button) { phase_ = button; }
  bool IsInsert() const { return insert_; }

  // The first problem of the texts: a required field left empty (named), a
  // number field holding text (named), a name another machine has (ignoring
  // case and surrounding blanks), a code text not among the offered ones.
  std::optional<TProblem> Validate() const;
  // OK: validates, writes the texts into the row with the rules of a format
  // change (ExportClass, MachineType; AllowSlit and AllowSubdirs cleared when
  // the new format lacks them) and the phase code, and posts, which saves the
  // row at once. True when saved. Otherwise the problem is given (a save the
  // database refused, the database locked, the row changed by another
  // program), the row is back in its insert or edit state and nothing of the
  // database has changed.
  bool Confirm(TProblem& problem);
  // Cancel: the row's changes are dropped.
  void Cancel();

 private:
  void WriteRow();
  void ReenterState();

  TDBMachines& machines_;
  std::vector<TMachineFormat> formats_;
  std::vector<std::string> values_;  // by MachineEditorFields() index
  int formatIndex_ = -1;
  TPhaseButton phase_ = pbOnePhase;
  bool insert_ = false;
  uint64_t bookmark_ = 0;  // the edited row
};

}  // namespace hnx

// The per-wire checks of a conversion that consult the crimp contacts and the
// font assignments, for the application task module: the contact stripping of
// both wire ends and the question for a font key without assignment. The
// windowed program plugs in its dialogs; without them (command-line mode) an
// unknown contact is only logged.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace hnx {

class TDBCrimpContact;
class TDBFontSettings;
class TImportWire;

// How the contact editor ("change crimp") was closed.
enum class TContactEditResult { Save, DontSave, Cancel };

// Names compared ignoring case (the program run's lists of declined names).
class TNameSet {
 public:
  bool Contains(std::string_view name) const;
  void Add(std::string_view name);
  void Clear() { names_.clear(); }
  size_t Size() const { return names_.size(); }

 private:
  std::unordered_set<std::string> names_;
};

class TContactTasks {
 public:
  // The modules must outlive this object.
  TContactTasks(TDBCrimpContact& contacts, TDBFontSettings& fonts);

  // The contact editor over the contact module's current row, which is in
  // edit or insert state while it shows. Unset: no graphical user interface.
  std::function<TContactEditResult(TDBCrimpContact& contacts)> OnEditContact;
  // Asks whether to add a font assignment for the key (and opens its editor
  // on Yes); answers Yes. Unset: no graphical user interface.
  std::function<bool(const std::string& key)> OnAskFontAssignment;

  // Contact names the user declined; kept for the program run.
  TNameSet IgnoredContacts;
  // Font keys the user declined; emptied by BeginConversion.
  TNameSet AskedFontKeys;

  // At the set-up of every conversion.
  void BeginConversion() { AskedFontKeys.Clear(); }

  // True when the contact row is found (or just saved) and current;
  // resultCode becomes 5 when the user cancelled the editor.
  bool HandleWireContact(const std::string& name, bool alwaysAsk, uint8_t& resultCode);
  // New or Edit of the contact overview: the editor on the contact of that
  // name, a new row when there is none (names compared ignoring case).
  // Answers whether the contact row is found (or saved) and current.
  bool EditCrimpContact(const std::string& name);
  // The contact check of one wire: 0 go on, 5 stop the conversion.
  uint8_t ApplyWireContacts(TImportWire& wire);
  // The font check of one wire; always 0.
  uint8_t CheckFontAssignment(const TImportWire& wire, bool directFontAssign);
  void AskFontAssignment(const std::string& key);

 private:
  // The stripping of one end from the current contact row.
  void ApplyContact(TImportWire& wire, bool rear);

  TDBCrimpContact& contacts_;
  TDBFontSettings& fonts_;
};

}  // namespace hnx

/*
 * Runs the per-wire contact and font checks of a conversion against the contact and font modules.
 * HandleWireContact looks up a contact name and, where needed, puts the contact module's row in
 * edit or insert state and hands it to the OnEditContact editor. ApplyContact then reads that
 * current row, so it is called only after HandleWireContact answered true. Names the user declined
 * are kept in TNameSet lists that case-fold every name.
 */
#include "settings/contact_tasks.h"

#include <cmath>

#include "foundation/hnx_stringutils.h"
#include "foundation/syslog.h"
#include "model/importwrapper.h"
#include "settings/db_crimpcontact.h"
#include "settings/db_fontsettings.h"
#include "settings/recordset.h"

namespace hnx {

namespace {

// The codes handed back to the conversion: go on, or stop it.
constexpr uint8_t kGoOn = 0;
constexpr uint8_t kStop = 5;

}  // namespace

bool TNameSet::Contains(std::string_view name) const {
  // Lookup and insert both fold the name, so "ABC" and "abc" are the same entry.
  return names_.count(FoldTextCp1252(name)) > 0;
}

void TNameSet::Add(std::string_view name) {
  names_.insert(FoldTextCp1252(name));
}

TContactTasks::TContactTasks(TDBCrimpContact& contacts, TDBFontSettings& fonts)
    : contacts_(contacts), fonts_(fonts) {}

bool TContactTasks::HandleWireContact(const std::string& name, bool alwaysAsk,
                                      uint8_t& resultCode) {
  if (name.empty()) return false;
  const bool found = contacts_.FindContact(name);
  // The editor shows when forced, or for an unknown name not declined before; a known name without
  // alwaysAsk just answers true.
  const bool ask = alwaysAsk || (!found && !IgnoredContacts.Contains(name));
  if (!ask) return found;
  if (!OnEditContact) {
    LogError("TAppTasks.HandleWireContact", "Contact data not found: " + name);
    // Without an editor the missing contact is only logged and the conversion goes on.
    return found;
  }
  TRecordSet& set = contacts_.RecordSet();
  if (found) {
    set.Edit();
  } else {
    set.Append();
    // Stored trimmed, the way every lookup compares it.
    set.FieldByName("ContactName").SetAsString(Trim(name));
  }
  switch (OnEditContact(contacts_)) {
    case TContactEditResult::Save:
      // The editor may have saved the row itself (so a refused save keeps it open).
      if (set.State() == dsEdit || set.State() == dsInsert) set.Post();
      return true;
    case TContactEditResult::DontSave:
      // Declines are remembered only from the conversion check, never from the overview's edit.
      if (!alwaysAsk) IgnoredContacts.Add(name);
      set.Cancel();
      return found;
    case TContactEditResult::Cancel:
    default:
      // The other paths leave resultCode untouched, so callers set it to 0 beforehand.
      resultCode = kStop;
      set.Cancel();
      return found;
  }
}

bool TContactTasks::EditCrimpContact(const std::string& name) {
  uint8_t unused = 0;
  return HandleWireContact(Trim(name), true, unused);
}

void TContactTasks::ApplyContact(TImportWire& wire, bool rear) {
  // Rounded with the default rounding mode, to nearest with ties to even: 2.5 becomes 2 and 3.5
  // becomes 4.
  const int32_t distance = static_cast<int32_t>(std::nearbyint(contacts_.TextDistance()));
  const double strip = contacts_.StripLength();
  double pullOff = strip;  // the machine processes the contact: full strip
  // When the machine may not process the contact, the contact is cleared from that end and the
  // pull-off uses the tear length instead of the strip length.
  if (!contacts_.MachineAllowed()) {
    if (rear)
      wire.ClearContactLeft();
    else
      wire.ClearContactRight();
    pullOff = contacts_.TearLength();
  }
  if (rear)
    wire.SetRearStripping(distance, strip, pullOff);
  else
    wire.SetFrontStripping(distance, strip, pullOff);
}

uint8_t TContactTasks::ApplyWireContacts(TImportWire& wire) {
  uint8_t result = kGoOn;
  if (HandleWireContact(Trim(wire.ContactLeft()), false, result)) ApplyContact(wire, true);
  // The right end is checked only when the left end did not stop the conversion.
  if (result == kGoOn && HandleWireContact(Trim(wire.ContactRight()), false, result))
    ApplyContact(wire, false);
  return result;
}

uint8_t TContactTasks::CheckFontAssignment(const TImportWire& wire, bool directFontAssign) {
  const std::string& key = wire.PrtFontSets();
  // An empty key or a key that already has an assignment needs nothing.
  if (key.empty() || fonts_.FontKeyExists(key)) return kGoOn;
  if (!directFontAssign) AskFontAssignment(key);
  return kGoOn;
}

void TContactTasks::AskFontAssignment(const std::string& key) {
  if (!OnAskFontAssignment || AskedFontKeys.Contains(key)) return;
  // After Yes the key is not remembered: while it is still missing the next wire asks again.
  if (!OnAskFontAssignment(key)) AskedFontKeys.Add(key);
}

}  // namespace hnx

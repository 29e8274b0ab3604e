/*
 * Exports each wire list by driving a server connection (TRecCaymanCom) call by call; the server,
 * not this code, writes the list's ".cwl" file. GetCayman creates and attaches the connection on
 * first use, and every other method reaches it through that call, so the connection is shared for
 * the exporter's lifetime. StartRun refuses the run when the attach failed and hides the
 * application. WriteListData opens a list in the server, WriteWireData inserts wires and counts
 * the ones the server refuses, and CloseList asks the server to save under FilePath. EndRun shows
 * the application again and turns the refused-wire count into an error.
 */
#include "exporters/export_caycom.h"

#include "exporters/export_paths.h"
#include "foundation/hnx_errorsystem.h"
#include "foundation/hnx_exceptions.h"
#include "foundation/hnx_fileutils.h"
#include "foundation/hnx_resourcestrings.h"
#include "foundation/syslog.h"

namespace hnx {

namespace {

// Runs once during static initialisation of this file, so the warning text is registered before
// any exporter of this class exists; the bool only gives the lambda a variable to initialise.
const bool kRegistered = [] {
  ErrorSystem().RegisterMessage(179, 1, ClassRef<TExportCayCom>(),
                                HNX_TEXT("Invalid font, using default font size"), mlWarning);
  return true;
}();

}  // namespace

// ---------------------------------------------------------------------------
// TCayComWirelist

std::unique_ptr<TImportWire> TCayComWirelist::NewWire(bool allowZeroLength, bool allowEmptyNumbers) {
  // Lists of this exporter build their wires as TCayComWire.
  return std::make_unique<TCayComWire>(allowZeroLength, allowEmptyNumbers);
}

void TCayComWirelist::BuildFieldDefs(std::vector<TMyFieldDef>& defs) const {
  // The base definitions come first; the two strip-type fields are appended after them.
  TImportList::BuildFieldDefs(defs);
  defs.push_back(TMyFieldDef{"FRONTSTRIPTYPE", Translate("Operation right"), 0});
  defs.push_back(TMyFieldDef{"REARSTRIPTYPE", Translate("Operation left"), 0});
}

// ---------------------------------------------------------------------------
// TExportCayCom

TExportCayCom::TExportCayCom(const std::string& name, bool append) : TExportPluginOf(name, append) {}

TExportCayCom::~TExportCayCom() = default;

std::string TExportCayCom::ClassDescription() {
  return Translate("Cayman CWL file using COM interface");
}

TExportCapabilities TExportCayCom::ClassCapabilities() {
  TExportCapabilities capabilities;
  // The same machine type as TExportCSWin uses.
  capabilities.MachineType = 8;
  capabilities.SupportsSlitHead = true;
  return capabilities;
}

TRecCaymanCom& TExportCayCom::GetCayman() {
  // The connection is made only once: after a failed attach, later calls return the same object
  // with attached_ still false.
  if (!cayman_) {
    cayman_ = std::make_unique<TRecCaymanCom>(this);
    // The failure text is kept for the run's error; the application's
    // handler, when set, still sees it.
    cayman_->OnCaymanError = [this](TRecCaymanBase& sender, int32_t number, const std::string& text) {
      // Every error the connection reports overwrites this text, so StartRun shows the last one
      // reported.
      attachError_ = text;
      if (errorHandler_) errorHandler_(sender, number, text);
    };
    attached_ = cayman_->AttachCaymanCOM();
  }
  return *cayman_;
}

void TExportCayCom::SetErrorHandler(TCaymanErrorHandler handler) { errorHandler_ = std::move(handler); }

void TExportCayCom::StartRun() {
  // Counted per run, so EndRun reports only this run's refused wires.
  droppedWires_ = 0;
  TRecCaymanCom& cayman = GetCayman();
  // Without a server, or with one too old, a run would send lists that
  // never arrive: it stops here, before anything is sent.
  if (!attached_)
    throw EIAppError(this, attachError_.empty() ? std::string(kNoCaymanConnection) : attachError_, 0);
  // Copied again in WriteListData, so a change of AllowSlit between lists still reaches the
  // server.
  cayman.AllowSlit = AllowSlit;
  cayman.SetApplicationVisibility(0);
  // Records that EndRun must show the application again; a run that stopped before this line
  // leaves nothing to restore.
  hidden_ = true;
}

void TExportCayCom::EndRun() {
  if (hidden_ && cayman_) {
    // Cleared before the call, so a call that throws is not repeated by a later EndRun.
    hidden_ = false;
    try {
      cayman_->SetApplicationVisibility(9);
    } catch (const std::exception& e) {
      // Logged rather than thrown, so the refused-wire check below still runs.
      LogErrorObj(this, e.what());
    }
  }
  if (droppedWires_ > 0) {
    const int32_t dropped = droppedWires_;
    // Reset before throwing, so calling EndRun again does not raise the same error twice.
    droppedWires_ = 0;
    throw EIAppError(this,
                     std::to_string(dropped) +
                         " wire(s) could not be passed to Cayman and are missing from its lists; "
                         "see the log",
                     0);
  }
}

void TExportCayCom::WriteListData(TImportList& list) {
  TExportPlugin::WriteListData(list);
  TRecCaymanCom& cayman = GetCayman();
  cayman.AllowSlit = AllowSlit;
  // The pass count must be positive: a Total of 0 or -2 gives 1 pass, a Total of 3 gives 3.
  cayman.NewWirelist(list.Total > 0 ? list.Total : 1, list.Sequence);
}

void TExportCayCom::WriteWireData(TImportWire& wire) {
  TExportPlugin::WriteWireData(wire);
  // A refused wire does not stop the run; it only raises the count that EndRun reports.
  if (!GetCayman().InsertWire(wire)) ++droppedWires_;
}

std::unique_ptr<TImportList> TExportCayCom::CreateList() {
  auto list = std::make_unique<TCayComWirelist>();
  list->AssignProperties(*ListTemplate);
  list->SetListName(Name);
  list->ExportPlugin = this;
  return list;
}

std::string TExportCayCom::FilePath(std::string_view listName) const {
  // Falls back from the list name to the exporter's name and then to "_", so the file always gets
  // a name even when both names clean to nothing.
  std::string cleaned = ExportFileName(listName, false, false);
  if (cleaned.empty()) cleaned = ExportFileName(Name, false, false);
  if (cleaned.empty()) cleaned = "_";
  return ConfinedPath(TargetPath, cleaned, ".cwl");
}

bool TExportCayCom::ListExists(const std::string& listName) {
  return FileIsPresent(FilePath(listName));
}

void TExportCayCom::CloseList(TImportList& list) {
  const std::string path = FilePath(list.ListName());
  // The server writes the file itself, so the folder is created here first.
  ForceDirectories(ExtractFilePath(path));
  if (!GetCayman().SaveWirelist(path))
    throw EIAppError(this, "Cayman did not save the wire list \"" + list.ListName() + "\" as " +
                               PathToText(path) + " (see the log)",
                     0);
}

}  // namespace hnx

// Wire lists handed to the Cayman wire-list program through its server
// (importers/cayman_com.h): each list is built call by call and saved by
// Cayman as a ".cwl" file in the machine's folder. This platform has no
// Cayman server unless one is installed (tests do): without one the export
// stops before anything is sent, with a message saying so.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "importers/cayman_com.h"
#include "model/importplugin.h"
#include "model/importwrapper.h"

namespace hnx {

class TCayComWirelist : public TImportList {
 public:
  std::unique_ptr<TImportWire> NewWire(bool allowZeroLength, bool allowEmptyNumbers) override;

 protected:
  // Adds FRONTSTRIPTYPE "Operation right" and REARSTRIPTYPE "Operation left".
  void BuildFieldDefs(std::vector<TMyFieldDef>& defs) const override;
};

class TExportCayCom : public TExportPluginOf<TExportCayCom> {
 public:
  TExportCayCom(const std::string& name, bool append);
  ~TExportCayCom() override;

  static std::string ClassFormat() { return "application/cayman-com"; }
  static std::string ClassDescription();  // "Cayman CWL file using COM interface", translated
  static TExportCapabilities ClassCapabilities();

  bool AllowSlit = false;  // the machine's slit head

  void SetDefaultArticle(const std::string&) override {}
  // Connects (once) and makes Cayman invisible for the run. Raises EIAppError
  // when there is no server or its version is not supported: nothing is sent.
  void StartRun() override;
  // Makes Cayman visible again (also after a failure). Raises EIAppError when
  // wires of the run were dropped by the server connection (they are logged).
  void EndRun() override;
  // A new Cayman list: passes = Total (1 when not above 0), production order.
  void WriteListData(TImportList& list) override;
  void WriteWireData(TImportWire& wire) override;
  std::unique_ptr<TImportList> CreateList() override;
  bool ListExists(const std::string& listName) override;
  bool WireExists(const std::string&) override { return false; }
  // Cayman saves the list; raises EIAppError when it does not.
  void CloseList(TImportList& list) override;
  // Nothing is saved: the list built inside Cayman is left unsaved.
  void CancelList(TImportList&) override {}

  // <target>/<list name>.cwl after the file-name rule without subfolders
  // (backslash, points and commas become "_").
  std::string FilePath(std::string_view listName) const;

  // The connection, created and attached on first use.
  TRecCaymanCom& GetCayman();
  void SetErrorHandler(TCaymanErrorHandler handler);
  int32_t DroppedWires() const { return droppedWires_; }

 private:
  std::unique_ptr<TRecCaymanCom> cayman_;
  bool attached_ = false;
  std::string attachError_;
  TCaymanErrorHandler errorHandler_;
  int32_t droppedWires_ = 0;
  bool hidden_ = false;
};

}  // namespace hnx

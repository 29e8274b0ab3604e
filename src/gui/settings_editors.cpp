/*
 * Fills the main window's editor callbacks with functions that open each settings dialog over the
 * data manager's modules, and sets the task module's hooks so a conversion's contact and font
 * questions are asked in dialogs on the window's thread.
 */
#include "gui/settings_editors.h"

#include "conversion/app_tasks.h"
#include "gui/dlg_contacts.h"
#include "gui/dlg_convertschemes.h"
#include "gui/dlg_fontsettings.h"
#include "gui/dlg_keyvaluelist.h"
#include "gui/gui_support.h"
#include "gui/main_window.h"
#include "settings/app_datamanager.h"
#include "settings/db_convertschemes.h"
#include "settings/db_crimpcontact.h"
#include "settings/db_fontsettings.h"
#include "settings/db_keyvaluelist.h"

namespace hnx {

void InstallSettingsEditors(TMainForm& form, TAppTasks& tasks) {
  // The lambdas keep the window by pointer and the task module by reference, so both must live as
  // long as the callbacks can run.
  TMainForm* window = &form;
  form.Editors.ShowContactDB = [window, &tasks] {
    ShowContactList(tasks.ContactTasks(), *DataManager().CrimpContacts, window);
  };
  form.Editors.ShowPrtFontsets = [window] {
    ShowFontAssignments(*DataManager().FontSettings, window);
  };
  form.Editors.EditKeyValueList = [window] {
    ShowKeyValueListEditor(*DataManager().KeyValueListInventory, window);
  };
  form.Editors.ShowConnectionDB = [window] {
    ShowConvertSchemes(*DataManager().ConvertSchemes, window);
  };
  // A conversion runs on a worker thread: its questions go to the window's.
  tasks.Hooks.EditContact = [window](TDBCrimpContact& contacts) {
    // The inner lambda captures contacts and window by reference from this call; the dialog's
    // answer becomes the hook's result.
    return CallOnGuiThread([&] { return EditContactInDialog(contacts, window); });
  };
  tasks.Hooks.AskFontAssignment = [window](const std::string& key) {
    return CallOnGuiThread(
        [&] { return AskFontAssignment(*DataManager().FontSettings, key, window); });
  };
}

}  // namespace hnx

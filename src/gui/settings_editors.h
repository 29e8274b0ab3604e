// Joins the editors of crimp contacts, font assignments, substitution lists
// and conversion schemes to the main window's Databases menu, and answers
// the task module's contact and font questions of a conversion with them.
#pragma once

namespace hnx {

class TAppTasks;
class TMainForm;

// Call once the main window exists; the window and the task module must
// outlive their use (the window removes the task hooks when it goes).
void InstallSettingsEditors(TMainForm& form, TAppTasks& tasks);

}  // namespace hnx

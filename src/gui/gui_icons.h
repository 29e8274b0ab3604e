// The pictures of the windowed program, drawn at run time so the program
// needs no image files: the program icon and the tool-bar pictures.
#pragma once

#include <QIcon>

namespace hnx {

// A wire with crimped ends on a blue tile.
QIcon ProgramIcon();

enum class TToolPicture { OpenFile, Settings, Machine, Start, Stop };
// The tool-bar picture; the disabled state is drawn greyed by the toolkit.
QIcon ToolPicture(TToolPicture picture);

}  // namespace hnx

#pragma once

// Two controls inside Qt's own dialogs that Qt gives no public API for: the
// message box's detail label (shown as plain text: it holds paths the user
// typed) and the print dialog's file box (where the program proposes its
// PDF). The program finds them by the names Qt gives them; tst_qtchildren
// fails when the Qt it is built with names them otherwise.
namespace QtChildren {

inline constexpr const char *MessageBoxDetail = "qt_msgbox_informativelabel";  // QLabel of a QMessageBox
inline constexpr const char *PrintDialogFile = "filename";                     // QLineEdit of a QPrintDialog

} // namespace QtChildren

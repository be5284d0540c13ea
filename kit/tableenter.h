#pragma once

class QDialog;

// Enter in a table finishes the cell (or, on a row, activates it): it never goes on to the dialog's default button,
// so a line corrected in a document does not store the whole document as it stands. Every dialog of the program
// is held to that as the application starts; a picker whose default button takes the current row may let Enter
// through.
namespace TableEnter {
void choosesRow(QDialog* picker);
}

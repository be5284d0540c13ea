/*
 * Builds the dialog from its generated layout and adds nothing further.
 */
#include "forwardfaxform.h"

ForwardFaxForm::ForwardFaxForm(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
}

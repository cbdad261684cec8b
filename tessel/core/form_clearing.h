#pragma once

#include "form.h"

namespace tessel {

// Each operation resets the controls of its own kind on `frm` and leaves every
// other control alone. An unset form raises error 91 and touches nothing; an
// error from a control stops the walk there, earlier controls stay cleared.
void ClearTextBoxes(Form* frm);
void ClearComboBoxes(Form* frm);
void ClearCheckBoxes(Form* frm);
void ClearMaskedEditBoxes(Form* frm);

} // namespace tessel

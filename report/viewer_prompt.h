// The bottom-row prompt frame the viewer's commands share.
#pragma once

#include <functional>

namespace skelbo2::report {

// Saves rows 23 and 24, selects the standard colours, clears row 24, shows
// the cursor, lets draw write the prompts and create the fields (row 24; each
// field one column after the end of its prompt), reads the fields, hides the
// cursor, selects "N/W" and puts rows 23 and 24 back. Returns the key that
// ended the entry.
int BottomRowPrompt(const std::function<void()>& draw);

}  // namespace skelbo2::report

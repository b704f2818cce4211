// Making the folders a file name needs before the file is created.
#pragma once

#include <string_view>

#include "platform/env.h"

namespace skelbo2::platform {

// Makes every folder on the way to the file name, outermost first: each part
// of name that ends just before a separator ("\" or "/"), except an empty
// part (a name that starts with a separator) and a bare drive ("C:"). A
// folder that exists already, or cannot be made, is passed over: the create
// that follows meets the real obstacle and reports it. Called before every
// try of a create, so that a folder the administrator makes between tries (or
// its parent) lets "Retry" succeed.
void MakeFoldersFor(Env& env, std::string_view name);

}  // namespace skelbo2::platform

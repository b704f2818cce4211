// The viewer's Alt-E: the report sent by e-mail as a PDF attachment.
//
// The key works only when the mail sender "BLAT.EXE" is in the company folder
// and the mail server M_SMTP is not empty; otherwise it does nothing.
//
// Row 24 asks "e_mail:" (40 characters in a window of 30) and "tekst:" at
// column 40 (50 characters in a window of 43). The recipient offered is the
// field E_MAIL of the current record of work area 3 when the table there has
// an alias beginning with "ZO", has that field and is not at its end; else
// blanks. The text offered is "Pozdrawiam".
//
// When the recipient holds "@" and "E_POCZTA.TXT" exists: the shown file is
// made into a PDF (pdf::ExportPdf, which asks for its name), the text is
// written into "text.txt" (print::WriteTextFile), and the sender runs, without
// a command interpreter, its output discarded, with the arguments
//   text.txt -to <recipient> -server <M_SMTP> -subject "Dowod ..." -attach <pdf>
// (recipient and server trimmed; file names as the host knows them). In every
// case Esc is put into the type-ahead, so that the viewer ends.
#pragma once

#include <string>
#include <vector>

#include "report/viewer_state.h"

namespace skelbo2::report {

inline constexpr std::string_view kMailSender = "BLAT.EXE";

AfterCommand SendByMail(ViewerState& viewer, KeyLoopState& loop);

// The sender's argument list for a message file, a recipient, a server and
// an attachment, the file names already as the host knows them.
std::vector<std::string> MailSenderArguments(std::string_view message_file, std::string_view recipient,
                                             std::string_view server, std::string_view attachment);

}  // namespace skelbo2::report

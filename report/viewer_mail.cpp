/*
 * Handles Alt-E by sending the viewed report by e-mail. SendByMail first needs the sender program
 * and a non-blank mail server. It then asks on the last row for a recipient and a text, offering a
 * recipient that DefaultRecipient reads from the customer work area while restoring the area
 * selected before. Only a recipient with "@", when "E_POCZTA.TXT" exists, leads to a PDF export, a
 * message file and a run of the sender with MailSenderArguments. The viewer ends in every case
 * past the first check.
 */
#include "report/viewer_mail.h"

#include "console/console.h"
#include "console/field_entry.h"
#include "core/runtime.h"
#include "core/settings.h"
#include "pdf/pdf.h"
#include "platform/cp852.h"
#include "platform/file_presence.h"
#include "print/report_lines.h"
#include "report/viewer_prompt.h"
#include "tables/suite_areas.h"
#include "tables/work_areas.h"

namespace skelbo2::report {
namespace {

constexpr std::string_view kMessageFile = "text.txt";
constexpr int kRecipientWidth = 40;
constexpr int kTextWidth = 50;

// The recipient offered: E_MAIL of the current customer in work area 3.
std::string DefaultRecipient() {
  tables::WorkAreas& areas = tables::Areas();
  const int remembered = areas.current();
  // Blanks of the full width keep the field 40 characters long when no address is found.
  std::string recipient(kRecipientWidth, ' ');
  // Select changes the current work area, so the one remembered above is selected again before
  // returning.
  areas.Select(tables::kCustomerArea);
  tables::Table* t = areas.Current();
  // The alias test and the Eof test stop a read from another table or from a position with no
  // record.
  if (t && platform::StartsWithNoCase(t->alias(), "ZO") && !t->Eof()) {
    if (int pos = t->FieldPos("E_MAIL"); pos > 0) {
      core::Value v = t->FieldGet(pos);
      // A value that is not text leaves the blanks in place.
      if (v.is_text()) recipient = v.text();
    }
  }
  areas.Select(remembered);
  return recipient;
}

}  // namespace

std::vector<std::string> MailSenderArguments(std::string_view message_file, std::string_view recipient,
                                             std::string_view server, std::string_view attachment) {
  // The message file comes first, then flag and value pairs; recipient and server lose their
  // surrounding blanks.
  return {std::string(message_file),
          "-to",
          std::string(platform::TrimBlanks(recipient)),
          "-server",
          std::string(platform::TrimBlanks(server)),
          "-subject",
          "Dowod ...",
          "-attach",
          std::string(attachment)};
}

AfterCommand SendByMail(ViewerState& v, KeyLoopState&) {
  platform::Env& env = core::rt().env();
  const std::string server = core::rt().suite().mail_server;
  // The check fails without a prompt and without a message, and the viewer stays open.
  if (!env.FileExists(kMailSender) || platform::TrimBlanks(server).empty()) return AfterCommand::kGoOn;

  core::Value recipient = DefaultRecipient();
  // "Pozdrawiam" is ten characters, so 40 blanks pad it to the 50-character field.
  core::Value text = "Pozdrawiam" + std::string(kTextWidth - 10, ' ');
  BottomRowPrompt([&] {
    console::WriteAt(console::kLastRow, 0, "e_mail:");
    console::Get(console::kLastRow, 8, console::VarHandle::Of(recipient),
                 "@S30 " + std::string(kRecipientWidth, 'X'), "M_EMAIL");
    console::WriteAt(console::kLastRow, 40, "tekst:");
    console::Get(console::kLastRow, 47, console::VarHandle::Of(text), "@S43 " + std::string(kTextWidth, 'X'),
                 "M_TEKST");
  });
  // If the edited value is not text, it counts as no recipient.
  const std::string to(platform::TrimBlanks(recipient.is_text() ? recipient.text() : std::string()));
  if (!to.empty() && to.find('@') != std::string::npos && platform::FileExistsTolerant(core::rt().env(), "E_POCZTA.TXT")) {
    const std::string pdf_file =
        pdf::ExportPdf(v.file, core::rt().Get<core::ProgramValues>().station);
    print::WriteTextFile(text.text(), kMessageFile);
    // The sender is an outside program: it gets host names of the files.
    // Whether it sent the mail or could not be started, the viewer ends alike.
    (void)env.Run(kMailSender, MailSenderArguments(env.MapName(kMessageFile), to, server,
                                                   pdf_file.empty() ? std::string() : env.MapName(pdf_file)));
  }
  // Mail sent or not, Alt-E ends the viewer.
  return AfterCommand::kEndViewer;
}

}  // namespace skelbo2::report

#include "report/viewer_print.h"

#include "console/_fun3.h"
#include "platform/cp852.h"
#include "print/_funkcje.h"
#include "print/dispatch.h"
#include "report/view_druk.h"

namespace skelbo2::report {

void PrintWholeFile(ViewerState& v, KeyLoopState&) {
  if (print::Drukowac()) {
    print::FileToPrinter(v.plik_tekstowy);
    const ReportContext* report = CurrentReport();
    if (report && console::FileX("NORWEGIA.TXT") && platform::AsciiUpper(report->procedura).starts_with("WIERSZ"))
      print::FileToPrinter(v.plik_tekstowy);
  }
  v.l_tex1_1 = -1;
  v.handle.pos = 0;
  FillArray();
}

}  // namespace skelbo2::report

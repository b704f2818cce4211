// Writes the fuzz targets' seed corpora (fuzz/corpus/<target>/) from the test
// kit's writers and a few report, settings and terminal samples. Run once
// after a fixture changes; the output is committed.
//
//   make_fuzz_seeds <source>/fuzz/corpus
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testkit/dbf_writer.h"
#include "testkit/ntx_writer.h"

namespace {

namespace fs = std::filesystem;
namespace testkit = skelbo2::testkit;
// Corpus folder from the command line; every Seed call writes beneath it, so main must set it
// before Tables and Texts run.
fs::path g_root;

// Creates the target's folder if it is missing, then writes the bytes as one binary file,
// replacing any earlier file of that name.
void Seed(const std::string& target, const std::string& name, const std::string& bytes) {
  fs::create_directories(g_root / target);
  std::ofstream(g_root / target / name, std::ios::binary | std::ios::trunc) << bytes;
}

// Schema shared by the table seeds and the index seeds; the index keys below read value 0 as a
// 13-wide character key and value 2 as a 10.2 number.
const std::vector<testkit::DbfField> kAsFields = {
    {"KOD13", 'C', 13}, {"NAZWA", 'C', 20}, {"CENA2", 'N', 10, 2}, {"DATA", 'D', 8}, {"AKT", 'L', 1}};

// Builds n rows numbered from 1, with codes falling as i rises: for n = 3, row 1 gets "28" + 10074
// and row 3 gets "2810000", so code order is not record order. The price is "i.25", AKT is T on
// odd rows and F on even ones, and the row's flag is set on every seventh row.
std::vector<testkit::DbfRow> Rows(int n) {
  std::vector<testkit::DbfRow> rows;
  for (int i = 1; i <= n; ++i)
    rows.push_back({{"28" + std::to_string(10000 + 37 * (n - i)), "towar \xA5\xBE " + std::to_string(i),
                     std::to_string(i) + ".25", "20260131", i % 2 ? "T" : "F"},
                    i % 7 == 0});
  return rows;
}

void Tables() {
  Seed("dbf_table", "as_three_rows.dbf", testkit::DbfBytes(kAsFields, Rows(3)));
  Seed("dbf_table", "as_empty.dbf", testkit::DbfBytes(kAsFields, {}));
  Seed("dbf_table", "firma.dbf",
       testkit::DbfBytes({{"ST", 'C', 10}, {"BMR", 'C', 5}}, {{{"1000000000", "22\\03"}}}));
  // These options change only the version byte, to 0x30, and are used for the seed with I, B and F
  // fields.
  testkit::DbfOptions memo;
  memo.version = 0x30;
  Seed("dbf_table", "foxpro_types.dbf",
       testkit::DbfBytes({{"I", 'I', 4}, {"B", 'B', 8, 2}, {"N", 'N', 12, 3}, {"F", 'F', 8, 1}},
                         {{{"7", "2.5", "-12.125", "3.5"}}}, memo));

  // Index entries come from the same 40 rows, with record numbers i + 1 in row order. The price
  // key subtracts 10, so row 1 (1.25) gives -8.75 and the first nine rows give negative keys.
  const std::vector<testkit::DbfRow> rows = Rows(40);
  std::vector<testkit::NtxEntry> by_code, by_price;
  for (size_t i = 0; i < rows.size(); ++i) {
    by_code.push_back({testkit::NtxCharKey(rows[i].values[0], 13), static_cast<uint32_t>(i + 1)});
    by_price.push_back({testkit::NtxNumKey(std::stod(rows[i].values[2]) - 10, 10, 2), static_cast<uint32_t>(i + 1)});
  }
  testkit::NtxOptions o;
  o.key_expr = "KOD13";
  Seed("ntx_index", "kod13_flat.ntx", testkit::NtxBytes(by_code, o));
  // The options are reused and changed step by step. Three keys per page forces a deeper tree for
  // the same 40 keys. The later seeds keep that limit and add their own settings, and empty.ntx is
  // written with all of them.
  o.max_keys_per_page = 3;
  Seed("ntx_index", "kod13_deep.ntx", testkit::NtxBytes(by_code, o));
  o.extended_locks = true;
  o.descending = true;
  Seed("ntx_index", "kod13_descending_extended.ntx", testkit::NtxBytes(by_code, o));
  // Key size 10 with 2 decimals matches STR(CENA2,10,2); four keys per page and a for-condition go
  // into the header.
  testkit::NtxOptions p;
  p.key_expr = "STR(CENA2,10,2)";
  p.key_size = 10;
  p.key_decimals = 2;
  p.max_keys_per_page = 4;
  p.for_expr = "!DELETED()";
  Seed("ntx_index", "price_for.ntx", testkit::NtxBytes(by_price, p));
  Seed("ntx_index", "empty.ntx", testkit::NtxBytes({}, o));
}

void Texts() {
  const char* exprs[] = {"KOD13", "UPPER(NAZWA)", "STR(CENA2,10,2)+KOD13", "DTOS(DATA)+AS->KOD13",
                         "IIF(AKT,'T','F')+SUBSTR(NAZWA,2,3)", "FIELD->KOD13-\"x\"",
                         "PADL(ALLTRIM(STR(RECNO())),8,'0')", "LEFT(NAZWA,3)$[ab].AND..NOT.DELETED()",
                         "VAL(KOD13)*2/0", "RIGHT(LOWER(NAZWA),4)==TRIM(KOD13)"};
  // Files are named expr1 to expr10, in array order.
  int i = 0;
  for (const char* e : exprs) Seed("key_expr", "expr" + std::to_string(++i), e);

  // CR LF lines, a form feed and a lone CR; used by the viewer, PDF and render seeds.
  const std::string report = "  Raport\r\nKOD     NAZWA              CENA\r\n2801234 Ser \xBE\xA2\x88ty         12,50\r\n\x0C"
                             "drugi\rCR\nLF\r\n";
  const std::string big = "\x1b&l0O\x1b(10U\x1b(s0P\x1b(s6H\x1b(s14V\x1b(s0S\x1b(s0B\x1b(s4101T\x1b(s2Q";
  const std::string escapes = big + "DUZY\r\n\x1b(s3B\x1b(s1S\x1b&d1Dpodkreslony\x1b&d@\x1b(s0B\r\n"
                              "Za\x08'z\x08.o\x08'l\x08/c\x08' ge\x08,\x0c\r\n\x1bI;logo.bmp;100;100;600;250\r\nkoniec";
  // 2500 'x' bytes with a space every 211 bytes from 97, giving word breaks; the cut pieces pair
  // lengths one apart, 998/999 and 398/399.
  std::string long_line(2500, 'x');
  for (size_t k = 97; k < long_line.size(); k += 211) long_line[k] = ' ';
  Seed("viewer_reader", "report.txt", report);
  Seed("viewer_reader", "long_lines.txt", long_line + "\r\n" + long_line.substr(0, 998) + "\r\n" + long_line.substr(0, 999));
  Seed("viewer_reader", "no_line_end.txt", "abc\rdef\n\r\r\n\r\nend");
  Seed("pdf_lines", "report.txt", report);
  Seed("pdf_lines", "escapes.txt", escapes);
  Seed("pdf_lines", "long_lines.txt", long_line.substr(0, 399) + "\r\n" + long_line.substr(0, 398) + "\r\n" +
                                          long_line + "\r(100 (label\\)\r\n");
  Seed("render", "report.txt", std::string(1, '\0') + report);
  Seed("render", "escapes.txt", std::string(1, '\x01') + escapes);
  Seed("render", "range.txt", std::string(1, '\x84') + report + report + escapes);
  Seed("memo_lines", "crlf.txt", "pierwsza\r\ndruga\r\n\r\n");
  Seed("memo_lines", "lone_cr_in_crlf.txt", "a\rb\r\nc\nd\r\n");
  Seed("memo_lines", "cr_only.txt", "jeden\rdwa\r");
  Seed("memo_lines", "lf_only.txt", "jeden\ndwa\n");
  Seed("memo_lines", "soft_breaks.txt", "slowo \x8D\nkolejne\x8D\nkoniec\r\n\x1A");
  Seed("memo_lines", "long_line.txt", long_line.substr(0, 400) + "\r\n" + std::string(200, 'y'));
  Seed("vat_ini", "vat.ini", "[System]\r\nPrinterName=Kasa\r\nPrinterType=LPT\r\n\r\n[KASA2]\r\nPrinterName=DEFAULT\r\n");
  Seed("vat_ini", "odd.ini", "top=1\n;comment\n[Sekcja\nklucz bez wartosci\n = spacje = \r[system]x\rprintername=lpt2\n[]\n=pusty\n");
  // The first byte sets the piece size, 1 + byte % 16: 0x01 gives 2, 0x03 gives 4 and 0x07 gives
  // 8.
  Seed("key_decoder", "arrows_fkeys.bin", std::string("\x01") + "\x1b[A\x1b[B\x1bOP\x1b[15~\x1b[1;5D\x1b[[E\x1b[2^");
  Seed("key_decoder", "mouse.bin", std::string("\x03") + "\x1b[<0;10;5M\x1b[<0;10;5m\x1b[M !!\x1b[M   \x1b[<0;0;0M");
  Seed("key_decoder", "alt_utf8.bin", std::string("\x07") + "\x1b" "a\x1b\x1b[15~\xc5\xbc\xc4\x85\x1b[27;5;97~\x1b[97;3u\x1b");
}

}  // namespace

// Exactly one argument, the corpus folder, is required; otherwise the program prints usage and
// exits with 2.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds <corpus folder>\n");
    return 2;
  }
  g_root = argv[1];
  Tables();
  Texts();
  return 0;
}

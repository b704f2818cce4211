/*
 * Fills an ExportTally as the export walks its articles. Written counts every record and lists it
 * when its price does not fit, and LeftOut lists an article that was skipped. Both go through
 * Missed, which keeps the first kMaxListed articles, trimmed, and only counts the rest in
 * unlisted.
 */
#include "app/export_tally.h"

#include "app/scale_record.h"

namespace skelbo2::app {
namespace {

std::string Trimmed(std::string_view text) {
  const size_t end = text.find_last_not_of(' ');
  // A text that is all blanks, or empty, gives npos here and becomes an empty string.
  std::string out(end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1));
  // A line break in a name would split the log's line.
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return out;
}

}  // namespace

void ExportTally::Written(std::string_view code, std::string_view name, double price) {
  ++written;
  if (!PriceFits(price)) Missed(code, name, price, MissedArticle::Reason::kPriceTooLarge);
}

void ExportTally::LeftOut(std::string_view code, std::string_view name, double price) {
  Missed(code, name, price, MissedArticle::Reason::kPriceNotAboveZero);
}

void ExportTally::Missed(std::string_view code, std::string_view name, double price,
                         MissedArticle::Reason reason) {
  if (missed.size() < kMaxListed) {
    missed.push_back({Trimmed(code), Trimmed(name), price, reason});
  } else {
    ++unlisted;
  }
}

}  // namespace skelbo2::app

// What the scale export did with the articles that have a scale code: how
// many records it wrote, and which articles the scales will not get or will
// get wrong, with the reason.
//
// The export hands the generator the tally of its run (WriteScaleRecords);
// it changes nothing the generator writes. Articles without a scale code
// (scale_record.h, HasScaleCode) are none of the scales' business and are
// not counted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace skelbo2::app {

struct MissedArticle {
  enum class Reason {
    kPriceNotAboveZero,  // CENA2 zero or below: left out of the file
    kPriceTooLarge,      // written, but its price field is "******"
  };
  std::string code;  // KOD13 without trailing blanks
  std::string name;  // NAZWA without trailing blanks, control bytes as blanks (code page 852)
  double price = 0;
  Reason reason = Reason::kPriceNotAboveZero;
};

struct ExportTally {
  // At most this many articles are listed: with NAZWA's 40 characters their
  // lines stay well inside the log's bound, whatever the shop.
  static constexpr size_t kMaxListed = 1000;

  int written = 0;                    // records written
  std::vector<MissedArticle> missed;  // in the order of the walk, kMaxListed at most
  int unlisted = 0;                   // missed articles beyond kMaxListed

  // A record was written for the article (listed too when its price does
  // not fit the record).
  void Written(std::string_view code, std::string_view name, double price);
  // An article with a scale code was left out for its price.
  void LeftOut(std::string_view code, std::string_view name, double price);

 private:
  void Missed(std::string_view code, std::string_view name, double price, MissedArticle::Reason reason);
};

}  // namespace skelbo2::app

#include "monthly/month_label.hpp"

#include <optional>

#include "platform/foundation/date_formatter.hpp"

namespace velmoria {

namespace {

// "2025-03", four digits from 1000 on and a month from 01 to 12, as every activity writes it, is named
// here: ICU's formatting library is then never loaded for it. Anything else takes ICU's parse.
std::optional<std::string> plainMonthLabel(const std::string& month) {
    static constexpr const char* kNames[] = {"January",   "February", "March",    "April",
                                             "May",       "June",     "July",     "August",
                                             "September", "October",  "November", "December"};
    auto digit = [&](std::size_t i) { return month[i] >= '0' && month[i] <= '9'; };
    if (month.size() != 7 || month[4] != '-' || month[0] == '0') return std::nullopt;
    for (std::size_t i : {0, 1, 2, 3, 5, 6})
        if (!digit(i)) return std::nullopt;
    const int number = (month[5] - '0') * 10 + (month[6] - '0');
    if (number < 1 || number > 12) return std::nullopt;
    return std::string(kNames[number - 1]) + " " + month.substr(0, 4);
}

}  // namespace

std::string monthLabel(const std::string& month) {
    if (std::optional<std::string> plain = plainMonthLabel(month)) return *plain;
    return monthLabelByIcu(month);
}

std::string monthLabelByIcu(const std::string& month) {
    // One formatter parses and formats, so the time zone cannot move the month.
    foundation::DateFormatter formatter;
    formatter.setLocale(foundation::Locale::enUSPOSIX());
    formatter.setDateFormat("yyyy-MM");
    const std::optional<foundation::Date> date = formatter.date(month);
    if (!date) return month;
    formatter.setDateFormat("MMMM yyyy");
    return formatter.string(*date);
}

}  // namespace velmoria

#include "platform/foundation/date_formatter.hpp"

#include "platform/foundation/icu_formats.hpp"

namespace foundation {

struct DateFormatter::Icu {
    // Null when ICU refused the pattern or the locale; the formatter then parses nothing and writes "".
    std::unique_ptr<IcuFormats::DatePattern> format;
};

DateFormatter::DateFormatter(TimeZone deviceTimeZone, Locale deviceLocale)
    : locale_(std::move(deviceLocale)), timeZone_(std::move(deviceTimeZone)), icu_(std::make_unique<Icu>()) {
    rebuild();
}

DateFormatter::DateFormatter(const DateFormatter& other)
    : locale_(other.locale_),
      dateFormat_(other.dateFormat_),
      timeZone_(other.timeZone_),
      icu_(std::make_unique<Icu>()) {
    rebuild();
}

DateFormatter& DateFormatter::operator=(const DateFormatter& other) {
    if (this != &other) {
        locale_ = other.locale_;
        dateFormat_ = other.dateFormat_;
        timeZone_ = other.timeZone_;
        rebuild();
    }
    return *this;
}

DateFormatter::DateFormatter(DateFormatter&&) noexcept = default;
DateFormatter& DateFormatter::operator=(DateFormatter&&) noexcept = default;
DateFormatter::~DateFormatter() = default;

void DateFormatter::setLocale(Locale locale) {
    locale_ = std::move(locale);
    rebuild();
}

void DateFormatter::setDateFormat(std::string pattern) {
    dateFormat_ = std::move(pattern);
    rebuild();
}

void DateFormatter::setTimeZone(TimeZone zone) {
    timeZone_ = std::move(zone);
    rebuild();
}

void DateFormatter::rebuild() {
    if (!icu_) icu_ = std::make_unique<Icu>();
    icu_->format = detail::icuFormats().datePattern(dateFormat_, locale_, timeZone_);
}

std::optional<Date> DateFormatter::date(std::string_view text) const {
    if (!icu_ || !icu_->format) return std::nullopt;
    return icu_->format->parse(text);
}

std::string DateFormatter::string(Date date) const {
    if (!icu_ || !icu_->format) return {};
    return icu_->format->format(date);
}

}  // namespace foundation

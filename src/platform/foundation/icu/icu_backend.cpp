#include "platform/foundation/icu/icu_backend.hpp"

#include <cstring>
#include <unordered_map>
#include <vector>

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/numberformatter.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/uloc.h>

#include "platform/foundation/icu/icu_strings.hpp"

namespace foundation {

namespace {

// An unknown identifier gives ICU's "Etc/Unknown" zone, which behaves like UTC.
std::unique_ptr<icu::TimeZone> toIcu(const TimeZone& zone) {
    return std::unique_ptr<icu::TimeZone>(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone.identifier)));
}

class IcuDatePattern final : public IcuFormats::DatePattern {
  public:
    explicit IcuDatePattern(std::unique_ptr<icu::SimpleDateFormat> format) : format_(std::move(format)) {}

    std::optional<Date> parse(std::string_view text) const override {
        const icu::UnicodeString input = detail::fromUtf8(text);
        icu::ParsePosition position(0);
        const UDate parsed = format_->parse(input, position);
        // ICU stops at the first character it cannot use; NSDateFormatter wants the whole text.
        if (position.getErrorIndex() >= 0 || position.getIndex() == 0 ||
            position.getIndex() != input.length()) {
            return std::nullopt;
        }
        return Date{parsed / 1000.0};
    }

    std::string format(Date date) const override {
        icu::UnicodeString out;
        format_->format(date.secondsSince1970 * 1000.0, out);
        return detail::toUtf8(out);
    }

  private:
    std::unique_ptr<icu::SimpleDateFormat> format_;
};

// Building a formatter costs about thirty times as much as using one, and a render formats
// every score with the same locale, so each thread keeps the formatters it has made.
const icu::number::LocalizedNumberFormatter& formatterFor(const Locale& locale) {
    constexpr std::size_t maxCached = 8;
    thread_local std::unordered_map<std::string, icu::number::LocalizedNumberFormatter> cache;
    if (auto found = cache.find(locale.identifier); found != cache.end()) return found->second;
    if (cache.size() >= maxCached) cache.clear();
    return cache.emplace(locale.identifier, icu::number::NumberFormatter::withLocale(detail::toIcu(locale)))
        .first->second;
}

bool hasHourCycle(const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    char value[16];
    const std::int32_t length = locale.getKeywordValue("hours", value, sizeof value, status);
    return U_SUCCESS(status) && length > 0;
}

// ICU's short time style does not look at the hour-cycle keyword; its pattern generator does.
std::unique_ptr<icu::DateFormat> timeFormat(const icu::Locale& locale) {
    if (hasHourCycle(locale)) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(locale, status));
        if (U_SUCCESS(status)) {
            const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(u"jmm"), status);
            auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
            if (U_SUCCESS(status)) return format;
        }
    }
    return std::unique_ptr<icu::DateFormat>(
        icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale));
}

bool isAvailable(const char* name) {
    for (std::int32_t i = 0, n = uloc_countAvailable(); i < n; ++i) {
        if (std::strcmp(uloc_getAvailable(i), name) == 0) return true;
    }
    return false;
}

bool isCountry(const char* code) {
    for (const char* const* country = uloc_getISOCountries(); *country != nullptr; ++country) {
        if (std::strcmp(*country, code) == 0) return true;
    }
    return false;
}

}  // namespace

const IcuBackend& IcuBackend::instance() {
    static const IcuBackend backend;
    return backend;
}

std::unique_ptr<IcuFormats::DatePattern> IcuBackend::datePattern(const std::string& pattern,
                                                                 const Locale& locale,
                                                                 const TimeZone& zone) const {
    UErrorCode status = U_ZERO_ERROR;
    auto format =
        std::make_unique<icu::SimpleDateFormat>(detail::fromUtf8(pattern), detail::toIcu(locale), status);
    if (U_FAILURE(status)) return nullptr;
    // Not lenient: "2024-13" is no month, and ICU then also stops skipping over stray characters.
    format->setLenient(false);
    format->adoptTimeZone(toIcu(zone).release());
    return std::make_unique<IcuDatePattern>(std::move(format));
}

std::optional<std::string> IcuBackend::formatInteger(std::int64_t value, const Locale& locale) const {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = formatterFor(locale).formatInt(value, status).toString(status);
    if (U_FAILURE(status)) return std::nullopt;
    return detail::toUtf8(text);
}

std::string IcuBackend::formatTimeStyle(Date date, const Locale& locale, const TimeZone& zone) const {
    std::unique_ptr<icu::DateFormat> format = timeFormat(detail::toIcu(locale));
    if (!format) return {};
    format->adoptTimeZone(toIcu(zone).release());
    icu::UnicodeString out;
    icu::FieldPosition position;
    UErrorCode status = U_ZERO_ERROR;
    format->format(date.secondsSince1970 * 1000.0, out, position, status);
    if (U_FAILURE(status)) return {};
    return detail::toUtf8(out);
}

std::string IcuBackend::formatTimeAmounts(const std::vector<TimeAmount>& amounts,
                                          const Locale& locale) const {
    UErrorCode status = U_ZERO_ERROR;
    std::vector<icu::Measure> measures;
    for (const TimeAmount& amount : amounts) {
        icu::MeasureUnit* unit = nullptr;
        switch (amount.unit) {
            case TimeUnit::day:
                unit = icu::MeasureUnit::createDay(status);
                break;
            case TimeUnit::hour:
                unit = icu::MeasureUnit::createHour(status);
                break;
            case TimeUnit::minute:
                unit = icu::MeasureUnit::createMinute(status);
                break;
            case TimeUnit::second:
                unit = icu::MeasureUnit::createSecond(status);
                break;
        }
        measures.emplace_back(icu::Formattable(amount.value), unit, status);
    }
    const icu::MeasureFormat format(detail::toIcu(locale), UMEASFMT_WIDTH_SHORT, status);
    icu::UnicodeString out;
    icu::FieldPosition position;
    format.formatMeasures(measures.data(), static_cast<std::int32_t>(measures.size()), out, position, status);
    if (U_FAILURE(status)) return {};
    return detail::toUtf8(out);
}

bool IcuBackend::isKnownTimeZone(const std::string& identifier) const {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString canonical;
    UBool isSystemZone = false;
    icu::TimeZone::getCanonicalID(icu::UnicodeString::fromUTF8(identifier), canonical, isSystemZone, status);
    return U_SUCCESS(status) && isSystemZone;
}

bool IcuBackend::isKnownLocale(const std::string& identifier) const {
    const icu::Locale locale(identifier.c_str());
    if (locale.isBogus() || *locale.getLanguage() == '\0') return false;
    // ICU accepts any well-formed name, so ask its data: either the locale is listed as it is
    // ("en_US_POSIX", "en_001"), or its language is and the region is a real country.
    if (isAvailable(locale.getBaseName())) return true;
    std::string language = locale.getLanguage();
    if (*locale.getScript() != '\0') language = language + "_" + locale.getScript();
    if (!isAvailable(language.c_str())) return false;
    return *locale.getCountry() == '\0' || isCountry(locale.getCountry());
}

bool IcuBackend::isRightToLeftLocale(const std::string& identifier) const {
    return uloc_isRightToLeft(icu::Locale(identifier.c_str()).getName());
}

}  // namespace foundation

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/date.hpp"
#include "platform/foundation/locale.hpp"

namespace foundation {

// What needs ICU (date patterns, number, time and measure formats, the time zone database, the locales'
// data). Mapping its libraries costs every process about 2 MB and a millisecond or two, and a render in
// the default settings needs none of it, so the program keeps it in a module of its own
// (velmoria-live-icu.so) and loads it on first use. Tests, benchmarks and fuzzers link it in.
class IcuFormats {
  public:
    virtual ~IcuFormats() = default;

    // A date pattern ("yyyy-MM") in a locale and time zone.
    class DatePattern {
      public:
        virtual ~DatePattern() = default;
        // Strict, and only when the whole text matches.
        virtual std::optional<Date> parse(std::string_view text) const = 0;
        virtual std::string format(Date date) const = 0;
    };
    // Null when ICU refuses the pattern or the locale.
    virtual std::unique_ptr<DatePattern> datePattern(const std::string& pattern, const Locale& locale,
                                                     const TimeZone& zone) const = 0;

    // Nothing when ICU fails to format it.
    virtual std::optional<std::string> formatInteger(std::int64_t value, const Locale& locale) const = 0;
    virtual std::string formatTimeStyle(Date date, const Locale& locale, const TimeZone& zone) const = 0;
    // Amounts of days, hours, minutes or seconds in the locale's short units, listed ("2 hr, 15 min").
    enum class TimeUnit { day, hour, minute, second };
    struct TimeAmount {
        std::int64_t value = 0;
        TimeUnit unit = TimeUnit::second;
    };
    virtual std::string formatTimeAmounts(const std::vector<TimeAmount>& amounts,
                                          const Locale& locale) const = 0;
    virtual bool isKnownTimeZone(const std::string& identifier) const = 0;
    // Whether ICU has data for a well-formed locale's language and knows its region.
    virtual bool isKnownLocale(const std::string& identifier) const = 0;
    virtual bool isRightToLeftLocale(const std::string& identifier) const = 0;
};

// The module's file name, and the one function it exports: const foundation::IcuFormats*
// velmoria_icu_formats().
inline constexpr const char* kIcuFormatsModule = "velmoria-live-icu.so";
inline constexpr const char* kIcuFormatsEntry = "velmoria_icu_formats";

// The module could not be loaded: the message names its path and why.
class FormatModuleError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

namespace detail {

// The ICU formats: the ones linked in, or else the module, loaded on first use (beside the program in
// the build tree, in ../lib/velmoria-live when installed). Throws FormatModuleError, every time, when
// it cannot be loaded.
const IcuFormats& icuFormats();

// Called before main by a program or test that links the formats in.
void linkIcuFormats(const IcuFormats* formats);

}  // namespace detail

}  // namespace foundation

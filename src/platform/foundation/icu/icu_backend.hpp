#pragma once

#include "platform/foundation/icu_formats.hpp"

namespace foundation {

// The formats through ICU's libicui18n.
class IcuBackend final : public IcuFormats {
  public:
    static const IcuBackend& instance();

    std::unique_ptr<DatePattern> datePattern(const std::string& pattern, const Locale& locale,
                                             const TimeZone& zone) const override;
    std::optional<std::string> formatInteger(std::int64_t value, const Locale& locale) const override;
    std::string formatTimeStyle(Date date, const Locale& locale, const TimeZone& zone) const override;
    std::string formatTimeAmounts(const std::vector<TimeAmount>& amounts,
                                  const Locale& locale) const override;
    bool isKnownTimeZone(const std::string& identifier) const override;
    bool isKnownLocale(const std::string& identifier) const override;
    bool isRightToLeftLocale(const std::string& identifier) const override;
};

}  // namespace foundation

#include "surfaces/countdown_width.hpp"

#include <cmath>

namespace velmoria {

double countdownWidth(bool combined, bool dense, double secondsLeft) {
    // The wide form from the moment the timer shows hours: it rounds the time left up, so it reads
    // 1:00:00 from 3599 seconds and any fraction more.
    const bool hours = std::ceil(secondsLeft) >= 3600;
    if (dense) return hours ? 112 : 85;
    if (combined) return hours ? 135 : 103;
    return hours ? 165 : 130;
}

}  // namespace velmoria

// SPDX-License-Identifier: MIT
#include "workbook/xlsx/date_system.h"

#include <cstddef>
#include <cstdint>

namespace parvane {
namespace {

// Turns ISO text into a serial day number in one pass from left to right. A reader holds the
// position, and the day and time parsers move it past what they accept, so they must run in the
// order of the text. A day is first counted from 1970-01-01, then shifted to day 0 of the
// workbook's system, and the time is added as a fraction. A failed step may leave the position
// part way, so the whole parse is given up.
constexpr double kSecondsPerDay = 86400;

// Days from 1970-01-01 to a day of the proleptic Gregorian calendar (H. Hinnant's algorithm).
constexpr std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
  // January and February count as the end of the year before, which puts the leap day last, where
  // it shifts no other month.
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t year_of_era = year - era * 400;
  // Months count from March as 0: 1 April gives (153 * 1 + 2) / 5 + 1 - 1 = 31, the length of
  // March.
  const std::int64_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

constexpr std::int64_t kDay0Of1900 = DaysFromCivil(1899, 12, 31);
constexpr std::int64_t kDay0Of1904 = DaysFromCivil(1904, 1, 1);
constexpr std::int64_t kFirstDayAfterTheLeapDayThatNeverWas = DaysFromCivil(1900, 3, 1);
constexpr double kLeapDayThatNeverWas = 60;

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must already be 1 to 12, as ReadDay checks, since it indexes the table.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Reads the text from its start, field by field.
class IsoReader {
 public:
  explicit IsoReader(std::string_view text) : text_(text) {}

  bool done() const { return at_ == text_.size(); }
  bool next_is(char c) const { return at_ < text_.size() && text_[at_] == c; }
  bool take(char c) {
    if (!next_is(c)) return false;
    ++at_;
    return true;
  }
  // Exactly `count` digits.
  bool digits(std::size_t count, int& value) {
    value = 0;
    for (std::size_t i = 0; i < count; ++i, ++at_) {
      if (at_ >= text_.size() || text_[at_] < '0' || text_[at_] > '9') return false;
      value = value * 10 + (text_[at_] - '0');
    }
    return true;
  }
  // One digit or more after a decimal point, as the fraction they spell; digits past the
  // nanosecond are read and dropped.
  bool fraction(double& value) {
    constexpr std::size_t kKeptDigits = 9;
    std::int64_t kept = 0;
    double scale = 1;
    const std::size_t start = at_;
    for (; at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9'; ++at_) {
      // Going on without storing keeps the position moving past every digit, while `kept` stays
      // within 64 bits. "250" gives 250 / 1000 = 0.25.
      if (at_ - start >= kKeptDigits) continue;
      kept = kept * 10 + (text_[at_] - '0');
      scale *= 10;
    }
    value = static_cast<double>(kept) / scale;
    return at_ > start;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// "YYYY-MM-DD" as days since 1970-01-01, or the leap day that never was as itself.
struct CalendarDay {
  std::int64_t days = 0;
  bool leap_day_of_1900 = false;
};

bool ReadDay(IsoReader& in, CalendarDay& day) {
  int year = 0, month = 0, date = 0;
  if (!in.digits(4, year) || !in.take('-') || !in.digits(2, month) || !in.take('-') || !in.digits(2, date)) {
    return false;
  }
  if (month < 1 || month > 12 || date < 1) return false;
  // DaysFromCivil gives this day the same count as 1900-03-01, so only the flag tells the two
  // apart.
  day.leap_day_of_1900 = year == 1900 && month == 2 && date == 29;
  if (date > DaysInMonth(year, month) && !day.leap_day_of_1900) return false;
  day.days = DaysFromCivil(year, month, date);
  return true;
}

// "hh:mm", "hh:mm:ss" or "hh:mm:ss.fff", then perhaps "Z", as a fraction of the day.
bool ReadTimeOfDay(IsoReader& in, double& fraction) {
  constexpr int kHours = 24, kMinutes = 60;
  int hours = 0, minutes = 0, seconds = 0;
  double part = 0;
  if (!in.digits(2, hours) || !in.take(':') || !in.digits(2, minutes)) return false;
  if (in.take(':')) {
    if (!in.digits(2, seconds)) return false;
    if (in.take('.') && !in.fraction(part)) return false;
  }
  in.take('Z');
  if (hours >= kHours || minutes >= kMinutes || seconds >= kMinutes) return false;
  // `part` is a double, so nothing is cut off: "10:10" gives 36600 / 86400, about 0.4236.
  fraction = (hours * 3600 + minutes * 60 + seconds + part) / kSecondsPerDay;
  return true;
}

double DaySerial(const CalendarDay& day, DateSystem system) {
  if (system == DateSystem::From1904) return static_cast<double>(day.days - kDay0Of1904);
  if (day.leap_day_of_1900) return kLeapDayThatNeverWas;
  const std::int64_t serial = day.days - kDay0Of1900;
  // 1900-02-28 stays 59, while 1900-03-01, 60 days after day 0, becomes 61 and leaves 60 free.
  return static_cast<double>(day.days >= kFirstDayAfterTheLeapDayThatNeverWas ? serial + 1 : serial);
}

}  // namespace

std::optional<double> DateSerial(std::string_view iso, DateSystem system) {
  IsoReader in(iso);
  double serial = 0;
  // A time alone has its colon third: "10:10".
  if (iso.size() > 2 && iso[2] == ':') {
    if (!ReadTimeOfDay(in, serial) || !in.done()) return std::nullopt;
    return serial;
  }
  CalendarDay day;
  if (!ReadDay(in, day)) return std::nullopt;
  // The 1904 system has no number for this day.
  if (day.leap_day_of_1900 && system != DateSystem::From1900) return std::nullopt;
  serial = DaySerial(day, system);
  if (in.take('T')) {
    double time = 0;
    if (!ReadTimeOfDay(in, time)) return std::nullopt;
    serial += time;
  }
  // Whatever is left over, such as an offset "+01:00", rejects the whole text.
  if (!in.done()) return std::nullopt;
  return serial;
}

}  // namespace parvane

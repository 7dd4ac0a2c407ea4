#include "picture/pdf_date.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace karvelt {

void StampSourceDate(QByteArray& pdf) {
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  if (!epoch || !*epoch) return;
  char* end = nullptr;
  errno = 0;
  const long long seconds = std::strtoll(epoch, &end, 10);
  std::tm when{};
  const std::time_t t = static_cast<std::time_t>(seconds);
  if (errno != 0 || *end != '\0' || seconds < 0 || !gmtime_r(&t, &when)) return;
  char stamp[40];
  if (std::strftime(stamp, sizeof stamp, "D:%Y%m%d%H%M%SZ", &when) == 0) return;
  const QByteArray key("/CreationDate (");
  const qsizetype from = pdf.indexOf(key);
  if (from < 0) return;
  const qsizetype open = from + key.size(), close = pdf.indexOf(')', open);
  const QByteArray value(stamp);
  if (close < 0 || value.size() > close - open) return;
  pdf.replace(open, close + 1 - open, value + ')' + QByteArray(close - open - value.size(), ' '));
}

}  // namespace karvelt

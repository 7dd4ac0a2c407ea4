// The creation date QPdfWriter writes.
#pragma once

#include <QByteArray>

namespace karvelt {

// QPdfWriter stamps the time of writing; under SOURCE_DATE_EPOCH the stamp is that time (UTC), as
// in the other files of a run, so that a run with a fixed seed writes the same PDF. The entry
// keeps its length (padded with blanks outside the string) so the cross-references still hold.
void StampSourceDate(QByteArray& pdf);

}  // namespace karvelt

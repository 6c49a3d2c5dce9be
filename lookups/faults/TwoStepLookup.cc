#include "TwoStepLookup.h"

#include "QueryObject.h"
#include "SqlText.h"

int TwoStepLookup::runAndHold(const SqlSource& sql) {
  return guarded(0, {}, [&] {
    QueryObject query(*this);
    if (!query.make()) return 0;
    // A text that could not be joined, or a query that ran out of memory,
    // leaves the query object without a result, as a query that did not run.
    int ran = 0;
    Attempt([&] {
      SqlBuffer text;
      sql.appendTo(text);
      ran = query.execute(text.c_str());
      return true;
    });
    query.keep();
    return ran;
  });
}

int TwoStepLookup::readAndRelease(int& flag, int initial, RowReader read) {
  return guarded(0, {}, [&] {
    QueryObject query(*this);
    if (!query.adopt()) return 0;
    flag = initial;
    if (Attempt([&] {
          read(query);
          return true;
        })) {
      return 1;
    }
    flag = initial;
    return 0;
  });
}

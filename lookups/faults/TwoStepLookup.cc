#include "TwoStepLookup.h"

#include "QueryObject.h"

int TwoStepLookup::runAndHold(const std::string& sql) {
  return guarded(0, {}, [&] {
    QueryObject query(*this);
    if (!query.make()) return 0;
    const int ran = query.execute(sql);
    query.keep();
    return ran;
  });
}

int TwoStepLookup::readAndRelease(int& flag, int initial, RowReader read) {
  return guarded(0, {}, [&] {
    QueryObject query(*this);
    if (!query.adopt()) return 0;
    flag = initial;
    read(query);
    return 1;
  });
}

// DatabaseSchema: every table and column of an engine database that the
// lookups read, with the column types they work with and the lookups that
// read each. The tool checks a database directory against it; it is compiled
// into the tool, not exported by the library.
//
//   for (const SchemaTable& table : DatabaseSchema()) {
//     // table.name: "BUR_VEH" (the file BUR_VEH.csv)
//     for (const SchemaColumn& column : table.columns) {
//       // column.name: "CODE_VEH"; column.types & kSchemaText: text fits
//     }
//   }
//
// A column that a lookup compares with a quoted text or reads as a number or
// flag must have that one type; a column that is only read as text may have
// any type, since the engine reads every value as text.
#ifndef VANTOREL_LOOKUPS_DATABASESCHEMA_H_
#define VANTOREL_LOOKUPS_DATABASESCHEMA_H_

#include <vector>

// The column types that fit, as a set of these bits.
enum SchemaType : unsigned {
  kSchemaText = 1u,
  kSchemaNumber = 2u,
  kSchemaLogical = 4u,
  kSchemaAnyType = 7u,
};

struct SchemaColumn {
  const char* name;    // as the lookups write it; names match without regard to case
  unsigned types;      // SchemaType bits
  const char* readBy;  // the lookups that use it: "BdD_Bureau::getVehicule, ..."
};

struct SchemaTable {
  const char* name;  // the table's file is NAME.csv (FINDIDX is queried as 'FINDIDX.DB')
  std::vector<SchemaColumn> columns;
};

// Every table the lookups read, each with the columns they use.
const std::vector<SchemaTable>& DatabaseSchema();

#endif  // VANTOREL_LOOKUPS_DATABASESCHEMA_H_

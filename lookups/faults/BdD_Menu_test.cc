// The fault-reading menu (BdD_MenuLectDef) and the menu lock list
// (BdD_Menu_Lock).
#include "BdD_MenuLectDef.h"
#include "BdD_Menu_Lock.h"
#include "TestHarness.h"

namespace {

const char kMenuEntry[] = "BdD_MenuLectDef::getNomMenu\n";
const char kLockEntry[] = "BdD_Menu_Lock::isLock\n";

// Puts the keys in as they stand, so a caller must pass quotes already doubled, as in O''N.
std::string ByEcu(const std::string& name, const std::string& ecu) {
  return "SELECT MENU FROM MENU_DEF WHERE NOMINTERNE = '" + name + "' AND CALCULO = '" + ecu + "'";
}

class BdD_MenuTest : public ::testing::Test {
 protected:
  // Each ECU sets up its own path through the narrowing: E1 has a lone row, E2 and E4 one row for
  // each of two engine types and no generic row, E3 both kinds, E5 two rows for T1 beside one
  // generic row, and E6 generic rows only. M2 is listed twice in MENULOCK.
  TestDatabase db_{{"MENU_DEF",
                    "NOMINTERNE,CALCULO,TYPEMOTEUR,MENU\n"
                    "N,E1,T9,menuOnly\n"
                    "N,E2,T1,menu2T1\n"
                    "N,E2,T2,menu2T2\n"
                    "N,E3,T1,menu3T1\n"
                    "N,E3,,menu3Gen\n"
                    "N,E3,T2,menu3T2\n"
                    "N,E4,T1,menu4T1\n"
                    "N,E4,T2,menu4T2\n"
                    "N,E5,T1,menu5a\n"
                    "N,E5,T1,menu5b\n"
                    "N,E5,,menu5Gen\n"
                    "N,E6,,menu6Gen1\n"
                    "N,E6,,menu6Gen2\n"},
                   {"MENULOCK",
                    "NAME\n"
                    "M\n"
                    "M2\n"
                    "M2\n"
                    "L'M\n"}};
};

TEST_F(BdD_MenuTest, MenuNarrowedByEngineTypeThenByTheGenericRow) {
  struct Case {
    const char* what;
    std::string name, ecu, type;
    int result;
    std::string menu;
    int queries;  // 1 by ECU, 2 and by engine type, 3 and the generic row
  };
  // The number of queries follows from the row counts. For E5 with T1 the counts are 3, then 2,
  // then 1, so the third query supplies the menu; for E6 they are 2, 0 and 2, which ends in
  // failure. E9 gives 0 at once, and no narrower query is tried.
  const Case cases[] = {
      {"one row of another engine type", "N", "E1", "T1", 1, "menuOnly", 1},
      {"two rows, one of the engine type", "N", "E2", "T2", 1, "menu2T2", 2},
      {"the engine type's row before the generic one", "N", "E3", "T1", 1, "menu3T1", 2},
      {"no row of the engine type: the generic row", "N", "E3", "T3", 1, "menu3Gen", 3},
      {"two rows of the engine type: the generic row", "N", "E5", "T1", 1, "menu5Gen", 3},
      {"no row of the engine type, no generic row", "N", "E4", "T3", 0, "", 3},
      {"two generic rows", "N", "E6", "T1", 0, "", 3},
      {"no row for the ECU", "N", "E9", "T1", 0, "", 1},
  };
  BdD_MenuLectDef menus;
  ASSERT_EQ(menus.open(db_.path()), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string byEcu = ByEcu(c.name, c.ecu);
    const StringArray sql = {byEcu, byEcu + " AND TYPEMOTEUR = '" + c.type + "'",
                             byEcu + " AND TYPEMOTEUR = ''"};
    StringArray expected = {kMenuEntry, "TableCreated()"};
    // The sql entries stand in the order getNomMenu tries them, so a call that stops early is
    // expected to log just the first c.queries of them.
    for (int q = 0; q < c.queries; ++q) expected.push_back("ExecQuery(" + sql[q] + ")");
    // On success the trace is sent while the query object still exists; on failure getNomMenu
    // destroys it before tracing, so the two orders differ.
    if (c.result == 1) {
      expected.insert(expected.end(), {"resultat :", c.menu, "\n", "TableDestroyed()"});
    } else {
      expected.insert(expected.end(), {"TableDestroyed()", "resultat: '", "", "'\n"});
    }
    CallLog log;
    // A marker value shows that a failed call really cleared the menu and did not just leave an
    // empty string alone.
    std::string menu = "before";
    EXPECT_EQ(menus.getNomMenu(c.name, c.ecu, c.type, menu), c.result);
    EXPECT_EQ(menu, c.menu);
    EXPECT_EQ(log.lines(), expected);
    EXPECT_TRUE(NoQueryObjectLeft(menus));
  }
}

TEST_F(BdD_MenuTest, QuotesInEveryKeyAreDoubled) {
  BdD_MenuLectDef menus;
  ASSERT_EQ(menus.open(db_.path()), 1);
  // Both rows share the name and the ECU, so the first query gives two rows and the engine type is
  // queried as well. With a single row the call would end before T'2 reached the SQL.
  db_.writeTable("MENU_DEF",
                 "NOMINTERNE,CALCULO,TYPEMOTEUR,MENU\n"
                 "O'N,E'1,T1,menuT1\nO'N,E'1,T'2,menuT2\n");
  KelEventCapture events;
  std::string menu;
  EXPECT_EQ(menus.getNomMenu("O'N", "E'1", "T'2", menu), 1);
  EXPECT_EQ(menu, "menuT2");
  EXPECT_EQ(events.queries(), (StringArray{ByEcu("O''N", "E''1"),
                                           ByEcu("O''N", "E''1") + " AND TYPEMOTEUR = 'T''2'"}));
}

TEST_F(BdD_MenuTest, LockedWhenListedOnceOrMore) {
  struct Case {
    std::string name;
    int result;
    const char* trace;
    std::string sql;
  };
  // M is listed but m is not, so the fourth case holds the comparison to exact case. The empty
  // name is queried like any other and finds no row.
  const Case cases[] = {
      {"M", 1, "Menu Locke\n", "SELECT NAME FROM MENULOCK WHERE NAME = 'M'"},
      {"M2", 1, "Menu Locke\n", "SELECT NAME FROM MENULOCK WHERE NAME = 'M2'"},
      {"L'M", 1, "Menu Locke\n", "SELECT NAME FROM MENULOCK WHERE NAME = 'L''M'"},
      {"m", 0, "Menu non Locke\n", "SELECT NAME FROM MENULOCK WHERE NAME = 'm'"},
      {"", 0, "Menu non Locke\n", "SELECT NAME FROM MENULOCK WHERE NAME = ''"},
  };
  BdD_Menu_Lock locks;
  ASSERT_EQ(locks.open(db_.path()), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallLog log;
    EXPECT_EQ(locks.isLock(c.name), c.result);
    EXPECT_EQ(log.lines(), (StringArray{kLockEntry, "TableCreated()", "ExecQuery(" + c.sql + ")",
                                        c.trace, "TableDestroyed()"}));
    EXPECT_TRUE(NoQueryObjectLeft(locks));
  }
}

// A closed instance, no query object, a missing table: told apart by the
// traces only; the menu is kept until a query object exists.
TEST_F(BdD_MenuTest, EarlyFailuresAndQueriesThatDoNotRun) {
  struct Case {
    const char* what;
    bool open;
    int failedTables;
    StringArray menuLines;  // after the entry text
    std::string menu;
    StringArray lockLines;  // after the entry text
  };
  TestDatabase empty;
  // The calls below ask for ECU E2, which takes two queries on the fixture's table; on the empty
  // database the log must show one. The lock query that did not run is followed by neither "Menu
  // Locke" nor "Menu non Locke", which sets it apart from an unlisted menu.
  const Case cases[] = {
      {"never opened", false, 0, {"erreur1\n"}, "before", {"erreur1\n"}},
      {"no query object", true, 1, {"erreur2\n"}, "before", {"erreur2\n"}},
      // The narrower queries are not tried after one that did not run.
      {"no table",
       true,
       0,
       {"TableCreated()", "ExecQuery(" + ByEcu("N", "E2") + ")", "TableDestroyed()", "resultat: '",
        "", "'\n"},
       "",
       {"TableCreated()", "ExecQuery(SELECT NAME FROM MENULOCK WHERE NAME = 'M')",
        "TableDestroyed()"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BdD_MenuLectDef menus;
    BdD_Menu_Lock locks;
    if (c.open) {
      ASSERT_EQ(menus.open(empty.path()), 1);
      ASSERT_EQ(locks.open(empty.path()), 1);
    }
    {
      // Set up after open and anew in each block, so that opening is not affected and each lookup
      // meets its own failure count.
      AllocationFailure fail(0, c.failedTables);
      CallLog log;
      std::string menu = "before";
      EXPECT_EQ(menus.getNomMenu("N", "E2", "T1", menu), 0);
      EXPECT_EQ(menu, c.menu);
      StringArray expected = {kMenuEntry};
      expected.insert(expected.end(), c.menuLines.begin(), c.menuLines.end());
      EXPECT_EQ(log.lines(), expected);
    }
    {
      AllocationFailure fail(0, c.failedTables);
      CallLog log;
      EXPECT_EQ(locks.isLock("M"), 0);
      StringArray expected = {kLockEntry};
      expected.insert(expected.end(), c.lockLines.begin(), c.lockLines.end());
      EXPECT_EQ(log.lines(), expected);
    }
    EXPECT_TRUE(NoQueryObjectLeft(menus));
    EXPECT_TRUE(NoQueryObjectLeft(locks));
  }
}

}  // namespace

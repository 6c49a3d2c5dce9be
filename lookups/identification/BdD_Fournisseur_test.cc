/*
 * Checks the supplier name lookup for one, no and several matching rows, and for calls that end
 * before any query. The log is compared whole, which fixes where each trace falls among the engine
 * calls.
 */
#include "BdD_Fournisseur.h"

#include "TestHarness.h"

namespace {

constexpr char kEntry[] = "BdD_Fournisseur::getNomFournisseur\n";

class BdD_FournisseurTest : public ::testing::Test {
 protected:
  // The \xc9 and \xe8 escapes are single bytes outside ASCII, and the name must come back with
  // them unchanged. DL is listed twice to give a result of two rows.
  TestDatabase db_{{"FOURNISS",
                    "F,NOM_FOURSS\n"
                    "VA,Valmeo \xc9lectronique\n"
                    "SG,Sagemtronic\n"
                    "DL,Delfi\n"
                    "DL,Delfi Syst\xe8mes\n"
                    "O'K,Quote\n"}};
  BdD_Fournisseur fournisseur_;
};

TEST_F(BdD_FournisseurTest, ReadsExactlyOneRowWithTheShortTracePattern) {
  struct Case {
    std::string code;
    std::string sqlCode;  // as the SQL text holds it
    int result;
    std::string name;
  };
  const Case cases[] = {
      {"VA", "VA", 1, "Valmeo \xc9lectronique"},
      {"O'K", "O''K", 1, "Quote"},
      {"XX", "XX", 0, ""},
      // A code listed twice is no answer either.
      {"DL", "DL", 0, ""},
      {"va", "va", 0, ""},
  };
  ASSERT_EQ(fournisseur_.open(db_.path()), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    CallLog log;
    std::string name = "before";
    EXPECT_EQ(fournisseur_.getNomFournisseur(c.code, name), c.result);
    EXPECT_EQ(name, c.name);
    const std::string query =
        "ExecQuery(SELECT NOM_FOURSS FROM FOURNISS WHERE F = '" + c.sqlCode + "')";
    // On success the result is traced while the query object still exists; the failure message
    // follows its destruction.
    const StringArray expected =
        c.result == 1
            ? StringArray{kEntry, "TableCreated()",  query, "resultat :", c.name,
                          "\n",   "TableDestroyed()"}
            : StringArray{kEntry, "TableCreated()", query, "TableDestroyed()", "Requete KO\n"};
    EXPECT_EQ(log.lines(), expected);
    EXPECT_TRUE(NoQueryObjectLeft(fournisseur_));
  }
}

TEST_F(BdD_FournisseurTest, EarlyFailuresKeepTheName) {
  for (bool open : {false, true}) {
    SCOPED_TRACE(open ? "no query object" : "closed");
    BdD_Fournisseur fournisseur;
    if (open) {
      ASSERT_EQ(fournisseur.open(db_.path()), 1);
    }
    // The failure is set in the closed pass too, yet erreur1 is expected there: the open check
    // comes before the query object is made.
    AllocationFailure fail(0, 1);
    CallLog log;
    std::string name = "before";
    EXPECT_EQ(fournisseur.getNomFournisseur("VA", name), 0);
    EXPECT_EQ(name, "before");
    EXPECT_EQ(log.lines(), (StringArray{kEntry, open ? "erreur2\n" : "erreur1\n"}));
  }
}

}  // namespace

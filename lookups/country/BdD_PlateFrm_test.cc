/*
 * Checks getPfInfo by its return value, its three outputs and the exact traces it leaves. The
 * fixture resets the outputs to known caller values before each lookup, so a test can tell emptied
 * outputs from untouched ones. The tests cover queries that run, with or without a row, a query
 * that fails, and calls that end before querying.
 */
#include "BdD_PlateFrm.h"

#include "TestHarness.h"

namespace {

class BdD_PlateFrmTest : public ::testing::Test {
 protected:
  // Calls getPfInfo with outputs that start as the caller's values.
  int call(const std::string& platform) {
    application_ = "caller app";
    mail_ = "caller mail";
    complement_ = "caller complement";
    return platforms_.getPfInfo(platform, application_, mail_, complement_);
  }
  // Application code first, as in Case::outputs; the OK trace puts it last.
  StringArray outputs() const { return {application_, mail_, complement_}; }

  // P2's rows differ in every field read, so taking the wrong row shows; O'N brings a quote to
  // double and an empty complement.
  TestDatabase db_{{"PLATEFRM",
                    "PF,CODE_APP,MAIL,MAIL_COMPL\n"
                    "P1,APP1,m1@x,c1@x\n"
                    "P2,APP2a,m2a@x,c2a@x\n"
                    "P2,APP2b,m2b@x,c2b@x\n"
                    "O'N,APPQ,mq@x,\n"}};
  BdD_PlateFrm platforms_;
  std::string application_;
  std::string mail_;
  std::string complement_;
};

StringArray Entry(const std::string& platform) {
  return {"BdD_PlateFrm::getPfInfo: '", platform, "'\n"};
}

StringArray Join(StringArray a, const StringArray& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(BdD_PlateFrmTest, ReadsTheFirstRowAndAnswersOneWithoutRow) {
  struct Case {
    std::string platform;
    std::string literal;
    StringArray outputs;  // application code, mail, complementary mail
    StringArray after;    // the traces after the query ran
  };
  const StringArray none = {"", "", ""};
  const StringArray processKo = {"BdD_PlateFrm::getPfInfo: process KO\n"};
  const auto ok = [](const std::string& mail, const std::string& complement,
                     const std::string& application) {
    return StringArray{
        "BdD_PlateFrm::getPfInfo: OK '", mail, "' '", complement, "' '", application, "'\n"};
  };
  // "p1" and "P1 " find no row: case and trailing space count, and the query text must carry both
  // unchanged.
  const Case cases[] = {
      {"P1", "P1", {"APP1", "m1@x", "c1@x"}, ok("m1@x", "c1@x", "APP1")},
      // Two rows: the first delivered is taken.
      {"P2", "P2", {"APP2a", "m2a@x", "c2a@x"}, ok("m2a@x", "c2a@x", "APP2a")},
      {"O'N", "O''N", {"APPQ", "mq@x", ""}, ok("mq@x", "", "APPQ")},
      {"PX", "PX", none, processKo},
      {"p1", "p1", none, processKo},
      {"P1 ", "P1 ", none, processKo},
  };
  ASSERT_EQ(platforms_.open(db_.path()), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.platform);
    CallLog log;
    EXPECT_EQ(call(c.platform), 1);
    EXPECT_EQ(outputs(), c.outputs);
    // The log keeps traces and query-object events in one order: the result trace must come before
    // the object is destroyed.
    EXPECT_EQ(
        log.lines(),
        Join(Join(Entry(c.platform),
                  {"TableCreated()",
                   "ExecQuery(SELECT PF, CODE_APP, MAIL, MAIL_COMPL FROM PLATEFRM WHERE PF = '" +
                       c.literal + "')"}),
             Join(c.after, {"TableDestroyed()"})));
    EXPECT_TRUE(NoQueryObjectLeft(platforms_));
  }
}

TEST_F(BdD_PlateFrmTest, QueryThatDoesNotRunEmptiesTheThreeAndAnswersZero) {
  // Opens normally but has no PLATEFRM table, so the query cannot run.
  const TestDatabase empty;
  ASSERT_EQ(platforms_.open(empty.path()), 1);
  TraceCapture traces;
  EXPECT_EQ(call("P1"), 0);
  EXPECT_EQ(outputs(), (StringArray{"", "", ""}));
  EXPECT_EQ(traces.messages(), Join(Entry("P1"), {"BdD_PlateFrm::getPfInfo: Erreur requete KO\n"}));
  EXPECT_TRUE(NoQueryObjectLeft(platforms_));
}

TEST_F(BdD_PlateFrmTest, EarlyFailuresKeepTheCallersValues) {
  // The order matters: the first pass needs an instance not yet opened, which the second pass then
  // opens.
  for (bool opened : {false, true}) {
    SCOPED_TRACE(opened ? "no query object" : "never opened");
    if (opened) {
      ASSERT_EQ(platforms_.open(db_.path()), 1);
    }
    // With 1 the query object cannot be made; with 0 the closed instance alone ends the call.
    AllocationFailure fail(0, opened ? 1 : 0);
    TraceCapture traces;
    EXPECT_EQ(call("P1"), 0);
    EXPECT_EQ(outputs(), (StringArray{"caller app", "caller mail", "caller complement"}));
    EXPECT_EQ(traces.messages(),
              Join(Entry("P1"), {opened ? "BdD_PlateFrm::getPfInfo: Erreur allocation table\n"
                                        : "BdD_PlateFrm::getPfInfo: Erreur isOpen=FALSE\n"}));
  }
}

}  // namespace

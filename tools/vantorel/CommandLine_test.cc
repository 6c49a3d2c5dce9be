/*
 * Exercises the command-line parser, the binding of arguments to a lookup's parameters, and the
 * early look for --raw. The parsing tests compare the options and words that result. The binding
 * tests call BindArguments on two hand-made entries: kEntry mixes inputs and outputs of each kind,
 * and kParallel has two lists that must have one length. The engine pointers of both entries are
 * null, so these tests can bind and report errors but must not run a lookup. Error messages are
 * compared whole, which makes their wording part of what the tests fix.
 */
#include "CommandLine.h"

#include <gtest/gtest.h>

namespace {

// An entry with one parameter of each kind; BindArguments reads only the
// parameter list.
const LookupEntry kEntry{"BdD_Test::every",
                         "test",
                         {{"p_sText", Role::In, ValueType::Text},
                          {"p_sOut", Role::Out, ValueType::Text},
                          {"p_lNumber", Role::In, ValueType::Number},
                          {"p_tvsList", Role::In, ValueType::List},
                          {"p_iFlag", Role::Out, ValueType::Number}},
                         ResultType::Status,
                         nullptr,
                         nullptr,
                         nullptr,
                         nullptr,
                         false,
                         {}};

// Two lists that go together element by element.
const LookupEntry kParallel = ParallelLists({"BdD_Test::pairs",
                                             "test",
                                             {{"p_tvsA", Role::In, ValueType::List},
                                              {"p_tvsB", Role::In, ValueType::List},
                                              {"p_iFlag", Role::Out, ValueType::Number}},
                                             ResultType::Status,
                                             nullptr,
                                             nullptr,
                                             nullptr,
                                             nullptr,
                                             false,
                                             {}});

TEST(CommandLineTest, OptionsStandAnywhereBeforeTheEndMarker) {
  CommandLine line;
  std::string error;
  // The argument after --db is its value, blank included, so "d b" must not become a word. The
  // first "--" ends the options and is dropped. What follows is kept as it is, so "--sql" leaves
  // options.sql false and the second "--" is itself a word.
  ASSERT_TRUE(ParseCommandLine(
      {"--trace", "BdD_X::y", "-5", "--db", "d b", "--json", "--", "--sql", "--"}, line, error))
      << error;
  EXPECT_TRUE(line.options.trace);
  EXPECT_TRUE(line.options.json);
  EXPECT_FALSE(line.options.sql);
  EXPECT_EQ(line.options.database, std::optional<std::string>("d b"));
  EXPECT_EQ(line.words, (std::vector<std::string>{"BdD_X::y", "-5", "--sql", "--"}));

  CommandLine joined;
  // In the joined form the value is all that follows the "=", so "--y" is accepted as a file name
  // although it begins with two dashes.
  ASSERT_TRUE(ParseCommandLine({"--db=x", "export", "--sqlite=--y", "--utf8"}, joined, error));
  EXPECT_EQ(joined.options.database, std::optional<std::string>("x"));
  EXPECT_EQ(joined.options.sqlite, std::optional<std::string>("--y"));
  EXPECT_TRUE(joined.options.utf8);
  EXPECT_EQ(joined.words, std::vector<std::string>{"export"});
}

// Each option is noted once, by its long name, so that a command can refuse
// the ones that do nothing for it.
TEST(CommandLineTest, ShortFormsAndTheOptionsGiven) {
  CommandLine line;
  std::string error;
  // The short forms are mixed with long ones, and --tsv is given twice, to show that `given` holds
  // long names without repeats: "-h" becomes "--help", and the second "--tsv" adds nothing.
  ASSERT_TRUE(ParseCommandLine(
      {"-h", "--tsv", "x", "-V", "--no-header", "--tsv", "--value", "--db", "d", "--", "-h"}, line,
      error))
      << error;
  EXPECT_TRUE(line.options.help);
  EXPECT_TRUE(line.options.version);
  EXPECT_TRUE(line.options.tsv);
  EXPECT_TRUE(line.options.noHeader);
  EXPECT_TRUE(line.options.value);
  EXPECT_EQ(line.options.given, (std::vector<std::string>{"--help", "--tsv", "--version",
                                                          "--no-header", "--value", "--db"}));
  // The "-h" after "--" is a word, although the same text at the start was taken as an option.
  EXPECT_EQ(line.words, (std::vector<std::string>{"x", "-h"}));
}

TEST(CommandLineTest, BadOptionsAreRefused) {
  // One unknown option, two options whose value is missing because they stand last, and --utf8, a
  // plain switch, with a value joined to it. A word such as "list" before or after the bad option
  // makes no difference.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--nope", "list"},
                                               {"list", "--db"},
                                               {"export", "--sqlite"},
                                               {"export", "--utf8=no"}}) {
    CommandLine line;
    std::string error;
    EXPECT_FALSE(ParseCommandLine(args, line, error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(CommandLineTest, ArgumentsBindToTheInputsInOrder) {
  struct Case {
    std::vector<std::string> args;
    StringArray list;
  };
  // Each case gives the same text and number and varies only the list. In the third, one backslash
  // is taken off where backslashes lead up to a final "]": "\]" gives "]" and "\\]" gives "\]". A
  // lone "\" and "a]" do not have that form and stay whole, and only the bare "]" closes the list.
  const Case cases[] = {
      {{"t", "-12", "[", "]"}, {}},
      {{"t", "-12", "[", "a,b", "", "[", "]"}, {"a,b", "", "["}},
      {{"t", "-12", "[", "\\]", "\\\\]", "\\", "a]", "]"}, {"]", "\\]", "\\", "a]"}},
      {{"t", "-12", "[", "--x", "]"}, {"--x"}},
  };
  for (const Case& c : cases) {
    std::vector<Value> values;
    std::string error;
    ASSERT_TRUE(BindArguments(kEntry, c.args, false, values, error)) << error;
    // There is one value for each of the five parameters, outputs included, so the inputs are
    // found at their parameter positions 0, 2 and 3 and not at 0, 1 and 2.
    ASSERT_EQ(values.size(), 5u);
    EXPECT_EQ(values[0].text, "t");
    EXPECT_EQ(values[2].number, -12);
    EXPECT_EQ(values[3].list, c.list);
  }
}

TEST(CommandLineTest, TextsAreConvertedToCodePage1252UnlessRaw) {
  std::vector<Value> values;
  std::string error;
  // The UTF-8 pair C3 A9 (e acute) becomes the single byte E9, and E2 82 AC (the euro sign)
  // becomes 80, its place in code page 1252. The list element shows that lists are converted as
  // well as texts.
  ASSERT_TRUE(BindArguments(kEntry, {"\xC3\xA9t\xC3\xA9", "1", "[", "\xE2\x82\xAC", "]"}, false,
                            values, error));
  EXPECT_EQ(values[0].text, "\xE9t\xE9");
  EXPECT_EQ(values[3].list, StringArray{"\x80"});
  // With raw set, E9 alone is accepted although it is not valid UTF-8, and C3 A9 stays two bytes.
  // The vector still holds the values of the first call, so this also checks that binding replaces
  // them.
  ASSERT_TRUE(BindArguments(kEntry, {"\xE9t\xE9", "1", "[", "\xC3\xA9", "]"}, true, values, error));
  EXPECT_EQ(values[0].text, "\xE9t\xE9");
  EXPECT_EQ(values[3].list, StringArray{"\xC3\xA9"});
}

TEST(CommandLineTest, MissingExtraAndMalformedArgumentsAreNamed) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  // Argument numbers count the inputs only: p_lNumber is argument 2 although it is the third
  // parameter, because p_sOut is an output. Twenty nines exceed even a 64-bit long, whose largest
  // value has nineteen digits. "[INJ" is not the argument "[", so no list begins, while "BSI]"
  // inside a list is an ordinary element and leaves the list open. E4 B8 AD is the UTF-8 form of
  // U+4E2D.
  const Case cases[] = {
      {{},
       "missing p_sText (argument 1 of BdD_Test::every); usage: BdD_Test::every p_sText "
       "p_lNumber:number [ p_tvsList... ] -> result p_sOut p_iFlag:number"},
      {{"t", "12x", "[", "]"},
       "p_lNumber (argument 2 of BdD_Test::every): \"12x\" is not a whole number in the range of "
       "long"},
      {{"t", "99999999999999999999", "[", "]"},
       "p_lNumber (argument 2 of BdD_Test::every): \"99999999999999999999\" is not a whole "
       "number in the range of long"},
      {{"t", "1", "a"},
       "p_tvsList (argument 3 of BdD_Test::every) is a list: write its elements between \"[\" "
       "and \"]\", e.g. [ A B ]"},
      {{"t", "1", "[", "a"},
       "p_tvsList (argument 3 of BdD_Test::every): the list has no closing \"]\""},
      {{"t", "1", "[INJ", "BSI]"},
       "p_tvsList (argument 3 of BdD_Test::every) is a list: write its elements between \"[\" "
       "and \"]\", e.g. [ A B ]; \"[\", each element and \"]\" are arguments of their own, apart "
       "by blanks: [ INJ BSI ], not [INJ ..."},
      {{"t", "1", "[INJ BSI]"},
       "p_tvsList (argument 3 of BdD_Test::every) is a list: write its elements between \"[\" "
       "and \"]\", e.g. [ A B ]; \"[\", each element and \"]\" are arguments of their own, apart "
       "by blanks: [ INJ BSI ], not [INJ BSI]"},
      {{"t", "1", "[", "INJ", "BSI]"},
       "p_tvsList (argument 3 of BdD_Test::every): the list has no closing \"]\" (a \"]\" stuck "
       "to an element is part of it: write \"BSI ]\", not \"BSI]\")"},
      {{"t", "1", "[", "]", "extra"},
       "too many arguments for BdD_Test::every (from \"extra\" on); usage: BdD_Test::every "
       "p_sText p_lNumber:number [ p_tvsList... ] -> result p_sOut p_iFlag:number"},
      {{"\xE4\xB8\xAD", "1", "[", "]"},
       "p_sText (argument 1 of BdD_Test::every): character U+4E2D at byte 1 has no code page "
       "1252 form; give a value that code page 1252 can hold, or its bytes with --raw"},
  };
  for (const Case& c : cases) {
    std::vector<Value> values;
    std::string error;
    EXPECT_FALSE(BindArguments(kEntry, c.args, false, values, error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(CommandLineTest, ParallelListsMustHaveOneLength) {
  std::vector<Value> values;
  std::string error;
  EXPECT_TRUE(
      BindArguments(kParallel, {"[", "a", "b", "]", "[", "c", "d", "]"}, false, values, error))
      << error;
  // Two empty lists have the same length, zero, and are accepted.
  EXPECT_TRUE(BindArguments(kParallel, {"[", "]", "[", "]"}, false, values, error)) << error;
  EXPECT_FALSE(BindArguments(kParallel, {"[", "a", "b", "]", "[", "c", "]"}, false, values, error));
  EXPECT_EQ(error,
            "the lists of BdD_Test::pairs go together, element by element, and must have the same "
            "length: p_tvsA has 2 elements, p_tvsB has 1 element");
  // Lists of other entries may differ.
  LookupEntry free = kParallel;
  // With the flag cleared on a copy, the same two and one elements that were refused above must
  // bind, so the length check depends on parallelLists alone.
  free.parallelLists = false;
  EXPECT_TRUE(BindArguments(free, {"[", "a", "b", "]", "[", "c", "]"}, false, values, error));
}

// A list that lacks its "]" takes the next "[" as an element and runs on to
// the next list's "]": the list is named, not what then seems missing.
TEST(CommandLineTest, AListLeftOpenIsNamed) {
  const std::string open =
      "the list p_tvsA (argument 1 of BdD_Test::pairs) is not closed: its \"]\" is missing "
      "before a later \"[\" (a \"[\" inside a list is one of its elements, so the list ran on to "
      "the next \"]\"); usage: BdD_Test::pairs [ p_tvsA... ] [ p_tvsB... ] -> result "
      "p_iFlag:number";
  // All three must give the same message. In the first, p_tvsA runs through "[" up to the only
  // "]", leaving nothing for p_tvsB. In the second, it closes after "c", and "d" stands where
  // p_tvsB should begin. In the third, no "]" comes at all.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"[", "a", "b", "[", "c", "d", "]"},
                                             {"[", "a", "[", "c", "]", "d", "]"},
                                             {"[", "a", "b", "[", "c", "d"}}) {
    std::vector<Value> values;
    std::string error;
    EXPECT_FALSE(BindArguments(kParallel, args, false, values, error));
    EXPECT_EQ(error, open);
  }
  // A "[" among the elements of a list that is closed is an element.
  std::vector<Value> values;
  std::string error;
  // Here p_tvsA holds the one element "[" and closes at the first "]", and p_tvsB then binds to
  // "c". Since both lists are complete, the inner "[" must not be taken as a sign of an open list.
  EXPECT_TRUE(BindArguments(kParallel, {"[", "[", "]", "[", "c", "]"}, false, values, error))
      << error;
  EXPECT_EQ(values[0].list, StringArray{"["});
}

TEST(CommandLineTest, RawIsAskedForByTheOptionOnly) {
  struct Case {
    std::vector<std::string> args;
    bool raw;
  };
  // The scan must step over the value of --db and --sqlite, as the parser does. In "--db --raw
  // --raw" the first "--raw" is the directory and only the second is the option.
  const Case cases[] = {
      {{"--raw", "query", "SELECT 1"}, true},
      {{"query", "--raw", "SELECT 1"}, true},
      {{"query", "--", "--raw"}, false},
      // A directory named --raw is a value of --db.
      {{"--db", "--raw", "query", "SELECT 1"}, false},
      {{"--db", "--raw", "--raw", "query", "SELECT 1"}, true},
      {{"export", "--sqlite", "--raw"}, false},
  };
  for (const Case& c : cases) {
    // The trace reads the first two arguments, so a case added here needs at least two.
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    EXPECT_EQ(WantsRaw(c.args), c.raw);
  }
}

}  // namespace

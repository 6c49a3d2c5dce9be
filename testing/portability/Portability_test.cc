// Paths and table names behave the same on Linux and on Windows: a path of
// either platform's form reaches the table-access engine exactly as given, and
// a database is found through every path form of the platform it runs on.
#include <algorithm>

#include "TestHarness.h"

namespace {

const char kBureau[] = "CODE_VEH,NOMVEH,NOMINTERNE\n0A,Clio,X98\n";

TEST(PortabilityTest, OpenHandsEveryPathFormToTheEngineUnchanged) {
  const std::string paths[] = {
      "C:\\PELKARO",
      "c:\\pelkaro\\",
      "D:\\Bases Moteur\\V2.1",
      "\\\\serveur\\partage\\bases",
      "E:/bases/moteur",
      "C:\\mixte/separateurs\\",
      "C:relatif",
      "..\\bases",
      "C:\\Donn\xe9"
      "es",
      "/data/engine-db/",
  };
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    Requete_BdD connection;
    KelEventCapture events;
    ASSERT_EQ(connection.open(path), 1);
    EXPECT_EQ(connection.m_sChemin, path);
    EXPECT_EQ(events.texts(KelEvent::SetChemin), StringArray{path});
    EXPECT_EQ(events.texts(KelEvent::SetCheminPrive), StringArray{path});
  }
}

// On Windows the temporary directory has a drive letter and backslashes; the
// same directory written with forward slashes, or with a trailing separator,
// is the same database.
TEST(PortabilityTest, DatabaseIsFoundThroughEachPathFormOfThePlatform) {
  TestDatabase db({{"BUR_VEH", kBureau}});
  StringArray forms = {db.path()};
#if defined(_WIN32)
  ASSERT_EQ(db.path().substr(1, 2), ":\\") << "not a drive path: " << db.path();
  std::string forward = db.path();
  std::replace(forward.begin(), forward.end(), '\\', '/');
  forms.insert(forms.end(), {db.path() + "\\", forward, forward + "/"});
#else
  forms.push_back(db.path() + "/");
#endif
  for (const std::string& path : forms) {
    SCOPED_TRACE(path);
    BdD_Bureau bureau;
    ASSERT_EQ(bureau.open(path), 1);
    std::string name;
    EXPECT_EQ(bureau.getVehicule("0A", name), 1);
    EXPECT_EQ(name, "Clio");
  }
}

// Linux file names are case-sensitive, Windows ones are not; the engine finds
// a table whatever the case of its file name on both.
TEST(PortabilityTest, TableFileIsFoundWhateverTheCaseOfItsName) {
  for (const char* file : {"bur_veh", "Bur_Veh", "BUR_VEH"}) {
    SCOPED_TRACE(file);
    TestDatabase db({{file, kBureau}});
    BdD_Bureau bureau;
    ASSERT_EQ(bureau.open(db.path()), 1);
    std::string name;
    EXPECT_EQ(bureau.getVehicule("0A", name), 1);
    EXPECT_EQ(name, "Clio");
  }
}

}  // namespace

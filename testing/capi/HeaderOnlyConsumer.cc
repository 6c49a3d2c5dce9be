// A program of the library's interface that compiles either way: over the C
// interface with VANTOREL_HEADER_ONLY (the classes of VantorelClasses.h,
// compiled here), or against the exported classes without it. Built with
// another std::string than the library's (-D_GLIBCXX_USE_CXX11_ABI=0), it
// runs lookups of every subsystem and checks each answer on the sample
// database: `header_only_consumer DATABASE`, exit status 0 when all match.
// The same source against the exported classes does not link then
// (AbiIndependence.cmake).
#include <cstdio>
#include <string>
#include <vector>

#include "Vantorel.h"

#if defined(_GLIBCXX_USE_CXX11_ABI) && !_GLIBCXX_USE_CXX11_ABI
// The old libstdc++ string object is a single pointer to its shared buffer, while the newer one
// also holds a size and an inline buffer and so is larger. The build stops here if the define did
// not really select the other layout.
static_assert(sizeof(std::string) == sizeof(void*), "the reference-counted string of the old ABI");
#endif

namespace {

// Raised by Check and read by main once every group has run, so one failure does not hide the
// later ones.
int g_failed = 0;

// Takes a result already computed by the caller's && chain, so a lookup runs before its outputs
// are compared. The name is used during the call alone, which lets a caller pass the c_str() of a
// temporary string.
void Check(bool passed, const char* name) {
  if (passed) return;
  ++g_failed;
  std::fprintf(stderr, "failed: %s\n", name);
}

// The context is the StringArray handed to Vantorel_SetTraceSink. push_back builds a string of its
// own from the message, so the pointer need not stay valid after the call.
void Collect(const char* message, void* context) {
  static_cast<StringArray*>(context)->push_back(message);
}

// The order matters: the first lookup needs an object never opened, the next ones an open one, and
// the close through the base class comes last for this object.
void Identification(const std::string& database) {
  BdD_Bureau bureau;
  std::string name = "keep";
  Check(bureau.getVehicule("0A", name) == 0 && name == "keep", "never opened: name kept");
  Check(bureau.open(database) == 1 && bureau.isOpen() == 1, "BdD_Bureau::open");
  Check(bureau.getVehicule("0A", name) == 1 && name == "Arvela", "getVehicule 0A");
  // An unknown code also answers 0, but here the output is emptied, where the unopened object kept
  // it. The name still holds the previous answer, so an empty text shows that it was cleared.
  Check(bureau.getVehicule("ZZ", name) == 0 && name.empty(), "getVehicule ZZ");
  // Outputs starting as texts of the answer's size, or as the answer itself.
  for (const char* start : {"Arvelx", "xrvela", "Arvela"}) {
    // The starts have the answer's six characters and differ from it in the last one, the first
    // one or not at all. An output judged unchanged by its size or by one end would fail here.
    name = start;
    Check(bureau.getVehicule("0A", name) == 1 && name == "Arvela", start);
  }
  std::string code;
  // The literal is split because the a after \xe7 is a hexadecimal digit and would be read as part
  // of the escape. This method takes its output before its input.
  Check(bureau.getCodeJava(code,
                           "Fran\xe7"
                           "ais") == 1 &&
            code == "FR",
        "getCodeJava");
  // Through the base class, as an application may hold it.
  Requete_BdD& connection = bureau;
  // The object is closed through the base reference and then asked through the derived one, so
  // both must see the same connection state.
  Check(connection.close() == 1 && bureau.isOpen() == 0, "Requete_BdD::close");

  BdD_IntName names;
  std::string internal;
  Check(names.open(database) == 1 && names.getNomInterneViaDAM("AR1", 15000, internal) == 1 &&
            internal == "A72",
        "getNomInterneViaDAM AR1 15000");
}

void Download(const std::string& database) {
  BdD_Compatibilite compatibility;
  std::string files;
  // Neither 0 nor 1, so the 1 expected below can only come from the call.
  int downloadable = -1;
  Check(compatibility.open(database) == 1 &&
            compatibility.checkCompatibility("A71", {"INJ", "BSI"}, {"9661234580", "9657123480"},
                                             {"0512", "0230"}, {"F71INJ.S05", "F71BSI.S02"}, files,
                                             downloadable) == 1 &&
            files == "INJ_A71_L07.bin|BSI_A71_L04.bin|" && downloadable == 1,
        "checkCompatibility A71");
  BdD_Dependance dependencies;
  int count = 0;
  std::string systems;
  // The expected count of 3 includes INJ itself, and each name ends with a bar, the last one too.
  Check(dependencies.open(database) == 1 &&
            dependencies.getDependancies("A71", "INJ", count, systems) == 1 && count == 3 &&
            systems == "INJ|BSI|BVA|",
        "getDependancies A71 INJ");
}

void Faults(const std::string& database) {
  BdD_JDD jdd;
  Check(jdd.open(database) == 1 &&
            jdd.getFamilleFromVehicule("ARVELA") == "AIR,CARBURANT,ALLUMAGE,RESEAU,",
        "getFamilleFromVehicule ARVELA");
  BdD_SatelliteECU satellites;
  // A value no flag takes: an answer of 0 can then be told from an output left alone.
  int flag = 5;
  Check(satellites.open(database) == 1 &&
            satellites.runQuery(
                "SELECT IS_SAT FROM SATELLIT WHERE VEH = 'A71' AND FAMNAME='INJ'") == 1 &&
            satellites.getValue(flag) == 1 && flag == 0,
        "SatelliteECU runQuery + getValue");
  flag = 5;
  // The getValue above took the one result that runQuery held, so this one finds nothing, answers
  // 0 and must leave the 5 in place.
  Check(satellites.getValue(flag) == 0 && flag == 5, "getValue with nothing held");
  BdD_Famille families;
  std::string labels;
  Check(families.open(database) == 1 &&
            families.getLibellesFamilles({"AIR", "ALLUMAGE"}, labels) == 1 &&
            labels == "Circuit d'air|Allumage|",
        "getLibellesFamilles");
}

void Messages(const std::string& database) {
  BdD_Dovuza dovuza;
  std::string phrase;
  // The L suffix selects the overload for a number; the quoted "42" below selects the one for a
  // text.
  Check(dovuza.open(database) == 1 && dovuza.getPhraseCodeErreur(-7L, phrase) == 1 &&
            phrase == "Version de protocole inconnue",
        "Dovuza getPhraseCodeErreur(long) -7");
  Check(dovuza.getPhraseCodeErreur("42", phrase) == 1 && phrase == "Liaison Dovuza interrompue",
        "Dovuza getPhraseCodeErreur 42");
  BdD_Fournisseur suppliers;
  StringArray messages;
  std::string name;
  suppliers.open(database);
  // Installed after open, so that the list receives the messages of the lookup alone.
  Vantorel_SetTraceSink(Collect, &messages);
  Check(suppliers.getNomFournisseur("VA", name) == 1 && name == "Valmeo \xc9lectronique",
        "getNomFournisseur VA");
  // The sink holds the address of a local list, so it is removed before that list goes out of
  // scope.
  Vantorel_SetTraceSink(nullptr, nullptr);
  Check(messages == StringArray{"BdD_Fournisseur::getNomFournisseur\n",
                                "resultat :", "Valmeo \xc9lectronique", "\n"},
        "getNomFournisseur VA: its trace messages");
}

void Country(const std::string& database) {
  BdD_PaysPlt platforms;
  // The item already present must be gone afterwards, which tells a replaced list from one that
  // was appended to.
  StringArray countries = {"caller"};
  Check(platforms.open(database) == 1 && platforms.getListePays(countries) == 1 &&
            countries == StringArray{"FR", "BE", "CH", "DE", "GB", "ES"},
        "getListePays");
  // Lists starting as the answer with one item changed, or as the answer.
  for (const StringArray& start : {StringArray{"FR", "BE", "CH", "DE", "GB", "EX"},
                                   StringArray{"XR", "BE", "CH", "DE", "GB", "ES"},
                                   StringArray{"FR", "BE", "CH", "DE", "GB", "ES"}}) {
    countries = start;
    // The label names the first and last item of the start, for example "FR...EX", so a failure
    // shows which of the three runs it was.
    Check(platforms.getListePays(countries) == 1 &&
              countries == StringArray{"FR", "BE", "CH", "DE", "GB", "ES"},
          ("getListePays starting as " + start.front() + "..." + start.back()).c_str());
  }
  StringArray languages;
  Check(platforms.getListeLanguesPourUnPays("BE", "GB", languages) == 1 &&
            languages == StringArray{"FR", "NL", "GB"},
        "getListeLanguesPourUnPays BE GB");
  BdD_PlateFrm information;
  std::string application, mail, complement;
  Check(information.open(database) == 1 &&
            information.getPfInfo("PF_EUR_CENTRE", application, mail, complement) == 1 &&
            application == "APP_EC" && mail == "support.zentrum@vantorel.example" &&
            complement == "technik@vantorel.example",
        "getPfInfo PF_EUR_CENTRE");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DATABASE\n", argv[0]);
    return 2;
  }
  const std::string database = argv[1];
  Identification(database);
  Download(database);
  Faults(database);
  Messages(database);
  Country(database);
  if (g_failed != 0) std::fprintf(stderr, "%d checks failed\n", g_failed);
  // The count is reduced to 0 or 1 because a POSIX exit status keeps only its low eight bits: 256
  // failures returned as such would read as success. Wrong usage has its own status, 2.
  return g_failed == 0 ? 0 : 1;
}

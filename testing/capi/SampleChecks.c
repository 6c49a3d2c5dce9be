/*
 * Runs a fixed series of lookups through the C interface on a sample database and counts the
 * answers that differ from the expected ones. RunSampleChecks sets up one Checks record and hands
 * it to six groups in turn; each group makes and destroys its own handles, so none relies on
 * another's. A failed check is reported by name to the caller's function and the run goes on.
 * Returned texts are a pointer with a size and are compared by Is and AreItems without counting on
 * a final NUL. No C library function is called, as MsvcConsumer.c is linked without that library.
 */
#include "SampleChecks.h"

#include <stddef.h>

#include "VantorelC.h"

// The state of one run, held on the stack of RunSampleChecks. The context is handed back to the
// failure function untouched and never looked at here.
typedef struct {
  SampleFailure failure;
  void* context;
  int failed;
} Checks;

// The caller's && chain is evaluated before this is entered, so a lookup has already run and
// filled its outputs. The failure function is called without a test for NULL, so a caller must
// supply one.
static void Check(Checks* checks, int passed, const char* name) {
  if (passed) return;
  ++checks->failed;
  checks->failure(name, checks->context);
}

// Counts the bytes before the final NUL, which is the size the C functions expect beside a text.
static uint32_t Length(const char* text) {
  uint32_t size = 0;
  while (text[size] != '\0') ++size;
  return size;
}

// Whether data[0 .. size) is exactly `text`.
static int Is(const char* data, uint32_t size, const char* text) {
  uint32_t i;
  // A NULL pointer with size 0 passes as the empty text; with any other size the loop would read
  // through it.
  if (data == NULL && size != 0) return 0;
  for (i = 0; i < size; ++i) {
    // The end of the expected text is tested first, so a longer answer stops the loop before
    // anything past the NUL is read.
    if (text[i] == '\0' || data[i] != text[i]) return 0;
  }
  // After size equal bytes the expected text must end as well: "Arvel" with size 5 matches five
  // bytes of "Arvela", but the sixth is not NUL, so the result is 0.
  return text[size] == '\0';
}

// Whether a string array output holds exactly the `count` texts of `expected`.
static int AreItems(const char* const* items, const uint32_t* sizes, uint32_t count,
                    const char* const* expected, uint32_t expectedCount) {
  uint32_t i;
  // Compared before the loop, which then cannot run past the expected list. With a count of 0 on
  // both sides, neither items nor sizes is read.
  if (count != expectedCount) return 0;
  for (i = 0; i < count; ++i) {
    if (!Is(items[i], sizes[i], expected[i])) return 0;
  }
  return 1;
}

// The trace messages a call sends, against those it should send.
typedef struct {
  const char* const* expected;
  uint32_t expectedCount;
  // The messages received so far, which is also the index of the one expected next.
  uint32_t count;
  // Starts at 1 and drops to 0 at the first difference; nothing sets it back within a run.
  int matches;
} TraceLog;

static void VANTOREL_CALL ReceiveTrace(const char* message, void* context) {
  TraceLog* log = (TraceLog*)context;
  // The count is tested first, so a message beyond the expected ones is never looked up past the
  // end of the array.
  if (log->count >= log->expectedCount ||
      !Is(message, Length(message), log->expected[log->count])) {
    log->matches = 0;
  }
  // Surplus messages are counted too: a fifth one leaves 5 here, which the final comparison with 4
  // rejects.
  ++log->count;
}

// Covers the life of a handle and the calls that must answer without an open database, which is
// why the bureau handle is never opened here.
static void Frame(Checks* checks, const char* directory, uint32_t size) {
  // A recognizable starting output of four bytes. Both pointer and size are passed by address, so
  // a call that touched either would fail the comparison with "keep".
  const char* name = "keep";
  uint32_t nameSize = 4;
  vantorel_Requete_BdD* connection = vantorel_Requete_BdD_create();
  vantorel_BdD_Bureau* bureau = vantorel_BdD_Bureau_create();

  // The division drops the last three decimal digits, so versions that differ there alone count as
  // equal: 2005 and 2017 both give 2.
  Check(checks, vantorel_version() / 1000 == VANTOREL_VERSION_NUMBER / 1000,
        "vantorel_version: the version of this header");
  Check(checks, connection != NULL && bureau != NULL, "create");
  Check(checks, vantorel_Requete_BdD_isOpen(connection) == 0, "Requete_BdD: made closed");
  Check(checks,
        vantorel_Requete_BdD_open(connection, directory, size) == 1 &&
            vantorel_Requete_BdD_isOpen(connection) == 1,
        "Requete_BdD: open");
  // Closing a connection that is already closed must answer 1 again, so a caller may close without
  // asking isOpen first.
  Check(checks,
        vantorel_Requete_BdD_close(connection) == 1 &&
            vantorel_Requete_BdD_isOpen(connection) == 0 &&
            vantorel_Requete_BdD_close(connection) == 1,
        "Requete_BdD: close, twice");
  vantorel_Requete_BdD_destroy(connection);
  // Destroying no handle must be harmless. There is no result to check; returning from the call is
  // the test.
  vantorel_Requete_BdD_destroy(NULL);

  // Never opened, or misused: 0 and the caller's value kept.
  Check(checks,
        vantorel_BdD_Bureau_getVehicule(bureau, "0A", 2, &name, &nameSize) == 0 &&
            Is(name, nameSize, "keep"),
        "getVehicule, never opened: 0, output unchanged");
  Check(checks,
        vantorel_BdD_Bureau_getVehicule(NULL, "0A", 2, &name, &nameSize) == 0 &&
            Is(name, nameSize, "keep"),
        "getVehicule on no handle: 0, output unchanged");
  Check(checks,
        vantorel_BdD_Bureau_getVehicule(bureau, NULL, 2, &name, &nameSize) == 0 &&
            Is(name, nameSize, "keep"),
        "getVehicule with no text of size 2: 0, output unchanged");
  vantorel_BdD_Bureau_destroy(bureau);
}

static void Identification(Checks* checks, const char* directory, uint32_t size) {
  // These two variables serve every lookup of the group. Each text is compared before the next
  // call replaces it and before the handles are destroyed, and nothing here frees it.
  const char* text = NULL;
  uint32_t textSize = 0;
  vantorel_BdD_Bureau* bureau = vantorel_BdD_Bureau_create();
  vantorel_BdD_IntName* names = vantorel_BdD_IntName_create();

  Check(checks, vantorel_BdD_Bureau_open(bureau, directory, size) == 1, "BdD_Bureau: open");
  Check(checks,
        vantorel_BdD_Bureau_getVehicule(bureau, "0A", 2, &text, &textSize) == 1 &&
            Is(text, textSize, "Arvela"),
        "getVehicule 0A: Arvela");
  // An unknown code answers 0 like an unopened handle does, but it replaces the output with an
  // empty text instead of keeping it.
  Check(checks,
        vantorel_BdD_Bureau_getVehicule(bureau, "ZZ", 2, &text, &textSize) == 0 &&
            Is(text, textSize, ""),
        "getVehicule ZZ: 0, \"\"");
  // The size 8 counts bytes: four for Fran, one for \xe7 and three for ais. The literal is split
  // because the a would otherwise be read as part of the hexadecimal escape.
  Check(checks,
        vantorel_BdD_Bureau_getCodeJava(bureau, &text, &textSize,
                                        "Fran\xe7"
                                        "ais",
                                        8) == 1 &&
            Is(text, textSize, "FR"),
        "getCodeJava Fran\xe7"
        "ais: FR");
  // Without this reset the variables would hold FR from the lookup above; a known text shows that
  // the closed handle leaves the output alone.
  text = "keep";
  textSize = 4;
  Check(checks,
        vantorel_BdD_Bureau_close(bureau) == 1 &&
            vantorel_BdD_Bureau_getVehicule(bureau, "0A", 2, &text, &textSize) == 0 &&
            Is(text, textSize, "keep"),
        "getVehicule, closed: 0, output unchanged");

  // The 3 is the size of AR1, while 15000 is a plain number and so has no size after it.
  Check(
      checks,
      vantorel_BdD_IntName_open(names, directory, size) == 1 &&
          vantorel_BdD_IntName_getNomInterneViaDAM(names, "AR1", 3, 15000, &text, &textSize) == 1 &&
          Is(text, textSize, "A72"),
      "getNomInterneViaDAM AR1 15000: A72");
  vantorel_BdD_Bureau_destroy(bureau);
  vantorel_BdD_IntName_destroy(names);
}

static void Download(Checks* checks, const char* directory, uint32_t size) {
  // A list crosses the C interface as three arguments: the texts, their sizes and their count. The
  // four lists below have two items each.
  static const char* const ecus[] = {"INJ", "BSI"};
  static const uint32_t ecuSizes[] = {3, 3};
  static const char* const hardware[] = {"9661234580", "9657123480"};
  static const char* const software[] = {"0512", "0230"};
  static const char* const fsavs[] = {"F71INJ.S05", "F71BSI.S02"};
  // Shared by the hardware and fsavs lists, whose texts are ten bytes long each. Changing one of
  // those texts to another length requires a size array of its own.
  static const uint32_t tenSizes[] = {10, 10};
  static const uint32_t fourSizes[] = {4, 4};
  const char* files = NULL;
  uint32_t filesSize = 0;
  // Neither this start nor that of count can be mistaken for an expected answer, so the 1 and the
  // 3 checked below must have been written by the calls.
  int32_t downloadable = -1;
  int32_t count = -1;
  vantorel_BdD_Compatibilite* compatibility = vantorel_BdD_Compatibilite_create();
  vantorel_BdD_Dependance* dependencies = vantorel_BdD_Dependance_create();

  Check(checks,
        vantorel_BdD_Compatibilite_open(compatibility, directory, size) == 1 &&
            vantorel_BdD_Compatibilite_checkCompatibility(
                compatibility, "A71", 3, ecus, ecuSizes, 2, hardware, tenSizes, 2, software,
                fourSizes, 2, fsavs, tenSizes, 2, &files, &filesSize, &downloadable) == 1 &&
            Is(files, filesSize, "INJ_A71_L07.bin|BSI_A71_L04.bin|") && downloadable == 1,
        "checkCompatibility A71 [INJ BSI]: both files, downloadable");
  // The output variables still hold the file list of the check above, so this lookup must replace
  // that text and not extend it.
  Check(checks,
        vantorel_BdD_Dependance_open(dependencies, directory, size) == 1 &&
            vantorel_BdD_Dependance_getDependancies(dependencies, "A71", 3, "INJ", 3, &count,
                                                    &files, &filesSize) == 1 &&
            count == 3 && Is(files, filesSize, "INJ|BSI|BVA|"),
        "getDependancies A71 INJ: 3, INJ|BSI|BVA|");
  vantorel_BdD_Compatibilite_destroy(compatibility);
  vantorel_BdD_Dependance_destroy(dependencies);
}

static void Faults(Checks* checks, const char* directory, uint32_t size) {
  static const char* const families[] = {"AIR", "ALLUMAGE"};
  // Byte sizes of the texts above, in the same order: AIR has 3 and ALLUMAGE has 8.
  static const uint32_t familySizes[] = {3, 8};
  static const char satellite[] = "SELECT IS_SAT FROM SATELLIT WHERE VEH = 'A71' AND FAMNAME='INJ'";
  static const char lectdef[] =
      "SELECT VEH, VehLectDef FROM LECTDEF WHERE VEH = 'A71' OR VEH='GEN'";
  const char* text = NULL;
  uint32_t textSize = 0;
  // A value that is neither 0 nor 1, so a flag answered as 0 differs from one that was never
  // written.
  int32_t flag = 5;
  vantorel_BdD_JDD* jdd = vantorel_BdD_JDD_create();
  vantorel_BdD_SatelliteECU* satellites = vantorel_BdD_SatelliteECU_create();
  vantorel_BdD_LectDefCompatibility* lectdefs = vantorel_BdD_LectDefCompatibility_create();
  vantorel_BdD_Famille* labels = vantorel_BdD_Famille_create();

  // The literal is split after \xe9 because the b that follows is a hexadecimal digit and would
  // join the escape.
  Check(checks,
        vantorel_BdD_JDD_open(jdd, directory, size) == 1 &&
            vantorel_BdD_JDD_getPhraseCodeDefaut(jdd, "P0101", 5, "INJ", 3, "ARVELA", 6, &text,
                                                 &textSize) == 1 &&
            Is(text, textSize,
               "D\xe9"
               "bitm\xe8"
               "tre d'air : plage de fonctionnement"),
        "getPhraseCodeDefaut P0101 INJ ARVELA");
  Check(checks,
        vantorel_BdD_JDD_getFamilleFromVehicule(jdd, "ARVELA", 6, &text, &textSize) == 1 &&
            Is(text, textSize, "AIR,CARBURANT,ALLUMAGE,RESEAU,"),
        "getFamilleFromVehicule ARVELA");

  // The two steps of a flag on one handle, then a getValue with nothing held.
  Check(checks,
        vantorel_BdD_SatelliteECU_open(satellites, directory, size) == 1 &&
            vantorel_BdD_SatelliteECU_runQuery(satellites, satellite, Length(satellite)) == 1 &&
            vantorel_BdD_SatelliteECU_getValue(satellites, &flag) == 1 && flag == 0,
        "SatelliteECU runQuery + getValue: flag 0");
  flag = 5;
  // The result held by runQuery was taken by the first getValue, so this call has nothing to give:
  // it answers 0 and the 5 stays.
  Check(checks, vantorel_BdD_SatelliteECU_getValue(satellites, &flag) == 0 && flag == 5,
        "SatelliteECU getValue again: 0, flag unchanged");
  // Gets a flag in one call on the handle that has just been through runQuery and getValue, so the
  // emptied state must not disturb it.
  Check(checks,
        vantorel_BdD_SatelliteECU_isSatelliteEcu(satellites, "A71", 3, "CLIM", 4, &flag) == 1 &&
            flag == 1,
        "isSatelliteEcu A71 CLIM: flag 1");
  flag = 5;
  // This class's getValue is told which column to read, by name and size, where that of
  // SatelliteECU takes the flag alone.
  Check(checks,
        vantorel_BdD_LectDefCompatibility_open(lectdefs, directory, size) == 1 &&
            vantorel_BdD_LectDefCompatibility_runQuery(lectdefs, lectdef, Length(lectdef)) == 1 &&
            vantorel_BdD_LectDefCompatibility_getValue(lectdefs, "VehLectDef", 10, &flag) == 1 &&
            flag == 1,
        "LectDefCompatibility runQuery + getValue VehLectDef: flag 1");

  Check(checks,
        vantorel_BdD_Famille_open(labels, directory, size) == 1 &&
            vantorel_BdD_Famille_getLibellesFamilles(labels, families, familySizes, 2, &text,
                                                     &textSize) == 1 &&
            Is(text, textSize, "Circuit d'air|Allumage|"),
        "getLibellesFamilles [AIR ALLUMAGE]");
  vantorel_BdD_JDD_destroy(jdd);
  vantorel_BdD_SatelliteECU_destroy(satellites);
  vantorel_BdD_LectDefCompatibility_destroy(lectdefs);
  vantorel_BdD_Famille_destroy(labels);
}

static void Messages(Checks* checks, const char* directory, uint32_t size) {
  static const char* const expected[] = {"BdD_Fournisseur::getNomFournisseur\n",
                                         "resultat :", "Valmeo \xc9lectronique", "\n"};
  // In field order: the expected messages, their number, none received yet, no difference so far.
  // The 4 must follow the length of the array above.
  TraceLog log = {expected, 4, 0, 1};
  const char* text = NULL;
  uint32_t textSize = 0;
  vantorel_BdD_CodeErreur* errors = vantorel_BdD_CodeErreur_create();
  vantorel_BdD_Dovuza* dovuza = vantorel_BdD_Dovuza_create();
  vantorel_BdD_Fournisseur* suppliers = vantorel_BdD_Fournisseur_create();

  Check(checks,
        vantorel_BdD_CodeErreur_open(errors, directory, size) == 1 &&
            vantorel_BdD_CodeErreur_getPhraseCodeErreur(errors, "33", 2, &text, &textSize) == 1 &&
            Is(text, textSize,
               "Acc\xe8s s\xe9"
               "curis\xe9 refus\xe9"),
        "CodeErreur getPhraseCodeErreur 33");
  // C has no overloading, so the variant that takes a number has a name of its own, ending in
  // _long.
  Check(checks,
        vantorel_BdD_Dovuza_open(dovuza, directory, size) == 1 &&
            vantorel_BdD_Dovuza_getPhraseCodeErreur_long(dovuza, -7, &text, &textSize) == 1 &&
            Is(text, textSize, "Version de protocole inconnue"),
        "Dovuza getPhraseCodeErreur(long) -7");

  // Opened before the sink is installed, so that messages sent while opening cannot enter the log.
  Check(checks, vantorel_BdD_Fournisseur_open(suppliers, directory, size) == 1,
        "BdD_Fournisseur: open");
  vantorel_set_trace_sink(ReceiveTrace, &log);
  Check(checks,
        vantorel_BdD_Fournisseur_getNomFournisseur(suppliers, "VA", 2, &text, &textSize) == 1 &&
            Is(text, textSize, "Valmeo \xc9lectronique"),
        "getNomFournisseur VA");
  // The sink points at a local variable, so it is removed before this function returns.
  vantorel_set_trace_sink(NULL, NULL);
  // Both tests are needed: a missing message leaves matches at 1 with a count of 3, and a wrong
  // text leaves the count at 4 with matches at 0.
  Check(checks, log.matches && log.count == 4, "getNomFournisseur VA: its four trace messages");
  vantorel_BdD_CodeErreur_destroy(errors);
  vantorel_BdD_Dovuza_destroy(dovuza);
  vantorel_BdD_Fournisseur_destroy(suppliers);
}

static void Country(Checks* checks, const char* directory, uint32_t size) {
  static const char* const countries[] = {"FR", "BE", "CH", "DE", "GB", "ES"};
  static const char* const swiss[] = {"FR", "DE", "IT"};
  const char* const* items = NULL;
  const uint32_t* sizes = NULL;
  uint32_t count = 0;
  const char* platform = NULL;
  uint32_t platformSize = 0;
  // One slot for each of the three texts that getPfInfo returns, paired by index with its size
  // below.
  const char* fields[3] = {NULL, NULL, NULL};
  uint32_t fieldSizes[3] = {0, 0, 0};
  vantorel_BdD_PaysPlt* platforms = vantorel_BdD_PaysPlt_create();
  vantorel_BdD_PlateFrm* information = vantorel_BdD_PlateFrm_create();

  Check(checks,
        vantorel_BdD_PaysPlt_open(platforms, directory, size) == 1 &&
            vantorel_BdD_PaysPlt_getListePays(platforms, &items, &sizes, &count) == 1 &&
            AreItems(items, sizes, count, countries, 6),
        "getListePays: FR BE CH DE GB ES");
  // The list just returned is the starting value of the next list, which
  // the method empties first; its element 1 then enters the next call.
  Check(checks,
        vantorel_BdD_PaysPlt_getListeLanguesPourUnPays(platforms, "CH", 2, "FR", 2, &items, &sizes,
                                                       &count) == 1 &&
            AreItems(items, sizes, count, swiss, 3),
        "getListeLanguesPourUnPays CH FR: FR DE IT");
  // The count is tested first because items[1] exists only if the list before came back whole. The
  // text goes in as the pointer and size the library returned, without a copy.
  Check(checks,
        count == 3 &&
            vantorel_BdD_PaysPlt_getNomPfPourUneLangue(platforms, items[1], sizes[1], &platform,
                                                       &platformSize) == 1 &&
            Is(platform, platformSize, "PF_EUR_CENTRE"),
        "getNomPfPourUneLangue DE (an output passed in): PF_EUR_CENTRE");
  // The platform text comes from the other handle, which is why that one is destroyed only after
  // this call.
  Check(checks,
        vantorel_BdD_PlateFrm_open(information, directory, size) == 1 &&
            vantorel_BdD_PlateFrm_getPfInfo(information, platform, platformSize, &fields[0],
                                            &fieldSizes[0], &fields[1], &fieldSizes[1], &fields[2],
                                            &fieldSizes[2]) == 1 &&
            Is(fields[0], fieldSizes[0], "APP_EC") &&
            Is(fields[1], fieldSizes[1], "support.zentrum@vantorel.example") &&
            Is(fields[2], fieldSizes[2], "technik@vantorel.example"),
        "getPfInfo PF_EUR_CENTRE");
  vantorel_BdD_PaysPlt_destroy(platforms);
  vantorel_BdD_PlateFrm_destroy(information);
}

// Returns the number of failed checks, 0 when every one passed. The directory is always passed on
// with its size and is not read here, so it may be a slice of a longer text, such as the quoted
// argument that MsvcConsumer.c cuts from its command line.
int RunSampleChecks(const char* directory, uint32_t size, SampleFailure failure, void* context) {
  Checks checks;
  checks.failure = failure;
  checks.context = context;
  checks.failed = 0;
  Frame(&checks, directory, size);
  Identification(&checks, directory, size);
  Download(&checks, directory, size);
  Faults(&checks, directory, size);
  Messages(&checks, directory, size);
  Country(&checks, directory, size);
  return checks.failed;
}

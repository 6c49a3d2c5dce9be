/*
 * Supplies the arguments with which the reliability tests call each lookup. SampleInputs searches
 * a fixed table by the entry's name: a match goes through BindArguments, which turns the
 * command-line strings into values, and a name without one gets generic values built here from the
 * entry's parameter list. HasSample does the same search, so it tells which of the two ways a name
 * takes.
 */
#include "LookupSamples.h"

#include <utility>

#include "CommandLine.h"

namespace {

struct Sample {
  const char* lookup;
  std::vector<std::string> arguments;  // as on the command line, bytes in code page 1252
};

// The "found" cases of sample/README.md.
const std::vector<Sample>& Samples() {
  // Built on the first call and never changed after, so pointers to its elements stay valid. The
  // literal with \xe7 is in two pieces because a hex escape takes in every hex digit after it, and
  // the "a" of "ais" is one. Brackets are arguments of their own around the elements of a list.
  static const std::vector<Sample> samples = {
      {"BdD_Bureau::getVehicule", {"0A"}},
      {"BdD_Bureau::getNomInterneVehicule", {"3D"}},
      {"BdD_Bureau::getLangue", {"FR"}},
      {"BdD_Bureau::getCodeJava",
       {"Fran\xe7"
        "ais"}},
      {"BdD_CodeIma::getCodeVehicule", {"", "Arvela"}},
      {"BdD_CodeAssocieVIN::getCodeSilhouette_Projet", {"VTLA71K", "A71"}},
      {"BdD_IntName::getNomInterneViaDAM", {"AR1", "5000"}},
      {"BdD_IntName::isSchematiqueAvailable", {"AR1", "15000"}},
      {"BdD_Fournisseur::getNomFournisseur", {"VA"}},
      {"BdD_FindIDX::getRadicalIDX", {"A71", "INJ"}},
      {"BdD_Compatibilite::checkCompatibility",
       {"A71", "[", "INJ", "BSI", "]", "[", "9661234580", "9657123480", "]", "[", "0512", "0230",
        "]", "[", "F71INJ.S05", "F71BSI.S02", "]"}},
      {"BdD_Dependance::isSystemUsingGdC", {"A72", "BVA"}},
      {"BdD_Dependance::getDependancies", {"A71", "INJ"}},
      {"BdD_TypeTchgt::getTypeTelechargement", {"A71", "BSI"}},
      {"BdD_DescripTchgt::getDescriptionTelechargement", {"A71", "F71INJ", "07", "0712"}},
      {"BdD_JDD::getPhraseCodeDefaut", {"P0101", "INJ", "ARVELA"}},
      {"BdD_JDD::getFamilleCodeDefaut", {"P0420", "INJ", "BORRANE"}},
      {"BdD_JDD::getFamilleFromVehicule", {"ARVELA"}},
      {"BdD_JDD::getJDDPhase", {"A72"}},
      {"BdD_MenuLectDef::getNomMenu", {"A71", "INJ", "TU5"}},
      {"BdD_LectDefCompatibility::isNewLectDefEcuCompatible", {"A71"}},
      {"BdD_LectDefCompatibility::isNewLectDefVehCompatible", {"C52"}},
      {"BdD_SatelliteECU::isSatelliteEcu", {"A71", "CLIM"}},
      {"BdD_Famille::getLibelleFamille", {"AIR", "A71"}},
      {"BdD_Famille::LibelleFamille", {"AIR", "D80"}},
      {"BdD_Famille::getLibellesFamilles", {"[", "AIR", "ALLUMAGE", "]"}},
      {"BdD_Famille::getNomBmpTGFromFamille", {"AIR"}},
      {"BdD_Menu_Lock::isLock", {"TELECODAGE_BSI"}},
      {"BdD_CodeErreurApplicatif::getPhraseCodeErreur", {"E001"}},
      {"BdD_CodeErreur::getPhraseCodeErreur", {"33"}},
      {"BdD_LibelleMnemo::getLibelleFromMnemo", {"REGIME"}},
      {"BdD_CodeErreurFIAT::getPhraseCodeErreur", {"F04"}},
      {"BdD_CodeErreurMMC::getPhraseCodeErreur", {"M02"}},
      {"BdD_Dovuza::getPhraseCodeErreur", {"42"}},
      {"BdD_Dovuza::getPhraseCodeErreur(long)", {"-7"}},
      {"BdD_Dovuza::isPerimetreEtendu", {"A71"}},
      // By language alone: the fall-back of a country with several rows.
      {"BdD_PaysPlt::getNomPf", {"CH", "ES"}},
      {"BdD_PaysPlt::getNomPfPourUneLangue", {"DE"}},
      {"BdD_PaysPlt::getPaysDico", {"CH"}},
      {"BdD_PaysPlt::getListeLanguesPourUnPays", {"BE", "GB"}},
      {"BdD_PlateFrm::getPfInfo", {"PF_EUR_CENTRE"}},
  };
  return samples;
}

// Compares the whole name, so an entry ending in "(long)" is distinct from the one without it. The
// first match wins; nullptr means that no sample is listed.
const Sample* FindSample(const std::string& name) {
  for (const Sample& sample : Samples()) {
    if (name == sample.lookup) return &sample;
  }
  return nullptr;
}

}  // namespace

std::string SampleDatabase() {
  return VANTOREL_SOURCE_SAMPLE_DATABASE;
}

bool HasSample(const std::string& name) {
  return FindSample(name) != nullptr;
}

bool SampleInputs(const LookupEntry& entry, std::vector<Value>& values, std::string& error) {
  if (const Sample* sample = FindSample(entry.name)) {
    return BindArguments(entry, sample->arguments, true, values, error);
  }
  // Replaces whatever the caller's vector held, so one vector can serve several lookups.
  values.assign(entry.parameters.size(), Value());
  for (std::size_t p = 0; p < entry.parameters.size(); ++p) {
    // Output parameters keep the default Value.
    if (entry.parameters[p].role == Role::Out) continue;
    // Text, number and list are all set whatever the parameter's type, so no case per type is
    // needed. The list gets one element because SqlShape_test passes over empty lists when it
    // looks for text inputs.
    values[p].text = "X";
    values[p].number = 1;
    values[p].list = {"X"};
  }
  return true;
}

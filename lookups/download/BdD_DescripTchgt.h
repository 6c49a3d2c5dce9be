// BdD_DescripTchgt: the description text of one software download, found by
// vehicle, FSAV, edition and REFLOG (table DESCTLCH).
//
//   BdD_DescripTchgt descrip;
//   descrip.open(databaseDirectory);
//   std::string text;
//   if (descrip.getDescriptionTelechargement("V1", "ABCDEF", "E2", "R7", text)) { /* DESCRIPT */ }
#ifndef VANTOREL_LOOKUPS_DOWNLOAD_BDD_DESCRIPTCHGT_H_
#define VANTOREL_LOOKUPS_DOWNLOAD_BDD_DESCRIPTCHGT_H_

#include <string>

#include "Requete_BdD.h"

class BdD_DescripTchgt : public Requete_BdD {
 public:
  // SELECT DESCRIPT FROM DESCTLCH WHERE VEHICULE = '<p_sVehicule>'
  // AND FSAV = '<p_sFSAV>' AND EDITION = '<p_sEdition>' AND REFLOG = '<p_sRefLog>'
  // All four must match. 1 row: p_sDescription = DESCRIPT, 1. No row,
  // several rows or a query that did not run: p_sDescription = "", 0. Closed
  // instance or no query object: 0, p_sDescription unchanged. Short trace
  // pattern with the entry text "BdD_DescripTchgt::getDescriptionTelechargement\n".
  VANTOREL_API int getDescriptionTelechargement(const std::string& p_sVehicule,
                                                const std::string& p_sFSAV,
                                                const std::string& p_sEdition,
                                                const std::string& p_sRefLog,
                                                std::string& p_sDescription);
};

#endif  // VANTOREL_LOOKUPS_DOWNLOAD_BDD_DESCRIPTCHGT_H_

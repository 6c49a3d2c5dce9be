// BdD_TypeTchgt: the download type of one ECU of one vehicle (table CALCTLCH).
//
//   BdD_TypeTchgt type;
//   type.open(databaseDirectory);
//   std::string typeTchgt;
//   if (type.getTypeTelechargement("V1", "BSI", typeTchgt)) { /* the TYPETLCH text */ }
#ifndef VANTOREL_LOOKUPS_DOWNLOAD_BDD_TYPETCHGT_H_
#define VANTOREL_LOOKUPS_DOWNLOAD_BDD_TYPETCHGT_H_

#include <string>

#include "Requete_BdD.h"

class BdD_TypeTchgt : public Requete_BdD {
 public:
  // SELECT TYPETLCH FROM CALCTLCH WHERE VEHICULE = '<p_sVehicule>'
  // AND NOMECU = '<p_sNomEcu>'
  // 1 row: p_sTypeTchgt = TYPETLCH, 1. No row, several rows or a query that
  // did not run: p_sTypeTchgt = "", 0. Closed instance or no query object:
  // 0, p_sTypeTchgt unchanged. Short trace pattern with the entry text
  // "BdD_TypeTchgt::getTypeTelechargement\n".
  VANTOREL_API int getTypeTelechargement(const std::string& p_sVehicule,
                                         const std::string& p_sNomEcu, std::string& p_sTypeTchgt);
};

#endif  // VANTOREL_LOOKUPS_DOWNLOAD_BDD_TYPETCHGT_H_
